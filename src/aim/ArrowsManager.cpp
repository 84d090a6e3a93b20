#include "aim/ArrowsManager.h"

#include "platform/core/Log.h"

namespace sk {

void ArrowsManager::ControledStart() {
  if (explosive) {
    arrowPrefab = explosiveArrowPrefab;
  } else {
    Log::Info("NON EXPLOSIVE");
    arrowPrefab = impaleArrowPrefab;
  }
  // Not finished yet: building the row of arrows comes with the quiver.
}

void ArrowsManager::ClearCurrentArrows() {
  // Not finished yet: there are no arrows to clear until the quiver lands.
}

void ArrowsManager::KillAndReinstantiate() {
  // Not finished yet: there are no arrows to rebuild until the quiver lands.
}

}  // namespace sk
