#pragma once
// Applies the live virtual camera to the main camera each frame, after the
// components' LateUpdate: turns the camera (never moves it) so that the
// look-at point sits inside the composer's dead zone.
#include "platform/core/WorldSystem.h"

namespace sk {

class CameraRigSystem : public WorldSystem {
 public:
  /// Aims Camera::main at VirtualCamera::Live's look-at point; nothing without
  /// either, or without a look-at target. O(cameras).
  void OnLateUpdate() override;
};

}  // namespace sk
