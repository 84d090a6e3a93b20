/*
 * Runs a camera rig in a world and checks where the virtual camera's target ends up on screen. The
 * main camera is a child of a moving player object, and the rig system turns it each frame so that
 * the target, plus an offset, falls inside a dead zone around the screen centre. Tests place the
 * target, advance a frame and project the target back to pixels, which measures the aim without
 * repeating the rig's own arithmetic. The camera may turn but must keep its position and stay
 * level.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraRigSystem.h"
#include "platform/camera/Screen.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"

namespace sk {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Moves its object in LateUpdate: the rig, which runs after LateUpdate, must see the new place.
class LateMover : public Component {
 public:
  // Set by the test before a frame and applied during it, so the new place is not visible until
  // LateUpdate has run.
  Vector3 to{0.0f};
  void LateUpdate() override { transform()->SetPosition(to); }
};

class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() {
    // The screen size is global, so the destructor restores the default for later tests.
    Screen::SetSize(720, 1280);
    world.AddSystem(std::make_unique<CameraRigSystem>());
    rig = world.CreateGameObject("Player");
    rig->transform()->SetPosition(Vector3(0, 1, -10));
    GameObject* camObject = world.CreateGameObject("Main Camera", rig->transform());
    camObject->tag = "MainCamera";
    // With the parent at (0, 1, -10) the camera starts at (0, 3, -10) in the world.
    camObject->transform()->SetLocalPosition(Vector3(0, 2, 0));
    cam = camObject->AddComponent<Camera>();
    target = world.CreateGameObject("Target");
    vcam = world.CreateGameObject("Virtual Camera")->AddComponent<VirtualCamera>();
    // The virtual camera aims at this transform, while the rig turns the camera tagged MainCamera.
    vcam->LookAt = target->transform();
  }
  ~CameraRigTest() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  // Returns pixels in x and y and the depth in z; a negative depth means the point is behind the
  // camera.
  Vector3 OnScreen(const Vector3& p) const { return cam->WorldToScreenPoint(p); }

  World world;
  GameObject* rig;
  Camera* cam;
  GameObject* target;
  VirtualCamera* vcam;
};

TEST_F(CameraRigTest, DeadZoneZeroPutsTheTargetAtTheScreenCentreAfterOneFrame) {
  struct Case {
    const char* name;
    Vector3 target;
    Vector3 offset;
  };
  // The camera stands at z = -10, so a target at z = -25 needs a turn to the rear. The last case
  // aims at (4, 2.5, 4), the target plus its offset.
  const Case cases[] = {
      {"ahead and aside", {4, 0, 5}, {0, 0, 0}},
      {"high up", {-2, 30, 0}, {0, 0, 0}},
      {"low and to the left", {-12, -6, -3}, {0, 0, 0}},
      {"behind the camera", {1, 3, -25}, {0, 0, 0}},
      {"with a tracked offset", {4, 0, 5}, {0, 2.5f, -1}},
  };
  // Moving the target this late shows the order: a rig that ran before LateUpdate would aim at the
  // previous case's position.
  auto* mover = target->AddComponent<LateMover>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mover->to = c.target;
    vcam->composer().trackedObjectOffset = c.offset;
    const Vector3 camPos = cam->transform()->position();
    world.Frame(kFrame);
    const Vector3 s = OnScreen(c.target + c.offset);
    EXPECT_NEAR(s.x, 360.0f, 1e-2f);
    EXPECT_NEAR(s.y, 640.0f, 1e-2f);
    // A point straight behind the camera also projects to the centre, so the depth has to be
    // checked too.
    EXPECT_GT(s.z, 0.0f);
    // The camera only turns, and stays upright.
    EXPECT_EQ(cam->transform()->position(), camPos);
    // A right axis without a vertical part means there is no roll.
    EXPECT_NEAR(cam->transform()->right().y, 0.0f, 1e-5f);
  }
}

TEST_F(CameraRigTest, DeadZoneTurnsOnlyWhenTheTargetLeavesIt) {
  vcam->composer().deadZoneWidth = 0.5f;    // the middle half of the width: x 180..540
  vcam->composer().deadZoneHeight = 0.25f;  // y 480..800
  target->transform()->SetPosition(Vector3(0, 3, 10));
  // Aimed by hand so that the target starts at the centre; both are at height 3, so the view is
  // level.
  cam->transform()->LookAt(Vector3(0, 3, 10));
  const Quaternion aimed = cam->transform()->rotation();

  // Inside the zone (x at 70% of the width): no turn at all.
  const float depth = 20.0f;
  // Pixel 504 of 720 and 600 of 1280 lie inside 180..540 and 480..800. The world point is derived
  // from the wanted pixel.
  const Vector3 inside = cam->ScreenToWorldPoint(Vector3(0.7f * 720, 600, depth));
  target->transform()->SetPosition(inside);
  world.Run(0.5f);
  // Exact equality: inside the zone the rotation must not be touched at all, not even by rounding,
  // over many frames.
  EXPECT_EQ(cam->transform()->rotation(), aimed);

  // Out past the right and the top edges: the camera turns just enough to bring
  // the target back onto the zone's corner.
  const Vector3 outside = cam->ScreenToWorldPoint(Vector3(0.95f * 720, 1200, depth));
  // The target is now at pixel (684, 1200), beyond both the right limit of 540 and the top limit
  // of 800.
  target->transform()->SetPosition(outside);
  world.Frame(kFrame);
  const Vector3 s = OnScreen(outside);
  EXPECT_NEAR(s.x, 540.0f, 0.05f);
  EXPECT_NEAR(s.y, 800.0f, 0.05f);
  EXPECT_NEAR(cam->transform()->right().y, 0.0f, 1e-5f);

  // Moving on the other side only along x keeps y where it was inside the zone.
  const Vector3 left = cam->ScreenToWorldPoint(Vector3(0.05f * 720, 700, depth));
  target->transform()->SetPosition(left);
  world.Frame(kFrame);
  // From pixel 36 the target comes back to the left limit of 180, while its height of 700 was
  // inside the zone and has no reason to change.
  EXPECT_NEAR(OnScreen(left).x, 180.0f, 0.05f);
  EXPECT_NEAR(OnScreen(left).y, 700.0f, 0.5f);
}

TEST_F(CameraRigTest, FollowsWhileTheRigMovesAndDampingEasesTheTurn) {
  target->transform()->SetPosition(Vector3(8, 0, 20));
  vcam->composer().damping = 0.25f;
  world.Frame(kFrame);
  const float firstOff = std::abs(OnScreen(Vector3(8, 0, 20)).x - 360.0f);
  EXPECT_GT(firstOff, 1.0f);  // eased: not there yet
  // Twelve times the damping value, long enough for the eased turn to settle.
  world.Run(3.0f);
  EXPECT_NEAR(OnScreen(Vector3(8, 0, 20)).x, 360.0f, 0.05f);

  vcam->composer().damping = 0.0f;
  for (int i = 0; i < 30; ++i) {
    // The camera moves with its parent while the target stands still, so without damping the aim
    // has to be renewed in each frame.
    rig->transform()->Translate(Vector3(0.3f, 0, 0.2f));
    world.Frame(kFrame);
    const Vector3 s = OnScreen(Vector3(8, 0, 20));
    ASSERT_NEAR(s.x, 360.0f, 1e-2f) << i;
    ASSERT_NEAR(s.y, 640.0f, 1e-2f) << i;
  }
}

// The steps build on each other: a step starts from the state the previous one left, so their
// order matters.
TEST_F(CameraRigTest, NothingToAimLeavesTheCameraAlone) {
  cam->transform()->SetEulerAngles(Vector3(5, 10, 0));
  const Quaternion before = cam->transform()->rotation();
  // Far to the side, so a rig that still aimed would turn the camera visibly.
  target->transform()->SetPosition(Vector3(30, 0, 0));
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"look-at cleared", [&] { vcam->LookAt = nullptr; }},
      {"look-at target destroyed",
       [&] {
         // Aims at the target again before destroying it, so that it is the destruction that ends
         // the aim.
         vcam->LookAt = target->transform();
         world.Destroy(target);
       }},
      {"virtual camera disabled",
       [&] {
         // A live target is needed here, or the missing look-at would hide the effect of the
         // disabled component.
         vcam->LookAt = world.CreateGameObject("t2")->transform();
         vcam->LookAt->SetPosition(Vector3(0, 40, 0));
         vcam->enabled = false;
       }},
      {"no main camera",
       [&] {
         // The virtual camera works again and has a target; what is missing now is a camera to
         // turn.
         vcam->enabled = true;
         cam->gameObject()->tag = "Untagged";
       }},
      {"target on the camera itself",
       [&] {
         cam->gameObject()->tag = "MainCamera";
         // The distance to the target is zero, which gives no direction to look in.
         vcam->LookAt = cam->transform();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    world.Frame(kFrame);  // lets a destruction asked for in the change take effect
    // Undoes any turn made during the frame above, so the next frame alone is judged.
    cam->transform()->SetRotation(before);
    world.Frame(kFrame);
    EXPECT_EQ(cam->transform()->rotation(), before);
  }
}

}  // namespace
}  // namespace sk
