// Cutting parts off: score and limb loss by bone, the other leg cut along,
// the part jointed to the arrow and removed from the puppet 0.1 s later, the
// head's drop-dead, and the enemy destroyed once it is cut to pieces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemy_rig.h"
#include "level/EnemyManager.h"
#include "platform/animation/Animator.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "progress/UIManager.h"

using namespace sk;
using namespace enemytest;

namespace {

const char* const kLimbTriggers[] = {"lostLeftLeg", "lostRightLeg", "lostOtherLeg",
                                     "lostLeftArm", "lostRightArm", "lostOtherArm"};

std::set<std::string> Fired(const Animator& anim) {
  std::set<std::string> out;
  for (const char* t : kLimbTriggers)
    if (anim.IsTriggerSet(t)) out.insert(t);
  return out;
}

std::set<std::string> TakenBones(const EnemyHandle& e) {
  std::set<std::string> out;
  for (const std::string& n : kBoneNames)
    if (Bodypart* bp = e.Part(n); bp && bp->taken) out.insert(n);
  return out;
}

// A kinematic arrow body at pos; it meets nothing (a trigger shape).
Rigidbody* MakeArrow(World& world, const Vector3& pos) {
  GameObject* arrow = world.CreateGameObject("Arrow");
  arrow->tag = "Arrow";
  arrow->transform()->SetPosition(pos);
  auto* rb = arrow->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  auto* shape = arrow->AddComponent<SphereCollider>();
  shape->radius = 0.03f;
  shape->isTrigger = true;
  return rb;
}

struct Scene {
  EnemyRig rig;
  EnemyHandle e;
  Scene() : e(rig.AddEnemy(Vector3(0, 0, 5))) {
    rig.Frames(1);
    rig.platform->Activate();
    rig.Frames(1);
  }
  // Cuts a part as the arrow does, with the arrow where the part is now.
  Rigidbody* Cut(const std::string& part) {
    Bodypart* bp = e.Part(part);
    Rigidbody* arrow = MakeArrow(rig.world, bp->transform()->position());
    bp->Dismember(arrow, 0, arrow->transform(), rig.platform->gameObject()->GetInstanceIDFloat());
    return arrow;
  }
  void Seconds(float s) { rig.Frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

const std::set<std::string> kLeftArm = {"Arm.L", "ForeArm.L", "Hand.L"};
const std::set<std::string> kLeftLeg = {"UpperLeg.L", "Leg.L", "Foot.L"};
const std::set<std::string> kRightLeg = {"UpperLeg.R", "Leg.R", "Foot.R"};

std::set<std::string> Union(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> out;
  for (auto& s : sets) out.insert(s.begin(), s.end());
  return out;
}

}  // namespace

TEST(BodypartCut, ScoresLimbLossAndTheRemovalDependOnTheBone) {
  struct Case {
    const char* cut;
    bool lockFirst;  // lock the part first, so an upper leg takes the other along
    int scoreMin, scoreMax;
    std::set<std::string> triggers;
    std::set<std::string> taken;  // 0.1 s later
    std::vector<std::string> detached;
    bool down;
  };
  const Case cases[] = {
      {"UpperLeg.L",
       true,
       10,
       18,
       {"lostLeftLeg", "lostOtherLeg"},
       Union({kLeftLeg, kRightLeg}),
       {"UpperLeg.L", "UpperLeg.R"},
       false},
      {"UpperLeg.R",
       true,
       10,
       18,
       {"lostRightLeg", "lostOtherLeg"},
       Union({kLeftLeg, kRightLeg}),
       {"UpperLeg.L", "UpperLeg.R"},
       false},
      {"UpperLeg.R", false, 5, 9, {"lostRightLeg"}, kRightLeg, {"UpperLeg.R"}, false},
      {"Arm.L", true, 5, 9, {"lostLeftArm"}, kLeftArm, {"Arm.L"}, false},
      {"Chest",
       true,
       10,
       14,
       {},
       Union({{"Chest", "Head", "Arm.R", "ForeArm.R", "Hand.R"}, kLeftArm}),
       {"Chest"},
       false},
      {"Head", true, 15, 19, {}, {"Head"}, {"Head"}, true},
      {"ForeArm.L", false, 0, 0, {}, {"ForeArm.L", "Hand.L"}, {"ForeArm.L"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cut) + (c.lockFirst ? " locked" : ""));
    Scene s;
    if (c.lockFirst) {
      ASSERT_TRUE(s.e.Part(c.cut)->EnemyLock(RaycastHit{}));
    }
    s.e.anim->ResetTrigger("idle");
    s.Cut(c.cut);
    const int score = s.rig.ui->Score();
    EXPECT_GE(score, c.scoreMin);
    EXPECT_LE(score, c.scoreMax);
    EXPECT_EQ(Fired(*s.e.anim), c.triggers);
    EXPECT_EQ(s.e.enemy->currentLocked.Get(), nullptr);
    // Nothing is taken and nobody drops before the routine's wait is over.
    EXPECT_TRUE(TakenBones(s.e).empty());
    s.Seconds(0.05f);
    EXPECT_TRUE(s.e.enemy->active);
    EXPECT_TRUE(TakenBones(s.e).empty());

    s.Seconds(0.07f);
    EXPECT_EQ(TakenBones(s.e), c.taken);
    for (const std::string& bone : c.detached) {
      SCOPED_TRACE(bone);
      Transform* t = s.e.Bone(bone)->transform();
      EXPECT_EQ(t->parent(), nullptr);
      EXPECT_FALSE(t->IsChildOf(s.e.root->transform()));
    }
    // The animation stops driving exactly the cut bones: a cut limb never walks on.
    for (const Muscle& m : s.e.puppet->muscles) {
      if (!m.target) continue;
      SCOPED_TRACE(m.name);
      EXPECT_EQ(s.e.anim->IsBlocked(m.target.Get()), c.taken.count(m.bone->gameObject()->name) > 0);
    }
    EXPECT_EQ(s.e.enemy->active, !c.down);
    EXPECT_EQ(s.e.puppet->state(), c.down ? PuppetState::Frozen : PuppetState::Alive);
    EXPECT_EQ(s.rig.ui->Score(), score);  // the routine scores nothing more
  }
}

TEST(BodypartCut, ACutArmHangsFromTheArrowWithStiffForearmAndHand) {
  Scene s;
  GameObject* arm = s.e.Bone("Arm.L");
  ConfigurableJoint* shoulder = arm->GetComponent<ConfigurableJoint>();
  const auto shoulderAngular = shoulder->angularXMotion;
  Rigidbody* arrow = s.Cut("Arm.L");

  std::vector<ConfigurableJoint*> joints;
  arm->GetComponents(joints);
  ASSERT_EQ(joints.size(), 2u);  // its joint to the chest, and the grab
  ConfigurableJoint* grab = joints[1];
  EXPECT_EQ(grab->connectedBody.Get(), arrow);
  EXPECT_TRUE(std::isinf(grab->breakForce));
  EXPECT_EQ(shoulder->angularXMotion, shoulderAngular);
  for (const char* name : {"ForeArm.L", "Hand.L"}) {
    SCOPED_TRACE(name);
    auto* j = s.e.Bone(name)->GetComponent<ConfigurableJoint>();
    EXPECT_EQ(j->angularXMotion, ConfigurableJointMotion::Locked);
    EXPECT_EQ(j->angularYMotion, ConfigurableJointMotion::Locked);
    EXPECT_EQ(j->angularZMotion, ConfigurableJointMotion::Locked);
    EXPECT_EQ(j->projectionMode, JointProjectionMode::PositionAndRotation);
  }
  EXPECT_EQ(shoulder->projectionMode, JointProjectionMode::PositionAndRotation);

  s.Seconds(0.12f);
  joints.clear();
  arm->GetComponents(joints);
  ASSERT_EQ(joints.size(), 1u);  // the joint to the chest is gone
  EXPECT_EQ(joints[0], grab);

  // The arrow flies on; the arm swings about the grab point and never lets go.
  const Vector3 grabLocal = grab->anchor;
  const Quaternion startRot = arm->transform()->rotation();
  float worstGap = 0.0f;
  for (int i = 0; i < 90; ++i) {
    arrow->MovePosition(arrow->position() + Vector3(0.02f, 0.02f, 0.0f));
    s.rig.Frames(1);
    const Vector3 held = arm->transform()->TransformPoint(grabLocal);
    worstGap = std::max(worstGap, Distance(held, arrow->position()));
  }
  EXPECT_LT(worstGap, 0.05f);
  EXPECT_GT(Angle(startRot, arm->transform()->rotation()), 30.0f);
  // Forearm and hand keep their pose relative to the arm.
  EXPECT_LT(Distance(s.e.Bone("Hand.L")->transform()->position(),
                     arm->transform()->TransformPoint(Vector3(-0.46f, 0, 0))),
            0.06f);
}

TEST(BodypartCut, CutToPiecesTheRootGoesAndTheCharacterStays) {
  struct Step {
    const char* part;
    bool lock;  // locked first: an upper leg then takes the other along
  };
  struct Case {
    const char* name;
    std::vector<Step> cuts;
  };
  const Case cases[] = {
      {"chest then both legs", {{"Chest", true}, {"UpperLeg.L", true}}},
      {"limbs, head, legs, chest",
       {{"Arm.L", true}, {"Arm.R", true}, {"Head", true}, {"UpperLeg.R", true}, {"Chest", true}}},
      {"one leg at a time", {{"UpperLeg.L", false}, {"Chest", false}, {"UpperLeg.R", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    Ref<GameObject> root = s.e.root;
    Ref<GameObject> character = s.e.enemy->meshObj;
    for (size_t i = 0; i < c.cuts.size(); ++i) {
      SCOPED_TRACE(c.cuts[i].part);
      ASSERT_TRUE(root);
      if (c.cuts[i].lock) s.e.Part(c.cuts[i].part)->Lock(RaycastHit{});
      s.Cut(c.cuts[i].part);
      s.Seconds(0.15f);
      const bool last = i + 1 == c.cuts.size();
      EXPECT_EQ(static_cast<bool>(root), !last);
      if (!last) {
        EXPECT_GT(Bodypart::CountDecendants(root->transform()), 7);
      }
    }
    ASSERT_TRUE(character);
    EXPECT_EQ(character->transform()->parent(), nullptr);
    EXPECT_NE(character->GetComponent<Animator>(), nullptr);
    // The last cut asked the platform for its win check: a second later it is clear.
    s.Seconds(1.0f);
    EXPECT_TRUE(s.rig.platform->IsWon());
  }
}

TEST(BodypartCut, TheHeadAsksForAWinCheckOnlyAfterItsWait) {
  Scene s;
  s.Cut("Head");
  s.Seconds(1.0f);  // the request came 0.1 s after the cut: its scan is still 0.1 s away
  EXPECT_FALSE(s.rig.platform->IsWon());
  s.Seconds(0.15f);
  EXPECT_TRUE(s.rig.platform->IsWon());
}

TEST(BodypartCut, MarksReachEveryActivePartBelow) {
  Scene s;
  s.e.Bone("Hand.R")->SetActive(false);
  s.e.Part("Chest")->WillBeTaken();
  std::set<std::string> marked;
  for (const std::string& n : kBoneNames)
    if (Bodypart* bp = s.e.Part(n); bp && bp->willBeTaken) marked.insert(n);
  EXPECT_EQ(marked, Union({{"Chest", "Head", "Arm.R", "ForeArm.R"}, kLeftArm}));
}
