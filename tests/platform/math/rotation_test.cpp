#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/FieldCodec.h"
#include "platform/core/World.h"
#include "platform/math/Vector.h"

namespace sk {
namespace {

// Rotations equal up to sign, within tolDeg of each other. Measured from the chord between
// the unit quaternions, which stays precise for tiny differences where acos of a dot does not.
::testing::AssertionResult SameRotation(const Quaternion& got, const Quaternion& want,
                                        double tolDeg = 1e-3) {
  glm::dquat a(got), b(want);
  if (glm::dot(a, b) < 0.0) b = -b;
  double chord = glm::length(glm::dvec4(a.w - b.w, a.x - b.x, a.y - b.y, a.z - b.z));
  double deg = 4.0 * std::asin(std::min(chord / 2.0, 1.0)) * 180.0 / 3.14159265358979323846;
  if (deg <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "rotations differ by " << deg << " degrees: got (" << got.w << "; " << got.x << ", "
         << got.y << ", " << got.z << ") want (" << want.w << "; " << want.x << ", " << want.y
         << ", " << want.z << ")";
}

::testing::AssertionResult Near(const Vector3& got, const Vector3& want, float tol = 1e-5f) {
  if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

// Hand-built Ry * Rx * Rz in double, the reference for the Euler order.
glm::dmat3 EulerMatrix(double xDeg, double yDeg, double zDeg) {
  const double k = 3.14159265358979323846 / 180.0;
  double cx = std::cos(xDeg * k), sx = std::sin(xDeg * k);
  double cy = std::cos(yDeg * k), sy = std::sin(yDeg * k);
  double cz = std::cos(zDeg * k), sz = std::sin(zDeg * k);
  // glm matrices are column-major: each inner list is a column.
  glm::dmat3 ry(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
  glm::dmat3 rx(1, 0, 0, 0, cx, sx, 0, -sx, cx);
  glm::dmat3 rz(cz, sz, 0, -sz, cz, 0, 0, 0, 1);
  return ry * rx * rz;
}

const Vector3 kEulerTable[] = {
    {0, 0, 0},       {0, 90, 0},          {90, 0, 0},          {0, 0, 90},
    {30, 45, 60},    {-30, 200, 10},      {89, 10, 20},        {90, 30, 40},
    {-90, 30, 40},   {270, 0, 15},        {180, 0, 0},         {120, 10, -20},
    {89.9f, 10, 20}, {-89.99f, 100, -30}, {359.5f, 0.5f, 720}, {-0.0001f, -0.0001f, -0.0001f},
};

TEST(Euler, MatchesZThenXThenYMatrices) {
  for (const Vector3& e : kEulerTable) {
    Quaternion q = Euler(e);
    glm::dmat3 ref = EulerMatrix(e.x, e.y, e.z);
    for (Vector3 v : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, -2, 3)})
      EXPECT_TRUE(Near(q * v, Vector3(ref * glm::dvec3(v)), 1e-5f))
          << e.x << ", " << e.y << ", " << e.z;
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
  }
}

TEST(Euler, HandValues) {
  EXPECT_TRUE(Near(Euler(0, 90, 0) * Vector3(0, 0, 1), {1, 0, 0}));   // yaw right
  EXPECT_TRUE(Near(Euler(90, 0, 0) * Vector3(0, 0, 1), {0, -1, 0}));  // pitch down
  EXPECT_TRUE(Near(Euler(0, 0, 90) * Vector3(1, 0, 0), {0, 1, 0}));   // roll left
  // Order matters: z first, then x, then y. Roll 90 then yaw 90 sends +x to +y, not +z.
  EXPECT_TRUE(Near(Euler(0, 90, 90) * Vector3(1, 0, 0), {0, 1, 0}));
  EXPECT_TRUE(Near(Euler(90, 90, 0) * Vector3(0, 1, 0), {1, 0, 0}));
  EXPECT_TRUE(SameRotation(Euler(0, 0, 0), Quaternion(1, 0, 0, 0), 1e-6));
}

TEST(Euler, ContentAndTransformAgree) {
  World world;
  Transform& t = *world.CreateGameObject("t")->transform();
  for (const Vector3& e : kEulerTable) {
    Quaternion q = Euler(e);
    EXPECT_EQ(QuaternionFromEulerDegrees(e), q);
    t.SetEulerAngles(e);
    EXPECT_TRUE(SameRotation(t.rotation(), q)) << e.x << ", " << e.y << ", " << e.z;
    // The transform's read-back names the same rotation as ours. Within a degree of
    // vertical pitch it treats the pose as locked and drifts, so only compare elsewhere.
    float cosX = std::abs(std::cos(glm::radians(e.x)));
    if (cosX > 0.02f || cosX < 1e-6f) {
      EXPECT_TRUE(SameRotation(Euler(t.eulerAngles()), Euler(EulerAngles(q)), 2e-2));
    }
  }
}

TEST(EulerAngles, RoundTripsIntoZeroTo360) {
  for (const Vector3& e : kEulerTable) {
    Quaternion q = Euler(e);
    Vector3 back = EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(SameRotation(Euler(back), q)) << e.x << ", " << e.y << ", " << e.z;
    EXPECT_TRUE(back.x <= 90.0f + 1e-3f || back.x >= 270.0f - 1e-3f) << back.x;
  }
  // Sign of q does not matter.
  Quaternion q = Euler(30, 45, 60);
  EXPECT_TRUE(Near(EulerAngles(-q), EulerAngles(q), 1e-3f));
}

TEST(EulerAngles, HandValues) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{30, 45, 60}, {30, 45, 60}},   {{-10, 370, -20}, {350, 10, 340}}, {{0, -90, 0}, {0, 270, 0}},
      {{120, 10, 0}, {60, 190, 180}},  // pitch past vertical flips yaw and roll
      {{90, 30, 40}, {90, 350, 0}},    // gimbal lock: roll folds into yaw (30 - 40)
      {{-90, 30, 40}, {270, 70, 0}},   // (30 + 40)
  };
  for (const Case& c : cases) {
    Vector3 got = EulerAngles(Euler(c.in));
    EXPECT_TRUE(Near(got, c.out, 2e-3f)) << c.in.x << ", " << c.in.y << ", " << c.in.z;
  }
  // Just below zero must not come back as 360.
  Vector3 tiny = EulerAngles(Euler(0, -1e-5f, 0));
  EXPECT_LT(tiny.y, 360.0f);
}

