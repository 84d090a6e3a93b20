/*
 * Builds the world the enemy tests run in and, on request, complete enemies in it. The constructor
 * prepares the materials, animator controller, floor, HUD and platform, which AddEnemy then uses
 * for each enemy. An enemy has two bone trees with the same names and offsets: physics bones with
 * bodies and joints, and animated twins that the mesh is drawn from, tied together by a MuscleLink
 * per bone and one Puppet. The tree is assembled while its root is inactive and switched on at the
 * end. Tests reach the parts through the returned handle and read the lock colours back with
 * Slots.
 */
#include "enemy_rig.h"

#include <algorithm>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/EnemyManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "progress/UIManager.h"

using namespace sk;

namespace enemytest {

// Same names and order as Skeleton with a chest. For an enemy built without one, looking up Chest
// gives null, so loops over this list have to check for it.
const std::vector<std::string> kBoneNames = {
    "Hips",   "Chest",      "Head",  "Arm.L",  "ForeArm.L",  "Hand.L", "Arm.R", "ForeArm.R",
    "Hand.R", "UpperLeg.L", "Leg.L", "Foot.L", "UpperLeg.R", "Leg.R",  "Foot.R"};

namespace {

struct BoneSpec {
  const char* name;
  const char* parent;  // null: the hips
  const char* tag;
  Vector3 local;  // offset from the parent bone
  Vector3 size;   // box collider
  float mass;
};

// Chains first-child-first, so each later bone of a chain is child 0.
std::vector<BoneSpec> Skeleton(bool withChest) {
  // Without a chest, the head and arms hang from the hips.
  const char* top = withChest ? "Chest" : "Hips";
  std::vector<BoneSpec> bones = {{"Hips", nullptr, "Hips", {0, 1.0f, 0}, {0.32f, 0.2f, 0.2f}, 4}};
  if (withChest)
    bones.push_back({"Chest", "Hips", "Chest", {0, 0.3f, 0}, {0.36f, 0.34f, 0.22f}, 4});
  // The offset grows to make up for the missing chest: arms sit 0.3 + 0.12 = 0.42 above the hips
  // with a chest and 0.4 without, so both builds have nearly the same shape.
  const float armY = withChest ? 0.12f : 0.4f;
  // Each bone must come after its parent, because AddEnemy looks the parent up among the bones it
  // has already created. The order also sets the muscle indices.
  bones.insert(
      bones.end(),
      {
          {"Head", top, "Head", {0, withChest ? 0.32f : 0.6f, 0}, {0.22f, 0.24f, 0.22f}, 1.5f},
          {"Arm.L", top, "Arm", {-0.26f, armY, 0}, {0.26f, 0.1f, 0.1f}, 1.2f},
          {"ForeArm.L", "Arm.L", "Arm", {-0.26f, 0, 0}, {0.24f, 0.09f, 0.09f}, 1},
          {"Hand.L", "ForeArm.L", "Arm", {-0.2f, 0, 0}, {0.12f, 0.08f, 0.1f}, 0.6f},
          {"Arm.R", top, "Arm", {0.26f, armY, 0}, {0.26f, 0.1f, 0.1f}, 1.2f},
          {"ForeArm.R", "Arm.R", "Arm", {0.26f, 0, 0}, {0.24f, 0.09f, 0.09f}, 1},
          {"Hand.R", "ForeArm.R", "Arm", {0.2f, 0, 0}, {0.12f, 0.08f, 0.1f}, 0.6f},
          {"UpperLeg.L", "Hips", "Leg", {-0.1f, -0.12f, 0}, {0.13f, 0.4f, 0.13f}, 2},
          {"Leg.L", "UpperLeg.L", "Leg", {0, -0.42f, 0}, {0.11f, 0.4f, 0.11f}, 1.5f},
          {"Foot.L", "Leg.L", "Leg", {0, -0.38f, 0.05f}, {0.1f, 0.06f, 0.2f}, 0.8f},
          {"UpperLeg.R", "Hips", "Leg", {0.1f, -0.12f, 0}, {0.13f, 0.4f, 0.13f}, 2},
          {"Leg.R", "UpperLeg.R", "Leg", {0, -0.42f, 0}, {0.11f, 0.4f, 0.11f}, 1.5f},
          {"Foot.R", "Leg.R", "Leg", {0, -0.38f, 0.05f}, {0.1f, 0.06f, 0.2f}, 0.8f},
      });
  return bones;
}

// The mesh's slot per bone; the hips draw with slot 8, which no lock switches.
int SlotOf(const std::string& bone) {
  static const std::vector<std::string> order = {
      "Foot.L", "Head",   "Chest", "Arm.L",     "ForeArm.L", "Hand.L",     "UpperLeg.L", "Leg.L",
      "Hips",   "Foot.R", "Arm.R", "ForeArm.R", "Hand.R",    "UpperLeg.R", "Leg.R"};
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == bone) return static_cast<int>(i);
  return 8;
}

// Each call makes a separate object, and Slots tells materials apart by pointer, not by name.
MaterialRef MakeMaterial(const std::string& name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

}  // namespace

GameObject* EnemyHandle::Bone(const std::string& name) const {
  auto it = bones.find(name);
  // An unknown name gives null instead of a failure.
  return it == bones.end() ? nullptr : it->second.Get();
}

Bodypart* EnemyHandle::Part(const std::string& name) const {
  GameObject* g = Bone(name);
  // Null for the hips too, which exist as a bone but get no Bodypart.
  return g ? g->GetComponent<Bodypart>() : nullptr;
}

EnemyRig::EnemyRig() {
  base = MakeMaterial("base");
  locked = MakeMaterial("locked");
  unlocked = MakeMaterial("unlocked");
  auto c = std::make_shared<AnimatorController>();
  for (const char* t : {"idle", "walk", "attack", "lostLeftLeg", "lostRightLeg", "lostOtherLeg",
                        "lostLeftArm", "lostRightArm", "lostOtherArm"})
    c->parameters.push_back({t, ParameterType::Trigger, 0});
  c->parameters.push_back({"armCount", ParameterType::Int, 2});
  // No transitions: triggers stay set, so a test sees every one that fired.
  c->states.push_back({"idle", nullptr, 1.0f});
  // One controller is shared by all enemies of this rig.
  controller = c;

  PhysicsWorld::Of(world);
  GameObject* floor = world.CreateGameObject("Floor");
  // The box is 0.5 high and centred at -0.25, so its top is at y = 0. A foot bone starts at 1 -
  // 0.12 - 0.42 - 0.38 = 0.08, which puts an enemy placed at height 0 just above the floor.
  floor->transform()->SetPosition(Vector3(0, -0.25f, 0));
  floor->AddComponent<BoxCollider>()->size = Vector3(40, 0.5f, 40);
  ui = world.CreateGameObject("HUD")->AddComponent<UIManager>();
  platform = world.CreateGameObject("Platform")->AddComponent<EnemyManager>();
  GameObject* lostWall = world.CreateGameObject("LostWall", platform->transform());
  lostWall->transform()->SetPosition(Vector3(0, 1.5f, -10));
  platform->lostWall = lostWall->transform();
}

EnemyRig::~EnemyRig() = default;

EnemyHandle EnemyRig::AddEnemy(const Vector3& pos, bool withChest) {
  EnemyHandle h;
  h.root = world.CreateGameObject("Enemy", platform->transform());
  h.root->tag = "Enemy";
  h.root->SetActive(false);  // wake the whole tree at once, puppet last
  h.root->transform()->SetPosition(pos);
  world.CreateGameObject("Shadow", h.root->transform());
  GameObject* ragdoll = world.CreateGameObject("Ragdoll", h.root->transform());
  GameObject* character = world.CreateGameObject("Character", h.root->transform());
  GameObject* armature = world.CreateGameObject("Armature", character->transform());
  GameObject* body = world.CreateGameObject("Body", character->transform());

  const std::vector<BoneSpec> bones = Skeleton(withChest);
  std::vector<GameObject*> physics, animated;
  // Position in the skeleton list, valid for physics and animated alike since both are filled in
  // that order. A name not in the list yields 0, the hips.
  auto indexOf = [&](const char* name) {
    for (size_t i = 0; i < bones.size(); ++i)
      if (std::string(bones[i].name) == name) return i;
    return size_t(0);
  };
  for (const BoneSpec& b : bones) {
    // Both trees get the same parent structure; only their top differs, Ragdoll for the physics
    // bones and Armature for the twins.
    Transform* pp = b.parent ? physics[indexOf(b.parent)]->transform() : ragdoll->transform();
    Transform* ap = b.parent ? animated[indexOf(b.parent)]->transform() : armature->transform();
    GameObject* bone = world.CreateGameObject(b.name, pp);
    bone->tag = b.tag;
    bone->transform()->SetLocalPosition(b.local);
    GameObject* twin = world.CreateGameObject(b.name, ap);
    twin->transform()->SetLocalPosition(b.local);
    physics.push_back(bone);
    // Only the physics bone goes into the handle. The twin of the same name is reached through the
    // muscle's target.
    h.bones[b.name] = bone;
    animated.push_back(twin);
  }
  // A second pass over the finished tree. Parents come first in the list, so the Rigidbody a joint
  // connects to has already been added.
  for (size_t i = 0; i < bones.size(); ++i) {
    GameObject* bone = physics[i];
    auto* rb = bone->AddComponent<Rigidbody>();
    rb->mass = bones[i].mass;
    bone->AddComponent<BoxCollider>()->size = bones[i].size;
    // The hips are the root of the body: with no joint and no Bodypart, they can be neither locked
    // nor cut.
    if (bones[i].parent) {
      auto* j = bone->AddComponent<ConfigurableJoint>();
      j->connectedBody = physics[indexOf(bones[i].parent)]->GetComponent<Rigidbody>();
      // Only the linear axes are locked here, so a bone can't drift from its parent but its
      // angular settings stay as the joint had them.
      j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
      bone->AddComponent<Bodypart>();
    }
    auto* link = bone->AddComponent<MuscleLink>();
    link->muscleIndex = static_cast<int>(i);
    link->target = animated[i]->transform();
  }
  h.anim = character->AddComponent<Animator>();
  h.anim->controller = controller;
  h.smr = body->AddComponent<SkinnedMeshRenderer>();
  // Always 15 slots, even without a chest, so the slot numbers mean the same for both builds.
  h.smr->SetMaterials(std::vector<MaterialRef>(15, base));
  for (size_t i = 0; i < bones.size(); ++i) {
    SkinnedMeshRenderer::Segment s;
    // Drawn from the animated twin, not the physics bone, with the collider's size as its mesh
    // size.
    s.bone = animated[i]->transform();
    s.mesh.size = bones[i].size;
    s.materialSlot = SlotOf(bones[i].name);
    h.smr->segments.push_back(s);
  }
  h.move = h.root->AddComponent<EnemyMove>();
  h.move->speed = 1.2f;
  h.enemy = h.root->AddComponent<Enemy>();
  h.enemy->anim = h.anim;
  h.enemy->smr = h.smr;
  h.enemy->lockedMaterial = locked;
  h.enemy->unlockedMaterial = unlocked;
  // The enemy needs only the top part of each limb.
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::string n = bones[i].name;
    Bodypart* bp = physics[i]->GetComponent<Bodypart>();
    if (n == "Arm.L") h.enemy->LeftArm = bp;
    if (n == "Arm.R") h.enemy->RightArm = bp;
    if (n == "UpperLeg.L") h.enemy->LeftLeg = bp;
    if (n == "UpperLeg.R") h.enemy->RightLeg = bp;
  }
  // Added after all the links have their index and target; each link is then pointed back at it.
  h.puppet = ragdoll->AddComponent<Puppet>();
  for (GameObject* bone : physics) bone->GetComponent<MuscleLink>()->puppet = h.puppet;
  // Must stay last: the joints, links and enemy fields are all set by now, so no component wakes
  // in a half-built tree.
  h.root->SetActive(true);
  return h;
}

std::vector<std::string> EnemyRig::Slots(const EnemyHandle& e) const {
  std::vector<std::string> out;
  // A material that is none of the rig's three shows as "?", so a slot with a foreign material
  // fails a comparison instead of passing as base.
  for (const MaterialRef& m : e.smr->GetMaterials())
    out.push_back(m == locked ? "locked" : m == unlocked ? "unlocked" : m == base ? "base" : "?");
  return out;
}

}  // namespace enemytest
