#pragma once
// The built-in player. It looks at the scene as a player sees it (the main
// camera's view of the enemies, the crosshair, the panels) and acts only
// through the world's scripted pointer: press on a head, drag so that the
// crosshair rests on it (the drag gain included), hold past the lock time,
// move on to more heads, release; wait for the arrow; and at a level's end
// close any ad card and press the panel's button. Runs as a world system
// ahead of the input system, so each frame's gesture is latched that frame.
#include <functional>
#include <string>

#include "app/AutoplayExplosive.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class Bodypart;
class Button;
class ScriptedInput;

class Autoplay : public WorldSystem {
 public:
  /// One finished level, as printed on stdout.
  struct LevelReport {
    int level = 0;          ///< saved level number when it started (0-based)
    int templateIndex = 0;  ///< level number modulo the number of templates
    std::string templateName;
    bool won = false;
    int score = 0;          ///< the HUD's score at the end
    int coins = 0;          ///< saved coins once the panel shows (after the payout)
    int shots = 0;          ///< releases that fired an arrow
    double simSeconds = 0;  ///< game seconds from the level's start to its end
  };
  using LevelEnded = std::function<void(const LevelReport&)>;

  /// Heads locked in one drag at most.
  static constexpr int kMaxTargetsPerShot = 3;
  /// Held past the crosshair's lock time, seconds.
  static constexpr float kHoldMargin = 0.1f;
  /// Longest wait for a fired arrow to stick before aiming again, seconds.
  static constexpr float kArrowWait = 3.0f;

  explicit Autoplay(LevelEnded onLevelEnded);

  /// The JSON line of a report: {"level":..,"template":..,"templateName":..,
  /// "result":"won"|"lost","score":..,"coins":..,"shots":..,"simSeconds":..}.
  static std::string ToJson(const LevelReport& report);

  void OnFrameBegin() override;
  void OnSceneUnload() override;
  /// Before the input system latches the frame's events.
  int Order() const override { return -2000; }

  /// Levels reported so far.
  int levelsReported() const { return reported_; }

 private:
  enum class Phase { Starting, Ready, Aiming, WaitArrow, LevelOver, Pressed };

  ScriptedInput* Pointer() const;
  void BeginLevel();
  void Play();
  void StartShot();
  void Aim();
  void Release();
  void EndLevel();
  /// The next head to lock: an active enemy's free head, visible on screen
  /// through the aiming ray, nearest to the camera first; null when none.
  Bodypart* PickHead() const;
  /// The screen point to aim at on part, and whether the aiming ray through it
  /// would hit that part first.
  bool Visible(Bodypart* part, Vector3& screen) const;
  /// The pointer position that puts the crosshair on screen, for this press.
  Vector3 PointerFor(const Vector3& screen) const;
  bool ArrowInFlight() const;
  /// A visible, pressable button on top at its rect's centre, or null.
  Button* PressableButton(Button* b, Vector3& centre) const;
  void Click(const Vector3& at);

  LevelEnded onLevelEnded_;
  Phase phase_ = Phase::Starting;
  int sceneLoads_ = -1;
  LevelReport report_;
  double levelStart_ = 0.0;
  double phaseStart_ = 0.0;
  double endTime_ = 0.0;
  bool levelDecided_ = false;
  bool levelReported_ = false;
  // The gesture under way.
  Vector3 pressPoint_{0.0f};
  Ref<Bodypart> target_;
  std::vector<Ref<Bodypart>> aimed_;
  int holdFrames_ = 0;
  int reported_ = 0;
  bool clickPending_ = false;
  AutoplayExplosive explosive_;  // the gesture of boss levels
};

}  // namespace sk