TEST(Yaw, PureTurnAboutUpAndReadBack) {
  struct Case {
    Quaternion q;
    float yaw;
  } cases[] = {
      {Yaw(0), 0},
      {Yaw(90), 90},
      {Yaw(-90), 270},
      {Yaw(725), 5},
      {Euler(30, 200, 10), 200},
      {Euler(-40, 15, 170), 15},
      {Euler(120, 10, 0), 190},
  };
  for (const Case& c : cases) EXPECT_NEAR(YawOf(c.q), c.yaw, 1e-3f);
  EXPECT_TRUE(SameRotation(Yaw(37), glm::angleAxis(glm::radians(37.0f), Vector3(0, 1, 0))));
  // Dropping pitch and roll keeps the heading of forward in the ground plane.
  Quaternion tilted = Euler(25, 60, 15);
  Vector3 flatForward = glm::normalize(ProjectOnPlane(tilted * Vector3(0, 0, 1), {0, 1, 0}));
  EXPECT_TRUE(Near(Yaw(YawOf(tilted)) * Vector3(0, 0, 1), flatForward, 1e-4f));
}

TEST(QuaternionAngle, DegreesWithEqualityThreshold) {
  struct Case {
    Quaternion a, b;
    float deg;
    bool equal;
  } cases[] = {
      {Yaw(0), Yaw(90), 90, false},
      {Yaw(10), Yaw(-10), 20, false},
      {Yaw(0), Yaw(180), 180, false},
      {Yaw(0), Yaw(270), 90, false},  // the shorter way
      {Euler(30, 40, 50), -Euler(30, 40, 50), 0, true},
      {Yaw(0), Yaw(0.1f), 0, true},  // under the equality threshold
      {Yaw(0), Yaw(0.2f), 0.2f, false},
      {Euler(90, 0, 0), Euler(0, 0, 90), 120, false},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Angle(c.a, c.b), c.deg, 2e-2f);
    EXPECT_EQ(QuatEqual(c.a, c.b), c.equal);
  }
}

