// Recursive muscle removal on the real enemy template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "EnemyScene.h"
#include "enemies/Bodypart.h"
#include "platform/core/Log.h"

using namespace sk;
using sk::test::EnemyScene;

namespace {

// The chain that goes with a cut at "Arm.L", from the cut bone down to the hand. Its length is the
// 3 taken off the active count in the first test, so the two must change together.
const char* const kArm[] = {"Arm.L", "ForeArm.L", "Hand.L"};

// One combination of the two switches passed to RemoveMuscleRecursive. With attach, each visible
// bone is hung on its physics bone and leaves the character; with block, the animator stops posing
// the removed bones. They are independent, hence all four combinations are run.
struct Flags {
  const char* name;
  bool attach;
  bool block;
};

class RemovalFlags : public ::testing::TestWithParam<Flags> {};

TEST_P(RemovalFlags, CutArmLeavesThePuppetWithItsBonesAndOptionallyItsVisibleLimb) {
  const Flags f = GetParam();
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  scene.Run(0.1f);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  Animator* animator = EnemyScene::AnimatorOf(root);
  const int arm = EnemyScene::IndexOf(puppet, "Arm.L");
  ConfigurableJoint* joint = puppet->muscles[static_cast<size_t>(arm)].joint.Get();
  // Looked up before the cut, because with attach no "Arm.L" is left under the root afterwards.
  Transform* visibleArm = EnemyScene::Animated(root, "Arm.L");
  Transform* visibleChest = EnemyScene::Animated(root, "Chest");

  // A destroyed joint still identifies its muscle within the same frame. With a frame run in
  // between, the muscle would read a null joint and the request would be refused, as
  // BadRequestsWarnAndChangeNothing shows.
  scene.world.Destroy(joint);  // as the game does, just before
  puppet->RemoveMuscleRecursive(joint, f.attach, f.block, MuscleRemoveMode::Numb);

  // Removed muscles stay in the vector with their flag set, so its size does not shrink and
  // indices taken before a cut remain valid: 15 entries, 12 of them active.
  EXPECT_EQ(puppet->activeMuscleCount(), static_cast<int>(puppet->muscles.size()) - 3);
  for (const Muscle& m : puppet->muscles)
    EXPECT_EQ(m.removed, std::find(std::begin(kArm), std::end(kArm), m.name) != std::end(kArm))
        << m.name;
  // The physics bone is a top-level object now; the bones below went along.
  // Under the root only the visible arm may be left, and only when not attached.
  EXPECT_EQ(EnemyScene::Find(root->transform(), "Arm.L"), f.attach ? nullptr : visibleArm);
  Transform* physicsArm = puppet->muscles[static_cast<size_t>(arm)].bone.Get();
  EXPECT_EQ(physicsArm->parent(), nullptr);
  EXPECT_EQ(EnemyScene::Find(physicsArm, "Hand.L")->parent()->gameObject()->name, "ForeArm.L");

  for (const char* name : kArm) {
    const Muscle& m = puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, name))];
    EXPECT_EQ(m.target->parent() == m.bone.Get(), f.attach) << name;
    EXPECT_EQ(animator->IsBlocked(m.target.Get()), f.block) << name;
  }
  // The block must spread neither to the opposite arm nor up to the parent bone.
  EXPECT_FALSE(animator->IsBlocked(EnemyScene::Animated(root, "Arm.R")));
  EXPECT_FALSE(animator->IsBlocked(visibleChest));

  // The walk clip gives the animator a reason to turn the arm. Without it an unblocked arm could
  // keep its rotation, and the exact comparison at the end could not tell the cases apart.
  const Quaternion armLocal = visibleArm->localRotation();
  animator->SetTrigger("walk");
  scene.Run(1.5f);
  // Numb and without its joint the arm drops to the floor; the body stays up.
  EXPECT_LT(physicsArm->position().y, 0.3f);
  EXPECT_NEAR(EnemyScene::Physics(root, "Hips")->position().y, 0.95f, 0.06f);
  const float gap = glm::distance(visibleArm->position(), physicsArm->position());
  if (f.attach) {
    EXPECT_LT(gap, 1e-4f);  // the visible limb went with the cut part
  } else {
    EXPECT_GT(gap, 0.5f);  // the visible limb stayed on the character
  }
  // Blocked, the animator no longer turns the visible arm.
  EXPECT_EQ(visibleArm->localRotation() == armLocal, f.block);
}

