#pragma once
// Decides what a shot will hit: casts the aiming ray through the crosshair
// and collects the locked targets, or the point under it in explosive mode.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class ArrowsManager;

class CrosshairRaycast : public Component {
 public:
  /// Seconds the ray must rest on a body part to lock it.
  float lockedDurationThreshold = 0.1f;
  Ref<ArrowsManager> arrowsManager;
  /// Casting is on (written by the drag control).
  bool active = false;
  /// Boss levels: the release fires an explosive arrow at explosivePosition.
  bool explosive = false;
  /// Last point hit by the ray in explosive mode (world).
  Vector3 explosivePosition{0.0f};

  /// Fires the shot that has been aimed.
  void Shoot();
};

}  // namespace sk
