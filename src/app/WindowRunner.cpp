#include "app/WindowRunner.h"

#include <SDL_events.h>

#include <algorithm>
#include <chrono>

#include "platform/input/SdlInput.h"
#include "platform/render/Window.h"

namespace sk {

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WindowRunner::WindowRunner(World& world, Window& window, SdlInput* input, std::optional<int> levels,
                           std::optional<double> simSeconds, Clock clock)
    : world_(world),
      window_(window),
      input_(input),
      levels_(levels),
      limit_(simSeconds),
      clock_(clock ? std::move(clock) : Clock(&SteadySeconds)) {}

double WindowRunner::GameSecondsFor(double measuredSeconds) {
  return std::clamp(measuredSeconds, 0.0, kMaxFrameSeconds);
}

WindowRunner::StopReason WindowRunner::Run() {
  if (input_) {
    input_->SetSizes(window_.width(), window_.height(), window_.pixelWidth(),
                     window_.pixelHeight());
    window_.onResize = [this](int w, int h, int pw, int ph) { input_->SetSizes(w, h, pw, ph); };
  }
  const auto handOn = [this](const void* e) {
    if (input_) input_->Handle(*static_cast<const SDL_Event*>(e));
  };
  double previous = 0.0;
  StopReason reason;
  for (;;) {
    if (levels_ && levelsEnded_ >= *levels_) {
      reason = StopReason::Levels;
      break;
    }
    // A hair under the limit counts as there: sums of frame times round.
    if (limit_ && simSeconds_ >= *limit_ - 1e-9) {
      reason = StopReason::SimSeconds;
      break;
    }
    if (!window_.PollEvents(handOn)) {
      reason = StopReason::Closed;
      break;
    }
    const double now = clock_();
    double dt = kFirstFrameSeconds;
    if (frames_ > 0) {
      stats_.Add(now - previous);
      dt = GameSecondsFor(now - previous);
    }
    previous = now;
    ++frames_;
    simSeconds_ += dt;
    world_.Frame(static_cast<float>(dt));
    window_.SwapBuffers();
  }
  window_.onResize = nullptr;
  return reason;
}

}  // namespace sk
