// The steering rule of a flying arrow: a bounded turn per physics step towards
// the aim point, then speed·dt along the new heading.
#include <gtest/gtest.h>

#include <cmath>

#include "aim_fixture.h"
#include "platform/math/Math.h"

using namespace sk;
using namespace aimtest;

namespace {

class Steering : public AimTest {
 protected:
  TestArrow* Launch(const Vector3& from, const Vector3& at, float speed = 20.0f) {
    GameObject* go = world.Instantiate(*TestArrowTemplate(), from, Quaternion(1, 0, 0, 0));
    auto* a = go->GetComponent<TestArrow>();
    a->speed = speed;
    world.Frame(kStep);  // Start: turn limit at its minimum
    a->Fly(at);
    return a;
  }
};

TEST_F(Steering, TurnIsCappedAtTheMinimumForTheFirstFifthOfASecondThenAtTheMaximum) {
  // A target straight to the side: every step turns as far as it may.
  TestArrow* a = Launch(Vector3(0, 1, 5), Vector3(30, 1, 5));
  Vector3 heading = a->transform()->forward();
  Vector3 pos = a->transform()->position();
  for (int step = 1; step <= 14; ++step) {
    SCOPED_TRACE(step);
    world.Frame(kStep);
    const Vector3 h = a->transform()->forward();
    const Vector3 p = a->transform()->position();
    const float turned = Angle(heading, h);
    // Steps 1..10 fall within the first 0.2 s; the raise happens between frames.
    const float limit = (step <= 10 ? a->minTurnSpeed : a->maxTurnSpeed) * kStep;
    if (step <= 10) {
      EXPECT_NEAR(turned, limit, 1e-2f);
    } else {
      EXPECT_LE(turned, limit + 1e-2f);
    }
    EXPECT_NEAR(Distance(p, pos), a->speed * kStep, 1e-4f);
    EXPECT_TRUE(Vec3Equal(Normalized(p - pos), h));
    heading = h;
    pos = p;
  }
  EXPECT_FLOAT_EQ(a->TurnSpeed(), a->maxTurnSpeed);
}

TEST_F(Steering, AMovingTargetIsFollowedAndReached) {
  TestArrow* a = Launch(Vector3(0, 1, 0), Vector3(0, 1, 20));
  float closest = 1e9f;
  for (int step = 0; step < 150; ++step) {
    a->steerAt = Vector3(std::sin(step * 0.05f) * 4.0f, 1.0f, 12.0f);  // swings side to side
    world.Frame(kStep);
    closest = std::min(closest, Distance(a->transform()->position(), a->steerAt));
  }
  EXPECT_LT(closest, a->speed * kStep);
}

}  // namespace
