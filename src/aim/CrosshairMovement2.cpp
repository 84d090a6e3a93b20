#include "aim/CrosshairMovement2.h"

#include "aim/CrosshairRaycast.h"
#include "platform/core/GameObject.h"

namespace sk {

void CrosshairMovement2::Start() {
  crosshairRaycast = GetComponent<CrosshairRaycast>();
  isMoving = false;
  active = true;
}

void CrosshairMovement2::SpinnerMovement2() {
  // Not finished yet: the drag and the release come with the aiming controls.
}

}  // namespace sk
