#pragma once
// Turns the player's drag into the crosshair's screen position and the end of
// the drag into a shot. Sits on the crosshair object beside CrosshairRaycast.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class CrosshairRaycast;
class UIManager;

class CrosshairMovement2 : public Component {
 public:
  /// Pointer position at the press (screen pixels).
  Vector3 firstMousePos{0.0f};
  /// A drag is under way.
  bool isMoving = false;
  /// Crosshair displacement per pixel of pointer displacement since the press.
  float speedRatio = 1.0f;
  /// Aiming is allowed; switched off while travelling and once the level ends.
  bool active = true;
  /// The CrosshairRaycast of the same object, fetched at start.
  Ref<CrosshairRaycast> crosshairRaycast;
  Ref<UIManager> uIManager;
  /// World-space aim marker shown during a drag.
  Ref<Transform> trail;

  void Start() override;
  void Update() override { SpinnerMovement2(); }
  /// The per-frame drag step.
  void SpinnerMovement2();
};

}  // namespace sk
