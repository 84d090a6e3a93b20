#pragma once
// Game time. Inside a fixed step, time() reads the fixed-step clock.

namespace sk {

class Time {
 public:
  /// Seconds of game time since the world began (fixed-step time inside fixed steps).
  float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  /// Seconds since the previous frame (the fixed step inside fixed steps).
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : frameDelta_; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  bool inFixedStep() const { return inFixedStep_; }
  long frameCount() const { return frameCount_; }
  double timeDouble() const { return inFixedStep_ ? fixedTime_ : time_; }

  /// Seconds per physics step.
  float fixedDeltaTime = 0.02f;

 private:
  friend class World;
  double time_ = 0.0;
  double fixedTime_ = 0.0;
  float frameDelta_ = 0.0f;
  bool inFixedStep_ = false;
  long frameCount_ = 0;
};

}  // namespace sk