INSTANTIATE_TEST_SUITE_P(Flags, RemovalFlags,
                         ::testing::Values(Flags{"AttachAndBlock", true, true},
                                           Flags{"AttachOnly", true, false},
                                           Flags{"BlockOnly", false, true},
                                           Flags{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sever leaves the removed joints and their drives alone, Numb keeps the joints but zeroes the
// springs, and Explode destroys the joints. The spring value of the Explode case is not compared,
// since no joint is left to read it from.
TEST(Removal, ModesDecideWhatHappensToTheRemovedJoints) {
  struct Case {
    MuscleRemoveMode mode;
    float springAfter;  // of the removed joints' drives
    bool jointsRemain;
  };
  for (Case c :
       {Case{MuscleRemoveMode::Sever, 50.0f, true}, Case{MuscleRemoveMode::Numb, 0.0f, true},
        Case{MuscleRemoveMode::Explode, 0.0f, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EnemyScene scene;
    GameObject* root = scene.Spawn();
    scene.Run(0.1f);
    Puppet* puppet = EnemyScene::PuppetOf(root);
    // A known non-zero spring on each removed joint separates a drive left alone (still 50) from
    // one that was zeroed.
    for (const char* name : kArm)
      puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, name))]
          .joint->angularXDrive.positionSpring = 50.0f;
    ConfigurableJoint* kept =
        puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, "Arm.R"))].joint.Get();
    // Here the joint is not destroyed beforehand, so whatever becomes of it is the doing of the
    // mode alone.
    puppet->RemoveMuscleRecursive(
        puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, "Arm.L"))].joint.Get(),
        true, true, c.mode);
    scene.Run(1.0f);
    for (const char* name : kArm) {
      const Muscle& m = puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, name))];
      ASSERT_EQ(static_cast<bool>(m.joint), c.jointsRemain) << name;
      if (m.joint) {
        EXPECT_EQ(m.joint->angularXDrive.positionSpring, c.springAfter) << name;
      }
    }
    EXPECT_EQ(
        puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, "Arm.R"))].joint.Get(),
        kept);
    // Kept joints still hold the arm to the chest; exploded, it falls off.
    const float shoulderGap = glm::distance(
        puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, "Arm.L"))].bone->position(),
        EnemyScene::Physics(root, "Chest")->TransformPoint(Vector3(-0.24f, 0.36f, 0)));
    // The gap runs from the arm bone to a fixed shoulder point in the chest's own space, so it
    // stays small however the body sways, as long as the joint holds.
    if (c.jointsRemain) {
      EXPECT_LT(shoulderGap, 0.05f);
    } else {
      EXPECT_GT(shoulderGap, 0.3f);
    }
  }
}

TEST(Removal, CuttingTheChestTakesHeadAndArmsAlongAndALaterCutFreesAnArmFromIt) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  scene.Run(0.1f);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  // Both bones are fetched while they are still on the body; once cut off, they can no longer be
  // found through the root.
  Transform* chest = EnemyScene::Physics(root, "Chest");
  Transform* arm = EnemyScene::Physics(root, "Arm.L");
  EnemyScene::Cut(puppet, "Chest");

  EXPECT_EQ(puppet->activeMuscleCount(), 7);  // hips and both legs
  for (const char* name :
       {"Chest", "Head", "Arm.L", "ForeArm.L", "Hand.L", "Arm.R", "ForeArm.R", "Hand.R"})
    EXPECT_TRUE(puppet->muscles[static_cast<size_t>(EnemyScene::IndexOf(puppet, name))].removed)
        << name;
  EXPECT_EQ(chest->parent(), nullptr);
  EXPECT_EQ(EnemyScene::Find(chest, "Head")->parent(), chest);
  EXPECT_EQ(arm->parent(), chest);
  EXPECT_EQ(EnemyScene::Find(chest, "Head")->GetChild(0)->gameObject()->name, "Head");  // visible

  scene.Run(0.1f);
  // A refused cut would log a warning. The arm left the active count together with the chest, so
  // this second cut only changes its parent and the count stays at 7.
  Log::StartCapture();
  EnemyScene::Cut(puppet, "Arm.L");  // already out of the puppet: still separates
  Log::StopCapture();
  EXPECT_EQ(Log::CountContaining("Puppet"), 0);
  EXPECT_EQ(arm->parent(), nullptr);
  EXPECT_EQ(puppet->activeMuscleCount(), 7);
}

