// Rigid bodies: forces, explosions, kinematic switching, compounds, hierarchy.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"

namespace sk::test {
namespace {

struct ExplosionCase {
  const char* name;
  Vector3 position;      // of the body's object
  Vector3 centerOffset;  // of its collider (moves the centre of mass)
  float upwardsModifier;
  Vector3 expectedVelocity;  // after an impulse of 20 N·s, radius 10, on 2 kg
};

// Carries one ExplosionCase per test, so each row is built in its own scene and reported under its
// own name.
class Explosion : public testing::TestWithParam<ExplosionCase> {};

// The expected speed is 20 * (1 - distance / 10) / 2, with the distance taken from the explosion
// at the origin to the centre of mass. At 5 m that is 20 * 0.5 / 2 = 5 m/s.
TEST_P(Explosion, PushesFromCentreToCentreOfMassFallingOffLinearly) {
  const ExplosionCase& c = GetParam();
  PhysicsScene s;
  GameObject* go = s.Object("crate", c.position);
  s.Sphere(go, 0.2f)->center = c.centerOffset;
  Rigidbody* rb = s.Body(go, 2.0f);
  rb->useGravity = false;
  // No step runs in this test, so the new collider and body are synchronised by hand before the
  // force looks up the centre of mass.
  s.physics.SyncTransforms();
  // An impulse shows in the velocity at once, which is why it can be read on the next line without
  // a frame.
  rb->AddExplosionForce(20.0f, Vector3(0), 10.0f, c.upwardsModifier, ForceMode::Impulse);
  EXPECT_NEAR(glm::length(rb->velocity() - c.expectedVelocity), 0.0f, 1e-4f)
      << rb->velocity().x << " " << rb->velocity().y << " " << rb->velocity().z;
}

// AtRadius sits on the boundary, where 1 - 10 / 10 leaves nothing. Lifted shows that the modifier
// bends the direction alone: the falloff still uses the real 3 m, not the 3.606 m from the lowered
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, Explosion,
    testing::Values(
        // 3 m out: 20·(1 - 0.3) / 2 kg along +x.
        ExplosionCase{"Near", Vector3(3, 0, 0), Vector3(0), 0, Vector3(7, 0, 0)},
        ExplosionCase{"HalfWay", Vector3(0, 0, -5), Vector3(0), 0, Vector3(0, 0, -5)},
        // The collider's offset puts the centre of mass at (3, 4, 0): 5 m, along (0.6, 0.8).
        ExplosionCase{"TowardsCentreOfMass", Vector3(3, 0, 0), Vector3(0, 4, 0), 0,
                      Vector3(3, 4, 0)},
        ExplosionCase{"AtRadius", Vector3(10, 0, 0), Vector3(0), 0, Vector3(0)},
        ExplosionCase{"Beyond", Vector3(0, 12, 0), Vector3(0), 0, Vector3(0)},
        // Direction from 2 m below the centre: (3, 2, 0) normalised, same 7 m/s.
        ExplosionCase{"Lifted", Vector3(3, 0, 0), Vector3(0), 2.0f,
                      Vector3(3, 2, 0) * (7.0f / 3.6055513f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Forces, ModesScaleByMassAndStep) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // 10 units on a 2 kg body, one 0.02 s step
  } cases[] = {{ForceMode::Force, 0.1f},
               {ForceMode::Acceleration, 0.2f},
               {ForceMode::Impulse, 5.0f},
               {ForceMode::VelocityChange, 10.0f}};
  // Mass 2 and step 0.02 both differ from 1, so a missing factor shows: Force gives 10 / 2 * 0.02
  // = 0.1, Acceleration 10 * 0.02 = 0.2, Impulse 10 / 2 = 5, and VelocityChange the full 10.
  for (const Case& c : cases) {
    PhysicsScene s;
    GameObject* go = s.Object("b", Vector3(0));
    s.Sphere(go, 0.5f);
    Rigidbody* rb = s.Body(go, 2.0f);
    rb->useGravity = false;
    rb->AddForce(Vector3(10, 0, 0), c.mode);
    s.world.Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST(Settings, DragAndFreezeFlagsShapeTheMotion) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(Rigidbody&);
    Vector3 expectedVelocity, expectedAngular;  // after 1 s from v = (2, 0, 0), ω = (0, 0, 3)
  } cases[] = {
      // Velocity shrinks by 1/(1 + drag·dt) each 0.02 s step.
      {"Drag", [](Rigidbody& rb) { rb.drag = 1.0f; }, Vector3(2.0f / std::pow(1.02f, 50.0f), 0, 0),
       Vector3(0, 0, 3)},
      {"AngularDrag", [](Rigidbody& rb) { rb.angularDrag = 2.0f; }, Vector3(2, 0, 0),
       Vector3(0, 0, 3.0f / std::pow(1.04f, 50.0f))},
      {"FreezePositionX",
       [](Rigidbody& rb) { rb.constraints = RigidbodyConstraints::FreezePositionX; }, Vector3(0),
       Vector3(0, 0, 3)},
      {"FreezeRotation",
       [](Rigidbody& rb) { rb.constraints = RigidbodyConstraints::FreezeRotation; },
       Vector3(2, 0, 0), Vector3(0)},
  };
  for (const Case& c : cases) {
    PhysicsScene s;
    GameObject* go = s.Object("b", Vector3(0));
    s.Sphere(go, 0.5f);
    Rigidbody* rb = s.Body(go);
    rb->useGravity = false;
    // Cleared before c.set so that the AngularDrag case can override it, while the other cases can
    // expect the spin to stay exactly 3.
    rb->angularDrag = 0.0f;
    c.set(*rb);
    rb->SetVelocity(Vector3(2, 0, 0));
    rb->SetAngularVelocity(Vector3(0, 0, 3));
    // 50 steps of 0.02 s make the one second the table assumes, and the exponent 50 in its drag
    // formulas: 2 / 1.02^50 is about 0.743.
    for (int i = 0; i < 50; ++i) s.world.Frame(0.02f);
    EXPECT_NEAR(glm::length(rb->velocity() - c.expectedVelocity), 0.0f, 1e-3f) << c.name;
    EXPECT_NEAR(glm::length(rb->angularVelocity() - c.expectedAngular), 0.0f, 1e-3f) << c.name;
  }
}

TEST(Kinematic, SwitchingStopsAndReleasesABody) {
  PhysicsScene s;
  GameObject* go = s.Object("stone", Vector3(0, 50, 0));
  s.Sphere(go, 0.5f);
  Rigidbody* rb = s.Body(go);
  s.Run(0.5f);
  // Half a second of free fall gives about -4.9 m/s. Without this speed, the stop checked below
  // would prove nothing.
  ASSERT_LT(rb->velocity().y, -4.0f);
  rb->isKinematic = true;
  // Gives the switch a few steps to take effect before the resting height is recorded.
  s.Run(0.1f);
  const float held = go->transform()->position().y;
  s.Run(0.5f);
  EXPECT_FLOAT_EQ(go->transform()->position().y, held);
  EXPECT_EQ(rb->velocity(), Vector3(0));
  // The old speed must not come back: 4.9 m/s would add about 2.45 m to the expected 1.23 m, far
  // outside the tolerance.
  rb->isKinematic = false;
  s.Run(0.5f);
  // Released from rest: it falls about g·t²/2 again.
  EXPECT_NEAR(held - go->transform()->position().y, 0.5f * 9.81f * 0.25f, 0.1f);
}

TEST(Kinematic, MovedBodyPushesWhatIsInItsWay) {
  PhysicsScene s;
  GameObject* pusher = s.Object("pusher", Vector3(-2, 0, 0));
  s.Box(pusher, Vector3(1, 1, 1));
  Rigidbody* prb = s.Body(pusher, 1.0f, true);
  GameObject* crate = s.Object("crate", Vector3(0, 0, 0));
  s.Box(crate, Vector3(1, 1, 1));
  Rigidbody* crb = s.Body(crate);
  crb->useGravity = false;
  // The facing sides start 1 m apart, so contact comes after about 17 of the 50 steps and the rest
  // of the run is pushing.
  for (int i = 0; i < 50; ++i) {
    prb->MovePosition(pusher->transform()->position() + Vector3(0.06f, 0, 0));  // 3 m/s
    s.world.Frame(0.02f);
  }
  // A kinematic body's velocity follows from its moves: 0.06 m per 0.02 s is 3 m/s.
  EXPECT_NEAR(prb->velocity().x, 3.0f, 1e-3f);
  EXPECT_GT(crb->velocity().x, 2.5f);
  // Centres of touching unit boxes are 1 m apart; 0.9 leaves room for slight penetration but fails
  // if the pusher passes through.
  EXPECT_GT(crate->transform()->position().x, pusher->transform()->position().x + 0.9f);
}

TEST(Compound, ChildCollidersShapeTheBody) {
  PhysicsScene s;
  GameObject* ground = s.Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* root = s.Object("root", Vector3(0, 4, 0));
  s.Box(root, Vector3(1, 1, 1));
  Rigidbody* rb = s.Body(root, 3.0f);
  // The position is in world space, so the foot hangs 1 m below the root. It gets no Rigidbody of
  // its own, which makes its sphere part of the root's body.
  GameObject* foot = s.Object("foot", Vector3(0, 3, 0), root->transform());
  foot->tag = "Foot";
  s.Sphere(foot, 0.5f);
  auto* rootLog = root->AddComponent<Recorder>();
  s.Run(0.05f);
  // Volumes 1 and 0.524 m³: the centre of mass sits 1·0.524/1.524 below the root.
  EXPECT_NEAR(rb->centerOfMass().y, -0.3437f, 1e-3f);
  EXPECT_EQ(foot->GetComponent<Collider>()->attachedRigidbody(), rb);
  s.Run(3.0f);
  // It stands on the foot: sphere bottom on the ground.
  EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.03f);
  EXPECT_NEAR(foot->transform()->position().y, 0.5f, 0.03f);
  // Fatal, because the next line dereferences the recorded collider. The collision names the part
  // that touched, while its rigidbody is the one on the root.
  ASSERT_EQ(groundLog->log, std::vector<std::string>{"hit foot"});
  EXPECT_EQ(groundLog->lastCollision.collider->gameObject()->tag, "Foot");
  EXPECT_EQ(groundLog->lastCollision.rigidbody, rb);
  EXPECT_EQ(rootLog->log,
            std::vector<std::string>{"hit ground"});  // the body's object hears its parts
}

TEST(Lifecycle, RemovingTheRigidbodyLeavesAStaticCollider) {
  PhysicsScene s;
  GameObject* go = s.Object("crate", Vector3(0, 10, 0));
  s.Box(go, Vector3(1, 1, 1));
  Rigidbody* rb = s.Body(go);
  s.Run(0.5f);
  s.world.Destroy(rb);
  // Lets the removal take effect before y is read, so that the comparison below can be exact.
  s.Run(0.05f);
  const float y = go->transform()->position().y;
  s.Run(0.5f);
  EXPECT_EQ(go->transform()->position().y, y);
  EXPECT_EQ(s.physics.bodyCount(), 0);
  RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), 100, hit));
  // The collider is still found by the ray but belongs to no body any more.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
  // A Rigidbody added later picks the collider up again.
  Rigidbody* again = s.Body(go);
  s.Run(0.5f);
  EXPECT_LT(go->transform()->position().y, y - 1.0f);
  EXPECT_EQ(go->GetComponent<Collider>()->attachedRigidbody(), again);
}

