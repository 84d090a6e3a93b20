// Trigger enter/exit and collision enter, delivered from real Bullet steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsScene.h"
#include "platform/physics/ConfigurableJoint.h"

namespace sk::test {
namespace {

using Lines = std::vector<std::string>;

/// Moves its kinematic body along x at a fixed speed, one MovePosition per step.
class Slider : public Component {
 public:
  float speed = 2.0f;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    rb->MovePosition(rb->position() + Vector3(speed * world().time().deltaTime(), 0, 0));
  }
};

TEST(Triggers, KinematicBodyMovedThroughStaticTriggerEntersAndExitsOnce) {
  PhysicsScene s;
  GameObject* gate = s.Object("gate", Vector3(0, 0, 0));
  s.Box(gate, Vector3(1, 1, 1), /*trigger=*/true);
  auto* gateLog = gate->AddComponent<Recorder>();

  GameObject* cart = s.Object("cart", Vector3(-3, 0, 0));
  s.Box(cart, Vector3(0.2f, 0.2f, 0.2f));
  s.Body(cart, 1.0f, /*kinematic=*/true);
  cart->AddComponent<Slider>();
  auto* cartLog = cart->AddComponent<Recorder>();

  s.Run(1.2f);  // cart at x ~ -0.6: about to touch
  s.Run(0.4f);
  ASSERT_EQ(gateLog->log, Lines{"enter cart"});
  // Boxes touch once the cart's centre passes x = -0.6.
  EXPECT_NEAR(gateLog->positionAtLastEvent.x, 0.0f, 1e-6f);
  EXPECT_GT(cartLog->positionAtLastEvent.x, -0.65f);
  EXPECT_LT(cartLog->positionAtLastEvent.x, -0.5f);

  s.Run(1.4f);  // cart at x ~ 2.4: well clear
  EXPECT_EQ(gateLog->log, (Lines{"enter cart", "exit cart"}));
  EXPECT_EQ(cartLog->log, (Lines{"enter gate", "exit gate"}));
  EXPECT_GT(cartLog->positionAtLastEvent.x, 0.55f);
  EXPECT_LT(cartLog->positionAtLastEvent.x, 0.75f);
}

// What happens to one side of an overlapping (trigger, body) pair.
enum class Ending { DestroyCollider, DestroyObject, DisableCollider, DeactivateObject };
struct EndingCase {
  const char* name;
  bool endTrigger;  // end the trigger's side (else the visitor's)
  Ending ending;
  bool endedSideHearsExit;
};

class TriggerPairEnds : public testing::TestWithParam<EndingCase> {};

TEST_P(TriggerPairEnds, SurvivorHearsOneExit) {
  const EndingCase& c = GetParam();
  PhysicsScene s;
  GameObject* zone = s.Object("zone", Vector3(0, 0, 0));
  s.Box(zone, Vector3(2, 2, 2), /*trigger=*/true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* ball = s.Object("ball", Vector3(0.3f, 0, 0));
  s.Sphere(ball, 0.25f);
  s.Body(ball)->useGravity = false;
  auto* ballLog = ball->AddComponent<Recorder>();
  s.Run(0.1f);
  ASSERT_EQ(zoneLog->log, Lines{"enter ball"});
  ASSERT_EQ(ballLog->log, Lines{"enter zone"});

  GameObject* ended = c.endTrigger ? zone : ball;
  Recorder* survivor = c.endTrigger ? ballLog : zoneLog;
  Recorder* endedLog = c.endTrigger ? zoneLog : ballLog;
  const std::string survivorHears = c.endTrigger ? "exit zone" : "exit ball";
  switch (c.ending) {
    case Ending::DestroyCollider:
      s.world.Destroy(ended->GetComponent<Collider>());
      break;
    case Ending::DestroyObject:
      s.world.Destroy(ended);
      break;
    case Ending::DisableCollider:
      ended->GetComponent<Collider>()->enabled = false;
      break;
    case Ending::DeactivateObject:
      ended->SetActive(false);
      break;
  }
  s.Run(0.2f);
  EXPECT_EQ(survivor->log, (Lines{survivor->log.front(), survivorHears}));
  if (c.ending == Ending::DisableCollider || c.ending == Ending::DeactivateObject) {
    EXPECT_EQ(endedLog->log.size(), c.endedSideHearsExit ? 2u : 1u);
  }
  EXPECT_EQ(s.physics.colliderCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TriggerPairEnds,
    testing::Values(EndingCase{"VisitorColliderDestroyed", false, Ending::DestroyCollider, false},
                    EndingCase{"VisitorDestroyed", false, Ending::DestroyObject, false},
                    EndingCase{"VisitorColliderDisabled", false, Ending::DisableCollider, true},
                    EndingCase{"VisitorDeactivated", false, Ending::DeactivateObject, false},
                    EndingCase{"TriggerDestroyed", true, Ending::DestroyObject, false},
                    EndingCase{"TriggerColliderDisabled", true, Ending::DisableCollider, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Triggers, ReenabledColliderEntersAgain) {
  PhysicsScene s;
  GameObject* zone = s.Object("zone", Vector3(0, 0, 0));
  s.Box(zone, Vector3(2, 2, 2), true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* ball = s.Object("ball", Vector3(0, 0, 0));
  auto* collider = s.Sphere(ball, 0.25f);
  s.Body(ball)->useGravity = false;
  s.Run(0.1f);
  collider->enabled = false;
  s.Run(0.1f);
  collider->enabled = true;
  s.Run(0.1f);
  EXPECT_EQ(zoneLog->log, (Lines{"enter ball", "exit ball", "enter ball"}));
}

TEST(Triggers, PairsNeedABodyOnOneSide) {
  PhysicsScene s;
  // Two static colliders overlapping (one a trigger) never pair...
  GameObject* zone = s.Object("zone", Vector3(0, 0, 0));
  s.Box(zone, Vector3(2, 2, 2), true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* post = s.Object("post", Vector3(0.5f, 0, 0));
  s.Box(post, Vector3(0.5f, 3, 0.5f));
  // ...nor does a kinematic body resting inside a static solid...
  GameObject* crate = s.Object("crate", Vector3(10, 0, 0));
  s.Box(crate, Vector3(2, 2, 2));
  GameObject* lift = s.Object("lift", Vector3(10, 0.5f, 0));
  s.Box(lift, Vector3(1, 1, 1));
  s.Body(lift, 1.0f, true);
  auto* liftLog = lift->AddComponent<Recorder>();
  // ...while a trigger carried by a kinematic body reports a static collider.
  GameObject* probe = s.Object("probe", Vector3(-10, 0, 0));
  s.Sphere(probe, 0.5f, true);
  s.Body(probe, 1.0f, true);
  auto* probeLog = probe->AddComponent<Recorder>();
  GameObject* wall = s.Object("wall", Vector3(-10.5f, 0, 0));
  s.Box(wall, Vector3(0.5f, 3, 3));
  s.Run(0.5f);
  EXPECT_TRUE(zoneLog->log.empty());
  EXPECT_TRUE(liftLog->log.empty());
  EXPECT_EQ(probeLog->log, Lines{"enter wall"});
}

TEST(Triggers, BodyTriggersReportOthersButNeverTheirOwnBody) {
  PhysicsScene s;
  // A dynamic bone with a trigger sensor on a child object, overlapping the bone.
  GameObject* bone = s.Object("bone", Vector3(0, 0, 0));
  s.Box(bone, Vector3(0.4f, 0.4f, 0.4f));
  s.Body(bone)->useGravity = false;
  auto* boneLog = bone->AddComponent<Recorder>();
  GameObject* sensor = s.Object("sensor", Vector3(0, 0.3f, 0), bone->transform());
  s.Sphere(sensor, 0.3f, true);
  auto* sensorLog = sensor->AddComponent<Recorder>();
  // A kinematic arrow whose trigger passes through both.
  GameObject* arrow = s.Object("arrow", Vector3(-3, 0.1f, 0));
  s.Box(arrow, Vector3(0.3f, 0.05f, 0.05f), true);
  s.Body(arrow, 1.0f, true);
  arrow->AddComponent<Slider>()->speed = 3.0f;
  auto* arrowLog = arrow->AddComponent<Recorder>();
  s.Run(2.0f);
  auto count = [](const Recorder* r, const std::string& line) {
    return std::count(r->log.begin(), r->log.end(), line);
  };
  for (const char* line : {"enter bone", "exit bone", "enter sensor", "exit sensor"})
    EXPECT_EQ(count(arrowLog, line), 1) << line;
  EXPECT_EQ(sensorLog->log, (Lines{"enter arrow", "exit arrow"}));
  // The bone's object hears its own collider and its sensor: two pairs with the arrow.
  EXPECT_EQ(count(boneLog, "enter arrow"), 2);
  EXPECT_EQ(count(boneLog, "exit arrow"), 2);
  EXPECT_EQ(boneLog->log.size(), 4u);
  EXPECT_NEAR(bone->transform()->position().x, 0.0f, 1e-4f);  // triggers push nothing
}

TEST(Collisions, FallingBodyHitsGroundOnceAndRests) {
  PhysicsScene s;
  GameObject* ground = s.Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* ball = s.Object("ball", Vector3(0, 3, 0));
  s.Sphere(ball, 0.5f);
  Rigidbody* rb = s.Body(ball, 2.0f);
  auto* ballLog = ball->AddComponent<Recorder>();
  s.Run(3.0f);
  EXPECT_EQ(groundLog->log, Lines{"hit ball"});
  EXPECT_EQ(ballLog->log, Lines{"hit ground"});
  EXPECT_EQ(groundLog->lastCollision.rigidbody, rb);
  EXPECT_EQ(groundLog->lastCollision.gameObject, ball);
  EXPECT_EQ(ballLog->lastCollision.rigidbody, nullptr);
  EXPECT_EQ(ballLog->lastCollision.collider, ground->GetComponent<Collider>());
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

// Once everything sleeps the pairs are carried over from step to step; a
// collider replaced in place (its slot reused) or switched off and on must
// still be heard once its body wakes. (A body asleep is not woken by it.)
TEST(Collisions, ARestingSceneStillHearsItsChanges) {
  PhysicsScene s;
  GameObject* ground = s.Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* zone = s.Object("zone", Vector3(3, 0.5f, 0));
  s.Box(zone, Vector3(2, 2, 2), true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* box = s.Object("box", Vector3(0, 1, 0));
  s.Box(box, Vector3(1, 1, 1));
  Rigidbody* rb = s.Body(box);
  rb->sleepThreshold = 0.005f;
  GameObject* crate = s.Object("crate", Vector3(3, 0.25f, 0));
  BoxCollider* crateBox = s.Box(crate, Vector3(0.5f, 0.5f, 0.5f));
  Rigidbody* crateBody = s.Body(crate);
  crateBody->sleepThreshold = 0.005f;
  s.Run(4.0f);
  ASSERT_TRUE(rb->IsSleeping());
  ASSERT_TRUE(crateBody->IsSleeping());
  EXPECT_EQ(groundLog->log, (Lines{"hit crate", "hit box"}));
  EXPECT_EQ(zoneLog->log, Lines{"enter crate"});

  s.world.Destroy(box->GetComponent<BoxCollider>());
  s.Run(0.02f);
  box->AddComponent<BoxCollider>()->size = Vector3(1, 1, 1);
  crateBox->enabled = false;
  s.Run(0.1f);
  crateBox->enabled = true;
  s.Run(0.02f);
  rb->WakeUp();
  crateBody->WakeUp();
  s.Run(2.0f);
  EXPECT_EQ(groundLog->log, (Lines{"hit crate", "hit box", "hit box", "hit crate"}));
  EXPECT_EQ(zoneLog->log, (Lines{"enter crate", "exit crate", "enter crate"}));
}

// With every body asleep the narrowphase tests nothing, yet a static trigger
// carried off a sleeping body ends its pair (the broadphase drops it), and
// one put over a sleeping body starts none until the body wakes.
TEST(Collisions, ARestingSceneHearsAStaticTriggerLeave) {
  PhysicsScene s;
  s.Ground();
  GameObject* zone = s.Object("zone", Vector3(0, 0.5f, 0));
  s.Box(zone, Vector3(2, 2, 2), true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* crate = s.Object("crate", Vector3(0, 0.25f, 0));
  s.Box(crate, Vector3(0.5f, 0.5f, 0.5f));
  Rigidbody* body = s.Body(crate);
  body->sleepThreshold = 0.005f;
  auto* crateLog = crate->AddComponent<Recorder>();
  s.Run(3.0f);
  ASSERT_TRUE(body->IsSleeping());
  ASSERT_EQ(zoneLog->log, Lines{"enter crate"});

  zone->transform()->SetPosition(Vector3(10, 0.5f, 0));
  s.Run(0.1f);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(zoneLog->log, (Lines{"enter crate", "exit crate"}));
  EXPECT_EQ(crateLog->log, (Lines{"hit ground", "enter zone", "exit zone"}));

  zone->transform()->SetPosition(Vector3(0, 0.5f, 0));
  s.Run(0.1f);
  EXPECT_EQ(zoneLog->log.size(), 2u);
  body->WakeUp();
  s.Run(0.1f);
  EXPECT_EQ(zoneLog->log, (Lines{"enter crate", "exit crate", "enter crate"}));
}

// Once nothing is awake the step leaves out the narrowphase, the islands and
// the solver; each change below must wake the world and be simulated.
struct WakeCase {
  const char* name;
  void (*change)(GameObject* box, Rigidbody* body, ConfigurableJoint* joint);
  bool onJoint;  // the change is to the jointed box (else to the free one)
  float restY;   // where the changed box comes to rest
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class RestingWorldWakes : public testing::TestWithParam<WakeCase> {};

TEST_P(RestingWorldWakes, ForTheChange) {
  PhysicsScene s;
  s.Ground();
  GameObject* box = s.Object("box", Vector3(0, 0.25f, 0));
  s.Box(box, Vector3(0.5f, 0.5f, 0.5f));
  Rigidbody* body = s.Body(box);
  auto* boxLog = box->AddComponent<Recorder>();
  // A second box held at its centre by a joint to the world.
  GameObject* held = s.Object("held", Vector3(3, 0.25f, 0));
  s.Box(held, Vector3(0.5f, 0.5f, 0.5f));
  Rigidbody* heldBody = s.Body(held);
  auto* joint = held->AddComponent<ConfigurableJoint>();
  joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
  s.Run(3.0f);
  ASSERT_TRUE(body->IsSleeping());
  ASSERT_TRUE(heldBody->IsSleeping());
  ASSERT_EQ(boxLog->log, Lines{"hit ground"});
  s.Run(0.1f);  // a few steps with everything asleep

  const WakeCase& c = GetParam();
  c.change(box, body, joint);
  s.Run(0.1f);
  GameObject* changed = c.onJoint ? held : box;
  EXPECT_FALSE(changed->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_GT(changed->transform()->position().y, 0.3f);
  s.Run(1.5f);
  EXPECT_NEAR(changed->transform()->position().y, c.restY, 0.02f);
  // The free box fell back onto the ground: a new contact.
  EXPECT_EQ(boxLog->log, c.onJoint ? Lines{"hit ground"} : (Lines{"hit ground", "hit ground"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RestingWorldWakes,
    testing::Values(WakeCase{"Teleport",
                             [](GameObject* box, Rigidbody*, ConfigurableJoint*) {
                               box->transform()->SetPosition(Vector3(0, 1.5f, 0));
                             },
                             false, 0.25f},
                    WakeCase{"Impulse",
                             [](GameObject*, Rigidbody* body, ConfigurableJoint*) {
                               body->AddForce(Vector3(0, 4, 0), ForceMode::Impulse);
                             },
                             false, 0.25f},
                    WakeCase{"JointMovedUp",
                             [](GameObject*, Rigidbody*, ConfigurableJoint* joint) {
                               joint->autoConfigureConnectedAnchor = false;
                               joint->connectedAnchor = Vector3(3, 0.75f, 0);
                             },
                             true, 0.75f}),
    [](const testing::TestParamInfo<WakeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sk::test
