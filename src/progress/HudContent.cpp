/*
 * Ties the JSON keys of scene content to the fields of three HUD components, so that they can be
 * filled by name. Plain fields use the registry's own reading, while the two ProgressBar lists go
 * through ExactRefs, which refuses a wrong length or a null entry before the list is read. Only
 * member pointers are handed over; no component is created here.
 */
#include "progress/HudContent.h"

#include <string>

#include "platform/content/ComponentRegistry.h"
#include "platform/ui/Ui.h"
#include "progress/CoinsUI.h"
#include "progress/ProgressBar.h"
#include "progress/UIManager.h"

namespace sk {

namespace {

// A list of references that must hold exactly count entries, none of them null.
template <class C, class T>
std::function<bool(C&, const nlohmann::json&, LoadContext&)> ExactRefs(
    std::vector<Ref<T>> C::*member, size_t count, std::string what) {
  // Everything is captured by copy, so the reader stays usable after ExactRefs has returned and
  // its arguments are gone.
  return [=](C& c, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array() || v.size() != count)
      return ctx.Fail("a list of exactly " + std::to_string(count) + " references to " + what);
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].is_null()) {
        // The index is pushed around Fail so that the error belongs to this entry. Push and Pop
        // must stay paired, on this failing path too.
        ctx.Push(i);
        ctx.Fail("a reference {\"ref\": id} to " + what + ", not null");
        ctx.Pop();
        return false;
      }
    return FieldCodec<std::vector<Ref<T>>>::Read(c.*member, v, ctx);
  };
}

}  // namespace

void RegisterHudComponents(ComponentRegistry& registry) {
  registry.Add<UIManager>("UIManager")
      .Field("winPanel", &UIManager::winPanel)
      .Field("lostPanel", &UIManager::lostPanel)
      .Field("healthBar", &UIManager::healthBar)
      .Field("healthFill", &UIManager::healthFill)
      .Field("tutorialPanel", &UIManager::tutorialPanel)
      .Field("transitionImage", &UIManager::transitionImage)
      .Field("progressBar", &UIManager::progressBar)
      .Field("coinsOwned", &UIManager::coinsOwned)
      .Field("score", &UIManager::score)
      .Field("rewardText", &UIManager::rewardText);
  // ProgressBar's fields are private; its friend declaration of this function is what lets these
  // member pointers be formed. The counts in the two list descriptions are literal text, so a
  // change of kSlots or kNumberLabels must be repeated there.
  registry.Add<ProgressBar>("ProgressBar")
      .Field("levelCompleteColor", &ProgressBar::levelCompleteColor)
      .Field("currentLevelColor", &ProgressBar::currentLevelColor)
      .Field("futureLevelColor", &ProgressBar::futureLevelColor)
      .Field("bossLevelColor", &ProgressBar::bossLevelColor)
      .Field("currentBossLevelColor", &ProgressBar::currentBossLevelColor)
      .Field("fillImage", &ProgressBar::fillImage)
      .Custom("levelSlots", "list of 5 references to Images",
              ExactRefs(&ProgressBar::levelSlots, ProgressBar::kSlots, "an Image"))
      .Custom("levelNumbers", "list of 4 references to Texts",
              ExactRefs(&ProgressBar::levelNumbers, ProgressBar::kNumberLabels, "a Text"))
      .Field("bossLevelText", &ProgressBar::bossLevelText);
  registry.Add<CoinsUI>("CoinsUI")
      .Field("coinPrefab", &CoinsUI::coinPrefab)
      .Field("coinsNumber", &CoinsUI::coinsNumber)
      .Field("coinsText", &CoinsUI::coinsText)
      .Field("playOnStart", &CoinsUI::playOnStart)
      .Field("startDelay", &CoinsUI::startDelay);
}

}  // namespace sk
