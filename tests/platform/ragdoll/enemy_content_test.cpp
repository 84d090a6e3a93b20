// The enemy template, its animations and the ragdoll components' content checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "EnemyScene.h"
#include "enemies/EnemyMove.h"
#include "platform/core/Log.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace sk;
using sk::test::EnemyScene;

namespace {

// The enemy is checked from three sides. The template tests spawn it and compare hierarchy,
// physics components and mesh segments with the literal tables here. The animation tests remove
// the ragdoll, play the clips and judge them by measured bone positions. The content tests load
// small broken templates from a temporary directory, and build a misnumbered puppet by hand to
// read its warnings. Throughout, the ragdoll is the root's child 1 and the character its child 2,
// so changing that order breaks helpers as well as expectations.
struct BoneSpec {
  const char* name;
  const char* parent;
  const char* tag;
};
// Each chain's next bone is child 0 of the one before; Head is Chest's child 0.
const BoneSpec kBones[] = {
    {"Chest", "Hips", "Chest"},     {"Head", "Chest", "Head"},      {"Arm.L", "Chest", "Arm"},
    {"ForeArm.L", "Arm.L", "Arm"},  {"Hand.L", "ForeArm.L", "Arm"}, {"Arm.R", "Chest", "Arm"},
    {"ForeArm.R", "Arm.R", "Arm"},  {"Hand.R", "ForeArm.R", "Arm"}, {"UpperLeg.L", "Hips", "Leg"},
    {"Leg.L", "UpperLeg.L", "Leg"}, {"Foot.L", "Leg.L", "Leg"},     {"UpperLeg.R", "Hips", "Leg"},
    {"Leg.R", "UpperLeg.R", "Leg"}, {"Foot.R", "Leg.R", "Leg"},
};
// Pairs of a bone and its expected child 0. The hips are missing because their whole child list is
// compared separately.
const char* const kFirstChildren[][2] = {
    {"Chest", "Head"},      {"Arm.L", "ForeArm.L"},  {"ForeArm.L", "Hand.L"},
    {"Arm.R", "ForeArm.R"}, {"ForeArm.R", "Hand.R"}, {"UpperLeg.L", "Leg.L"},
    {"Leg.L", "Foot.L"},    {"UpperLeg.R", "Leg.R"}, {"Leg.R", "Foot.R"}};

TEST(EnemyTemplate, HasTheShapeTheGameAddressesByIndexNameAndTag) {
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  Transform* r = root->transform();
  EXPECT_EQ(root->tag, "Enemy");
  ASSERT_NE(root->GetComponent<EnemyMove>(), nullptr);
  EXPECT_NEAR(root->GetComponent<EnemyMove>()->speed, 1.2f, 1e-6f);
  // An ASSERT, since the lines below index children 1 and 2 directly.
  ASSERT_GE(r->childCount(), 3);
  EXPECT_EQ(r->GetChild(1)->gameObject()->name, "Ragdoll");
  EXPECT_EQ(r->GetChild(2)->gameObject()->name, "Character");
  ASSERT_NE(r->GetChild(2)->GetComponent<Animator>(), nullptr);

  Transform* hips = r->GetChild(1)->GetChild(0);
  EXPECT_EQ(hips->gameObject()->name, "Hips");
  EXPECT_EQ(hips->gameObject()->tag, "Hips");
  EXPECT_EQ(hips->parent()->parent(), r);  // the hips' grandparent is the root
  EXPECT_NE(hips->GetComponent<Rigidbody>(), nullptr);
  EXPECT_NE(hips->GetComponent<Collider>(), nullptr);
  EXPECT_NE(hips->GetComponent<MuscleLink>(), nullptr);
  // The hips are the top of the jointed tree and have no parent body to connect to.
  EXPECT_EQ(hips->GetComponent<ConfigurableJoint>(), nullptr);
  // Collected into a list so that number, names and order of the children are checked in one
  // comparison.
  std::vector<std::string> hipChildren;
  for (int i = 0; i < hips->childCount(); ++i)
    hipChildren.push_back(hips->GetChild(i)->gameObject()->name);
  EXPECT_EQ(hipChildren, (std::vector<std::string>{"Chest", "UpperLeg.L", "UpperLeg.R"}));
  for (auto& [parent, child] : kFirstChildren)
    EXPECT_EQ(EnemyScene::Physics(root, parent)->GetChild(0)->gameObject()->name, child) << parent;

  Puppet* puppet = EnemyScene::PuppetOf(root);
  ASSERT_NE(puppet, nullptr);
  // The 14 bones of the table and the hips.
  ASSERT_EQ(puppet->muscles.size(), 15u);
  // Highest point found so far on any sphere collider among the table's bones; colliders of other
  // shapes are not measured.
  float top = 0.0f;
  for (const BoneSpec& b : kBones) {
    SCOPED_TRACE(b.name);
    Transform* bone = EnemyScene::Physics(root, b.name);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->gameObject()->tag, b.tag);
    EXPECT_EQ(bone->parent()->gameObject()->name, b.parent);
    auto* rb = bone->GetComponent<Rigidbody>();
    auto* parentRb = bone->parent()->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb && parentRb);
    // Dividing the heavier by the lighter makes the check independent of which of the two is the
    // parent: masses of 7 and 2 give 3.5 either way, which just passes.
    const float ratio = std::max(rb->mass, parentRb->mass) / std::min(rb->mass, parentRb->mass);
    EXPECT_LE(ratio, 3.5f);  // moderate, so that joints do not stretch under blows
    auto* joint = bone->GetComponent<ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    // The joint must hold the bone to its hierarchy parent, so that the physical chain and the
    // transform chain agree.
    EXPECT_EQ(joint->connectedBody.Get(), parentRb);
    EXPECT_EQ(joint->xMotion, ConfigurableJointMotion::Locked);
    EXPECT_NE(joint->angularXMotion, ConfigurableJointMotion::Free);
    EXPECT_NE(joint->angularYMotion, ConfigurableJointMotion::Free);
    EXPECT_NE(joint->angularZMotion, ConfigurableJointMotion::Free);
    auto* collider = bone->GetComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->gameObject()->tag, b.tag);
    auto* link = bone->GetComponent<MuscleLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->puppet.Get(), puppet);
    // Follows the index from the bone into the puppet's list and back to the bone, so a link
    // numbered for another bone is caught.
    EXPECT_EQ(puppet->muscles[static_cast<size_t>(link->muscleIndex)].bone.Get(), bone);
    // The visible skeleton mirrors the physical one bone for bone.
    Transform* visible = link->target.Get();
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->gameObject()->name, b.name);
    EXPECT_EQ(visible->parent()->gameObject()->name, b.parent);
    // No frame has run since the spawn, so this compares the poses as authored, before physics or
    // animation can move either skeleton.
    EXPECT_LT(glm::distance(visible->position(), bone->position()), 1e-5f);
    // For example, a sphere centred at height 1.68 with radius 0.12 puts the top at 1.8.
    if (auto* s = dynamic_cast<SphereCollider*>(collider))
      top = std::max(top, bone->TransformPoint(s->center).y + s->radius);
  }
  EXPECT_NEAR(top, 1.8f, 0.02f);  // a humanoid 1.8 units tall

  const auto& params = r->GetChild(2)->GetComponent<Animator>()->controller->parameters;
  std::map<std::string, ParameterType> byName;
  for (auto& p : params) byName[p.name] = p.type;
  // A missing parameter is given a type other than the expected one, so it fails the comparison
  // under its own name and operator[] never inserts an entry.
  for (const char* t : {"idle", "walk", "attack", "lostLeftLeg", "lostRightLeg", "lostOtherLeg",
                        "lostLeftArm", "lostRightArm", "lostOtherArm"})
    EXPECT_EQ(byName.count(t) ? byName[t] : ParameterType::Int, ParameterType::Trigger) << t;
  EXPECT_EQ(byName.count("armCount") ? byName["armCount"] : ParameterType::Trigger,
            ParameterType::Int);
}

