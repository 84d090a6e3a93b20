// Ray casts and overlap tests against real colliders in a stepped world.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsScene.h"

namespace sk::test {
namespace {

using Names = std::vector<std::string>;

// Sorting makes the comparison independent of the order a query returns. Duplicates are kept, so a
// collider reported twice fails the test.
Names Sorted(const std::vector<Collider*>& cs) {
  Names n;
  for (Collider* c : cs) n.push_back(c->gameObject()->name);
  std::sort(n.begin(), n.end());
  return n;
}

// Along +z from the origin: a trigger, a box on layer 2, a sphere.
struct RayLane : PhysicsScene {
  // The near faces lie at z = 1.5, 4.5 and 9, the distances the cases expect. None of the objects
  // gets a Rigidbody, so they stay in place and hits carry no body.
  RayLane() {
    Box(Object("mist", Vector3(0, 0, 2)), Vector3(1, 1, 1), /*trigger=*/true);
    GameObject* glass = Object("glass", Vector3(0, 0, 5));
    glass->layer = Layers::kIgnoreRaycast;
    Box(glass, Vector3(1, 1, 1));
    Sphere(Object("ball", Vector3(0, 0, 10)), 1.0f);
    Run(0.05f);
  }
};

struct RayCase {
  const char* name;
  bool hitTriggers;
  unsigned mask;
  float maxDistance;
  const char* expected;  // nullptr: no hit
  // Also the expected z of the hit point, because the ray starts at the origin and runs along z.
  // Not read when no hit is expected.
  float distance;
};

class RaycastLane : public testing::TestWithParam<RayCase> {};

TEST_P(RaycastLane, FindsNearestAllowedCollider) {
  const RayCase& c = GetParam();
  RayLane s;
  s.physics.queriesHitTriggers = c.hitTriggers;
  RaycastHit hit;
  // The direction has length 2 on purpose: distances must come back in world units, not in
  // multiples of the vector. The ball must be found at 9, not 4.5.
  bool any = s.physics.Raycast(Vector3(0), Vector3(0, 0, 2), c.maxDistance, hit, c.mask);
  if (!c.expected) {
    EXPECT_FALSE(any);
    return;
  }
  ASSERT_TRUE(any);
  EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

// With triggers off, the mist is passed by the flag and the glass by the mask, which leaves the
// ball. TooShort ends 0.1 before the ball's surface, and MaskedOut allows just layer 5, which no
// object in the lane uses.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastLane,
    testing::Values(
        RayCase{"TriggersHitByDefault", true, Layers::kDefaultRaycastMask, 100, "mist", 1.5f},
        RayCase{"LayerTwoSkipped", false, Layers::kDefaultRaycastMask, 100, "ball", 9.0f},
        RayCase{"AllLayers", false, Layers::kAll, 100, "glass", 4.5f},
        RayCase{"Unlimited", false, Layers::kDefaultRaycastMask, PhysicsWorld::kInfinity, "ball",
                9.0f},
        RayCase{"TooShort", false, Layers::kDefaultRaycastMask, 8.9f, nullptr, 0},
        RayCase{"MaskedOut", false, 1u << 5, 100, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, AllHitsComeNearestFirst) {
  RayLane s;
  // The trigger is expected among the hits although the flag is not set here, so this relies on
  // queriesHitTriggers being true by default.
  auto hits = s.physics.RaycastAll(Vector3(0), Vector3(0, 0, 1), 100, Layers::kAll);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject()->name, "mist");
  EXPECT_EQ(hits[1].collider->gameObject()->name, "glass");
  EXPECT_EQ(hits[2].collider->gameObject()->name, "ball");
}

// One shape at a time, each with its own ray: scale, orientation and axes matter.
struct ShapeCase {
  const char* name;
  // Builds the shape in an empty scene before the first step. It is a plain function pointer, so
  // the lambdas cannot capture.
  void (*build)(PhysicsScene&);
  Vector3 origin, direction;
  float distance;
  Vector3 normal;
};

class RaycastShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(RaycastShape, HitsSurfaceWithItsNormal) {
  const ShapeCase& c = GetParam();
  PhysicsScene s;
  c.build(s);
  s.Run(0.05f);
  RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast(c.origin, c.direction, 100, hit));
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  // Directions need not be unit length, so the direction is normalized before it is scaled by the
  // distance.
  EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0,
              1e-3f);
  EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RaycastShape,
    testing::Values(
        ShapeCase{"ScaledSphere",
                  [](PhysicsScene& s) {
                    GameObject* g = s.Object("g", Vector3(0));
                    // The ray runs along z, where the scale is 1, yet the radius becomes 0.5 · 2 =
                    // 1 and the hit comes at 10 - 1 = 9.
                    g->transform()->SetLocalScale(Vector3(2, 1, 1));  // largest axis scales it
                    s.Sphere(g, 0.5f);
                  },
                  Vector3(0, 0, -10), Vector3(0, 0, 1), 9.0f, Vector3(0, 0, -1)},
        ShapeCase{"CapsuleAlongXCap",
                  [](PhysicsScene& s) {
                    auto* c = s.Object("g", Vector3(0))->AddComponent<CapsuleCollider>();
                    // The height includes the caps, so their centres are at x = ±0.75. The ray at
                    // x = 0.9 is 0.15 off that centre and meets the cap at y = sqrt(0.25² - 0.15²)
                    // = 0.2, a distance of 9.8. The normal is (0.15, 0.2) / 0.25 = (0.6, 0.8).
                    c->radius = 0.25f, c->height = 2.0f, c->direction = 0;
                  },
                  Vector3(0.9f, 10, 0), Vector3(0, -1, 0), 9.8f, Vector3(0.6f, 0.8f, 0)},
        ShapeCase{"CapsuleSide",
                  [](PhysicsScene& s) {
                    auto* c = s.Object("g", Vector3(0, 1, 0))->AddComponent<CapsuleCollider>();
                    // The direction is left at its default, upright. The straight part is 3 - 2 ·
                    // 0.5 = 2 long and spans y 0 to 2, so the ray at y = 1.8 meets the flat side
                    // at x = -0.5, not a cap.
                    c->radius = 0.5f, c->height = 3.0f;
                  },
                  Vector3(-10, 1.8f, 0), Vector3(1, 0, 0), 9.5f, Vector3(-1, 0, 0)},
        ShapeCase{"TurnedBox",
                  [](PhysicsScene& s) {
                    GameObject* g = s.Object("g", Vector3(0));
                    // The turned box points an edge at the ray, 0.7071 from the centre. At x = 0.2
                    // the slanted face has receded by 0.2, to z = -0.5071, which gives the
                    // expected distance and the diagonal normal.
                    g->transform()->SetRotation(
                        glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
                    s.Box(g, Vector3(1, 1, 1));
                  },
                  Vector3(0.2f, 0, -10), Vector3(0, 0, 1), 10.0f - 0.5071068f,
                  Vector3(0.7071068f, 0, -0.7071068f)},
        ShapeCase{"CentreOffsetScaledByParent",
                  [](PhysicsScene& s) {
                    GameObject* p = s.Object("p", Vector3(0));
                    p->transform()->SetLocalScale(Vector3(2));
                    GameObject* g = s.Object("g", Vector3(0), p->transform());
                    // The parent's scale doubles the offset as well as the size: centre z = 2,
                    // half size 1. The ray coming from z = 10 meets the far face at 3, after 7.
                    s.Box(g, Vector3(1, 1, 1))->center = Vector3(0, 0, 1);  // world box z 1..3
                  },
                  Vector3(0, 0, 10), Vector3(0, 0, -1), 7.0f, Vector3(0, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// The ray leaves through the room's wall at z = 2, but that exit is not reported, so the first hit
// is the sphere beyond it.
TEST(Raycast, RayStartingInsideAShapeMissesIt) {
  PhysicsScene s;
  s.Box(s.Object("room", Vector3(0)), Vector3(4, 4, 4));
  s.Sphere(s.Object("far", Vector3(0, 0, 6)), 0.5f);
  s.Run(0.05f);
  RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast(Vector3(0), Vector3(0, 0, 1), 100, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "far");
}

TEST(Raycast, CompoundChildReportsItselfAndItsBody) {
  PhysicsScene s;
  GameObject* root = s.Object("root", Vector3(0, 0, 5));
  s.Box(root, Vector3(1, 1, 1));
  Rigidbody* rb = s.Body(root);
  rb->useGravity = false;
  // The arm gets no Rigidbody of its own, so its sphere becomes part of root's body. The position
  // is in world space despite the parent, as the ray at x = 2 confirms.
  GameObject* arm = s.Object("arm", Vector3(2, 0, 5), root->transform());
  arm->layer = 3;
  arm->tag = "Arm";
  s.Sphere(arm, 0.5f);
  s.Run(0.05f);
  RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast(Vector3(2, 0, 0), Vector3(0, 0, 1), 100, hit));
  EXPECT_EQ(hit.collider->gameObject(), arm);
  EXPECT_EQ(hit.collider->attachedRigidbody(), rb);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // The child's own layer decides, not the body's.
  EXPECT_FALSE(s.physics.Raycast(Vector3(2, 0, 0), Vector3(0, 0, 1), 100, hit, ~(1u << 3)));
  // The same mask still lets the root's own box be hit, so excluding one child's layer does not
  // hide the whole body.
  ASSERT_TRUE(s.physics.Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 100, hit, ~(1u << 3)));
  EXPECT_EQ(hit.collider->gameObject(), root);
}

TEST(Raycast, SeesMovedStaticCollidersAfterAStep) {
  PhysicsScene s;
  GameObject* holder = s.Object("holder", Vector3(0));
  s.Box(s.Object("plate", Vector3(0, 0, 5), holder->transform()), Vector3(1, 1, 0.2f));
  s.Run(0.05f);
  // Moves the plate through its parent alone. The step that follows has to carry the change into
  // the physics world: the old place must be empty and the new one hit at 5 - 0.1 = 4.9.
  holder->transform()->SetPosition(Vector3(3, 0, 0));
  s.Run(0.05f);
  RaycastHit hit;
  EXPECT_FALSE(s.physics.Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 100, hit));
  ASSERT_TRUE(s.physics.Raycast(Vector3(3, 0, 0), Vector3(0, 0, 1), 100, hit));
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
}

// Around the origin, each 2.5 from it at its nearest point.
struct Ring : PhysicsScene {
  Ring() {
    Sphere(Object("sphere", Vector3(3, 0, 0)), 0.5f);
    Box(Object("box", Vector3(0, 3, 0)), Vector3(1, 1, 1));
    auto* cap = Object("capsule", Vector3(0, 0, 3))->AddComponent<CapsuleCollider>();
    // Lies along z, so its half height of 0.5 reaches in to 2.5. Standing along another axis, it
    // would come no nearer than 2.75.
    cap->radius = 0.25f, cap->height = 1.0f, cap->direction = 2;
    Sphere(Object("trigger", Vector3(-3, 0, 0)), 0.5f, true);
    GameObject* hidden = Object("layer2", Vector3(0, -3, 0));
    hidden->layer = Layers::kIgnoreRaycast;
    Box(hidden, Vector3(1, 1, 1));
    GameObject* body = Object("body", Vector3(0, 0, -3));
    Sphere(body, 0.5f);
    // Without gravity the body keeps its distance while the scene steps.
    Body(body)->useGravity = false;
    Run(0.05f);
  }
};

// The radii 2.49 and 2.51 lie just either side of the ring's 2.5, so a collider tested by anything
// but its true shape is likely to show up wrongly. Expected names must be listed alphabetically to
// match Sorted.
TEST(OverlapSphere, ReportsTouchingCollidersByShape) {
  struct Case {
    float radius;
    bool triggers;
    unsigned mask;
    Names expected;
  } cases[] = {
      {2.49f, true, Layers::kAll, {}},
      {2.51f, true, Layers::kAll, {"body", "box", "capsule", "layer2", "sphere", "trigger"}},
      {2.51f, false, Layers::kAll, {"body", "box", "capsule", "layer2", "sphere"}},
      {2.51f, true, Layers::kDefaultRaycastMask, {"body", "box", "capsule", "sphere", "trigger"}},
  };
  Ring s;
  for (const Case& c : cases) {
    // Set anew for each case because all of them share one scene.
    s.physics.queriesHitTriggers = c.triggers;
    EXPECT_EQ(Sorted(s.physics.OverlapSphere(Vector3(0), c.radius, c.mask)), c.expected)
        << "radius " << c.radius << " triggers " << c.triggers;
  }
}

TEST(OverlapBox, OrientationOfQueryAndCollidersCounts) {
  PhysicsScene s;
  s.Sphere(s.Object("pebble", Vector3(1.3f, 0, 0)), 0.2f);
  GameObject* tile = s.Object("tile", Vector3(0, 0, 1.55f));
  tile->transform()->SetRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
  s.Box(tile, Vector3(0.4f, 0.4f, 0.4f));  // corner reaches z = 1.55 - 0.283
  auto* rod = s.Object("rod", Vector3(0, 1.4f, 0))->AddComponent<CapsuleCollider>();
  rod->radius = 0.3f, rod->height = 2.0f, rod->direction = 0;  // lowest point y = 1.1
  s.Run(0.05f);
  // Turning about z lengthens the box's reach in x and y but leaves z at 1, so the tile stays out
  // of that case.
  const Quaternion turnZ = glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1));
  struct Case {
    Vector3 half;
    Quaternion rotation;
    Names expected;
  } cases[] = {
      {Vector3(1), Quaternion(1, 0, 0, 0), {}},
      {Vector3(1), turnZ, {"pebble", "rod"}},  // corners reach x = y = 1.41
      {Vector3(1, 1, 1.3f), Quaternion(1, 0, 0, 0), {"tile"}},
      {Vector3(1, 1.15f, 1), Quaternion(1, 0, 0, 0), {"rod"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sorted(s.physics.OverlapBox(Vector3(0), c.half, c.rotation)), c.expected);
}

// No step is run here on purpose: both queries must find a collider that was added a moment ago.
// Adding a Run call would empty the test of its meaning.
TEST(Queries, SeeCollidersAddedBeforeAnyStep) {
  PhysicsScene s;
  s.Box(s.Object("fresh", Vector3(0, 0, 3)), Vector3(1, 1, 1));
  RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast(Vector3(0), Vector3(0, 0, 1), 10, hit));
  EXPECT_EQ(s.physics.OverlapSphere(Vector3(0, 0, 3), 0.1f).size(), 1u);
}

}  // namespace
}  // namespace sk::test
