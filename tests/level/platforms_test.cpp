// The platform sequence: which platforms a level has, which become current,
// who hears the broadcasts, and which win checks a platform accepts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_scene.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/core/Log.h"

using namespace sk;
using namespace leveltest;
using ::testing::ElementsAreArray;

namespace {

// The log settings are global, so TearDown puts back what SetUp changed; the capture lets a test
// count warnings.
class Platforms : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    Log::StartCapture();
  }
  void TearDown() override {
    Log::StopCapture();
    Log::SetQuiet(false);
  }
};

// What clearing a platform leads to: a ride to the next one, or the end of the level.
enum class Outcome { Travel, Win };

// Clears the current platform and says what came of it.
Outcome ClearAndSee(GameScene& s) {
  // Needs a started scene. The 3 s cover the 1 s that a platform's win check waits; after that the
  // ride gets up to 10 s to finish, so the next call finds the player at rest. Whatever is not a
  // win counts as Travel.
  s.ClearCurrent();
  s.RunUntil([&] { return s.gm()->IsWon() || s.player()->active; }, 3.0);
  if (s.gm()->IsWon()) return Outcome::Win;
  s.RunUntil([&] { return !s.player()->active; }, 10.0);
  return Outcome::Travel;
}

TEST_F(Platforms, LevelShapesDecideTravelAndWin) {
  struct Case {
    const char* name;
    std::vector<std::string> children;
    std::vector<std::string> collected;
    std::vector<Outcome> outcomes;
  };
  // In "C/D" the platform D is collected after its parent C but brings no ride: four platforms,
  // three outcomes.
  const Case cases[] = {
      {"one platform", {"Only"}, {"Only"}, {Outcome::Win}},
      {"two platforms", {"A", "B"}, {"A", "B"}, {Outcome::Travel, Outcome::Win}},
      {"nested in the last",
       {"A", "B", "C/D"},
       {"A", "B", "C", "D"},
       {Outcome::Travel, Outcome::Travel, Outcome::Win}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScene s({CodeLevel(c.name, c.children)});
    // The platforms are collected once the scene starts, which takes one frame.
    s.Frames(1);
    std::vector<std::string> names;
    for (auto& p : s.pm()->Platforms()) names.push_back(p->gameObject()->name);
    EXPECT_THAT(names, ElementsAreArray(c.collected));

    std::vector<Outcome> outcomes;
    // The second condition bounds the loop, so a level that is never won fails the comparison
    // below rather than hanging.
    while (!s.gm()->IsWon() && outcomes.size() < c.outcomes.size())
      outcomes.push_back(ClearAndSee(s));
    EXPECT_THAT(outcomes, ElementsAreArray(c.outcomes));

    const size_t n = c.collected.size();
    // Every outcome but the final win is a ride. For A, B, C/D that is 3 - 1 = 2, so each of the
    // four platforms must have heard two starts and two stops.
    const int rides = static_cast<int>(c.outcomes.size()) - 1;
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(c.collected[i]);
      TestPlatform* p = s.platform(static_cast<int>(i));
      // The nested platform hears every broadcast but never becomes current.
      EXPECT_EQ(p->activations, c.collected[i] == "D" ? 0 : 1);
      EXPECT_EQ(p->switchStarts, rides);
      EXPECT_EQ(p->switchStops, rides);
    }
    // The broadcast names no enemy, so it has to reach the overload without an argument on all
    // platforms, nested ones included.
    s.pm()->Lost();
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(s.platform(static_cast<int>(i))->lostWithoutCulprit, 1);
  }
}

TEST_F(Platforms, InactivePlatformsAreNotCollected) {
  auto level = std::make_shared<CodeTemplate>("Sleeping", [](World& w, Transform* parent) {
    GameObject* root = CodeLevel("inner", {"A", "B", "C"})->Build(w, parent);
    // B is switched off while the level is being built, before the platforms are collected, so C
    // moves up to index 1.
    root->transform()->GetChild(1)->gameObject()->SetActive(false);
    return root;
  });
  GameScene s({level});
  s.Frames(1);
  ASSERT_EQ(s.pm()->Platforms().size(), 2u);
  EXPECT_EQ(s.platform(1)->gameObject()->name, "C");
}

TEST_F(Platforms, AWinCheckCarryingAnIdentityIsOnlyTakenByThatPlatform) {
  struct Case {
    const char* name;
    // A function rather than a value, because the instance IDs exist only after the scene of that
    // case has been built.
    float (*identity)(GameScene&);
    bool taken;
  };
  const Case cases[] = {
      {"no identity", [](GameScene&) { return 0.0f; }, true},
      {"its own", [](GameScene& s) { return s.platform(0)->gameObject()->GetInstanceIDFloat(); },
       true},
      {"the next platform's",
       [](GameScene& s) { return s.platform(1)->gameObject()->GetInstanceIDFloat(); }, false},
      {"its own as a plain int",
       [](GameScene& s) {
         return static_cast<float>(s.platform(0)->gameObject()->GetInstanceID());
       },
       true},
      {"its component's", [](GameScene& s) { return s.platform(0)->GetInstanceIDFloat(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScene s({GameScene::TestLevel()});
    s.Frames(1);
    TestPlatform* p = s.current();
    // Marked as cleared in every case, so that only the identity decides whether the check passes.
    p->cleared = true;
    p->DelayedCheckWin(c.identity(s));
    // The predicate never holds, so this simply plays 1.2 s, enough for the check's 1 s wait to
    // run out.
    s.RunUntil([] { return false; }, 1.2);
    EXPECT_EQ(p->checksPassed, c.taken ? 1 : 0);
    EXPECT_EQ(p->checksIgnored, c.taken ? 0 : 1);
    EXPECT_EQ(s.gm()->active, !c.taken);  // a taken check sends the player on
  }
}

TEST_F(Platforms, CurrentPlatformPastTheEndIsNone) {
  GameScene s({CodeLevel("two", {"A", "B"})});
  s.Frames(1);
  // With two platforms, 2 is the first index past the end; -1 tries the other side.
  s.pm()->currentIndex = 2;
  EXPECT_EQ(s.pm()->CurrentPlatform(), nullptr);
  s.pm()->currentIndex = -1;
  EXPECT_EQ(s.pm()->CurrentPlatform(), nullptr);
  s.Frames(2);  // the camera aim copes with no current platform
  EXPECT_EQ(Log::CountContaining("[warning]"), 0);
}

}  // namespace
