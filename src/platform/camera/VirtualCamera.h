#pragma once
// A virtual camera: says where the main camera should look. CameraRigSystem
// applies the live virtual camera to the main camera after LateUpdate; the
// camera's position stays its own.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class World;

/// The aiming stage: keeps the look-at point inside a dead zone around the screen centre.
struct Composer {
  /// Dead-zone size as shares of the screen width and height, 0..2 (0: keep the
  /// point exactly at the centre; 1: the whole screen; above 1 reaches past the edges).
  float deadZoneWidth = 0.0f;
  float deadZoneHeight = 0.0f;
  /// Added to the look-at target's world position to give the point looked at (world units).
  Vector3 trackedObjectOffset{0.0f};
  /// Time constant in seconds of the turn towards the wanted aim; 0 turns within the frame.
  float damping = 0.0f;
};

class VirtualCamera : public Component {
 public:
  ~VirtualCamera() override;

  /// What the camera looks at; nothing is aimed while it is empty.
  Ref<Transform> LookAt;

  Composer& composer() { return composer_; }
  const Composer& composer() const { return composer_; }

  /// The virtual camera that drives the main camera: the first to wake that is
  /// enabled on an active object. Null when there is none. O(virtual cameras).
  static VirtualCamera* Live(World& world);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Unregister();
  Composer composer_;
};

}  // namespace sk
