// The drag control: press, drag with speedRatio, the trail, the screen edges,
// release, and the active switch, driven through the scripted pointer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "aim_fixture.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/math/Math.h"
#include "progress/UIManager.h"

using namespace sk;
using namespace aimtest;
using ::testing::ElementsAre;

namespace {

// The crosshair's resting place before any drag. The press test and the inactive test press at
// other points, so any unwanted jump to the pointer would show as a difference from this value.
const Vector3 kStartPoint(360, 640, 0);

// Builds the drag control by hand, without a scene: the interface with its hint panel, a hidden
// trail, a quiver of recording arrows, and one object holding both the crosshair movement and the
// ray cast. Tests script the pointer, run frames, and read the effects from these objects.
class CrosshairDrag : public AimTest {
 protected:
  CrosshairDrag() {
    GameObject* hud = world.Instantiate(*LoadTemplate("templates/ui/hud.json"));
    ui = hud->GetComponent<UIManager>();
    trail = world.CreateGameObject("Aim Trail");
    trail->SetActive(false);

    GameObject* rig = world.CreateGameObject("Player");
    quiver = rig->AddComponent<ArrowsManager>();
    quiver->impaleArrowPrefab = TestArrowTemplate();
    quiver->arrowsPositions = {Vector3(0.5f, 1, 1), Vector3(0.8f, 1, 1)};
    // The prefab and positions must be set before this call, which makes the arrows that the next
    // line reads. The cast there holds because the prefab builds a TestArrow.
    quiver->ControledStart();
    front = static_cast<TestArrow*>(quiver->Arrows().front().Get());

    GameObject* cross = world.CreateGameObject("Crosshair");
    cross->transform()->SetPosition(kStartPoint);
    move = cross->AddComponent<CrosshairMovement2>();
    move->uIManager = ui;
    move->trail = trail->transform();
    move->speedRatio = 1.0f;
    ray = cross->AddComponent<CrosshairRaycast>();
    ray->arrowsManager = quiver;
    // One frame lets the new components start, so a test's first press meets a control that is
    // already running.
    Frames(1);
    prop = world.CreateGameObject("Prop")->AddComponent<TestProp>();
  }

  Vector3 Crosshair() const { return move->transform()->position(); }
  bool TutorialShown() const { return ui->tutorialPanel->activeSelf(); }
  /// Puts a prop in the aimed list, so that every Shoot() shows as a fired arrow.
  void Aim() { ray->bodypartsTransforms = {prop->transform()}; }
  // Counts the target lists received by the arrow that was in front when the fixture was built;
  // later front arrows are not counted.
  size_t Shots() const { return front->listShots.size(); }

