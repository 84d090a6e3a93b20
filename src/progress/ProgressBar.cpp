/*
 * Redraws the strip for one level and starts its tweens. Everything follows from the level's place
 * in its group of five; the boss place first runs the ordinary steps and then overrides parts of
 * them, so the order of the two halves matters. References that are not set are skipped, and the
 * rest is still drawn.
 */
#include "progress/ProgressBar.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "progress/UIManager.h"

namespace sk {

Image* ProgressBar::SlotImage(int i) const {
  // An index outside the list gives null, just like an unset reference, so callers test only the
  // pointer.
  if (i < 0 || static_cast<size_t>(i) >= levelSlots.size()) return nullptr;
  return levelSlots[static_cast<size_t>(i)].Get();
}

void ProgressBar::SetCurrentLevel(int currentLevel) {
  TweenSystem& tw = TweenSystem::Of(world());
  // Level 7 gives c = 2: the fill goes from 0.25 to 0.5, the numbers read 6, 7, 8, 9, slots 0 and
  // 1 are complete, 2 is current and 3 is future.
  const int c = currentLevel % kSlots;

  if (Image* fill = fillImage.Get()) {
    // A fill amount holds 0..1: the first level of a group starts empty.
    fill->fillAmount = std::clamp((c - 1) * 0.25f, 0.0f, 1.0f);
    Fill(fill, c * 0.25f, 0.5f);
  }
  for (size_t i = 0; i < levelNumbers.size(); ++i)
    if (Text* label = levelNumbers[i].Get())
      label->text = std::to_string(currentLevel - c + 1 + static_cast<int>(i));

  for (int i = 0; i < c; ++i)
    if (Image* slot = SlotImage(i)) slot->color = levelCompleteColor;
  if (Image* slot = SlotImage(c)) slot->color = currentLevelColor;
  if (c >= 2)
    if (Image* done = SlotImage(c - 1))
      tw.ShakeRotation(done->transform(), 0.5f, Vector3(0.1f, 0.1f, 0.0f), 10, 90.0f, true);
  if (Image* slot = SlotImage(c)) tw.PunchScale(slot->transform(), Vector3(0.15f), 0.5f, 10, 1.0f);
  for (int i = c + 1; i <= 3; ++i)
    if (Image* slot = SlotImage(i)) slot->color = futureLevelColor;
  if (Image* boss = SlotImage(4)) boss->color = bossLevelColor;

  if (c != 4) return;
  // Must follow the line that gives slot 4 bossLevelColor, or the current boss would look like a
  // future one.
  if (Image* boss = SlotImage(4)) boss->color = currentBossLevelColor;
  for (const Ref<Text>& label : levelNumbers)
    if (Text* t = label.Get()) t->gameObject()->SetActive(false);
  for (int i = 0; i <= 3; ++i)
    if (Image* slot = SlotImage(i))
      tw.To(
          slot, [slot] { return slot->color.a; }, [slot](float a) { slot->color.a = a; }, 0.0f,
          0.5f);
  if (Text* label = bossLevelText.Get()) {
    label->transform()->SetLocalScale(Vector3(0.0f));
    label->gameObject()->SetActive(true);
    tw.Scale(label->transform(), 1.0f, 0.5f).SetEase(Ease::OutBounce);
  }
  if (Image* fill = fillImage.Get()) {
    // The drain replaces the quarter's growth; two tweens must not fight over one fill.
    tw.Kill(fill);
    Fill(fill, 0.0f, 1.0f);
  }
}

}  // namespace sk