TEST(EnemyTemplate, SkinnedMeshHasASegmentPerBoneInTheSlotsTheEnemyRecolours) {
  // The slots are not symmetrical between left and right, so none can be derived from the other
  // side. The hips are left out and fall back to 8 below, which fills the one gap in 0 to 14.
  const std::map<std::string, int> slots = {
      {"Foot.L", 0},     {"Head", 1},       {"Chest", 2},  {"Arm.L", 3},      {"ForeArm.L", 4},
      {"Hand.L", 5},     {"UpperLeg.L", 6}, {"Leg.L", 7},  {"Foot.R", 9},     {"Arm.R", 10},
      {"ForeArm.R", 11}, {"Hand.R", 12},    {"Leg.R", 14}, {"UpperLeg.R", 13}};
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  auto* mesh =
      root->transform()->GetChild(2)->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  // The highest slot is 14, so at least 15 materials are needed.
  ASSERT_GE(mesh->materialCount(), 15);
  for (const MaterialRef& m : mesh->sharedMaterials()) EXPECT_TRUE(m);
  std::set<std::string> bones;
  for (const auto& seg : mesh->segments) {
    ASSERT_TRUE(seg.bone);
    const std::string bone = seg.bone->gameObject()->name;
    bones.insert(bone);
    // Both skeletons use the same bone names, so the pointer is compared: a segment bound to the
    // ragdoll's bone would pass a test by name.
    EXPECT_EQ(EnemyScene::Animated(root, bone), seg.bone.Get()) << bone;  // on the visible skeleton
    // Slot 8, which no lock recolours, goes to the hips.
    EXPECT_EQ(seg.materialSlot, slots.count(bone) ? slots.at(bone) : 8) << bone;
  }
  // The set drops duplicates, so together with the segment count this rules out two segments
  // sharing one bone.
  EXPECT_EQ(bones.size(), 15u);  // one segment per bone
  EXPECT_EQ(mesh->segments.size(), 15u);
}

