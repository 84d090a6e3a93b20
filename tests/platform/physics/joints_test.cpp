// Joints on real Bullet constraints: holding, swinging, limits, drives,
// projection, breaking and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsScene.h"
#include "platform/core/Log.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"

namespace sk::test {
namespace {

constexpr float kPi = 3.14159265f;

// Locks the three linear axes only and leaves the angular motions at their defaults, so the body
// can turn about the anchor but not leave it. The anchor is in the object's own space. With no
// connected body the joint holds to a fixed point in the world.
ConfigurableJoint* BallJoint(GameObject* go, const Vector3& anchor,
                             Rigidbody* connected = nullptr) {
  auto* j = go->AddComponent<ConfigurableJoint>();
  j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
  j->anchor = anchor;
  j->connectedBody = connected;
  return j;
}

// The dot of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: a 45 degree turn against identity gives 0.924, half of it being 22.5. The absolute
// value treats q and -q as the same rotation, and the clamp keeps rounding above 1 from making
// acos return NaN.
float AngleDegrees(const Quaternion& a, const Quaternion& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(FixedJoint, HoldsALeverAndAChainOfIt) {
  PhysicsScene s;
  GameObject* a = s.Object("a", Vector3(1, 5, 0));
  s.Box(a, Vector3(1, 0.2f, 0.2f));
  s.Body(a);
  a->AddComponent<FixedJoint>()->anchor = Vector3(-0.5f, 0, 0);  // to the world
  GameObject* b = s.Object("b", Vector3(2, 5, 0));
  s.Box(b, Vector3(1, 0.2f, 0.2f));
  s.Body(b);
  // Nothing but a holds b up, so the joint between a and the world carries the load of both boxes,
  // and sag in a shows in b as well.
  b->AddComponent<FixedJoint>()->connectedBody = a->GetComponent<Rigidbody>();
  s.Run(2.0f);
  EXPECT_EQ(s.physics.jointCount(), 2);
  for (GameObject* go : {a, b}) {
    EXPECT_NEAR(go->transform()->position().y, 5.0f, 0.03f) << go->name;
    EXPECT_LT(AngleDegrees(go->transform()->rotation(), Quaternion(1, 0, 0, 0)), 2.0f) << go->name;
  }
}

/// Samples its object's centre each step.
class Tracker : public Component {
 public:
  std::vector<std::pair<float, Vector3>> samples;
  // Sampling in the fixed update rather than per frame ties the samples to physics steps, which
  // the period measurement interpolates between.
  void FixedUpdate() override {
    samples.emplace_back(world().time().time(), GetComponent<Rigidbody>()->worldCenterOfMass());
  }
};

TEST(ConfigurableJoint, LockedLinearFreeAngularSwingsLikeAPendulum) {
  PhysicsScene s;
  const Vector3 pivot(0, 5, 0);
  // The start angle must stay small because the expected period below is the small-angle formula.
  // At 5 degrees the true period is longer by about 0.05 %, far inside the 1 % tolerance.
  const float length = 1.0f, radius = 0.1f, start = glm::radians(5.0f);
  GameObject* bob = s.Object("bob", pivot + length * Vector3(std::sin(start), -std::cos(start), 0));
  s.Sphere(bob, radius);
  Rigidbody* rb = s.Body(bob);
  // Drag would damp the swing, and a sleeping body would stop for good at a slow turning point, so
  // both are turned off.
  rb->angularDrag = 0.0f;
  rb->sleepThreshold = 0.0f;
  // The anchor is local, but the bob starts unrotated, so the plain world difference to the pivot
  // serves as the local offset.
  BallJoint(bob, pivot - bob->transform()->position());
  auto* track = bob->AddComponent<Tracker>();
  // A second bob kicked sideways: a ball joint lets it swing out of the plane too.
  GameObject* side = s.Object("side", Vector3(3, 4, 0));
  s.Sphere(side, radius);
  Rigidbody* sideRb = s.Body(side);
  BallJoint(side, Vector3(0, 1, 0));
  auto* sideTrack = side->AddComponent<Tracker>();
  s.world.Frame(1.0f / 60);
  sideRb->SetVelocity(Vector3(0, 0, 1));
  // The run length matters: the bob starts at positive x with a period of about 2.01 s, so it
  // crosses upwards at about 1.5, 3.5 and 5.5 s. Those are the three crossings required below, and
  // a run shorter than that would fail.
  s.Run(7.0f);

  std::vector<float> upCrossings;
  float worstStretch = 0.0f;
  for (size_t i = 1; i < track->samples.size(); ++i) {
    auto [t0, p0] = track->samples[i - 1];
    auto [t1, p1] = track->samples[i];
    worstStretch = std::max(worstStretch, std::abs(glm::length(p1 - pivot) - length));
    // Taking just the crossings from negative to non-negative x gives one per period. The strict
    // test on p0 also keeps the divisor p1.x - p0.x above zero. Interpolating between the two
    // samples places the crossing more finely than one step.
    if (p0.x < 0.0f && p1.x >= 0.0f)
      upCrossings.push_back(t0 + (t1 - t0) * (-p0.x) / (p1.x - p0.x));
  }
  // This has to stop the test, not just record a failure: the next line calls front() and back()
  // and divides by the count minus one.
  ASSERT_GE(upCrossings.size(), 3u);
  const float period = (upCrossings.back() - upCrossings.front()) / (upCrossings.size() - 1);
  // Physical pendulum: T = 2π·sqrt(I / (m·g·L)), I = 2/5·m·r² + m·L² about the pivot.
  const float inertia = 0.4f * radius * radius + length * length;
  // With r = 0.1 and L = 1 the inertia per unit mass is 1.004, so T = 2π·sqrt(1.004 / 9.81), about
  // 2.01 s. The mass cancels out.
  const float expected = 2.0f * kPi * std::sqrt(inertia / (9.81f * length));
  EXPECT_NEAR(period, expected, 0.01f * expected);
  EXPECT_LT(worstStretch, 0.01f);

  float widest = 0.0f;
  for (auto& [t, p] : sideTrack->samples) {
    widest = std::max(widest, std::abs(p.z));
    EXPECT_NEAR(glm::length(p - Vector3(3, 5, 0)), 1.0f, 0.01f);
  }
  EXPECT_GT(widest, 0.25f);  // 1 m/s·sqrt(L/g) ~ 0.32
}

// A 1 m rod from (0, 5, 0) along +x turning about the world z axis through
// (0, 5, 0); gravity turns it negatively (from +x towards -y).
struct LimitCase {
  const char* name;
  // A plain function pointer, so the lambdas in the case table must not capture anything.
  void (*joint)(GameObject*);
  float lowest, highest;  // range of the swing angle, degrees
};

class SwingLimits : public testing::TestWithParam<LimitCase> {};

// Two seconds cover the free case's whole swing: from level down through -90 to -180 and back
// takes about 1.9 s. A shorter loop could miss the lowest angle.
TEST_P(SwingLimits, BoundTheSwing) {
  const LimitCase& c = GetParam();
  PhysicsScene s;
  GameObject* rod = s.Object("rod", Vector3(0.5f, 5, 0));
  s.Box(rod, Vector3(1, 0.1f, 0.1f));
  Rigidbody* rb = s.Body(rod);
  rb->sleepThreshold = 0.0f;
  rb->angularDrag = 0.0f;
  c.joint(rod);
  float low = 0.0f, high = 0.0f, worstZ = 0.0f, angle = 0.0f;
  for (int i = 0; i < 120; ++i) {
    s.world.Frame(1.0f / 60);
    Vector3 p = rod->transform()->position();
    float next = glm::degrees(std::atan2(p.y - 5.0f, p.x));
    // Shifts next by whole turns to lie nearest the previous angle. With angle = -179 and next =
    // 179, round(358 / 360) is 1 and the result is -181. Without this, a free rod passing -180
    // would jump to +180 and spoil the highest angle.
    angle = next - 360.0f * std::round((next - angle) / 360.0f);  // unwrapped
    low = std::min(low, angle), high = std::max(high, angle);
    worstZ = std::max(worstZ, std::abs(p.z));
    // The configurable joint cases have no hinge, so this check runs for the Hinge cases alone.
    if (auto* hinge = rod->GetComponent<HingeJoint>()) {
      const Quaternion q = rod->transform()->rotation();  // a turn about z only
      float turn = glm::degrees(2.0f * std::atan2(q.z, q.w));
      // The doubled half angle can lie anywhere in ±360, so it is brought back to ±180 before it
      // is compared with the hinge's own angle.
      turn -= 360.0f * std::round(turn / 360.0f);
      EXPECT_NEAR(hinge->angle(), turn, 0.5f);
    }
  }
  EXPECT_NEAR(low, c.lowest, 4.0f);
  EXPECT_NEAR(high, c.highest, 4.0f);
  EXPECT_LT(worstZ, 1e-3f);
}

// The anchor is the rod's left end, half its length from the centre, which puts the pivot at (0,
// 5, 0). The limits are written even when they are switched off: the free case passes 0 and 0,
// which would hold the rod level if useLimits were ignored.
void Hinge(GameObject* go, bool limits, float min, float max) {
  auto* h = go->AddComponent<HingeJoint>();
  h->axis = Vector3(0, 0, 1);
  h->anchor = Vector3(-0.5f, 0, 0);
  h->useLimits = limits;
  h->limits.min = min, h->limits.max = max;
}

// Makes a hinge from a ball joint by locking two of the three turning axes. The limits are in
// degrees and are set for Free too, where the expected swing to -180 shows they have no effect.
void TurnAboutX(GameObject* go, ConfigurableJointMotion m, float low, float high) {
  auto* j = BallJoint(go, Vector3(-0.5f, 0, 0));
  j->axis = Vector3(0, 0, 1);  // joint x = world z
  j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
  j->angularXMotion = m;
  j->lowAngularXLimit.limit = low;
  j->highAngularXLimit.limit = high;
}

// The Up30 cases pin the sign of the limits. Gravity pulls the rod to negative angles, so it rests
// on the lower limit 0 and never nears 30; with the sign reversed it would drop to -30.
INSTANTIATE_TEST_SUITE_P(
    Joints, SwingLimits,
    testing::Values(
        LimitCase{"HingeFree", [](GameObject* g) { Hinge(g, false, 0, 0); }, -180, 0},
        LimitCase{"HingeDown30", [](GameObject* g) { Hinge(g, true, -30, 0); }, -30, 0},
        LimitCase{"HingeUp30", [](GameObject* g) { Hinge(g, true, 0, 30); }, 0, 0},
        LimitCase{"ConfigurableFree",
                  [](GameObject* g) { TurnAboutX(g, ConfigurableJointMotion::Free, 0, 0); }, -180,
                  0},
        LimitCase{"ConfigurableDown30",
                  [](GameObject* g) { TurnAboutX(g, ConfigurableJointMotion::Limited, -30, 0); },
                  -30, 0},
        LimitCase{"ConfigurableUp30",
                  [](GameObject* g) { TurnAboutX(g, ConfigurableJointMotion::Limited, 0, 30); }, 0,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HingeJoint, MotorTurnsAtItsTargetSpeed) {
  PhysicsScene s;
  GameObject* rod = s.Object("rod", Vector3(0.5f, 5, 0));
  s.Box(rod, Vector3(1, 0.1f, 0.1f));
  s.Body(rod)->useGravity = false;
  Hinge(rod, false, 0, 0);
  auto* hinge = rod->GetComponent<HingeJoint>();
  hinge->useMotor = true;
  hinge->motor = {90.0f, 100.0f};
  // The first half second lets the rod reach speed, so the second measures steady turning: 90
  // degrees per second for 0.5 s is 45 degrees. The total stays near 90, well short of a wrap at
  // 180.
  s.Run(0.5f);
  const float before = hinge->angle();
  s.Run(0.5f);
  EXPECT_NEAR(hinge->angle() - before, 45.0f, 3.0f);
  EXPECT_NEAR(rod->GetComponent<Rigidbody>()->angularVelocity().z, glm::radians(90.0f), 0.05f);
}

TEST(ConfigurableJoint, DrivesTurnTheBodyToTheTargetRotation) {
  struct Case {
    RotationDriveMode mode;
    Quaternion target;
  } cases[] = {
      {RotationDriveMode::Slerp, glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1))},
      {RotationDriveMode::XYAndZ, glm::angleAxis(glm::radians(30.0f), Vector3(1, 0, 0))},
  };
  for (const Case& c : cases) {
    PhysicsScene s;
    GameObject* wheel = s.Object("wheel", Vector3(0, 5, 0));
    s.Sphere(wheel, 0.5f);
    s.Body(wheel)->useGravity = false;
    // Anchoring at the centre with gravity off leaves no steady load on the drive, so it can
    // settle on the target itself rather than short of it.
    auto* j = BallJoint(wheel, Vector3(0));
    j->rotationDriveMode = c.mode;
    // Both drives are set in both cases, and the mode picks which one acts. The second target
    // turns about x alone, so the x drive is enough for it.
    j->slerpDrive = {20.0f, 4.0f};
    j->angularXDrive = {20.0f, 4.0f};
    j->targetRotation = c.target;
    s.Run(3.0f);
    EXPECT_LT(AngleDegrees(wheel->transform()->rotation(), c.target), 2.0f)
        << static_cast<int>(c.mode);
  }
}

TEST(ConfigurableJoint, ProjectionPullsAStretchedJointBack) {
  for (auto mode : {JointProjectionMode::None, JointProjectionMode::PositionOnly}) {
    PhysicsScene s;
    GameObject* bob = s.Object("bob", Vector3(0, 5, 0));
    s.Sphere(bob, 0.2f);
    s.Body(bob)->useGravity = false;
    auto* j = BallJoint(bob, Vector3(0));
    j->projectionMode = mode;
    // Lets the joint take hold while the bob sits on its anchor point, (0, 5, 0), from which the
    // gap is measured after the jump.
    s.Run(0.1f);
    bob->transform()->SetPosition(Vector3(1, 5, 0));
    // Just one short frame: given more time the solver would close the gap without projection, and
    // the two modes could no longer be told apart.
    s.world.Frame(0.02f);
    const float gap = glm::length(bob->transform()->position() - Vector3(0, 5, 0));
    if (mode == JointProjectionMode::None) {
      EXPECT_GT(gap, j->projectionDistance + 0.05f);  // the solver alone takes several steps
    } else {
      EXPECT_LT(gap, j->projectionDistance + 1e-3f);
    }
  }
}

struct BreakCase {
  const char* name;
  float breakForce, breakTorque;
  float lever;  // m from the anchor (at the box's end) to the box's centre; 0: anchor at the centre
  float mass;
  bool breaks;
};

class Breaking : public testing::TestWithParam<BreakCase> {};

TEST_P(Breaking, BreaksOnlyAboveItsThreshold) {
  const BreakCase& c = GetParam();
  PhysicsScene s;
  GameObject* box = s.Object("box", Vector3(c.lever, 5, 0));
  // For a lever of 1 the box is 2 m long, so the anchor lies on its end face. For a lever of 0 the
  // size falls back to 0.2 instead of a box without width.
  s.Box(box, Vector3(std::max(0.2f, 2.0f * c.lever), 0.2f, 0.2f));
  s.Body(box, c.mass);
  auto* joint = box->AddComponent<FixedJoint>();
  // Cancels the object's x offset, so the joint holds at (0, 5, 0) whatever the lever.
  joint->anchor = Vector3(-c.lever, 0, 0);
  joint->breakForce = c.breakForce;
  joint->breakTorque = c.breakTorque;
  auto* log = box->AddComponent<Recorder>();
  s.Run(1.0f);
  if (!c.breaks) {
    EXPECT_TRUE(log->breaks.empty());
    EXPECT_NE(box->GetComponent<FixedJoint>(), nullptr);
    EXPECT_NEAR(box->transform()->position().y, 5.0f, 0.02f);
    return;
  }
  ASSERT_EQ(log->breaks.size(), 1u);
  // Each breaking case has one finite threshold and one infinite, so the minimum picks the one
  // that was exceeded.
  EXPECT_GT(log->breaks[0], std::min(c.breakForce, c.breakTorque));
  EXPECT_EQ(box->GetComponent<FixedJoint>(), nullptr);
  EXPECT_EQ(s.physics.jointCount(), 0);
  EXPECT_LT(box->transform()->position().y, 4.0f);  // fell
}

// The load is the weight: 1 kg pulls with 9.81 N, and at a 1 m lever it twists with 9.81 N·m.
// Thresholds of 5 and 20 lie on either side of both. The heavy case loads the joint with about 490
// of each.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Breaking,
    testing::Values(BreakCase{"InfiniteHoldsHeavyLoad", Joint::kInfinity, Joint::kInfinity, 1.0f,
                              50.0f, false},
                    BreakCase{"WeakForceBreaks", 5.0f, Joint::kInfinity, 0.0f, 1.0f, true},
                    BreakCase{"StrongForceHolds", 20.0f, Joint::kInfinity, 0.0f, 1.0f, false},
                    BreakCase{"WeakTorqueBreaks", Joint::kInfinity, 5.0f, 1.0f, 1.0f, true},
                    BreakCase{"StrongTorqueHolds", Joint::kInfinity, 20.0f, 1.0f, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The order must match the names array in RemovalName, which is indexed by these values.
enum class Removal { ConnectedObject, ConnectedRigidbody, JointComponent, OwnObject };

class JointRemoval : public testing::TestWithParam<Removal> {};

TEST_P(JointRemoval, TakesTheConstraintAway) {
  PhysicsScene s;
  GameObject* hook = s.Object("hook", Vector3(0, 5, 0));
  s.Sphere(hook, 0.1f);
  Rigidbody* hookRb = s.Body(hook, 1.0f, true);
  GameObject* bomb = s.Object("bomb", Vector3(0, 4, 0));
  s.Sphere(bomb, 0.2f);
  s.Body(bomb);
  auto* joint = BallJoint(bomb, Vector3(0, 1, 0), hookRb);
  // The raw pointer may dangle once something is destroyed, so the checks after the switch go
  // through this reference, which tests false when the joint is gone.
  Ref<ConfigurableJoint> jointRef(joint);
  s.Run(0.2f);
  ASSERT_EQ(s.physics.jointCount(), 1);
  // Shows that the joint carries the bomb before it is removed; in 0.2 s of free fall it would
  // have dropped about 0.2 m.
  ASSERT_NEAR(bomb->transform()->position().y, 4.0f, 0.01f);
  EXPECT_FALSE(joint->connectedBodyMissing());

  switch (GetParam()) {
    case Removal::ConnectedObject:
      s.world.Destroy(hook);
      break;
    case Removal::ConnectedRigidbody:
      s.world.Destroy(hookRb);
      break;
    case Removal::JointComponent:
      s.world.Destroy(joint);
      break;
    case Removal::OwnObject:
      s.world.Destroy(bomb);
      break;
  }
  // Half a second of free fall is about 1.23 m, from 4 to roughly 2.8, just enough for the check
  // below 3. A shorter run would need a higher bound.
  s.Run(0.5f);
  EXPECT_EQ(s.physics.jointCount(), 0);
  if (GetParam() == Removal::OwnObject) {
    EXPECT_FALSE(jointRef);
    EXPECT_NEAR(hook->transform()->position().y, 5.0f, 1e-5f);
    return;
  }
  EXPECT_LT(bomb->transform()->position().y, 3.0f);  // dropped
  if (GetParam() != Removal::JointComponent) {
    // Losing the connected body removes the constraint but not the component. The joint does not
    // fall back to holding the bomb to the world, and it reports the body as missing.
    ASSERT_TRUE(jointRef);
    EXPECT_TRUE(jointRef->connectedBodyMissing());
    EXPECT_FALSE(jointRef->isConnected());
  }
}

std::string RemovalName(const testing::TestParamInfo<Removal>& info) {
  static const char* const names[] = {"ConnectedObject", "ConnectedRigidbody", "JointComponent",
                                      "OwnObject"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, JointRemoval,
                         testing::Values(Removal::ConnectedObject, Removal::ConnectedRigidbody,
                                         Removal::JointComponent, Removal::OwnObject),
                         RemovalName);

TEST(Joint, NeedsARigidbodyOnItsObject) {
  PhysicsScene s;
  Log::StartCapture();
  GameObject* go = s.Object("lonely", Vector3(0));
  go->AddComponent<FixedJoint>();
  s.Run(0.1f);
  Log::StopCapture();
  EXPECT_EQ(s.physics.jointCount(), 0);
  // The run spans several steps, yet the message may appear once only. Capture starts before the
  // component is added, so it is caught whenever it is logged.
  EXPECT_EQ(Log::CountContaining("Joint on \"lonely\" needs a Rigidbody"), 1);
  Log::ClearCaptured();
}

}  // namespace
}  // namespace sk::test