TEST(Lifecycle, SceneReloadStartsFromAFreshSimulation) {
  PhysicsScene s;
  int built = 0;
  s.world.SetSceneBuilder([&](World& w, int) {
    ++built;
    GameObject* zone = w.CreateGameObject("zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<Recorder>();
    GameObject* ball = w.CreateGameObject("ball");
    ball->AddComponent<SphereCollider>()->radius = 0.2f;
    ball->AddComponent<Rigidbody>()->useGravity = false;
  });
  // The first load happens directly, the second is requested and carried out during the following
  // run; the builder count confirms both.
  s.world.LoadSceneNow(0);
  s.Run(0.1f);
  s.world.LoadScene(0);
  s.Run(0.1f);
  EXPECT_EQ(built, 2);
  // Leftovers from the first scene would double these counts to 2 bodies and 4 colliders.
  EXPECT_EQ(s.physics.bodyCount(), 1);
  EXPECT_EQ(s.physics.colliderCount(), 2);
  // This is the recorder of the rebuilt zone, so one line means the overlap was reported afresh
  // and no exit leaked in from the old scene.
  auto* zoneLog = s.world.FindObjectOfType<Recorder>();
  ASSERT_NE(zoneLog, nullptr);
  EXPECT_EQ(zoneLog->log, std::vector<std::string>{"enter ball"});
}

TEST(Hierarchy, NestedBodiesFallTogetherWithoutDragging) {
  PhysicsScene s;
  GameObject* parent = s.Object("parent", Vector3(0, 10, 0));
  s.Sphere(parent, 0.3f);
  s.Body(parent);
  GameObject* child = s.Object("child", Vector3(3, 10, 0), parent->transform());
  s.Sphere(child, 0.3f);
  s.Body(child);
  s.Run(1.0f);
  const float drop = 10.0f - parent->transform()->position().y;
  EXPECT_GT(drop, 4.5f);
  // If the parent's fall were also passed down through the transform, the child would drop about
  // twice as far.
  EXPECT_NEAR(10.0f - child->transform()->position().y, drop, 1e-3f);
  EXPECT_NEAR(child->transform()->position().x, 3.0f, 1e-4f);
}

TEST(Hierarchy, MovingTheTransformTeleportsAndKeepsVelocity) {
  PhysicsScene s;
  GameObject* holder = s.Object("holder", Vector3(0));
  GameObject* go = s.Object("b", Vector3(0, 20, 0), holder->transform());
  s.Sphere(go, 0.3f);
  Rigidbody* rb = s.Body(go);
  s.Run(0.5f);
  const float vy = rb->velocity().y;
  holder->transform()->SetPosition(Vector3(100, 0, 0));  // a moved parent moves the body
  // One step adds 0.196 m/s to a fall of about 4.9 m/s. A teleport that cleared the velocity would
  // leave just the 0.196.
  s.world.Frame(0.02f);
  EXPECT_NEAR(go->transform()->position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, vy - 9.81f * 0.02f, 1e-2f);
}

TEST(Sleep, RestingBodySleepsUnlessThresholdIsZero) {
  for (float threshold : {0.005f, 0.0f}) {
    PhysicsScene s;
    s.Ground();
    // The box starts with its underside on the ground, so the four seconds are spent settling, not
    // falling.
    GameObject* go = s.Object("b", Vector3(0, 0.5f, 0));
    s.Box(go, Vector3(1, 1, 1));
    Rigidbody* rb = s.Body(go);
    rb->sleepThreshold = threshold;
    s.Run(4.0f);
    // With a threshold of 0 no motion counts as slow enough, so the body stays awake however still
    // it lies.
    EXPECT_EQ(rb->IsSleeping(), threshold > 0.0f) << threshold;
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
  }
}

}  // namespace
}  // namespace sk::test
