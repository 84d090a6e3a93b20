/*
 * Each pass of Run checks the two limits, hands the waiting SDL events on, measures the time since
 * the last frame and runs the world for a clamped share of it. Events go through the pause logic
 * first and then to the input, so a pause holds the world back in the same pass. Drawing and
 * showing are split: a hook on the render system swaps the previous picture in just before a new
 * one is drawn. The hooks capture this object and Run's locals, so they are cleared before Run
 * returns.
 */
#include "app/WindowRunner.h"

#include <SDL_events.h>
#include <SDL_timer.h>

#include <algorithm>
#include <chrono>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/SdlInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace sk {

namespace {
double SteadySeconds() {
  // The value means nothing by itself; Run uses only differences between two readings.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// World and window are held by reference and must outlive the runner. An empty Clock tests false,
// which selects the steady clock.
WindowRunner::WindowRunner(World& world, Window& window, SdlInput* input, std::optional<int> levels,
                           std::optional<double> simSeconds, Clock clock)
    : world_(world),
      window_(window),
      input_(input),
      levels_(levels),
      limit_(simSeconds),
      clock_(clock ? std::move(clock) : Clock(&SteadySeconds)) {}

int WindowRunner::PauseChange(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      return -1;
    case SDL_APP_DIDENTERFOREGROUND:
    // Presses end a pause too, so a missing focus or restore event cannot leave the game held.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
    case SDL_KEYDOWN:
      return 1;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          return -1;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void WindowRunner::SetPaused(bool paused) {
  // One switch can bring several events, such as minimised and focus lost; only the first reaches
  // the audio and the log.
  if (paused == paused_) return;
  paused_ = paused;
  if (auto* audio = world_.GetSystem<AudioSystem>()) audio->SetPaused(paused);
  Log::Info(paused ? "Paused: the game went to the background" : "Resumed");
}

double WindowRunner::GameSecondsFor(double measuredSeconds) {
  // A measured 2.0 s becomes 1/3 s, 0.016 s stays as it is, and a negative difference becomes 0.
  return std::clamp(measuredSeconds, 0.0, kMaxFrameSeconds);
}

WindowRunner::StopReason WindowRunner::Run() {
  if (input_) {
    input_->SetSizes(window_.width(), window_.height(), window_.pixelWidth(),
                     window_.pixelHeight());
    window_.onResize = [this](int w, int h, int pw, int ph) { input_->SetSizes(w, h, pw, ph); };
  }
  const auto handOn = [this](const void* e) {
    if (const int change = PauseChange(e)) SetPaused(change < 0);
    if (input_) input_->Handle(*static_cast<const SDL_Event*>(e));
  };
  // A drawn frame is shown just before the next one draws, not at once: the
  // driver finishes its pixels while the next frame's game logic runs.
  RenderSystem* render = world_.GetSystem<RenderSystem>();
  // unshown: a frame has run but its picture is not swapped in yet. drew: the render hook was
  // called during the current frame.
  bool unshown = false, drew = false;
  const auto show = [&] {
    if (!unshown) return;
    window_.SwapBuffers();
    unshown = false;
  };
  if (render)
    render->SetBeforeDraw([&] {
      // unshown still speaks of the previous frame here, because it is set again only after Frame
      // returns.
      show();
      drew = true;
    });
  double previous = 0.0;
  bool wasPaused = false;
  StopReason reason;
  for (;;) {
    // Tested before the time limit, so a run that meets both reports Levels.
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
    if (paused_) {
      // Nothing runs in the background; the frame after it counts as a first one.
      show();
      wasPaused = true;
      // The sleep keeps the paused loop from spinning. Game time stands still meanwhile, so the
      // time limit cannot be reached during a pause.
      SDL_Delay(kPausedPollMilliseconds);
      continue;
    }
    double dt = kFirstFrameSeconds;
    // previous dates from before the pause, so nothing is measured from it: dt stays at 1/60 s and
    // the statistics get no entry.
    if (wasPaused) {
      wasPaused = false;
    } else if (frames_ > 0) {
      // The statistics take the raw gap, the game the clamped one: a 2 s stall is recorded as 2 s.
      stats_.Add(now - previous);
      dt = GameSecondsFor(now - previous);
    }
    previous = now;
    ++frames_;
    simSeconds_ += dt;
    drew = false;
    world_.Frame(static_cast<float>(dt));
    // The swap is put off, so the flush gets the driver going on this picture before the next
    // frame's logic.
    if (drew) window_.Flush();
    unshown = true;
    // If the frame before was still waiting, this single swap shows it as well.
    if (!drew) show();  // nothing was drawn to wait for
  }
  // The last drawn frame has no later draw to show it.
  show();
  if (render) render->SetBeforeDraw(nullptr);
  window_.onResize = nullptr;
  // Closing the window during a pause would otherwise leave the audio system paused after Run.
  SetPaused(false);
  return reason;
}

}  // namespace sk
