#pragma once
// Runs the world in the window: events in, one frame of measured time, the
// picture out, until the window closes (or Escape), the game time limit or
// the number of level endings is reached.
#include <functional>
#include <optional>

#include "platform/core/World.h"
#include "platform/render/FrameStats.h"

namespace sk {

class SdlInput;
class Window;

class WindowRunner {
 public:
  /// A frame never advances the game by more than this (a stall, a dragged
  /// window), so physics and timers stay sane after a hitch.
  static constexpr double kMaxFrameSeconds = 1.0 / 3.0;
  /// The first frame has no previous one to measure from.
  static constexpr double kFirstFrameSeconds = 1.0 / 60.0;
  /// How often a paused game looks for the events that bring it back.
  static constexpr int kPausedPollMilliseconds = 20;

  enum class StopReason { Closed, SimSeconds, Levels };
  /// Seconds on a monotonic clock.
  using Clock = std::function<double()>;

  /// levels >= 1 and simSeconds > 0 when given. input (may be null) gets every
  /// SDL event and the window's sizes on resize. clock defaults to the steady clock.
  WindowRunner(World& world, Window& window, SdlInput* input, std::optional<int> levels,
               std::optional<double> simSeconds, Clock clock = {});

  /// Runs frames until a stop condition holds.
  StopReason Run();
  /// The game calls this once per level that ends (won or lost).
  void NotifyLevelEnded() { ++levelsEnded_; }

  /// What an SDL event (given as a pointer to SDL's record) says about the
  /// game's place on screen: -1 it went to the background (focus lost,
  /// minimised, hidden, the app sent to the background), +1 it came back
  /// (focus gained, restored, shown, foreground, or the player's input
  /// reaching it), 0 neither.
  static int PauseChange(const void* sdlEvent);
  /// True while the game is held in the background: no frames run, so game
  /// time, physics, tweens and sound wait.
  bool paused() const { return paused_; }

  /// The game time a frame advances for a measured wall time: 0..kMaxFrameSeconds.
  static double GameSecondsFor(double measuredSeconds);

  long frames() const { return frames_; }
  /// Game seconds run so far (the sum of the frames' clamped times).
  double simSeconds() const { return simSeconds_; }
  int levelsEnded() const { return levelsEnded_; }
  /// Wall time between the starts of consecutive frames (the first frame has none).
  const FrameStats& frameStats() const { return stats_; }

 private:
  World& world_;
  Window& window_;
  SdlInput* input_;
  std::optional<int> levels_;
  std::optional<double> limit_;
  Clock clock_;
  FrameStats stats_;
  long frames_ = 0;
  double simSeconds_ = 0.0;
  int levelsEnded_ = 0;
  bool paused_ = false;
  void SetPaused(bool paused);
};

}  // namespace sk
