/*
 * Checks random ranges, transform parenting, layer names and log capture against values worked out
 * by hand. The random tests use fixed seeds, so a failure repeats from run to run. The transform
 * tests build a small hierarchy in a World of their own and compare poses within a tolerance. The
 * last test works through static calls on Layers and Log, with no World involved.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

using namespace sk;

TEST(RandomRanges, FloatIncludesBothEndsIntExcludesUpper) {
  Random r(7);
  int hitsLowInt = 0, hitsTopInt = 0;
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200000; ++i) {
    int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    hitsLowInt += v == 0;
    hitsTopInt += v == 2;
    float f = r.value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    float g = r.Range(-2.0f, 2.0f);
    ASSERT_GE(g, -2.0f);
    ASSERT_LE(g, 2.0f);
  }
  // 200000 draws over three values give about 66667 hits each, so 60000 leaves room for chance but
  // still catches a neglected end.
  EXPECT_GT(hitsLowInt, 60000);
  EXPECT_GT(hitsTopInt, 60000);
  // About 200 draws should fall within 1e-3 of each end. This shows the ends are approached, not
  // that exactly 0 or 1 came up.
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 1.0f - 1e-3f);
  EXPECT_EQ(r.Range(5, 5), 5);  // empty range gives its lower bound
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomRanges, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    float x = a.value();
    EXPECT_EQ(x, b.value());
    // Gathered over 100 draws, because two seeds may agree on a single value by chance.
    differs |= x != c.value();
  }
  EXPECT_TRUE(differs);
}

TEST(Transforms, ReparentKeepsOrResetsWorldPose) {
  World world;
  auto* p = world.CreateGameObject("p");
  p->transform()->SetPosition(Vector3(5, 0, 0));
  p->transform()->SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
  auto* c = world.CreateGameObject("c");
  c->transform()->SetPosition(Vector3(5, 0, 1));
  c->transform()->SetParent(p->transform(), true);
  EXPECT_NEAR(glm::distance(c->transform()->position(), Vector3(5, 0, 1)), 0.0f, 1e-5f);
  // Local (0,0,1) rotated by -90 about y from the parent's frame is (-1,0,0).
  EXPECT_NEAR(glm::distance(c->transform()->localPosition(), Vector3(-1, 0, 0)), 0.0f, 1e-5f);
  auto* d = world.CreateGameObject("d");
  d->transform()->SetPosition(Vector3(0, 0, 1));
  d->transform()->SetParent(p->transform(), false);
  // Local (0,0,1) kept: world is parent + rotated (1,0,0).
  EXPECT_NEAR(glm::distance(d->transform()->position(), Vector3(6, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(p->transform()->childCount(), 2);
  EXPECT_EQ(p->transform()->CountDescendants(), 2);
  // With the second argument left out the world pose is kept, as the unchanged position shows.
  c->transform()->SetParent(nullptr);
  EXPECT_NEAR(glm::distance(c->transform()->position(), Vector3(5, 0, 1)), 0.0f, 1e-5f);
  EXPECT_EQ(p->transform()->childCount(), 1);
  EXPECT_EQ(c->transform()->parent(), nullptr);
}

TEST(Transforms, MovingAParentMovesChildrenAndDirections) {
  World world;
  auto* p = world.CreateGameObject("p");
  auto* c = world.CreateGameObject("c", p->transform());
  c->transform()->SetLocalPosition(Vector3(0, 0, 2));
  p->transform()->SetEulerAngles(Vector3(0, 90, 0));
  p->transform()->SetLocalScale(Vector3(2, 2, 2));
  // Scale comes before rotation: local (0,0,2) doubles to (0,0,4), which 90 degrees about y turns
  // into (4,0,0). The directions below turn the same way but keep unit length despite the scale of
  // 2.
  EXPECT_NEAR(glm::distance(c->transform()->position(), Vector3(4, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(c->transform()->forward(), Vector3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(c->transform()->right(), Vector3(0, 0, -1)), 0.0f, 1e-5f);
  Vector3 back = c->transform()->InverseTransformPoint(c->transform()->TransformPoint(Vector3(1, 2, 3)));
  EXPECT_NEAR(glm::distance(back, Vector3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(p->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

TEST(Transforms, ParentingBelowOwnDescendantIsRefused) {
  World world;
  auto* a = world.CreateGameObject("a");
  auto* b = world.CreateGameObject("b", a->transform());
  // Accepting this would close a loop, a under b under a, so both links must stay as they were.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST(LayersAndLog, NamesAndCapture) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::LayerToName(2), "Ignore Raycast");
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_TRUE(Layers::SetName(9, "Enemy"));
  EXPECT_EQ(Layers::NameToLayer("Enemy"), 9);
  EXPECT_FALSE(Layers::SetName(32, "x"));
  // Quiet does not stop capture: the lines are still found, each with its level in brackets. The
  // checks are non-fatal, so the resets at the end run even after a failure.
  Log::SetQuiet(true);
  Log::StartCapture();
  Log::Info("hello");
  Log::Warning("Sound: x not found!");
  EXPECT_TRUE(Log::Contains("[info] hello"));
  EXPECT_TRUE(Log::Contains("[warning] Sound: x not found!"));
  Log::StopCapture();
  Log::SetQuiet(false);
}
