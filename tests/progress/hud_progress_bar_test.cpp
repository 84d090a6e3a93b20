// The progress strip: fill, numbers, slot colours and the little animations
// for each place of a level in its group of five.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "hud_fixture.h"
#include "platform/ui/Ui.h"
#include "progress/ProgressBar.h"

using namespace sk;
using namespace hudtest;

namespace {

// Distinct colours, so every slot says which state it was given.
const Color kComplete{0, 1, 0, 1}, kCurrent{1, 1, 0, 1}, kFuture{0.5f, 0.5f, 0.5f, 1},
    kBoss{0.5f, 0, 0, 1}, kCurrentBoss{1, 0, 0, 1};

// The ids link the component's refs to the children. The test depends on the child order: Fill is
// child 0 and S0 to S4 are children 1 to 5. The number labels start as "?", so one that is not
// written fails the comparison. S4 has no number child, and Boss starts inactive.
const char* const kStrip = R"({
  "name": "Strip",
  "components": [{"type": "ProgressBar",
    "levelCompleteColor": [0, 1, 0], "currentLevelColor": [1, 1, 0],
    "futureLevelColor": [0.5, 0.5, 0.5], "bossLevelColor": [0.5, 0, 0],
    "currentBossLevelColor": [1, 0, 0],
    "fillImage": {"ref": "fill"},
    "levelSlots": [{"ref": "s0"}, {"ref": "s1"}, {"ref": "s2"}, {"ref": "s3"}, {"ref": "s4"}],
    "levelNumbers": [{"ref": "n0"}, {"ref": "n1"}, {"ref": "n2"}, {"ref": "n3"}],
    "bossLevelText": {"ref": "boss"}}],
  "children": [
    {"name": "Fill", "id": "fill", "components": [{"type": "Image", "filled": true, "fillAmount": 0.5}]},
    {"name": "S0", "id": "s0", "components": [{"type": "Image"}],
     "children": [{"name": "N0", "id": "n0", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "S1", "id": "s1", "components": [{"type": "Image"}],
     "children": [{"name": "N1", "id": "n1", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "S2", "id": "s2", "components": [{"type": "Image"}],
     "children": [{"name": "N2", "id": "n2", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "S3", "id": "s3", "components": [{"type": "Image"}],
     "children": [{"name": "N3", "id": "n3", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "S4", "id": "s4", "components": [{"type": "Image"}]},
    {"name": "Boss", "id": "boss", "active": false, "components": [{"type": "Text", "text": "BOSS"}]}
  ]
})";

// Gives the tests a content library over a temporary project folder that holds the strip template;
// the world comes from HudTest.
class Strip : public HudTest {
 protected:
  Strip() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skewer-strip-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    std::ofstream(root + "/project.json") << R"({"layers": {}, "scenes": []})";
    std::filesystem::create_directories(root + "/templates");
    std::ofstream(root + "/templates/strip.json") << kStrip;
    library = std::make_unique<ContentLibrary>(root);
    RegisterAllContent(*library);
  }
  ~Strip() override { std::filesystem::remove_all(root); }

  std::string root;
  std::unique_ptr<ContentLibrary> library;
};

// The place is level % 5, and the numbers start at level - place + 1: level 8 is place 3 and shows
// 6 to 9. Below the boss place the fill ends at place / 4, here 0.75, after starting a quarter
// lower; at place 0 it stays at 0. The boss place starts at 0.75 and drains to 0.
struct Case {
  int level;
  float fillFrom, fillTo;  // right after the call, and once the tweens are done
  std::array<const char*, 4> numbers;
  std::array<Color, 5> colours;
  // The slot before the current one; empty at place 0, which has none before it.
  std::optional<int> shaken;
  int punched;
  bool boss;
};

// Runs each level on a strip of its own: first the state right after the call, then the animations
// over 66 frames, then the state they settle in.
TEST_F(Strip, EachPlaceInTheGroupOfFiveShowsItself) {
  const Case cases[] = {
      {0,
       0.0f,
       0.0f,
       {"1", "2", "3", "4"},
       {kCurrent, kFuture, kFuture, kFuture, kBoss},
       std::nullopt,
       0,
       false},
      {6,
       0.0f,
       0.25f,
       {"6", "7", "8", "9"},
       {kComplete, kCurrent, kFuture, kFuture, kBoss},
       std::nullopt,
       1,
       false},
      {8,
       0.5f,
       0.75f,
       {"6", "7", "8", "9"},
       {kComplete, kComplete, kComplete, kCurrent, kBoss},
       2,
       3,
       false},
      {9,
       0.75f,
       0.0f,
       {"6", "7", "8", "9"},
       {kComplete, kComplete, kComplete, kComplete, kCurrentBoss},
       3,
       4,
       true},
      {14,
       0.75f,
       0.0f,
       {"11", "12", "13", "14"},
       {kComplete, kComplete, kComplete, kComplete, kCurrentBoss},
       3,
       4,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::string error;
    TemplateRef t = library->LoadTemplate("templates/strip.json", error);
    ASSERT_TRUE(t) << error;
    GameObject* strip = world.Instantiate(*t);
    world.Frame(kFrame);
    Transform* root = strip->transform();
    Image* slots[5];
    for (int i = 0; i < 5; ++i)
      slots[i] = root->GetChild(i + 1)->gameObject()->GetComponent<Image>();
    auto slot = [&](int i) { return slots[i]; };
    // Valid for 0 to 3, as S4 has no child to look up.
    auto number = [&](int i) { return slot(i)->transform()->GetChild(0)->gameObject(); };
    Image* fill = root->Find("Fill")->gameObject()->GetComponent<Image>();
    GameObject* bossLabel = root->Find("Boss")->gameObject();

    strip->GetComponent<ProgressBar>()->SetCurrentLevel(c.level);
    EXPECT_FLOAT_EQ(fill->fillAmount, c.fillFrom);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(number(i)->GetComponent<Text>()->text, c.numbers[i]);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // Converting to Vector3 leaves out alpha, which the boss place changes later and which is
      // checked after the frames.
      EXPECT_EQ(Vector3(slot(i)->color), Vector3(c.colours[i]));
    }
    if (c.boss) {
      EXPECT_EQ(bossLabel->transform()->localScale(), Vector3(0.0f));
    }

    // Only the slot before the current one shakes, and only the current one is punched.
    bool turned[5] = {}, scaled[5] = {};
    float lastFill = fill->fillAmount;
    bool drainsSteadily = true;
    // The check at f == 29 comes after 30 frames, half a second, so 66 frames last 1.1 seconds.
    for (int f = 0; f < 66; ++f) {
      world.Frame(kFrame);
      for (int i = 0; i < 5; ++i) {
        // The flags gather over the frames, because a shake or punch ends back at rest and the
        // final state alone would not show it.
        turned[i] |= slot(i)->transform()->localRotation() != Quaternion(1, 0, 0, 0);
        scaled[i] |= slot(i)->transform()->localScale() != Vector3(1.0f);
      }
      // On a boss level the fill may stand still but must not rise from one frame to the next on
      // its way from 0.75 to 0.
      if (c.boss) drainsSteadily &= fill->fillAmount <= lastFill;
      lastFill = fill->fillAmount;
      if (f == 29) {  // half a second in
        // By now the boss label must be at full size, while the draining fill has until the last
        // frame to reach 0.
        if (c.boss) {
          EXPECT_EQ(bossLabel->transform()->localScale(), Vector3(1.0f));
        } else {
          EXPECT_FLOAT_EQ(fill->fillAmount, c.fillTo);
        }
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(slot(i)->transform()->localRotation(), Quaternion(1, 0, 0, 0));
          EXPECT_EQ(slot(i)->transform()->localScale(), Vector3(1.0f));
        }
      }
    }
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // An empty optional is unequal to every index, so level 0 expects no slot to turn.
      EXPECT_EQ(turned[i], c.shaken == i);
      EXPECT_EQ(scaled[i], c.punched == i);
    }
    EXPECT_FLOAT_EQ(fill->fillAmount, c.fillTo);
    EXPECT_TRUE(drainsSteadily);
    EXPECT_EQ(bossLabel->activeSelf(), c.boss);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(number(i)->activeSelf(), !c.boss);
      EXPECT_EQ(slot(i)->color.a, c.boss ? 0.0f : 1.0f);
    }
    EXPECT_EQ(slot(4)->color.a, 1.0f);
    if (c.boss) {
      EXPECT_EQ(bossLabel->transform()->localScale(), Vector3(1.0f));
    }
    world.Destroy(strip);
    world.Frame(kFrame);
  }
}

// Each case swaps one list in the valid template for a bad one, so the load must fail for that
// list, with its JSON path in the error.
TEST_F(Strip, ContentMustGiveFiveSlotsAndFourNumbers) {
  struct Bad {
    const char* field;
    const char* value;
    const char* expected;
  };
  // The last case has the right length, but s0 carries an Image and no Text, so the fault lies in
  // element 0.
  const Bad cases[] = {
      {"levelSlots", R"([{"ref": "s0"}])", "/levelSlots: expected a list of exactly 5 references"},
      {"levelSlots", R"([{"ref": "s0"}, {"ref": "s1"}, null, {"ref": "s3"}, {"ref": "s4"}])",
       "/levelSlots/2: expected a reference"},
      {"levelNumbers",
       R"([{"ref": "n0"}, {"ref": "n1"}, {"ref": "n2"}, {"ref": "n3"}, {"ref": "n0"}])",
       "/levelNumbers: expected a list of exactly 4 references"},
      {"levelNumbers", R"([{"ref": "s0"}, {"ref": "n1"}, {"ref": "n2"}, {"ref": "n3"}])",
       "/levelNumbers/0"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.value);
    std::string text = kStrip;
    const std::string key = std::string("\"") + b.field + "\": ";
    const size_t at = text.find(key) + key.size();
    // The replaced span runs from the opening bracket at "at" to the first closing one. That
    // bracket ends the list, because its entries are objects without brackets of their own.
    text.replace(at, text.find(']', at) + 1 - at, b.value);
    std::ofstream(root + "/templates/bad.json") << text;
    // A new library per case, because bad.json is rewritten under the same name and an earlier
    // load must not answer for it.
    ContentLibrary fresh(root);
    RegisterAllContent(fresh);
    std::string error;
    EXPECT_FALSE(fresh.LoadTemplate("templates/bad.json", error));
    EXPECT_NE(error.find(b.expected), std::string::npos) << error;
  }
}

}  // namespace
