// The puppet's three states on the real enemy template in a real Bullet world.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EnemyScene.h"
#include "enemies/EnemyMove.h"

using namespace sk;
using sk::test::EnemyScene;

namespace {

/// Largest distance between a physics bone and the same bone of a reference skeleton.
float WorstGap(Puppet* puppet, Transform* reference) {
  float worst = 0.0f;
  for (const Muscle& m : puppet->muscles) {
    if (m.removed) continue;
    Transform* ref = EnemyScene::Find(reference, m.name);
    EXPECT_NE(ref, nullptr) << m.name;
    if (ref) worst = std::max(worst, glm::distance(m.bone->position(), ref->position()));
  }
  return worst;
}

/// A second copy of the animated character riding on the same root, never
/// touched by any puppet: the pose the puppet is measured against.
Transform* AnimatedReference(EnemyScene& scene, GameObject* root) {
  GameObject* twin = scene.Spawn();
  Transform* reference = twin->transform()->GetChild(2);
  reference->SetParent(root->transform());
  scene.world.Destroy(twin);
  return reference;
}

struct FollowCase {
  const char* name;
  std::vector<const char*> triggers;
  int armCount;                   // -1: not set
  std::vector<const char*> cuts;  // parts cut off first, as the game does before the trigger
  float speed;                    // of the root, units per second
  Vector3 goal;                   // where it walks, from the origin facing +z
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class AliveFollows : public ::testing::TestWithParam<FollowCase> {};

TEST_P(AliveFollows, StaysWithinAHandOfTheAnimatedPose) {
  const FollowCase& c = GetParam();
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  Transform* reference = AnimatedReference(scene, root);
  scene.Run(0.1f);  // standing, through the first physics steps

  Puppet* puppet = EnemyScene::PuppetOf(root);
  for (const char* part : c.cuts) EnemyScene::Cut(puppet, part);
  GameObject* goal = scene.world.CreateGameObject("Goal");
  goal->transform()->SetPosition(c.goal);
  auto* move = root->GetComponent<EnemyMove>();
  move->speed = c.speed;
  move->SetTarget(goal->transform());
  for (Animator* a : {EnemyScene::AnimatorOf(root), reference->GetComponent<Animator>()}) {
    for (const char* t : c.triggers) a->SetTrigger(t);
    if (c.armCount >= 0) a->SetInteger("armCount", c.armCount);
  }

  float worst = 0.0f;
  for (int frame = 0; frame < 180; ++frame) {
    scene.world.Frame(1.0f / 60.0f);
    worst = std::max(worst, WorstGap(puppet, reference));
  }
  EXPECT_GE(glm::length(root->transform()->position()), c.speed * 2.8f);  // it really walked 3 s
  EXPECT_LT(worst, 0.15f);
  // The visible character shows the simulated pose.
  for (const Muscle& m : puppet->muscles) {
    if (m.removed) continue;
    EXPECT_LT(glm::distance(m.target->position(), m.bone->position()), 1e-4f) << m.name;
  }
}

const Vector3 kAhead(0, 0, 100);
INSTANTIATE_TEST_SUITE_P(
    States, AliveFollows,
    ::testing::Values(
        FollowCase{"WalkStraight", {"walk"}, -1, {}, 3.0f, kAhead},
        FollowCase{"WalkTurning", {"walk"}, -1, {}, 3.0f, Vector3(60, 0, 5)},
        FollowCase{"Idle", {}, -1, {}, 0.0f, kAhead},
        FollowCase{"Attack", {"attack"}, -1, {}, 0.0f, kAhead},
        FollowCase{"HopOnTheRightLeg", {"lostLeftLeg"}, -1, {"UpperLeg.L"}, 1.2f, kAhead},
        FollowCase{"HopOnTheLeftLeg", {"lostRightLeg"}, -1, {"UpperLeg.R"}, 1.2f, kAhead},
        FollowCase{"Crawl", {"lostOtherLeg"}, -1, {"UpperLeg.L", "UpperLeg.R"}, 1.2f, kAhead},
        FollowCase{"ClutchLeft", {"lostLeftArm"}, 1, {"Arm.L"}, 1.2f, kAhead},
        FollowCase{"ClutchRight", {"lostRightArm"}, 1, {"Arm.R"}, 1.2f, kAhead},
        FollowCase{"Armless", {"lostOtherArm"}, 0, {"Arm.L", "Arm.R"}, 1.2f, kAhead}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

float Height(GameObject* root, const char* bone) {
  return EnemyScene::Physics(root, bone)->position().y;
}

/// Largest distance from a joint's anchor on its bone to the same anchor on the parent bone.
float WorstJointGap(Puppet* puppet) {
  float worst = 0.0f;
  for (const Muscle& m : puppet->muscles) {
    const ConfigurableJoint* j = m.joint.Get();
    if (!j || !j->connectedBody) continue;
    const Vector3 a = m.bone->TransformPoint(j->anchor);
    const Vector3 b = j->connectedBody->transform()->TransformPoint(j->connectedAnchor);
    worst = std::max(worst, glm::distance(a, b));
  }
  return worst;
}

TEST(PuppetStates, AliveStandsWhileDeadCollapsesUnderGravity) {
  EnemyScene scene;
  GameObject* alive = scene.Spawn(Vector3(-2, 0, 0));
  GameObject* dead = scene.Spawn(Vector3(2, 0, 0));
  scene.Run(0.1f);
  EnemyScene::PuppetOf(dead)->SetState(PuppetState::Dead);
  // How fast it settles depends on the idle pose it dies in (a random point).
  scene.Run(4.0f);

  EXPECT_NEAR(Height(alive, "Hips"), 0.95f, 0.05f);
  EXPECT_NEAR(Height(alive, "Head"), 1.47f, 0.05f);
  EXPECT_LT(Height(dead, "Hips"), 0.35f);
  EXPECT_LT(Height(dead, "Head"), 0.45f);
  EXPECT_GT(Height(dead, "Hips"), 0.0f);  // lying on the floor, not through it
  // Limp is not loose: the joints still hold the body together.
  EXPECT_LT(WorstJointGap(EnemyScene::PuppetOf(dead)), 0.03f);
}

TEST(PuppetStates, DeadBodyTakesABlowThatAnAliveOneShrugsOff) {
  struct Case {
    PuppetState state;
    bool pushedAway;
  };
  for (Case c : {Case{PuppetState::Alive, false}, Case{PuppetState::Dead, true}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EnemyScene scene;
    GameObject* root = scene.Spawn();
    scene.Run(0.1f);
    Puppet* puppet = EnemyScene::PuppetOf(root);
    puppet->SetState(c.state);
    Transform* chest = EnemyScene::Physics(root, "Chest");
    const Vector3 before = chest->position();
    chest->GetComponent<Rigidbody>()->AddForce(Vector3(0, 0, 40.0f), ForceMode::Impulse);
    scene.Run(0.3f);
    const float moved = chest->position().z - before.z;
    if (c.pushedAway)
      EXPECT_GT(moved, 0.2f);
    else
      EXPECT_LT(std::abs(moved), 0.05f);
  }
}

bool AllAsleep(Puppet* puppet) {
  for (const Muscle& m : puppet->muscles)
    if (!m.removed && !m.rigidbody->IsSleeping()) return false;
  return true;
}

TEST(PuppetStates, FrozenFallsThenSleepsUntilABlastOrACutWakesIt) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  scene.Run(0.1f);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  puppet->SetState(PuppetState::Frozen);
  scene.Run(0.3f);
  EXPECT_FALSE(AllAsleep(puppet));  // limp and falling first
  float slept = -1.0f;
  // How long the fall takes to come to rest depends on the pose it started from.
  for (int i = 0; i < 600 && slept < 0.0f; ++i) {
    scene.world.Frame(1.0f / 60.0f);
    if (AllAsleep(puppet)) slept = scene.world.time().time();
  }
  ASSERT_GT(slept, 0.0f) << "the frozen puppet never went to sleep";
  EXPECT_TRUE(puppet->resting());
  EXPECT_LT(Height(root, "Hips"), 0.35f);  // it fell before it slept

  // Asleep it stays put (no solver time) ...
  const Vector3 lying = EnemyScene::Physics(root, "Head")->position();
  scene.Run(1.0f);
  EXPECT_TRUE(AllAsleep(puppet));
  EXPECT_EQ(EnemyScene::Physics(root, "Head")->position(), lying);

  // ... a blast on one bone wakes the whole body and moves it ...
  Rigidbody* chest = EnemyScene::Physics(root, "Chest")->GetComponent<Rigidbody>();
  chest->AddExplosionForce(3000.0f, chest->position() + Vector3(0, -0.3f, -0.3f), 3.0f, 1.0f);
  scene.world.Frame(1.0f / 60.0f);
  scene.world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(puppet->resting());
  EXPECT_FALSE(EnemyScene::Physics(root, "Foot.R")->GetComponent<Rigidbody>()->IsSleeping());
  scene.Run(0.2f);
  EXPECT_GT(glm::distance(EnemyScene::Physics(root, "Head")->position(), lying), 0.1f);

  // ... and it settles and sleeps again; then a cut wakes what is left.
  scene.Run(6.0f);
  ASSERT_TRUE(AllAsleep(puppet));
  EnemyScene::Cut(puppet, "Arm.L");
  EXPECT_FALSE(puppet->resting());
  scene.world.Frame(1.0f / 60.0f);
  scene.world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(EnemyScene::Physics(root, "Hips")->GetComponent<Rigidbody>()->IsSleeping());
}

/// Largest angle (degrees) between a bone's rotation relative to its parent bone
/// and the same relation in the animated skeleton.
float WorstLocalTurn(Puppet* puppet) {
  float worst = 0.0f;
  for (const Muscle& m : puppet->muscles) {
    if (m.parentIndex < 0) continue;
    const Muscle& p = puppet->muscles[static_cast<size_t>(m.parentIndex)];
    const Quaternion simulated = glm::inverse(p.bone->rotation()) * m.bone->rotation();
    const float dot = std::min(1.0f, std::abs(glm::dot(simulated, m.animatedLocalRotation)));
    worst = std::max(worst, glm::degrees(2.0f * std::acos(dot)));
  }
  return worst;
}

TEST(PuppetStates, UnpinnedMusclesKeepTheAnimatedShapeWhileTheBodyTumbles) {
  struct Case {
    const char* name;
    float muscle;
    bool keepsShape;
  };
  for (Case c : {Case{"stiff", 1.0f, true}, Case{"limp", 0.0f, false}}) {
    SCOPED_TRACE(c.name);
    EnemyScene scene;
    GameObject* root = scene.Spawn(Vector3(0, 3, 0));  // high above the floor
    scene.Run(0.1f);
    Puppet* puppet = EnemyScene::PuppetOf(root);
    puppet->pinWeight = 0.0f;
    puppet->muscleWeight = c.muscle;
    auto* chest = EnemyScene::Physics(root, "Chest")->GetComponent<Rigidbody>();
    chest->AddTorque(Vector3(40.0f, 0, 25.0f), ForceMode::Impulse);
    scene.Run(0.5f);
    EXPECT_LT(Height(root, "Hips"), 3.5f);    // falling, nothing holds it up
    EXPECT_GT(Height(root, "Foot.L"), 0.5f);  // and still in the air
    if (c.keepsShape) {
      EXPECT_LT(WorstLocalTurn(puppet), 5.0f);
    } else {
      EXPECT_GT(WorstLocalTurn(puppet), 15.0f);
    }
  }
}

TEST(PuppetStates, RevivedPuppetStandsBackUpInItsAnimatedPose) {
  // While limp, the physics pose is shown on the animated bones; the animated
  // pose must survive that, or a revived puppet would follow where it fell.
  // Without an animator nothing re-poses the bones each frame, so only the
  // puppet's own record of the pose can bring it back.
  for (bool animated : {true, false}) {
    SCOPED_TRACE(animated ? "animated" : "static pose");
    EnemyScene scene;
    GameObject* root = scene.Spawn();
    if (!animated) scene.world.Destroy(EnemyScene::AnimatorOf(root));
    scene.Run(0.1f);
    Puppet* puppet = EnemyScene::PuppetOf(root);
    puppet->SetState(PuppetState::Dead);
    scene.Run(2.0f);
    ASSERT_LT(Height(root, "Hips"), 0.35f);
    puppet->SetState(PuppetState::Alive);
    scene.Run(0.5f);
    EXPECT_NEAR(Height(root, "Hips"), 0.95f, 0.05f);
    EXPECT_NEAR(Height(root, "Head"), 1.47f, 0.05f);
    EXPECT_NEAR(EnemyScene::Physics(root, "Hips")->position().x, 0.0f, 0.05f);
  }
}

TEST(PuppetStates, AParkedPuppetSleepsShowsItsAnimationAndStandsOnItWhenUnparked) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  Transform* reference = AnimatedReference(scene, root);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  puppet->Park();
  scene.Run(0.5f);
  ASSERT_TRUE(puppet->parked());
  EXPECT_TRUE(AllAsleep(puppet));

  // Asleep, the bones stay put while the visible skeleton plays the idle clip.
  const Vector3 hand = EnemyScene::Physics(root, "Hand.L")->position();
  const Vector3 shown = EnemyScene::Animated(root, "Hand.L")->position();
  scene.Run(1.0f);
  EXPECT_EQ(EnemyScene::Physics(root, "Hand.L")->position(), hand);
  EXPECT_GT(glm::distance(EnemyScene::Animated(root, "Hand.L")->position(), shown), 1e-3f);

  // Unparked, every bone starts on the pose shown and the puppet drives again.
  puppet->Unpark();
  EXPECT_FALSE(puppet->parked());
  for (const Muscle& m : puppet->muscles) {
    EXPECT_LT(glm::distance(m.bone->position(), m.target->position()), 1e-4f) << m.name;
    EXPECT_FALSE(m.rigidbody->IsSleeping()) << m.name;
  }
  scene.Run(1.0f);
  EXPECT_NEAR(Height(root, "Hips"), 0.95f, 0.05f);
  EXPECT_LT(WorstGap(puppet, reference), 0.15f);
}

TEST(PuppetStates, APushAStateChangeOrACutUnparksThePuppet) {
  struct Case {
    const char* name;
    void (*act)(GameObject* root, Puppet* puppet);
    PuppetState state;
  };
  const Case cases[] = {
      {"push",
       [](GameObject* root, Puppet*) {
         EnemyScene::Physics(root, "Chest")->GetComponent<Rigidbody>()->AddForce(
             Vector3(0, 0, 40.0f), ForceMode::Impulse);
       },
       PuppetState::Alive},
      {"dies", [](GameObject*, Puppet* p) { p->SetState(PuppetState::Dead); }, PuppetState::Dead},
      {"cut", [](GameObject*, Puppet* p) { EnemyScene::Cut(p, "Arm.L"); }, PuppetState::Alive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyScene scene;
    GameObject* root = scene.Spawn();
    Puppet* puppet = EnemyScene::PuppetOf(root);
    puppet->Park();
    scene.Run(0.5f);
    ASSERT_TRUE(AllAsleep(puppet));
    c.act(root, puppet);
    scene.world.Frame(1.0f / 60.0f);
    scene.world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(puppet->parked());
    EXPECT_EQ(puppet->state(), c.state);
    EXPECT_FALSE(EnemyScene::Physics(root, "Hips")->GetComponent<Rigidbody>()->IsSleeping());
    // Alive, it stands on its animation again rather than falling limp.
    scene.Run(1.0f);
    if (c.state == PuppetState::Alive) {
      EXPECT_NEAR(Height(root, "Hips"), 0.95f, 0.06f);
    }
  }
}

TEST(PuppetStates, APuppetThatCannotSleepYetStandsDrivenAndParksOnceItsNeighbourRests) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  // A crate dropped against its foot keeps the foot's island awake until it rests.
  GameObject* crate = scene.world.CreateGameObject("Crate");
  crate->transform()->SetPosition(EnemyScene::Physics(root, "Foot.L")->position() +
                                  Vector3(0.0f, 0.3f, 0.25f));
  crate->AddComponent<BoxCollider>()->size = Vector3(0.4f);
  crate->AddComponent<Rigidbody>()->mass = 5.0f;
  Puppet* puppet = EnemyScene::PuppetOf(root);
  puppet->Park();
  scene.Run(0.5f);
  EXPECT_FALSE(puppet->parked());
  EXPECT_NEAR(Height(root, "Hips"), 0.95f, 0.05f);  // driven, not slumping
  bool parkedAgain = false;
  for (int i = 0; i < 60 * 6 && !parkedAgain; ++i) {
    scene.world.Frame(1.0f / 60.0f);
    parkedAgain = puppet->parked() && AllAsleep(puppet);
  }
  EXPECT_TRUE(parkedAgain);
  EXPECT_NEAR(Height(root, "Hips"), 0.95f, 0.05f);
}

}  // namespace
