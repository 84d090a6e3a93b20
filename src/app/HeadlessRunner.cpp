#include "app/HeadlessRunner.h"

#include <cmath>

#include "platform/core/Log.h"

namespace sk {

namespace {
// Frames covering a span of game time; a hair under a whole frame rounds down,
// so 1 s is 60 frames, not 61.
long FramesFor(double seconds) {
  return static_cast<long>(std::ceil(seconds / HeadlessRunner::kFrameSeconds - 1e-6));
}
}  // namespace

HeadlessRunner::HeadlessRunner(World& world, std::optional<int> levels,
                               std::optional<double> simSeconds)
    : world_(world), levels_(levels), simSeconds_(simSeconds) {}

void HeadlessRunner::NotifyLevelEnded() {
  ++levelsEnded_;
  lastEndingFrame_ = frames_;
}

HeadlessRunner::StopReason HeadlessRunner::Run() {
  const long capFrames = FramesFor(kIdleCapSeconds);
  const long limitFrames = simSeconds_ ? std::max(1L, FramesFor(*simSeconds_)) : 0;
  for (;;) {
    if (levels_ && levelsEnded_ >= *levels_) return StopReason::Levels;
    if (simSeconds_) {
      if (frames_ >= limitFrames) return StopReason::SimSeconds;
    } else if (levels_) {
      if (frames_ - lastEndingFrame_ >= capFrames) {
        Log::Warning("no level ended in " + std::to_string(static_cast<int>(kIdleCapSeconds)) +
                     " s of game time; stopping the headless run");
        return StopReason::Cap;
      }
    } else if (frames_ >= capFrames) {
      Log::Info("headless run stopped at its cap of " +
                std::to_string(static_cast<int>(kIdleCapSeconds)) +
                " s of game time (give --sim-seconds or --levels)");
      return StopReason::Cap;
    }
    // Counted first, so an ending reported inside the frame belongs to it.
    ++frames_;
    world_.Frame(static_cast<float>(kFrameSeconds));
  }
}

}  // namespace sk
