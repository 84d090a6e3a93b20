// The coin shower: coins burst out, come to rest at the template's place and
// each adds its value to the counter as it lands.
#include <gtest/gtest.h>

#include <vector>

#include "hud_fixture.h"
#include "platform/core/Random.h"
#include "platform/ui/Ui.h"
#include "progress/CoinsUI.h"

using namespace sk;
using namespace hudtest;

namespace {

// Builds a small reward canvas with a counter and a CoinsUI, then checks the shower against
// predictions made from a copy of the world's random generator. A test copies the generator first,
// replays the draws a coin takes in the same order, and then calls InstantiateCoins, so positions,
// sizes, landing times and values are known in advance. That makes the order and number of draws
// part of what is tested: one draw more or less shifts the coins after it.
class CoinShower : public HudTest {
 protected:
  CoinShower() {
    std::string error;
    coinTemplate = Content().LoadTemplate("templates/ui/coin.json", error);
    EXPECT_TRUE(coinTemplate) << error;
    GameObject* canvas = world.CreateGameObject("Reward");
    canvas->AddComponent<RectTransform>();
    GameObject* counter = world.CreateGameObject("Counter", canvas->transform());
    counter->AddComponent<RectTransform>();
    label = counter->AddComponent<Text>();
    label->text = "0";
    coins = canvas->AddComponent<CoinsUI>();
    coins->coinPrefab = coinTemplate;
    coins->coinsText = label;
    // A fixed seed makes the draws, and so the landing times and totals, repeat from run to run.
    world.random().InitState(1234);
    world.Frame(kFrame);
  }
  /// The coins below the shower's object (the counter is not one).
  std::vector<RectTransform*> Coins() const {
    std::vector<RectTransform*> out;
    Transform* t = coins->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (t->GetChild(i)->gameObject()->name != "Counter")
        out.push_back(t->GetChild(i)->gameObject()->GetComponent<RectTransform>());
    return out;
  }
  /// The template's anchored position (the resting place) and size.
  std::pair<Vector2, Vector2> TemplateRect() {
    // Reads the values from a throwaway instance, which has no parent here and so does not turn up
    // in Coins().
    RectTransform* rt = world.Instantiate(*coinTemplate)->GetComponent<RectTransform>();
    std::pair<Vector2, Vector2> r{rt->anchoredPosition, rt->sizeDelta};
    world.Destroy(rt->gameObject());
    return r;
  }

