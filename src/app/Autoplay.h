#pragma once
// The built-in player. It looks at the scene as a player sees it (the main
// camera's view of the enemies and props, the crosshair, the panels) and acts
// only through the world's scripted pointer: press, drag so that the crosshair
// rests on each chosen target in turn (the drag gain included), hold past the
// lock time on body parts, touch props, release; wait for the arrow; and at a
// level's end close any ad card and press the panel's button. What a shot aims
// at is drawn from a seeded mix (heads, limbs, leg pairs, several parts of one
// enemy or of several, links and barrels, now and then a miss), so a whole game
// runs every rule of a cut, and some levels are lost. Runs as a world system
// ahead of the input system, so each frame's gesture is latched that frame.
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/AutoplayExplosive.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class Bodypart;
class Button;
class Collider;
class ScriptedInput;

class Autoplay : public WorldSystem {
 public:
  /// What one shot aims at; drawn per shot from the seeded mix.
  enum class ShotKind { Head, Limb, LegPair, PartsOfOneEnemy, PartsOfSeveralEnemies, Prop, Miss };

  /// One finished level, as printed on stdout.
  struct LevelReport {
    int level = 0;          ///< saved level number when it started (0-based)
    int templateIndex = 0;  ///< level number modulo the number of templates
    std::string templateName;
    bool won = false;
    int score = 0;           ///< the HUD's score at the end
    int coins = 0;           ///< saved coins once the panel shows (after the payout)
    int shots = 0;           ///< releases that fired an arrow
    int headsCut = 0;        ///< heads cut off
    int partsCut = 0;        ///< body parts cut off, heads included (each leg of a pair counts)
    double simSeconds = 0;   ///< game seconds from the level's start to its end
    uint64_t stateHash = 0;  ///< StateHash of the scene when the level was decided
    /// Shots started by kind, in ShotKind order (not printed; for tests).
    std::array<int, 7> shotsByKind{};
  };
  using LevelEnded = std::function<void(const LevelReport&)>;

  /// One stop of the crosshair in a shot: a body-part bone to rest on, a prop
  /// collider to touch, or (a miss) a screen point with nothing lockable.
  struct Target {
    Ref<Bodypart> part;
    Ref<Collider> prop;
    Vector3 missPoint{0.0f};
    bool miss = false;
  };

  /// Targets locked in one drag at most.
  static constexpr int kMaxTargetsPerShot = 3;
  /// Held past the crosshair's lock time, seconds.
  static constexpr float kHoldMargin = 0.1f;
  /// Longest wait for a fired arrow to stick before aiming again, seconds.
  static constexpr float kArrowWait = 3.0f;
  /// An enemy this close to the lost wall (metres, along the ground) makes
  /// the next shot one at heads.
  static constexpr float kUrgentDistance = 11.0f;
  /// A target out of sight this long is given up for the rest of the shot, seconds.
  static constexpr float kLostSightWait = 0.5f;

  /// seed: of the player's own choices (the shot mix); the game's generator
  /// is left to the game.
  explicit Autoplay(LevelEnded onLevelEnded, uint32_t seed = 1);

  /// The JSON line of a report: {"level":..,"template":..,"templateName":..,
  /// "result":"won"|"lost","score":..,"coins":..,"shots":..,"headsCut":..,"partsCut":..,
  /// "simSeconds":..,"stateHash":"<16 hex digits>"}.
  static std::string ToJson(const LevelReport& report);
  /// A hash of the position of every rigid body in the world, in scene order,
  /// rounded to millimetres: equal for two runs that played the same.
  static uint64_t StateHash(World& world);

  void OnFrameBegin() override;
  void OnSceneUnload() override;
  /// Before the input system latches the frame's events.
  int Order() const override { return -2000; }

  /// Levels reported so far.
  int levelsReported() const { return reported_; }

 private:
  enum class Phase { Starting, Ready, Aiming, WaitArrow, LevelOver, Pressed };

  /// A body part the crosshair could rest on now.
  struct Seen {
    Bodypart* bone;  // the bone under the crosshair
    Bodypart* root;  // the top of its same-tag chain: what locks
    GameObject* enemy;
    float depth;  // distance from the camera along its view
  };

  ScriptedInput* Pointer() const;
  void BeginLevel();
  void Play();
  void StartShot();
  void Aim();
  void Release();
  void EndLevel();
  /// The target choice for a shot: a kind drawn from the mix, then its
  /// targets in locking order. Empty when nothing can be aimed at now.
  std::vector<Target> ChooseTargets();
  ShotKind DrawKind(bool propsSeen);
  /// When an enemy whose head shows walks within kUrgentDistance of the lost
  /// wall: the visible heads (one per enemy), closest to the wall first.
  std::vector<const Seen*> UrgentHeads(const std::vector<const Seen*>& roots) const;
  /// Every visible, lockable body-part bone of an active enemy, nearest first.
  std::vector<Seen> VisibleParts() const;
  /// Visible "Link" and "Barrel" colliders whose prop is not locked yet.
  std::vector<Collider*> VisibleProps() const;
  /// Where the aim point of target is on screen now; false when out of sight
  /// or no longer lockable.
  bool TargetScreen(const Target& target, Vector3& screen) const;
  /// The screen point to aim at on a collider, and whether the aiming ray
  /// through it would hit that collider first.
  bool Visible(const Collider* col, Vector3& screen) const;
  /// The pointer position that puts the crosshair on screen, for this press.
  Vector3 PointerFor(const Vector3& screen) const;
  bool ArrowInFlight() const;
  /// Counts body parts newly cut off into the report.
  void CountCuts();
  /// A visible, pressable button on top at its rect's centre, or null.
  Button* PressableButton(Button* b, Vector3& centre) const;
  void Click(const Vector3& at);
  int Pick(int count);

  LevelEnded onLevelEnded_;
  std::mt19937 rng_;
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
  std::vector<Target> targets_;
  size_t current_ = 0;
  int holdFrames_ = 0;
  int unseenFrames_ = 0;
  bool lockedAny_ = false;
  std::vector<Ref<Bodypart>> cut_;  // counted cuts of this level
  int reported_ = 0;
  bool clickPending_ = false;
  AutoplayExplosive explosive_;  // the gesture of boss levels
};

}  // namespace sk
