// The developer tools: the smooth curve, screenshot names and keys, the
// velocity keys, periodic captures and the prop variants.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "devtools/CameraFollow.h"
#include "devtools/Curver.h"
#include "devtools/PropGenerator.h"
#include "devtools/SSUtility.h"
#include "devtools/ScreenshotMaker.h"
#include "devtools/VelocityTest.h"
#include "platform/core/DevEditor.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"

using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The size check ends this helper on a mismatch, so the loop never reads past the shorter list.
void ExpectPoints(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LT(glm::length(got[i] - want[i]), 1e-5f) << "point " << i;
}

TEST(Curver, MakeSmoothCurve) {
  const Vector3 a(0, 0, 0), b(3, 6, 0), c(6, 0, 3);
  ExpectPoints(Curver::MakeSmoothCurve({}, 3.0f), {});
  ExpectPoints(Curver::MakeSmoothCurve({b}, 3.0f), {b, b, b});
  // Six evenly spaced points on the segment, the ends included.
  std::vector<Vector3> line;
  // Two points with smoothness 3 give 2 * 3 = 6 results, at 0, 0.2, 0.4, 0.6, 0.8 and 1 along the
  // segment.
  for (int i = 0; i < 6; ++i) line.push_back(a + (b - a) * (static_cast<float>(i) / 5.0f));
  ExpectPoints(Curver::MakeSmoothCurve({a, b}, 3.0f), line);
  // Smoothness is rounded and then held at 1 or more, so each of these values returns as many
  // points as went in.
  for (float s : {0.0f, -2.0f, 1.0f, 1.49f})
    EXPECT_EQ(Curver::MakeSmoothCurve({a, b, c}, s).size(), 3u) << "smoothness " << s;
  // Halves round to the even neighbour.
  EXPECT_EQ(Curver::MakeSmoothCurve({a, b}, 1.5f).size(), 4u);
  EXPECT_EQ(Curver::MakeSmoothCurve({a, b}, 2.5f).size(), 4u);
  EXPECT_EQ(Curver::MakeSmoothCurve({a, b}, 3.5f).size(), 8u);
  // The middle result is the Bezier curve at its halfway point, with weights 1/4, 1/2 and 1/4.
  // Here that is (3, 3, 0.75), so the curve is pulled towards b without passing through it.
  ExpectPoints(Curver::MakeSmoothCurve({a, b, c}, 1.0f), {a, 0.25f * a + 0.5f * b + 0.25f * c, c});
}

TEST(Curver, DrawLineSetsAndClearsTheLine) {
  World world;
  GameObject* go = world.CreateGameObject("Curve");
  auto* line = go->AddComponent<LineRenderer>();
  auto* curver = go->AddComponent<Curver>();
  // Three points times 2 make the six positions expected below.
  curver->smoothness = 2.0f;
  world.Frame(kFrame);
  curver->DrawLine({Vector3(0), Vector3(1, 0, 0), Vector3(2, 2, 0)});
  EXPECT_EQ(line->positionCount(), 6);
  EXPECT_EQ(line->positions.back(), Vector3(2, 2, 0));
  curver->DrawLine({});
  EXPECT_EQ(line->positionCount(), 0);
}

TEST(ScreenshotMaker, NameIsViewSizeAndTimeOfDayWithoutLeadingZeros) {
  EXPECT_EQ(ScreenshotMaker::ScreenshotName(Vector2(1080, 1920), 9, 5, 3),
            "Screenshots/1080x1920_953.png");
  // A fractional width keeps its fraction, while whole sizes are written without a decimal point.
  EXPECT_EQ(ScreenshotMaker::ScreenshotName(Vector2(720.5f, 1280), 23, 59, 10),
            "Screenshots/720.5x1280_235910.png");
  EXPECT_EQ(ScreenshotMaker::ScreenshotName(Vector2(720, 1280), 0, 0, 0),
            "Screenshots/720x1280_000.png");
}

