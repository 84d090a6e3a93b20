#include "aim/CrosshairRaycast.h"

namespace sk {

void CrosshairRaycast::Shoot() {
  // Not finished yet: locking and the shot come with the aiming controls.
}

}  // namespace sk