/// Bone positions in the root's space while only the animation moves them.
struct AnimationProbe {
  // Declared first because the initialisers below use it in turn: root is spawned from scene, then
  // animator and character are looked up from root.
  EnemyScene scene;
  GameObject* root = scene.Spawn();
  Animator* animator = EnemyScene::AnimatorOf(root);
  // Fetched before the constructor destroys child 1, after which index 2 may no longer lead to the
  // character.
  Transform* character = root->transform()->GetChild(2);
  AnimationProbe() {
    scene.world.Destroy(root->transform()->GetChild(1)->gameObject());  // no puppet, no physics
    scene.Run(0.1f);
  }
  // The name must exist below the character, as the result of Find is used without a null check.
  // The position is in world space, which equals the root's space at spawn because Spawn puts the
  // root at the origin, unrotated.
  Vector3 At(const char* bone) { return EnemyScene::Find(character, bone)->position(); }
  /// The hand lies across the chest, in front of it, close to the other shoulder.
  bool Clutches(const char* hand, const char* shoulder) {
    // Measures a point 0.08 down the hand's own y axis instead of the bone's origin.
    const Vector3 h = EnemyScene::Find(character, hand)->TransformPoint(Vector3(0, -0.08f, 0));
    const Vector3 s = At(shoulder), chest = At("Chest");
    // The product is positive when hand and shoulder are on the same side of the chest: with the
    // chest at x = 0 and the shoulder at -0.2, a hand at -0.1 gives 0.02 and one at 0.1 gives
    // -0.02.
    return glm::distance(h, s) < 0.35f && (h.x - chest.x) * (s.x - chest.x) > 0.0f &&
           h.z > chest.z + 0.15f;
  }
  /// Runs seconds of frames and collects a bone's positions.
  std::vector<Vector3> Track(const char* bone, float seconds) {
    std::vector<Vector3> out;
    // Each call advances the scene, so tracks taken one after another cover consecutive stretches
    // of time. Positions are stored after the frame, which leaves the starting pose out.
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
      scene.world.Frame(1.0f / 60.0f);
      out.push_back(At(bone));
    }
    return out;
  }
};