TEST(Removal, BadRequestsWarnAndChangeNothing) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  GameObject* other = scene.Spawn(Vector3(3, 0, 0));
  scene.Run(0.1f);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  // The index outlives the joint, which is what lets the last step still remove this muscle.
  const int head = EnemyScene::IndexOf(puppet, "Head");
  // The joint is gone for good a frame later; its muscle reads a null joint.
  scene.world.Destroy(puppet->muscles[static_cast<size_t>(head)].joint.Get());
  scene.world.Frame(1.0f / 60.0f);
  ASSERT_FALSE(puppet->muscles[static_cast<size_t>(head)].joint);
  ConfigurableJoint* foreign =
      EnemyScene::Physics(other, "Head")->GetComponent<ConfigurableJoint>();

  Log::StartCapture();
  // Drops earlier messages so that the exact counts below cover just the four requests.
  Log::ClearCaptured();
  puppet->RemoveMuscleRecursive(puppet->muscles[static_cast<size_t>(head)].joint.Get(), true, true,
                                MuscleRemoveMode::Numb);
  puppet->RemoveMuscleRecursive(foreign, true, true, MuscleRemoveMode::Numb);
  // Valid indices are 0 to 14, so this and the next call miss on either side.
  puppet->RemoveMuscleRecursive(-1, true, true, MuscleRemoveMode::Numb);
  puppet->RemoveMuscleRecursive(99, true, true, MuscleRemoveMode::Numb);
  Log::StopCapture();
  // All four requests are refused, but only the foreign one has a joint whose bone can be named in
  // the message.
  EXPECT_EQ(Log::CountContaining("nothing removed"), 4);
  EXPECT_EQ(Log::CountContaining("the joint on \"Head\" is no muscle's joint"), 1);
  EXPECT_EQ(puppet->activeMuscleCount(), 15);

  // By index the muscle of a destroyed joint still goes.
  puppet->RemoveMuscleRecursive(head, true, true, MuscleRemoveMode::Numb);
  EXPECT_EQ(puppet->activeMuscleCount(), 14);
  EXPECT_EQ(puppet->muscles[static_cast<size_t>(head)].bone->parent(), nullptr);
}

class CutToPieces : public ::testing::TestWithParam<std::vector<const char*>> {};

