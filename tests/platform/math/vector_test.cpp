#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

constexpr float kPi = 3.14159265358979f;

::testing::AssertionResult Near(const Vector3& got, const Vector3& want, float tol = 1e-5f) {
  if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

TEST(Vec3Equal, SquaredDistanceBelowBound) {
  struct Case {
    Vector3 a, b;
    bool equal;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},
      {{0, 0, 0}, {0.0000099f, 0, 0}, true},
      {{0, 0, 0}, {0.00001f, 0, 0}, false},  // 1e-5 squared in float is the bound itself
      {{0, 0, 0}, {0.000007f, 0.000007f, 0}, true},
      {{0, 0, 0}, {0.000006f, 0.000006f, 0.000006f}, false},  // each axis small, sum is not
      {{1, 2, 3}, {1, 2, 3.0000095f}, true},
      // At 1000 neighbouring floats are 6e-5 apart, so distinct positions never match.
      {{1000, 0, 0}, {1000.0001f, 0, 0}, false},
      {{-5, 5, -5}, {-5, 5, -5}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vec3Equal(c.a, c.b), c.equal) << c.b.x - c.a.x << "," << c.b.y - c.a.y;
    EXPECT_EQ(Vec3Equal(c.b, c.a), c.equal);
  }
}

TEST(Length, MagnitudeDistanceNormalized) {
  EXPECT_FLOAT_EQ(Magnitude({3, 4, 12}), 13.0f);
  EXPECT_FLOAT_EQ(SqrMagnitude({3, 4, 12}), 169.0f);
  EXPECT_FLOAT_EQ(Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
  EXPECT_FLOAT_EQ(Magnitude({0, 0, 0}), 0.0f);

  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},     {{0, 3, 4}, {0, 0.6f, 0.8f}},
      {{-2, 0, 0}, {-1, 0, 0}},   {{1e-6f, 0, 0}, {0, 0, 0}},  // too short to have a direction
      {{1e-5f, 0, 0}, {0, 0, 0}}, {{2e-5f, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Normalized(c.in), c.out)) << c.in.x;
}

TEST(ProjectOnPlane, RemovesNormalComponentForAnyNormalLength) {
  struct Case {
    Vector3 v, n, out;
  } cases[] = {
      {{1, 2, 3}, {0, 1, 0}, {1, 0, 3}},  {{1, 2, 3}, {0, 5, 0}, {1, 0, 3}},
      {{1, 2, 3}, {0, -1, 0}, {1, 0, 3}}, {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}},
      {{2, 0, 0}, {1, 1, 0}, {1, -1, 0}}, {{1, 2, 3}, {0, 0, 0}, {1, 2, 3}},  // no plane: unchanged
  };
  for (const Case& c : cases) {
    Vector3 p = ProjectOnPlane(c.v, c.n);
    EXPECT_TRUE(Near(p, c.out));
    if (glm::length(c.n) > 0) {
      EXPECT_NEAR(glm::dot(p, c.n), 0.0f, 1e-5f);
    }
  }
}

TEST(Angle, UnsignedAndSigned) {
  struct Case {
    Vector3 from, to, axis;
    float unsignedDeg, signedDeg;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90, 90},  // yaw right is positive about +y
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 90, -90},
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, 90, -90},
      {{0, 0, 2}, {3, 0, 3}, {0, 1, 0}, 45, 45},
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 180, 180},
      {{1, 0, 0}, {5, 0, 0}, {0, 1, 0}, 0, 0},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0},    // no direction
      {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 90, 90},  // axis in the plane: no turn about it, positive
      {{0, 1, 0}, {1, 1, 0}, {0, 0, -1}, 45, 45},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Angle(c.from, c.to), c.unsignedDeg, 1e-3f);
    EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.signedDeg, 1e-3f);
  }
  // Tiny but valid vectors still have a direction.
  EXPECT_NEAR(Angle({1e-7f, 0, 0}, {0, 1e-7f, 0}), 90.0f, 1e-3f);
  // A slightly-off-parallel pair does not blow up through acos of a value above 1.
  EXPECT_FALSE(std::isnan(Angle({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f})));
}

TEST(Lerp, VectorClampedAndUnclamped) {
  Vector3 a(0, 2, 0), b(4, 2, -8);
  EXPECT_TRUE(Near(Lerp(a, b, 0.25f), {1, 2, -2}));
  EXPECT_TRUE(Near(Lerp(a, b, -1.0f), a));
  EXPECT_TRUE(Near(Lerp(a, b, 3.0f), b));
  EXPECT_TRUE(Near(LerpUnclamped(a, b, 1.5f), {6, 2, -12}));
}

TEST(MoveTowards, VectorStepsAlongTheLine) {
  struct Case {
    Vector3 cur, target;
    float delta;
    Vector3 out;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},   {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
      {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},    {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},
      {{1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}},    {{0, 0, 0}, {10, 0, 0}, 0, {0, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},  // negative moves away
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(MoveTowards(c.cur, c.target, c.delta), c.out)) << c.delta;
}

TEST(Slerp, VectorTurnsDirectionAndBlendsLength) {
  Vector3 a(0, 0, 2), b(4, 0, 0);
  struct Case {
    float t;
    Vector3 clamped, unclamped;
  } cases[] = {
      {0.0f, {0, 0, 2}, {0, 0, 2}},
      {0.5f, {3 * 0.70710678f, 0, 3 * 0.70710678f}, {3 * 0.70710678f, 0, 3 * 0.70710678f}},
      {1.0f, {4, 0, 0}, {4, 0, 0}},
      {2.0f, {4, 0, 0}, {0, 0, -6}},  // unclamped keeps turning: 180 degrees, length 6
      {-1.0f, {0, 0, 2}, {0, 0, 0}},  // length 0 at t = -1
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Slerp(a, b, c.t), c.clamped)) << c.t;
    EXPECT_TRUE(Near(SlerpUnclamped(a, b, c.t), c.unclamped)) << c.t;
  }
  // Constant rate: a third of the way is 30 degrees off a.
  EXPECT_NEAR(Angle(a, Slerp(a, b, 1.0f / 3.0f)), 30.0f, 1e-3f);
}