TEST(LookRotation, MatchesIndependentLookAtAndMapsForward) {
  struct Case {
    Vector3 forward, up;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},           {{0, 0, -1}, {0, 1, 0}},
      {{1, 2, 3}, {0, 1, 0}}, {{-4, -1, 0.5f}, {0, 1, 0}},      {{0, 0, 5}, {1, 1, 0}},
      {{3, 0, 0}, {0, 0, 1}}, {{0.2f, -0.9f, 0.1f}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    Vector3 f = glm::normalize(c.forward);
    Quaternion q = LookRotation(c.forward, c.up);
    EXPECT_TRUE(SameRotation(q, glm::quatLookAtLH(f, glm::normalize(c.up))));
    EXPECT_TRUE(Near(q * Vector3(0, 0, 1), f));
    // Up lands in the plane of forward and up, on the up side; right is level with up.
    EXPECT_NEAR(glm::dot(q * Vector3(1, 0, 0), c.up), 0.0f, 1e-5f);
    EXPECT_GT(glm::dot(q * Vector3(0, 1, 0), c.up), 0.0f);
  }
  EXPECT_TRUE(SameRotation(LookRotation({0, 0, 1}), Quaternion(1, 0, 0, 0), 1e-6));
  EXPECT_TRUE(SameRotation(LookRotation({1, 0, 0}), Yaw(90)));
}

TEST(LookRotation, DegenerateInputs) {
  EXPECT_EQ(LookRotation({0, 0, 0}), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(LookRotation({1e-7f, 0, 0}), Quaternion(1, 0, 0, 0));
  // Forward along up: the shortest turn from +z, still mapping forward exactly.
  for (Vector3 f : {Vector3(0, 1, 0), Vector3(0, -3, 0)}) {
    Quaternion q = LookRotation(f);
    EXPECT_TRUE(Near(q * Vector3(0, 0, 1), glm::normalize(f)));
    EXPECT_NEAR(Angle(q, Quaternion(1, 0, 0, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
  }
  // A zero up behaves like a parallel one.
  EXPECT_TRUE(Near(LookRotation({1, 0, 0}, {0, 0, 0}) * Vector3(0, 0, 1), {1, 0, 0}));
}

TEST(FromToRotation, ShortestTurnIncludingOpposite) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}},
      {{1, 0, 0}, {0, 1, 0}},
      {{1, 2, 3}, {-3, 1, 2}},
      {{0, 0, 2}, {0, 0, 7}},
      {{0, 0, 1}, {0, 0, -1}},
      {{0, 1, 0}, {0, -1, 0}},
      {{1, 1, 0}, {-2, -2, 0}},
      {{0, 0, 1}, {1e-4f, 0, -1}},
      {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
  };
  for (const Case& c : cases) {
    Quaternion q = FromToRotation(c.from, c.to);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(q * glm::normalize(c.from), glm::normalize(c.to), 1e-5f))
        << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x;
    // Shortest: the rotation's own angle is the angle between the directions.
    EXPECT_NEAR(2.0f * glm::degrees(std::acos(std::min(std::abs(q.w), 1.0f))), Angle(c.from, c.to),
                2e-2f);
  }
  // Opposite horizontal directions turn about up, so an upright object stays upright.
  EXPECT_TRUE(SameRotation(FromToRotation({0, 0, 1}, {0, 0, -1}), Yaw(180)));
  EXPECT_EQ(FromToRotation({0, 0, 0}, {1, 0, 0}), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(FromToRotation({1, 0, 0}, {0, 0, 0}), Quaternion(1, 0, 0, 0));
}

TEST(QuaternionSlerp, YawTableClampedAndUnclamped) {
  struct Case {
    float t, clampedYaw, unclampedYaw;
  } cases[] = {
      {0, 0, 0},    {0.25f, 22.5f, 22.5f}, {0.5f, 45, 45}, {1, 90, 90},
      {2, 90, 180}, {-0.5f, 0, -45},       {3, 90, 270},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRotation(Slerp(Yaw(0), Yaw(90), c.t), Yaw(c.clampedYaw))) << c.t;
    EXPECT_TRUE(SameRotation(SlerpUnclamped(Yaw(0), Yaw(90), c.t), Yaw(c.unclampedYaw))) << c.t;
  }
}

