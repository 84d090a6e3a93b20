#pragma once
// The game scene's screen layer: the transition cover, the win and lost
// panels, the boss health bar, the tutorial hint, the coins counter and the
// progress strip. Keeps the level's score and pays it out on a win; scene
// reloads go through its panels.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace sk {

class CanvasGroup;
class ComponentRegistry;
class GameObject;
class Image;
class ProgressBar;
class Text;

/// Tweens the group's alpha from its current value to alpha over duration s (0: at once).
Tween Fade(CanvasGroup* group, float alpha, float duration);
/// Tweens the image's fill amount from its current value to fill over duration s.
Tween Fill(Image* image, float fill, float duration);

class UIManager : public Component {
 public:
  /// Its button calls NextLevel.
  Ref<CanvasGroup> winPanel;
  /// Its button calls ResetLevel.
  Ref<CanvasGroup> lostPanel;
  Ref<CanvasGroup> healthBar;
  Ref<Image> healthFill;
  /// Child 0: the ordinary hint; child 1: the boss-level hint.
  Ref<GameObject> tutorialPanel;
  /// Full-screen cover for fading the scene in and out.
  Ref<CanvasGroup> transitionImage;
  Ref<ProgressBar> progressBar;
  Ref<Text> coinsOwned;

 private:
  int score = 0;
  int reward_ = -1;  // what Win paid; -1 until then
  Ref<Text> rewardText;

 public:
  /// Fades the cover out over 0.5 s and wires the panel buttons.
  void Awake() override;
  /// Coins counter, panels hidden, score 0, tutorial hint for the level.
  void Start() override;

  void AdjustProgressBar(int currentLevel);
  void AddScore(int _score);
  /// Score of the running level.
  int Score() const { return score; }
  /// The coins the win paid (the score at that moment; parts cut after it
  /// still count in Score), or -1 before a win.
  int Reward() const { return reward_; }
  void EnableHealthBar();
  /// Fills the bar to current / max over 0.2 s.
  void UpdateBossHealth(int current, int max);
  void DisableHealthBar();
  /// Pays the score into the progress record, shows the win panel and the
  /// interstitial ad if one has loaded.
  void Win();
  void Lost();
  /// Fade the cover in, then kill every tween and reload the scene.
  void NextLevel();
  void ResetLevel();
  void HideTutorial();

 private:
  friend void RegisterHudComponents(ComponentRegistry& registry);
  void FadeOutAndReload();
};

}  // namespace sk