  UIManager* ui = nullptr;
  GameObject* trail = nullptr;
  ArrowsManager* quiver = nullptr;
  TestArrow* front = nullptr;
  CrosshairMovement2* move = nullptr;
  CrosshairRaycast* ray = nullptr;
  TestProp* prop = nullptr;
};

TEST_F(CrosshairDrag, PressShrinksTheCrosshairAwayHidesTheHintAndStartsTheDrag) {
  ASSERT_TRUE(TutorialShown());
  // The fixture leaves the trail hidden, so it is shown here to prove that the press itself hides
  // it.
  trail->SetActive(true);
  input->Press(Vector3(200, 300, 0));
  Frames(1);
  EXPECT_TRUE(move->isMoving);
  EXPECT_EQ(move->firstMousePos, Vector3(200, 300, 0));
  EXPECT_FALSE(TutorialShown());
  EXPECT_FALSE(trail->activeSelf());
  EXPECT_FALSE(ray->active) << "the ray cast waits for the first drag frame";
  EXPECT_EQ(Crosshair(), kStartPoint) << "the press does not move the crosshair";
  world.Run(0.1f);  // 0.117 s into the 0.125 s pop to half size
  EXPECT_NEAR(move->transform()->localScale().x, 0.5f, 0.01f);
  EXPECT_GT(move->transform()->localScale().x, 0.5f);
  // This ends about 0.217 s after the press, by which time the second part of the shrink, from
  // half size to zero, is over.
  world.Run(0.1f);
  EXPECT_EQ(move->transform()->localScale(), Vector3(0.0f));
  world.Run(1.0f);
  EXPECT_EQ(move->transform()->localScale(), Vector3(0.0f)) << "nothing scales it back";
}

// The crosshair lands at press + (pointer - press) * ratio. With a press at x 300 and the pointer
// at 350, ratio 2 gives 300 + 50 * 2 = 400 and ratio 0.5 gives 325. Each case ends with a release,
// so the next one presses afresh.
TEST_F(CrosshairDrag, DragMovesSpeedRatioTimesThePointerDisplacementFromThePressPoint) {
  struct Case {
    float ratio;
    float expectedX;
  };
  for (const Case& c : {Case{1.0f, 350.0f}, Case{2.0f, 400.0f}, Case{0.5f, 325.0f}}) {
    SCOPED_TRACE(c.ratio);
    move->speedRatio = c.ratio;
    input->Press(Vector3(300, 500, 0));
    Frames(1);
    input->MoveTo(Vector3(300, 500, 0));
    Frames(1);
    EXPECT_EQ(Crosshair(), Vector3(300, 500, 0)) << "the first drag frame jumps to the press point";
    EXPECT_TRUE(ray->active);
    input->MoveTo(Vector3(350, 520, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(Crosshair().x, c.expectedX);
    EXPECT_FLOAT_EQ(Crosshair().y, 500 + 20 * c.ratio);
    input->Release();
    Frames(1);
  }
}

TEST_F(CrosshairDrag, TheTrailMarksTheAimPointTenUnitsInFrontOfTheCamera) {
  move->speedRatio = 2.0f;
  input->Press(Vector3(360, 640, 0));
  Frames(1);
  input->MoveTo(Vector3(400, 700, 0));
  Frames(1);
  ASSERT_TRUE(trail->activeSelf());
  // The pointer moved by (40, 60) and the ratio is 2, so the aim point is (360 + 80, 640 + 120) =
  // (440, 760). The z of 10 is the depth in front of the camera.
  const Vector3 aim = camera->ScreenToWorldPoint(Vector3(440, 760, 10));
  EXPECT_TRUE(Vec3Equal(trail->transform()->position(), aim));
  EXPECT_NEAR(camera->WorldToScreenPoint(trail->transform()->position()).z, 10.0f, 1e-3f);
}

TEST_F(CrosshairDrag, APointOffTheScreenLeavesTheCrosshairWhileTheTrailFollows) {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  struct Case {
    Vector3 pointer;
    bool onScreen;
  };
  // The screen is half open on both axes: 0 is inside, while the full width or height is already
  // outside. With the fixture's ratio of 1 the aim point equals the pointer, so the cases can name
  // screen points directly.
  const Case cases[] = {
      {Vector3(0, 0, 0), true},        {Vector3(w - 0.5f, h - 0.5f, 0), true},
      {Vector3(w, 100, 0), false},     {Vector3(100, h, 0), false},
      {Vector3(-0.5f, 100, 0), false}, {Vector3(100, -0.5f, 0), false},
      {Vector3(0, 100, 0), true},      {Vector3(100, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pointer));
    EXPECT_EQ(CrosshairMovement2::InScreen(c.pointer), c.onScreen);
    // Depth plays no part in the screen test; only x and y decide.
    EXPECT_EQ(CrosshairMovement2::InScreen(c.pointer + Vector3(0, 0, -50)), c.onScreen);
    input->Press(Vector3(360, 640, 0));
    Frames(1);
    // This first drag frame puts the crosshair on the press point, which gives the off-screen
    // cases a known place to have stayed at.
    input->MoveTo(Vector3(360, 640, 0));
    Frames(1);
    input->MoveTo(c.pointer);
    Frames(1);
    EXPECT_EQ(Crosshair(), c.onScreen ? c.pointer : Vector3(360, 640, 0));
    EXPECT_TRUE(Vec3Equal(trail->transform()->position(),
                          camera->ScreenToWorldPoint(Vector3(c.pointer.x, c.pointer.y, 10))));
    EXPECT_TRUE(ray->active);
    input->Release();
    Frames(1);
  }
}

TEST_F(CrosshairDrag, ReleaseFiresOnceAndSwitchesTheRayCastOff) {
  input->Press(Vector3(300, 500, 0));
  Frames(1);
  input->MoveTo(Vector3(320, 520, 0));
  Frames(1);
  // Filled by hand right before the release, so the shot must carry exactly this one transform.
  // The recorded shot still holds it after the ray cast's own list has been emptied.
  Aim();
  input->Release();
  Frames(1);
  EXPECT_FALSE(move->isMoving);
  EXPECT_FALSE(ray->active);
  ASSERT_EQ(Shots(), 1u);
  EXPECT_THAT(front->listShots[0], ElementsAre(prop->transform()));
  EXPECT_TRUE(ray->bodypartsTransforms.empty());
  Frames(3);
  EXPECT_EQ(Shots(), 1u);
}

// No frame passes with the pointer merely held, so the drag step that switches the ray cast on
// never runs. The press steps do run, which is why the hint is gone.
TEST_F(CrosshairDrag, PressAndReleaseInConsecutiveFramesFireWithoutEverCasting) {
  Aim();
  input->Press(Vector3(300, 500, 0));
  Frames(1);
  EXPECT_FALSE(ray->active);
  input->Release();
  Frames(1);
  EXPECT_EQ(Shots(), 1u);
  EXPECT_FALSE(ray->active);
  EXPECT_FALSE(TutorialShown());
}

// When both events fall in one frame the release wins: the press point, the scale and the hint all
// keep their starting values.
TEST_F(CrosshairDrag, AReleaseInThePressFrameOnlyFires) {
  Aim();
  input->Press(Vector3(300, 500, 0));
  input->Release();
  Frames(1);
  EXPECT_EQ(Shots(), 1u);
  EXPECT_TRUE(TutorialShown()) << "no press steps ran";
  EXPECT_EQ(move->firstMousePos, Vector3(0.0f));
  EXPECT_FALSE(move->isMoving);
  EXPECT_EQ(move->transform()->localScale(), Vector3(1.0f));
}

TEST_F(CrosshairDrag, WhileInactiveEveryPressDragAndReleaseIsIgnored) {
  move->active = false;
  Aim();
  input->Press(Vector3(300, 500, 0));
  Frames(1);
  input->MoveTo(Vector3(340, 560, 0));
  Frames(1);
  input->Release();
  Frames(1);
  EXPECT_TRUE(TutorialShown());
  EXPECT_FALSE(move->isMoving);
  EXPECT_EQ(Crosshair(), kStartPoint);
  EXPECT_FALSE(trail->activeSelf());
  EXPECT_FALSE(ray->active);
  EXPECT_EQ(Shots(), 0u);
  // A release that fires empties this list, so the entry still being here shows that no shot was
  // attempted.
  EXPECT_EQ(ray->bodypartsTransforms.size(), 1u);
}

TEST_F(CrosshairDrag, SwitchedOffMidDragItResumesAsADragFromTheOldPressPoint) {
  input->Press(Vector3(300, 500, 0));
  Frames(1);
  input->MoveTo(Vector3(310, 500, 0));
  Frames(1);
  move->active = false;  // the rig starts travelling with the finger down
  input->MoveTo(Vector3(330, 500, 0));
  Frames(5);
  EXPECT_TRUE(ray->active) << "switching off resets nothing";
  EXPECT_FLOAT_EQ(Crosshair().x, 310.0f);
  // The press hid the hint. Showing it again by hand makes a second run of the press steps
  // visible, since they would hide it once more.
  ui->tutorialPanel->SetActive(true);
  move->active = true;
  input->MoveTo(Vector3(340, 500, 0));
  Frames(1);
  // Measured from the old press point: 300 + (340 - 300) * 1 = 340. The move to 330 made while
  // inactive leaves no offset behind.
  EXPECT_FLOAT_EQ(Crosshair().x, 340.0f);
  EXPECT_EQ(move->firstMousePos, Vector3(300, 500, 0));
  EXPECT_TRUE(TutorialShown()) << "no second press";
}

}  // namespace