// The extent of the movement along one axis, 0 to 2 for x to z: z values of 0.1, 0.4 and -0.1 give
// 0.5. The track must not be empty, because both iterators are dereferenced.
float Range(const std::vector<Vector3>& track, int axis) {
  auto [lo, hi] =
      std::minmax_element(track.begin(), track.end(),
                          [axis](const Vector3& a, const Vector3& b) { return a[axis] < b[axis]; });
  return (*hi)[axis] - (*lo)[axis];
}
float Max(const std::vector<Vector3>& track, int axis) {
  // An empty track returns this start value, which is far below any position in the scene.
  float m = -1e9f;
  for (auto& v : track) m = std::max(m, v[axis]);
  return m;
}
float Min(const std::vector<Vector3>& track, int axis) {
  float m = 1e9f;
  for (auto& v : track) m = std::min(m, v[axis]);
  return m;
}

// Tracks are keyed by bone name, so a misspelt name in a clip shows up here as a bone that cannot
// be found.
TEST(EnemyAnimation, EveryClipKeysOnlyBonesTheCharacterHas) {
  AnimationProbe probe;
  for (const auto& state : probe.animator->controller->states) {
    ASSERT_TRUE(state.clip) << state.name;
    for (const auto& [bone, track] : state.clip->tracks)
      EXPECT_NE(EnemyScene::Find(probe.character, bone), nullptr) << state.name << ": " << bone;
  }
}