TEST(QuaternionSlerp, ShortWayConstantRateUnitLength) {
  // Across 0: 10 to 350 goes through 0, not 180; a negated end changes nothing.
  EXPECT_TRUE(SameRotation(Slerp(Yaw(10), Yaw(350), 0.5f), Yaw(0)));
  EXPECT_TRUE(SameRotation(Slerp(Yaw(0), -Yaw(90), 0.5f), Yaw(45)));
  Quaternion a = Euler(10, 20, 30), b = Euler(-50, 140, 5);
  float total = Angle(a, b);
  for (float t : {0.1f, 0.3f, 0.7f}) {
    Quaternion r = Slerp(a, b, t);
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-6f);
    EXPECT_NEAR(Angle(a, r), total * t, 2e-2f) << t;
    EXPECT_NEAR(Angle(r, b), total * (1 - t), 2e-2f) << t;
  }
  // Nearly equal ends stay finite and unit.
  Quaternion n = Slerp(Yaw(0), Yaw(1e-4f), 0.5f);
  EXPECT_FALSE(std::isnan(n.w));
  EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
  EXPECT_TRUE(SameRotation(Slerp(a, a, 0.5f), a, 1e-6));
}

TEST(QuaternionLerp, ClampedShortWayNormalised) {
  EXPECT_TRUE(SameRotation(Lerp(Yaw(0), Yaw(90), 0.5f), Yaw(45)));  // symmetric midpoint
  EXPECT_TRUE(SameRotation(Lerp(Yaw(0), Yaw(90), 5.0f), Yaw(90)));
  EXPECT_TRUE(SameRotation(Lerp(Yaw(10), Yaw(350), 0.5f), Yaw(0)));
  EXPECT_NEAR(glm::length(Lerp(Yaw(0), Yaw(170), 0.3f)), 1.0f, 1e-6f);
}

TEST(QuaternionRotateTowards, StepsByAtMostTheDelta) {
  struct Case {
    float fromYaw, toYaw, delta, outYaw;
  } cases[] = {
      {0, 90, 10, 10},  {0, 90, 90, 90}, {0, 90, 500, 90},  {0, -90, 30, -30},
      {350, 20, 10, 0}, {0, 90, 0, 0},   {0, 90, -10, -10}, {40, 40, 5, 40},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameRotation(RotateTowards(Yaw(c.fromYaw), Yaw(c.toYaw), c.delta), Yaw(c.outYaw)))
        << c.fromYaw << " -> " << c.toYaw << " by " << c.delta;
  // Reaching the end returns the target itself, not a near copy.
  Quaternion to = Euler(5, 80, -20);
  EXPECT_EQ(RotateTowards(Euler(0, 70, -15), to, 90), to);
  // Off-axis pair: the step is measured along the great arc.
  Quaternion a = Euler(10, 20, 30), b = Euler(60, -40, 90);
  EXPECT_NEAR(Angle(a, RotateTowards(a, b, 15)), 15.0f, 2e-2f);
}

}  // namespace
}  // namespace sk