// The end result must not depend on the order of the cuts. In the second order the chest goes
// second and takes head and arms along, so the later cuts of "Head", "Arm.R" and "Arm.L" find them
// gone from the root and must leave the count unchanged.
TEST_P(CutToPieces, LeavesSevenDescendantsUnderTheRoot) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  EnemyScene::AnimatorOf(root)->SetTrigger("walk");
  scene.Run(0.2f);
  Puppet* puppet = EnemyScene::PuppetOf(root);
  int before = root->transform()->CountDescendants();
  for (const char* part : GetParam()) {
    SCOPED_TRACE(part);
    // Has to be asked before the cut, which itself takes the part off the root.
    const bool attached = EnemyScene::Physics(root, part) != nullptr;
    EnemyScene::Cut(puppet, part);
    scene.Run(0.1f);
    const int now = root->transform()->CountDescendants();
    if (attached) {
      EXPECT_LT(now, before);  // every cut of a part still on the body lowers the count
    } else {
      EXPECT_EQ(now, before);
    }
    before = now;
  }
  EXPECT_EQ(root->transform()->CountDescendants(), 7);
  // Collects the names of everything below the root, leaving out the root itself to match
  // CountDescendants. The walk order is irrelevant because the names are sorted before comparing.
  std::vector<std::string> left;
  std::vector<Transform*> stack{root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t != root->transform()) left.push_back(t->gameObject()->name);
    for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
  }
  std::sort(left.begin(), left.end());
  // "Hips" appears twice: once as the physics bone and once as the visible one.
  EXPECT_EQ(left, (std::vector<std::string>{"Armature", "Body", "Character", "Hips", "Hips",
                                            "Ragdoll", "Shadow"}));
  EXPECT_EQ(puppet->activeMuscleCount(), 1);  // the hips
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CutToPieces,
    ::testing::Values(
        std::vector<const char*>{"Head", "Arm.L", "Arm.R", "Chest", "UpperLeg.L", "UpperLeg.R"},
        std::vector<const char*>{"UpperLeg.R", "Chest", "UpperLeg.L", "Head", "Arm.R", "Arm.L"},
        std::vector<const char*>{"Arm.R", "UpperLeg.L", "Head", "UpperLeg.R", "Arm.L", "Chest"}),
    // Named after the first two cuts: "HeadThenArmL".
    [](const ::testing::TestParamInfo<std::vector<const char*>>& info) {
      // Test names may not contain dots, so "Arm.R" and "UpperLeg.L" become "ArmRThenUpperLegL".
      // Names must also be unique, so a new order needs a first pair of its own.
      std::string name;
      for (size_t i = 0; i < 2 && i < info.param.size(); ++i) {
        if (i) name += "Then";
        for (const char* c = info.param[i]; *c; ++c)
          if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace


namespace {

TEST(Removal, TheGamesCutsTakeTheTemplateToPiecesAndLeaveTheCharacter) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  scene.Run(0.2f);
  GameObject* arrow = scene.world.CreateGameObject("Arrow");
  arrow->transform()->SetPosition(Vector3(0, 1.2f, -1.0f));
  Rigidbody* arrowBody = arrow->AddComponent<Rigidbody>();
  // Kinematic, so gravity does not move the arrow between the cuts.
  arrowBody->isKinematic = true;
  // These references turn false when their object is destroyed, whereas the plain root pointer
  // would dangle after the last cut.
  Ref<GameObject> alive(root);
  Ref<Transform> character(root->transform()->GetChild(2));
  // Head and arms come before the chest: cut first, the chest would take them along and the lookup
  // through the root would fail for them.
  const char* const parts[] = {"Head", "Arm.L", "Arm.R", "Chest", "UpperLeg.L", "UpperLeg.R"};
  std::vector<Ref<Transform>> bones;
  for (const char* part : parts) bones.emplace_back(EnemyScene::Physics(root, part));

  for (const char* part : parts) {
    SCOPED_TRACE(part);
    // Guards the use of root below, should an earlier cut already have destroyed it.
    ASSERT_TRUE(alive);
    auto* bodypart = EnemyScene::Physics(root, part)->GetComponent<Bodypart>();
    ASSERT_NE(bodypart, nullptr);
    bodypart->Dismember(arrowBody, 0, arrow->transform(), 0.0f);
    scene.Run(0.15f);
  }
  // The character was a child of the root, so it survives only because it was detached before the
  // root was destroyed.
  EXPECT_FALSE(alive);  // cut to pieces: the root went
  ASSERT_TRUE(character);
  EXPECT_EQ(character->parent(), nullptr);
  EXPECT_NE(character->GetComponent<Animator>(), nullptr);
  // Each part was cut while still on the body: a top-level piece with its visible bone on it.
  for (size_t i = 0; i < bones.size(); ++i) {
    SCOPED_TRACE(parts[i]);
    ASSERT_TRUE(bones[i]);
    EXPECT_EQ(bones[i]->parent(), nullptr);
    EXPECT_NE(bones[i]->Find(parts[i]), nullptr);
  }
  scene.Run(1.0f);  // and nothing breaks afterwards
}

}  // namespace