  TemplateRef coinTemplate;
  Text* label;
  CoinsUI* coins;
};

TEST_F(CoinShower, NoCoinsForAZeroOrNegativeCount) {
  for (int n : {0, -3}) {
    SCOPED_TRACE(n);
    coins->coinsNumber = n;
    // A copy by value: drawing from the twin leaves the world's generator where it was. If the
    // shower had drawn anything, the two next values compared below would differ.
    Random twin = world.random();
    coins->InstantiateCoins();
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(tweens->ActiveCount(), 0);
    EXPECT_EQ(world.random().value(), twin.value());  // nothing was drawn
    Seconds(2.0f);
    EXPECT_EQ(label->text, "0");
  }
}

TEST_F(CoinShower, HundredCoinsEachAddTheirValueAsTheyLand) {
  // The prediction below replays exactly 100 coins, so another default count would make the
  // comparison meaningless.
  ASSERT_EQ(coins->coinsNumber, 100);
  // The same draws in the same order, from a twin of the generator.
  Random twin = world.random();
  int total = 0;
  float firstLanding = 10.0f, lastLanding = 0.0f;
  for (int i = 0; i < 100; ++i) {
    // Unused results still have to be drawn, to keep the twin in step: a coin takes eight draws,
    // with its duration seventh and its value last.
    for (int k = 0; k < 4; ++k) twin.Range(0.0f, 1.0f);  // a, b and the two signs
    twin.Range(60.0f, 200.0f);
    twin.Range(0.8f, 1.3f);
    const float d = twin.Range(0.7f, 1.0f);
    // The cast drops the fraction, so a draw of 57.9 pays 57.
    const int value = static_cast<int>(twin.Range(10.0f, 90.0f));
    ASSERT_GE(value, 10);
    ASSERT_LE(value, 90);
    total += value;
    // A coin lands at 5/3 of its drawn duration: 0.7 gives about 1.17 s and 1.0 gives about 1.67
    // s. The 2 s loop below therefore outlasts the slowest coin.
    firstLanding = std::min(firstLanding, d * 5.0f / 3.0f);
    lastLanding = std::max(lastLanding, d * 5.0f / 3.0f);
  }

  coins->InstantiateCoins();
  EXPECT_EQ(Coins().size(), 100u);
  const double start = world.time().timeDouble();
  int shown = 0, rises = 0;
  double firstRise = -1.0, lastRise = -1.0;
  while (world.time().timeDouble() - start < 2.0) {
    world.Frame(kFrame);
    const int now = std::stoi(label->text);
    // Values are positive, so the counter may stand still between landings but must not drop.
    ASSERT_GE(now, shown);
    if (now > shown) {
      ++rises;
      const double t = world.time().timeDouble() - start;
      if (firstRise < 0) firstRise = t;
      lastRise = t;
    }
    shown = now;
  }
  EXPECT_EQ(shown, total);
  EXPECT_GE(total, 1000);
  EXPECT_LE(total, 9000);
  // Landings span at most half a second, about 30 frames, so many of the 100 coins share a frame
  // and the number of rises stays well below 100.
  EXPECT_GT(rises, 10);  // spread over the landings, not all at once
  // Landings show up on frame boundaries, so two frames of slack are allowed.
  EXPECT_NEAR(firstRise, firstLanding, 2.0 / 60.0);
  EXPECT_NEAR(lastRise, lastLanding, 2.0 / 60.0);
  EXPECT_TRUE(Coins().empty());
}

TEST_F(CoinShower, EveryCoinBurstsWhereItsDrawsSayThenRestsAtTheTemplatesPlace) {
  const auto [rest, size] = TemplateRect();
  const Vector2 start = rest - Vector2(0, 150);
  coins->coinsNumber = 12;
  // Each coin's burst end and grown size, from a twin of the generator.
  Random twin = world.random();
  std::vector<Vector2> burstEnd, grown;
  for (int i = 0; i < coins->coinsNumber; ++i) {
    // Separate declarators are evaluated left to right, which fixes a before b. As two arguments
    // of one call their order would be unspecified and the twin could swap them.
    const float a = twin.Range(0.2f, 1.0f), b = twin.Range(0.2f, 1.0f);
    const float x = twin.Range(0.0f, 1.0f) < 0.5f ? -a : a;
    const float y = twin.Range(0.0f, 1.0f) < 0.5f ? -b : b;
    // With a = 0.5, b = 0.4, sign draws of 0.3 and 0.7 and a distance of 100, the burst ends at
    // start + (-50, 40).
    burstEnd.push_back(start + Vector2(x, y) * twin.Range(60.0f, 200.0f));
    grown.push_back(size * twin.Range(0.8f, 1.3f));
    twin.Range(0.7f, 1.0f);
    twin.Range(10.0f, 90.0f);
  }
  coins->InstantiateCoins();
  const std::vector<RectTransform*> made = Coins();
  ASSERT_EQ(made.size(), 12u);
  ASSERT_EQ(made[0]->sizeDelta, Vector2(0.0f));
  for (RectTransform* c : made) EXPECT_EQ(c->anchoredPosition, start);

  // Coins are destroyed as they land, while the loop runs on. A Ref yields null from then on,
  // where the raw pointers in made would dangle.
  std::vector<Ref<RectTransform>> refs(made.begin(), made.end());
  std::vector<Vector2> last(12);
  // The burst end and the full size are passed through between frames at a moment that differs by
  // coin, so the closest approach over the flight is kept instead of a sample at a set time.
  std::vector<float> nearestBurst(12, 1e9f), nearestGrown(12, 1e9f);
  for (int f = 0; f < 120; ++f) {
    world.Frame(kFrame);
    for (size_t i = 0; i < refs.size(); ++i)
      if (RectTransform* c = refs[i].Get()) {
        last[i] = c->anchoredPosition;
        nearestBurst[i] =
            std::min(nearestBurst[i], glm::distance(c->anchoredPosition, burstEnd[i]));
        nearestGrown[i] = std::min(nearestGrown[i], glm::distance(c->sizeDelta, grown[i]));
      }
  }
  EXPECT_TRUE(Coins().empty());
  for (size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(nearestBurst[i], 0.5f);
    EXPECT_LT(nearestGrown[i], 0.5f);
    // The last position seen before the coin vanished, so it must have reached its rest at least a
    // frame before it was destroyed.
    EXPECT_LT(glm::distance(last[i], rest), 1e-3f);
  }
}

TEST_F(CoinShower, TheCounterMustReadAsAWholeNumber) {
  struct Case {
    const char* before;
    const char* after;
  };
  // "12x" and " 5" are the telling cases: std::stoi would accept both, as 12 and 5, but the
  // counter has to reject them and leave the text alone.
  for (const Case& c : {Case{"-7", "3"}, Case{"41", "51"}, Case{"abc", "abc"}, Case{"", ""},
                        Case{"12x", "12x"}, Case{" 5", " 5"}}) {
    SCOPED_TRACE(c.before);
    Log::ClearCaptured();
    label->text = c.before;
    coins->IncrementText(10);
    EXPECT_EQ(label->text, c.after);
    // An unchanged text marks a rejected case, which must log exactly one warning; an accepted one
    // must log none. Clearing the capture at the top of the loop keeps the counts separate.
    EXPECT_EQ(Log::CountContaining("[warning] CoinsUI"), std::string(c.before) == c.after ? 1 : 0);
  }
}

}  // namespace
