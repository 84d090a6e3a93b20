/*
 * Drives the level's screen elements and carries its score from play to the saved record. Awake
 * uncovers the scene and connects the two panel buttons, then Start fills in the coins counter and
 * hides the panels. During play, points gather in score until Win moves them into SaveData. Either
 * panel button ends in FadeOutAndReload, which closes the cover and loads a scene. Each widget is
 * reached through a Ref that may be empty, in which case its step is skipped.
 */
#include "progress/UIManager.h"

#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"
#include "progress/ProgressBar.h"
#include "progress/SaveData.h"
#include "services/Admob.h"

namespace sk {

Tween Fade(CanvasGroup* group, float alpha, float duration) {
  return TweenSystem::Of(group->world())
      .To(
          group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha,
          duration);
}

Tween Fill(Image* image, float fill, float duration) {
  return TweenSystem::Of(image->world())
      .To(
          image, [image] { return image->fillAmount; }, [image](float f) { image->fillAmount = f; },
          fill, duration);
}

namespace {

void SetText(const Ref<Text>& label, int value) {
  if (Text* t = label.Get()) t->text = std::to_string(value);
}

// Activates the object before the fade, since DisableHealthBar and the panels' setup change only
// alpha and leave the active state alone.
void ShowAndFadeIn(const Ref<CanvasGroup>& group, float duration) {
  if (CanvasGroup* g = group.Get()) {
    g->gameObject()->SetActive(true);
    Fade(g, 1.0f, duration);
  }
}

void Wire(const Ref<CanvasGroup>& panel, std::function<void()> onClick) {
  if (CanvasGroup* g = panel.Get())
    if (auto* button = g->gameObject()->GetComponentInChildren<Button>(true))
      button->onClick = std::move(onClick);
}

}  // namespace

void UIManager::Awake() {
  if (CanvasGroup* cover = transitionImage.Get()) {
    cover->gameObject()->SetActive(true);
    Fade(cover, 0.0f, 0.5f);
  }
  // The handlers hold a Ref instead of this, so a press after the manager is gone finds null and
  // does nothing.
  Ref<UIManager> self(this);
  Wire(winPanel, [self] {
    if (UIManager* ui = self.Get()) ui->NextLevel();
  });
  Wire(lostPanel, [self] {
    if (UIManager* ui = self.Get()) ui->ResetLevel();
  });
}

void UIManager::Start() {
  SetText(coinsOwned, SaveData::data.coins);
  if (CanvasGroup* g = winPanel.Get()) Fade(g, 0.0f, 0.0f);
  score = 0;
  if (CanvasGroup* g = lostPanel.Get()) Fade(g, 0.0f, 0.0f);
  // True for currentLevel 4, 9, 14 and so on; child 1 then replaces child 0. On other levels the
  // children stay as the scene set them.
  if (SaveData::data.currentLevel % 5 == 4)
    if (GameObject* hint = tutorialPanel.Get()) {
      Transform* t = hint->transform();
      if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(false);
      if (t->childCount() > 1) t->GetChild(1)->gameObject()->SetActive(true);
    }
}

void UIManager::AdjustProgressBar(int currentLevel) {
  if (ProgressBar* bar = progressBar.Get()) bar->SetCurrentLevel(currentLevel);
}

void UIManager::AddScore(int _score) { score += _score; }

void UIManager::EnableHealthBar() { ShowAndFadeIn(healthBar, 1.0f); }

void UIManager::UpdateBossHealth(int current, int max) {
  // Both values are cast first because integer division would give 0 for any health below max: 30
  // of 120 fills 0.25. A max of 0 gives an empty bar instead of a division by zero.
  if (Image* fill = healthFill.Get())
    Fill(fill, max != 0 ? static_cast<float>(current) / static_cast<float>(max) : 0.0f, 0.2f);
}

void UIManager::DisableHealthBar() {
  if (CanvasGroup* g = healthBar.Get()) Fade(g, 0.0f, 1.0f);
}

void UIManager::Win() {
  // Copied now because AddScore can still raise score after the win, while the payout stays what
  // it was here.
  reward_ = score;
  SetText(rewardText, score);
  {
    SaveData::Together oneWrite;  // a crash between two writes would pay this level twice
    SaveData::data.AddCoins(score);
    SaveData::data.CompleteLevel();
  }
  // Refreshed after the payment so the counter shows the new total.
  SetText(coinsOwned, SaveData::data.coins);
  ShowAndFadeIn(winPanel, 0.5f);
  if (Admob::IsInterstitialLoaded()) Admob::ShowInterstitial();
}

void UIManager::Lost() { ShowAndFadeIn(lostPanel, 0.5f); }

void UIManager::NextLevel() { FadeOutAndReload(); }

void UIManager::ResetLevel() { FadeOutAndReload(); }

void UIManager::FadeOutAndReload() {
  // The callback captures the world and not this, so it needs nothing from the manager when the
  // fade ends.
  World* w = &world();
  auto reload = [w] {
    // The first fade to finish ends every other one, so a second press
    // during the fade cannot bring a second reload.
    TweenSystem::Of(*w).KillAll(false);
    // A negative index means no usable active scene, so scene 0 is loaded.
    w->LoadScene(w->activeSceneIndex() < 0 ? 0 : w->activeSceneIndex());
  };
  if (CanvasGroup* cover = transitionImage.Get())
    Fade(cover, 1.0f, 0.5f).OnComplete(reload);
  else
    reload();
}

void UIManager::HideTutorial() {
  if (GameObject* hint = tutorialPanel.Get())
    if (hint->activeSelf()) hint->SetActive(false);
}

}  // namespace sk