// A world with keys, physics and a renderer that keeps no pixels.
struct DevWorld {
  World world;
  // Owned by the Input system inside the world; this pointer is only for pressing keys.
  ScriptedInput* keys;
  DevWorld() {
    keys =
        world.AddSystem(std::make_unique<Input>())->SetBackend(std::make_unique<ScriptedInput>());
    PhysicsWorld::Of(world);
    world.AddSystem(std::make_unique<RenderSystem>());
    Log::StartCapture();
  }
  // Ending the capture in the destructor covers a test that leaves early through a failed ASSERT.
  ~DevWorld() { Log::StopCapture(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
};

TEST(ScreenshotMaker, TheSKeyCapturesOnlyInsideTheEditor) {
  DevWorld d;
  d.world.CreateGameObject("Tools")->AddComponent<ScreenshotMaker>();
  d.Frames(1);
  ASSERT_FALSE(ScreenshotMaker::GetMainGameViewSize());
  d.keys->TapKey(Key::S);
  d.Frames(2);
  EXPECT_EQ(Log::CountContaining("Screenshot"), 0) << "no game view, no capture";
  {
    // The editor counts as open only while this object lives, and the function given to it
    // supplies the view size. The check after the block confirms that it closes again.
    DevEditor::Scope editor([] { return Vector2(1080, 1920); });
    EXPECT_EQ(*ScreenshotMaker::GetMainGameViewSize(), Vector2(1080, 1920));
    d.keys->TapKey(Key::S);
    d.Frames(2);
    // The null renderer keeps no pixels: the capture is attempted and refused.
    EXPECT_EQ(Log::CountContaining("Screenshot: no rendered frame"), 1);
  }
  EXPECT_FALSE(DevEditor::IsOpen());
}

struct VelocityCase {
  const char* name;
  bool editor;
  std::vector<Key> keys;
  // The speed expected after the key presses; the two counts after it are the expected log lines
  // for B and N.
  float speedAfter;
  int bLines, nLines;
};

class VelocityKeys : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(VelocityKeys, LaunchAndStop) {
  const VelocityCase vc = GetParam();
  DevWorld d;
  // Optional, so the editor opens only for the rows that ask for it and then stays open to the end
  // of the test. Declared after the world, it closes first.
  std::optional<DevEditor::Scope> editor;
  if (vc.editor) editor.emplace([] { return Vector2(720, 1280); });
  GameObject* go = d.world.CreateGameObject("Ball");
  // A quarter turn about y points the forward axis from +z to +x, so a launch at speed 5 shows up
  // as velocity x = 5.
  go->transform()->SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
  auto* body = go->AddComponent<Rigidbody>();
  // Gravity would add to the speed over the following frames and spoil the comparison.
  body->useGravity = false;
  go->AddComponent<VelocityTest>()->speed = 5.0f;
  d.Frames(2);
  for (Key k : vc.keys) d.keys->TapKey(k);
  d.Frames(3);
  EXPECT_NEAR(glm::length(body->velocity()), vc.speedAfter, 1e-4f);
  if (vc.speedAfter > 0.0f) {
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f) << "along its forward axis";
  }
  EXPECT_EQ(Log::CountContaining("PRESSED B"), vc.bLines);
  EXPECT_EQ(Log::CountContaining("PRESSED N"), vc.nLines);
}

// With B and N in one frame both are logged, but the stop wins and the ball ends at rest. The row
// names become test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    Keys, VelocityKeys,
    ::testing::Values(VelocityCase{"B", true, {Key::B}, 5.0f, 1, 0},
                      VelocityCase{"BAndNInOneFrame", true, {Key::B, Key::N}, 0.0f, 1, 1},
                      VelocityCase{"OutsideTheEditor", false, {Key::B}, 0.0f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SSUtility, TenCapturesOneIntervalApartFromTheStart) {
  DevWorld d;
  auto* ss = d.world.CreateGameObject("Shots")->AddComponent<SSUtility>();
  ss->captureEveryNSeconds = 2;
  // Each attempt logs this line because the renderer keeps no pixels, so counting lines counts
  // captures.
  auto captures = [] { return Log::CountContaining("Screenshot: no rendered frame"); };
  d.Frames(1);
  EXPECT_EQ(captures(), 1);
  d.world.Run(2.0f);
  EXPECT_EQ(captures(), 2);
  // About 19 s have now passed. Captures fall at 0, 2, 4 and so on up to 18 s, which makes ten; an
  // eleventh would be due at 20 s, inside the next run.
  d.world.Run(17.0f);
  EXPECT_EQ(captures(), 10);
  d.world.Run(10.0f);
  EXPECT_EQ(captures(), 10) << "then it ends";
}

TEST(PropGenerator, HidesThePlaceholderAndShowsOneVariant) {
  World world;
  for (int variants : {0, 1, 3}) {
    GameObject* root = world.CreateGameObject("Prop");
    // The prop is put together while inactive, so the generator wakes only when the placeholder
    // and all variants are in place.
    root->SetActive(false);
    GameObject* placeholder = world.CreateGameObject("Placeholder", root->transform());
    GameObject* set = world.CreateGameObject("Variants", root->transform());
    for (int i = 0; i < variants; ++i)
      world.CreateGameObject("Variant", set->transform())->SetActive(false);
    root->AddComponent<PropGenerator>();
    root->SetActive(true);
    EXPECT_FALSE(placeholder->activeSelf()) << "hidden as soon as it is created";
    world.Frame(kFrame);
    // Counts the visible variants and leaves open which one was picked. With an empty set nothing
    // is shown, but the placeholder is still hidden.
    int shown = 0;
    for (int i = 0; i < variants; ++i)
      shown += set->transform()->GetChild(i)->gameObject()->activeSelf();
    EXPECT_EQ(shown, variants == 0 ? 0 : 1) << variants << " variants";
  }
}

TEST(CameraFollow, KeepsItsOffsetFromTheFollowedObject) {
  World world;
  GameObject* player = world.CreateGameObject("Player");
  GameObject* cam = world.CreateGameObject("Camera");
  auto* follow = cam->AddComponent<CameraFollow>();
  follow->player = player;
  follow->offset = Vector3(0, 2, -5);
  player->transform()->SetPosition(Vector3(3, 0, 7));
  world.Frame(kFrame);
  // (3, 0, 7) + (0, 2, -5) = (3, 2, 2). Small whole numbers are exact in floats, so a plain
  // equality check works.
  EXPECT_EQ(cam->transform()->position(), Vector3(3, 2, 2));
}

}  // namespace