TEST(EnemyAnimation, ClipsLookLikeWhatTheyAre) {
  // Axis indices for Range, Max and Min.
  constexpr int kY = 1, kZ = 2;
  struct Case {
    const char* name;
    std::vector<const char*> triggers;
    // A negative value leaves the controller's own armCount alone.
    int armCount;
    std::function<void(AnimationProbe&)> check;
  };
  const std::vector<Case> cases = {
      {"idle stands nearly still",
       {},
       -1,
       [](AnimationProbe& p) {
         auto chest = p.Track("Head", 2.0f);
         // The two ranges are added so that breathing may show as a nod, a rise or some of both,
         // while the next line keeps the sway small.
         EXPECT_GT(Range(chest, kZ) + Range(chest, kY), 0.003f);  // breathing
         EXPECT_LT(Range(chest, kZ), 0.05f);
       }},
      {"walk swings legs and arms in opposition",
       {"walk"},
       -1,
       [](AnimationProbe& p) {
         p.Track("Foot.L", 0.5f);  // past the fade
         std::vector<Vector3> foot, hand;
         // Both bones are sampled in the same frame, so equal indices mean equal times. Two calls
         // to Track would record different parts of the walk cycle.
         for (int i = 0; i < 60; ++i) {
           p.scene.world.Frame(1.0f / 60.0f);
           foot.push_back(p.At("Foot.L"));
           hand.push_back(p.At("Hand.L"));
         }
         EXPECT_GT(Range(foot, kZ), 0.3f);
         EXPECT_GT(Range(hand, kZ), 0.2f);
         // The frame in which the left foot is furthest forward.
         const size_t footAhead = std::max_element(foot.begin(), foot.end(),
                                                   [](auto& a, auto& b) { return a.z < b.z; }) -
                                  foot.begin();
         // In that frame the hand on the same side must be in the rear half of its swing: if it
         // moves between -0.1 and 0.3, its z must be below 0.1.
         EXPECT_LT(hand[footAhead].z, (Max(hand, kZ) + Min(hand, kZ)) / 2);
       }},
      {"attack swings both arms up and forward",
       {"attack"},
       -1,
       [](AnimationProbe& p) {
         // The right hand is tracked after the left, from 0.8 to 1.6 seconds, so the attack must
         // still carry it up and forward in that second stretch.
         auto left = p.Track("Hand.L", 0.8f);
         auto right = p.Track("Hand.R", 0.8f);
         for (auto* t : {&left, &right}) {
           EXPECT_GT(Max(*t, kZ), 0.4f);
           EXPECT_GT(Max(*t, kY), 1.3f);
         }
       }},
      {"lost left leg hops",
       {"lostLeftLeg"},
       -1,
       [](AnimationProbe& p) { EXPECT_GT(Range(p.Track("Hips", 1.2f), kY), 0.1f); }},
      {"lost right leg hops",
       {"lostRightLeg"},
       -1,
       [](AnimationProbe& p) { EXPECT_GT(Range(p.Track("Hips", 1.2f), kY), 0.1f); }},
      {"lost both legs crawls low, reaching forward",
       {"lostLeftLeg", "lostOtherLeg"},
       -1,
       [](AnimationProbe& p) {
         // The first 0.4 seconds are discarded, because the hips are still coming down from
         // standing height and would exceed the limit.
         p.Track("Hips", 0.4f);
         EXPECT_LT(Max(p.Track("Hips", 1.2f), kY), 0.4f);
         EXPECT_GT(Max(p.Track("Hand.L", 1.2f), kZ), 0.5f);
       }},
      {"lost left arm clutches it with the right hand",
       {"lostLeftArm"},
       1,
       [](AnimationProbe& p) {
         // Checked twice: after 0.6 seconds for the clutch itself, and a second later to show that
         // walking on does not release it.
         p.Track("Hand.R", 0.6f);
         EXPECT_TRUE(p.Clutches("Hand.R", "Arm.L"));
         p.Track("Hand.R", 1.0f);  // walks on, still clutching
         EXPECT_EQ(p.animator->currentStateName(), "ClutchWalkLeft");
         EXPECT_TRUE(p.Clutches("Hand.R", "Arm.L"));
       }},
      {"lost right arm clutches it with the left hand",
       {"lostRightArm"},
       1,
       [](AnimationProbe& p) {
         // One wait of 1.6 seconds, the same total as in the left arm's case, which leads straight
         // to the walking state.
         p.Track("Hand.L", 1.6f);
         EXPECT_EQ(p.animator->currentStateName(), "ClutchWalkRight");
         EXPECT_TRUE(p.Clutches("Hand.L", "Arm.R"));
       }},
      {"lost both arms hunches and walks on",
       {"lostLeftArm", "lostOtherArm"},
       0,
       [](AnimationProbe& p) {
         p.Track("Head", 1.2f);
         EXPECT_EQ(p.animator->currentStateName(), "ArmlessWalk");
         // The head is further forward than the chest, which is what sets the hunch apart from an
         // upright walk.
         EXPECT_GT(p.At("Head").z, p.At("Chest").z + 0.05f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so that triggers and states from one do not carry over into the
    // next.
    AnimationProbe probe;
    for (const char* t : c.triggers) {
      // A frame follows each trigger, so the controller can act on the first loss before the
      // second arrives; the cases with two losses depend on that order.
      probe.animator->SetTrigger(t);
      probe.scene.world.Frame(1.0f / 60.0f);
    }
    if (c.armCount >= 0) probe.animator->SetInteger("armCount", c.armCount);
    c.check(probe);
  }
}

// ---- content checks ---------------------------------------------------------

class TempContent {
 public:
  TempContent() {
    // The test's name keeps directories of different tests apart, so an object can be made only
    // while a test is running. Two alive at once in the same test would share a directory, and the
    // first to go would delete it for both.
    root_ = std::filesystem::temp_directory_path() /
            ("skewer_ragdoll_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "templates");
    // The smallest project needed, so that an error from Load comes from the template under test.
    Write("project.json", R"({"layers": {}, "scenes": []})");
  }
  ~TempContent() { std::filesystem::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before Load reads it. Directories are not created here; the path must lie in the
    // root or in templates.
    std::ofstream(root_ / path) << text;
  }
  // Returns an empty string on success and the error text otherwise. Each call makes a new
  // library, so nothing is cached from an earlier load.
  std::string Load(const std::string& path) {
    ContentLibrary library(root_.string());
    RegisterAllContent(library);
    std::string error;
    if (!library.LoadProject(error)) return error;
    return library.LoadTemplate(path, error) ? "" : error;
  }

 private:
  std::filesystem::path root_;
};

TEST(RagdollContent, OutOfRangeValuesAreRefusedWithTheirPath) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each pair is a component with one bad value and the path and message expected for it: two
  // numbers out of range, one negative index and one plain string where a reference belongs.
  for (Case c : {Case{R"({"type": "Puppet", "pinWeight": 1.5})",
                      "/components/0/pinWeight: expected a number from 0 to 1"},
                 Case{R"({"type": "Puppet", "muscleWeight": -0.1})",
                      "/components/0/muscleWeight: expected a number from 0 to 1"},
                 Case{R"({"type": "MuscleLink", "muscleIndex": -1})",
                      "/components/0/muscleIndex: expected an integer from 0 to 1000"},
                 Case{R"({"type": "MuscleLink", "target": "Hips"})",
                      "/components/0/target: expected a reference"}}) {
    SCOPED_TRACE(c.component);
    // Made inside the loop so that it is removed before the next case reuses the same directory
    // name.
    TempContent dir;
    // The component is placed as the only entry of the list, which is why the expected paths begin
    // with /components/0.
    dir.Write("templates/t.json",
              std::string(R"({"name": "T", "components": [)") + c.component + "]}");
    const std::string error = dir.Load("templates/t.json");
    // If the load wrongly succeeds, error is empty and both searches fail, so no separate check is
    // needed.
    EXPECT_NE(error.find("templates/t.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(RagdollContent, MisnumberedLinksAreReportedAndTheRestStillWorks) {
  EnemyScene scene;
  GameObject* root = scene.world.CreateGameObject("Doll");
  // Builds one physical bone with its own target. Leaving out the body gives a bone that has a
  // link and a collider but nothing for a muscle to drive.
  auto bone = [&](const char* name, Transform* parent, float height, int index, bool body) {
    GameObject* go = scene.world.CreateGameObject(name, parent);
    go->transform()->SetPosition(Vector3(0, height, 0));
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    if (body) go->AddComponent<Rigidbody>();
    auto* link = go->AddComponent<MuscleLink>();
    link->muscleIndex = index;
    // The target is a separate object without a parent or a body, so it stays where it is put and
    // shows where a working muscle should hold the bone.
    link->target = scene.world.CreateGameObject(std::string(name) + " pose")->transform();
    link->target->SetPositionAndRotation(go->transform()->position(), Quaternion(1, 0, 0, 0));
    return go->transform();
  };
  // Top and Twin both claim index 0, and Loose claims 3 without a body, so one muscle is usable
  // and indices 1 and 2 have no bone.
  Transform* top = bone("Top", root->transform(), 1.0f, 0, true);
  bone("Twin", top, 0.7f, 0, true);
  bone("Loose", top, 1.3f, 3, false);
  // Capturing starts before the Puppet is added, because adding it is what logs the warnings; the
  // bones must therefore exist by now. Clearing drops messages left from earlier.
  Log::StartCapture();
  Log::ClearCaptured();
  Puppet* puppet = root->AddComponent<Puppet>();
  Log::StopCapture();
  EXPECT_TRUE(
      Log::Contains("[warning] Puppet on \"Doll\": bones \"Top\" and \"Twin\" share muscleIndex 0; "
                    "\"Twin\" is left out"));
  EXPECT_TRUE(Log::Contains(
      "[warning] Puppet on \"Doll\": bone \"Loose\" has no Rigidbody; it is left out"));
  EXPECT_EQ(Log::CountContaining("no bone has muscleIndex"), 2);  // 1 and 2
  EXPECT_EQ(puppet->activeMuscleCount(), 1);
  scene.Run(1.0f);
  EXPECT_NEAR(top->position().y, 1.0f, 0.02f);  // the one good muscle holds its pose
  // Twin starts at 0.7. The floor's top is at 0 and the sphere's radius is 0.1, so once fallen it
  // rests near 0.1, below the limit.
  EXPECT_LT(EnemyScene::Find(root->transform(), "Twin")->position().y,
            0.2f);  // left out: fell  // the one good muscle holds its pose
}

}  // namespace
