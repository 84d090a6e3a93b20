/*
 * Plays a shower of coins from a template and adds each coin's value to a text counter when its
 * animation ends. Start launches a coroutine that waits out the delay and any ad card, then
 * InstantiateCoins creates all the coins at once, each with its own tween sequence. The sequence's
 * final callback calls IncrementText and destroys the coin. The label text itself is the running
 * total, so it must hold a plain whole number.
 */
#include "progress/CoinsUI.h"

#include <charconv>
#include <cstdint>

#include "platform/clients/Clients.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"

namespace sk {

namespace {

// Distance below the resting place that the coins burst from (pixels).
constexpr float kDrop = 150.0f;

// The lambdas keep rt as a raw pointer, so the rect must be alive whenever the tween calls them.
Tween MoveAnchored(TweenSystem& tw, RectTransform* rt, const Vector2& to, float duration) {
  return tw.To(
      rt, [rt] { return rt->anchoredPosition; }, [rt](Vector2 p) { rt->anchoredPosition = p; }, to,
      duration);
}

Tween Resize(TweenSystem& tw, RectTransform* rt, const Vector2& to, float duration) {
  return tw.To(
      rt, [rt] { return rt->sizeDelta; }, [rt](Vector2 s) { rt->sizeDelta = s; }, to, duration);
}

}  // namespace

void CoinsUI::Start() {
  if (Text* label = coinsText.Get()) coinsTextRT = label->GetComponent<RectTransform>();
  if (playOnStart) StartCoroutine(DelayedShower());
}

Routine CoinsUI::DelayedShower() {
  if (startDelay > 0.0f) co_await WaitForSeconds(startDelay);
  // A full-screen ad shown with the win panel (it opens a few frames later)
  // hides it: the shower waits for the player to close it.
  if (Clients::Of(world()).ads.cardShowing()) {
    while (Clients::Of(world()).ads.cardShowing()) co_await NextFrame();
    // The delay starts over once the card closes: with a delay of 0.5, a card closed at 3 seconds
    // puts the shower at about 3.5.
    if (startDelay > 0.0f) co_await WaitForSeconds(startDelay);
  }
  InstantiateCoins();
}

void CoinsUI::InstantiateCoins() {
  if (coinsNumber < 1) return;
  if (!coinPrefab) {
    Log::Warning("CoinsUI on '" + gameObject()->name + "': no coin template to shower");
    return;
  }
  TweenSystem& tw = TweenSystem::Of(world());
  Random& random = world().random();
  for (int n = 0; n < coinsNumber; ++n) {
    GameObject* coin = world().Instantiate(*coinPrefab, transform());
    if (!coin) return;
    auto* rt = coin->GetComponent<RectTransform>();
    if (!rt) {
      Log::Warning("CoinsUI: the coin template '" + coinPrefab->name() + "' has no RectTransform");
      // The copy is already in the scene and would stay there unanimated. The loop ends because
      // further copies would come from the same template.
      world().Destroy(coin);
      return;
    }
    // Size and resting place must be read before the lines below overwrite them with the starting
    // state.
    const Vector2 size = rt->sizeDelta;
    const Vector2 p = rt->anchoredPosition;
    const Vector2 p0(p.x, p.y - kDrop);
    rt->sizeDelta = Vector2(0.0f);
    rt->anchoredPosition = p0;

    // Size and sign are drawn separately, so each axis moves by at least 0.2 of length and no coin
    // stays at its start. The pair is not normalised: 0.2 on both axes with length 60 moves 12
    // pixels each way.
    const float a = random.Range(0.2f, 1.0f);
    const float b = random.Range(0.2f, 1.0f);
    const float x = random.Range(0.0f, 1.0f) < 0.5f ? -a : a;
    const float y = random.Range(0.0f, 1.0f) < 0.5f ? -b : b;
    const float length = random.Range(60.0f, 200.0f);
    const Vector2 burstEnd = p0 + Vector2(x, y) * length;
    const Vector2 grown = size * random.Range(0.8f, 1.3f);
    const float d = random.Range(0.7f, 1.0f);
    // Fixed at launch, so the amount does not depend on the order in which coins finish. The cast
    // drops the fraction: 42.9 counts as 42.
    const int value = static_cast<int>(random.Range(10.0f, 90.0f));

    Ref<GameObject> coinRef(coin);
    // Burst and growth run together for d, then the return to rest and the shrink take d / 3 each.
    // With d = 0.9 the coin is counted after 0.9 + 0.3 + 0.3 = 1.5.
    tw.CreateSequence()
        .Append(MoveAnchored(tw, rt, burstEnd, d))
        .Join(Resize(tw, rt, grown, d))
        .Append(MoveAnchored(tw, rt, Vector2(p.x, p0.y + kDrop), d / 3.0f))
        .Append(Resize(tw, rt, grown * 0.5f, d / 3.0f))
        .AppendCallback([this, value, coinRef] {
          IncrementText(value);
          // The handle is checked because the coin may be gone by now; its value has been added
          // either way.
          if (GameObject* c = coinRef.Get()) world().Destroy(c);
        })
        .SetTarget(this);
  }
}

void CoinsUI::IncrementText(int value) {
  Text* label = coinsText.Get();
  if (!label) return;
  const std::string& s = label->text;
  int32_t shown = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), shown);
  // The whole text must parse, so "120 coins", an empty label and a number beyond 32 bits all
  // leave the counter unchanged, while "120" plus 35 becomes "155".
  if (err != std::errc() || end != s.data() + s.size() || s.empty()) {
    Log::Warning("CoinsUI: the counter reads '" + s + "', not a whole number; coin not counted");
    return;
  }
  // Plain 32-bit arithmetic, wrapping like the rest of the coin sums.
  const auto sum =
      static_cast<int32_t>(static_cast<uint32_t>(shown) + static_cast<uint32_t>(value));
  // s refers to this same string, so it is overwritten only after parsing and logging are done
  // with it.
  label->text = std::to_string(sum);
}

}  // namespace sk
