#pragma once
// Turns the player's drag into the crosshair's screen position and the end of
// the drag into a shot. Sits on the crosshair object beside CrosshairRaycast;
// the object's transform position is the crosshair's point in screen pixels.
// A RectTransform on it places the crosshair before the first drag (its pivot
// is the rest point, following the scaled screen layout) and is kept in step after.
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
  /// Aiming is allowed; while false every press, drag and release is ignored.
  bool active = true;
  /// The CrosshairRaycast of the same object, fetched at start.
  Ref<CrosshairRaycast> crosshairRaycast;
  Ref<UIManager> uIManager;
  /// World-space aim marker shown during a drag.
  Ref<Transform> trail;

  /// Depth in front of the main camera at which the trail marks the aim (world units).
  static constexpr float kTrailDepth = 10.0f;

  void Start() override;
  void Update() override { SpinnerMovement2(); }
  /// The per-frame drag step: press, drag or release, in that order of tests.
  void SpinnerMovement2();
  /// True when 0 <= x < screen width and 0 <= y < screen height (z ignored).
  static bool InScreen(const Vector3& pos);

 private:
  void Press(const Vector3& mouse);
  void Drag(const Vector3& mouse);
  void Release();
  void PlaceCrosshair(const Vector3& p);
  /// Until the first drag moves it, the point follows the rect's pivot (the
  /// screen may be resized before the player touches it).
  void FollowRestPoint();
  bool placed_ = false;
  bool pressOnInterface_ = false;  // this gesture started on a button or a card
};

}  // namespace sk
