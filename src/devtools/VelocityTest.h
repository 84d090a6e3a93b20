#pragma once
// Developer keys (in --dev only): B launches the object's rigid body along
// its forward axis at `speed`, N stops it. A key seen in a frame acts in the
// next physics step, so a press in a frame without one is not lost.
#include "platform/core/Component.h"

namespace sk {

class VelocityTest : public Component {
 public:
  /// Launch speed, world units per second.
  float speed = 0.0f;

  void Update() override;
  void FixedUpdate() override;

 private:
  bool pressedB_ = false;
  bool pressedN_ = false;
};

}  // namespace sk