TEST(Slerp, VectorDegenerateEnds) {
  // Opposite directions: the half-way point is perpendicular, turning about the up side.
  Vector3 mid = Slerp({0, 0, 1}, {0, 0, -1}, 0.5f);
  EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
  EXPECT_NEAR(mid.z, 0.0f, 1e-5f);
  EXPECT_NEAR(mid.y, 0.0f, 1e-5f);  // stays horizontal
  // A zero end has no direction: plain lerp.
  EXPECT_TRUE(Near(Slerp({0, 0, 0}, {0, 4, 0}, 0.25f), {0, 1, 0}));
  EXPECT_TRUE(Near(Slerp({2, 0, 0}, {0, 0, 0}, 0.5f), {1, 0, 0}));
  // Same direction: only the length changes.
  EXPECT_TRUE(Near(Slerp({0, 1, 0}, {0, 3, 0}, 0.5f), {0, 2, 0}));
}

TEST(RotateTowards, VectorTurnsByAtMostTheStep) {
  struct Case {
    Vector3 cur, target;
    float maxRad, maxMag;
    Vector3 out;
  } cases[] = {
      // 30 of 90 degrees, length 1 towards 3 by at most 0.5.
      {{0, 0, 1}, {3, 0, 0}, kPi / 6, 0.5f, {0.75f, 0, 1.5f * 0.8660254f}},
      // The step covers the gap: exactly the target direction and length.
      {{0, 0, 1}, {3, 0, 0}, kPi, 5.0f, {3, 0, 0}},
      {{0, 0, 1}, {0, 0, 7}, 0.1f, 2.0f, {0, 0, 3}},
      // No turn allowed: only the length moves.
      {{0, 2, 0}, {5, 0, 0}, 0.0f, 1.0f, {0, 3, 0}},
      // Negative angle turns away; stops once opposite.
      {{0, 0, 1}, {1, 0, 0}, -kPi / 4, 0.0f, {-0.70710678f, 0, 0.70710678f}},
      {{0, 0, 1}, {1, 0, 0}, -10.0f, 0.0f, {-1, 0, 0}},
      {{0, 0, -1}, {0, 0, 1}, -1.0f, 0.0f, {0, 0, -1}},
      // Zero current: moves as a point by the magnitude step.
      {{0, 0, 0}, {0, 0, 4}, 0.1f, 1.0f, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, 4}, 0.1f, 9.0f, {0, 0, 4}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(RotateTowards(c.cur, c.target, c.maxRad, c.maxMag), c.out, 1e-4f))
        << c.maxRad << " " << c.maxMag;
}

TEST(RotateTowards, VectorStaysInThePlaneOfTheTwo) {
  // Independent check: the result lies between current and target, the step away from current.
  Vector3 cur(0.3f, -0.5f, 2.0f), target(-1.0f, 2.0f, 0.5f);
  Vector3 normal = glm::normalize(glm::cross(cur, target));
  float total = Angle(cur, target);
  for (float stepDeg : {1.0f, 10.0f, 25.0f, 50.0f}) {
    Vector3 r = RotateTowards(cur, target, glm::radians(stepDeg), 0.0f);
    EXPECT_NEAR(glm::dot(r, normal), 0.0f, 1e-4f) << stepDeg;
    EXPECT_NEAR(Angle(cur, r), stepDeg, 1e-2f) << stepDeg;
    EXPECT_NEAR(Angle(r, target), total - stepDeg, 1e-2f) << stepDeg;
    EXPECT_NEAR(glm::length(r), glm::length(cur), 1e-5f);
  }
}

TEST(RotateTowards, VectorOppositeTurnsAboutUpAndKeepsGoing) {
  // Heading straight away from the target: turn sideways (about world up), not through it.
  Vector3 r = RotateTowards({0, 0, 1}, {0, 0, -1}, kPi / 4, 0.0f);
  EXPECT_NEAR(Angle({0, 0, 1}, r), 45.0f, 1e-3f);
  EXPECT_NEAR(r.y, 0.0f, 1e-5f);
  // Stepping repeatedly reaches the target.
  Vector3 v(0, 0, 1);
  for (int i = 0; i < 5; ++i) v = RotateTowards(v, {0, 0, -1}, kPi / 4, 0.0f);
  EXPECT_TRUE(Near(v, {0, 0, -1}));
  // Vertical opposite: still a valid quarter-step.
  Vector3 u = RotateTowards({0, 1, 0}, {0, -1, 0}, kPi / 2, 0.0f);
  EXPECT_NEAR(u.y, 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(u), 1.0f, 1e-5f);
}

TEST(PerpendicularTowardsUp, UnitAndPerpendicular) {
  struct Case {
    Vector3 v, out;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -3}, {0, 1, 0}}, {{0, 1, 1}, {0, 0.70710678f, -0.70710678f}},
      {{0, 1, 0}, {1, 0, 0}}, {{0, -2, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(PerpendicularTowardsUp(c.v), c.out)) << c.v.y;
  Vector3 tilted(1e-5f, 1, 0);  // almost vertical
  Vector3 p = PerpendicularTowardsUp(tilted);
  EXPECT_NEAR(glm::dot(p, glm::normalize(tilted)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(p), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace sk
