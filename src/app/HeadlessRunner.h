#pragma once
// Runs the world with no window: frames of exactly 1/60 s, back to back,
// until the game time limit or the number of level endings is reached.
#include <optional>

#include "platform/core/World.h"

namespace sk {

class HeadlessRunner {
 public:
  /// Game seconds per frame; fixed so a seeded run repeats exactly.
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  /// With no limit given, a run stops after this much game time; with only
  /// a level count, after this much game time without a level ending.
  static constexpr double kIdleCapSeconds = 600.0;

  enum class StopReason { SimSeconds, Levels, Cap };

  /// levels >= 1 and simSeconds > 0 when given (the command line checks).
  HeadlessRunner(World& world, std::optional<int> levels, std::optional<double> simSeconds);

  /// Runs frames until a stop condition holds; logs why when it hits the cap.
  StopReason Run();
  /// The game calls this once per level that ends (won or lost).
  void NotifyLevelEnded();

  int levelsEnded() const { return levelsEnded_; }
  /// Frames run by Run so far (inside a frame: including that frame).
  long frames() const { return frames_; }
  /// Game seconds run by Run so far.
  double simSeconds() const { return static_cast<double>(frames_) * kFrameSeconds; }

 private:
  World& world_;
  std::optional<int> levels_;
  std::optional<double> simSeconds_;
  int levelsEnded_ = 0;
  long frames_ = 0;
  long lastEndingFrame_ = 0;
};

}  // namespace sk
