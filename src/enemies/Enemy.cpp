/*
 * Carries an enemy from idle through walking to frozen. Start finds the animator and mesh and
 * parks the puppet of an inactive enemy; Activate unparks it and triggers the walk. Lock gives the
 * lock to a body part, which calls back into LockedMaterial or UnlockedMaterial to recolour its
 * mesh slot. The limb-loss methods pick animation triggers from what is already gone. DropDead,
 * called through the body parts or by the fall check in Update, ends the enemy unless its
 * EnemyHealth holds it up.
 */
#include "enemies/Enemy.h"

#include "enemies/Bodypart.h"
#include "enemies/EnemyHealth.h"
#include "enemies/EnemyMove.h"
#include "level/Platform.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sk {

Enemy::Enemy() {
  // Slot 8 has no bone: it is never switched.
  materialDict = {
      {"Foot.L", 0},     {"Head", 1},       {"Chest", 2},       {"Arm.L", 3},  {"ForeArm.L", 4},
      {"Hand.L", 5},     {"UpperLeg.L", 6}, {"Leg.L", 7},       {"Foot.R", 9}, {"Arm.R", 10},
      {"ForeArm.R", 11}, {"Hand.R", 12},    {"UpperLeg.R", 13}, {"Leg.R", 14},
  };
  priorityList = {{"Arm", 1}, {"Leg", 2}, {"Chest", 3}, {"Head", 4}};
}

void Enemy::Start() {
  Transform* t = transform();
  // With fewer than three children there is no character object: meshObj stays null and only
  // references set by content are used.
  GameObject* character = t->childCount() > 2 ? t->GetChild(2)->gameObject() : nullptr;
  // Content may leave these to the character object's own components.
  if (character && !anim) anim = character->GetComponentInChildren<Animator>(true);
  if (character && !smr) smr = character->GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (Animator* a = anim.Get()) a->Play(0, -1, world().random().value());
  meshObj = character;
  FireTrigger("idle");
  // If Activate ran before Start, active is already true, and parking here would undo its Unpark.
  if (!active)
    if (auto* puppet = gameObject()->GetComponentInChildren<Puppet>()) puppet->Park();
}

void Enemy::Update() {
  if (!active) return;
  Transform* root = transform();
  // The hips: root child 1 (the ragdoll), its child 0.
  if (root->childCount() < 2 || root->GetChild(1)->childCount() < 1) return;
  const Transform* hips = root->GetChild(1)->GetChild(0);
  // With the root at y 2, the body counts as fallen once the hips are at y -3 or lower.
  if (hips->position().y > root->position().y - kFallenDepth) return;
  DropDead();
  if (active) return;  // a boss with health left: the next frame takes another
  // Reached once per fall, because DropDead has cleared active and Update returns early from then
  // on.
  Transform* parent = root->parent();
  if (auto* platform = parent ? parent->gameObject()->GetComponent<Platform>() : nullptr)
    platform->DelayedCheckWin(0.0f);
}

void Enemy::Activate() {
  active = true;
  if (auto* puppet = gameObject()->GetComponentInChildren<Puppet>()) puppet->Unpark();
  StartCoroutine(RandomDelayWalkTrigger());
}

Routine Enemy::RandomDelayWalkTrigger() {
  co_await WaitForSeconds(world().random().value());
  FireTrigger("walk");
}

bool Enemy::Lock(Bodypart* bp, const RaycastHit& hitInfo) {
  if (!active || !bp) return false;
  Bodypart* current = currentLocked.Get();
  // A part already marked for an arrow in flight keeps its own lock but no longer blocks: the next
  // part is locked without a priority test and without unlocking the marked one.
  if (!current || current->willBeTaken) {
    currentLocked = bp;
    bp->Lock(hitInfo);
    return true;
  }
  // Equal priorities pass, so the lock can move between two parts tagged "Arm". A "Head" (4) takes
  // it from a "Chest" (3), but not the other way round.
  if (Priority(bp->tag()) < Priority(current->tag())) return false;
  // The old part goes first because its chain may contain the new one; unlocking it afterwards
  // would clear the new part's flag and colour.
  current->Unlock();
  currentLocked = bp;
  bp->Lock(hitInfo);
  return true;
}

int Enemy::MaterialSlot(const std::string& boneName) const {
  auto it = materialDict.find(boneName);
  return it == materialDict.end() ? -1 : it->second;
}

int Enemy::Priority(const std::string& tag) const {
  auto it = priorityList.find(tag);
  return it == priorityList.end() ? -1 : it->second;
}

void Enemy::LockedMaterial(GameObject* obj) {
  if (!obj) return;
  if (int slot = MaterialSlot(obj->name); slot >= 0) SetMaterial(slot, lockedMaterial);
}

void Enemy::UnlockedMaterial(GameObject* obj) {
  if (!obj) return;
  if (int slot = MaterialSlot(obj->name); slot >= 0) SetMaterial(slot, unlockedMaterial);
}

void Enemy::SetMaterial(int index, const MaterialRef& mat) {
  SkinnedMeshRenderer* mesh = smr.Get();
  if (!mesh) return;
  std::vector<MaterialRef> list = mesh->GetMaterials();
  // A list shorter than the slot table is a content error; leave it alone.
  if (index >= static_cast<int>(list.size())) return;
  // The change is made in a local list and reaches the mesh only through SetMaterials.
  list[static_cast<size_t>(index)] = mat;
  mesh->SetMaterials(std::move(list));
}

void Enemy::FireTrigger(const char* name) {
  if (Animator* a = anim.Get()) a->SetTrigger(name);
}

void Enemy::LostLeftLeg() {
  lostLeftLeg = true;
  // Losing the left leg and then the right fires "lostLeftLeg", then "lostOtherLeg".
  FireTrigger(lostRightLeg ? "lostOtherLeg" : "lostLeftLeg");
}

void Enemy::LostRightLeg() {
  lostRightLeg = true;
  FireTrigger(lostLeftLeg ? "lostOtherLeg" : "lostRightLeg");
}

void Enemy::LostLeftArm() {
  lostLeftArm = true;
  FireTrigger(lostRightArm ? "lostOtherArm" : "lostLeftArm");
  // The count is of arms still attached: 1 after the first loss, 0 after the second.
  if (Animator* a = anim.Get()) a->SetInteger("armCount", lostRightArm ? 0 : 1);
}

void Enemy::LostRightArm() {
  lostRightArm = true;
  FireTrigger(lostLeftArm ? "lostOtherArm" : "lostRightArm");
  if (Animator* a = anim.Get()) a->SetInteger("armCount", lostLeftArm ? 0 : 1);
}

void Enemy::DropDead() {
  // Without an EnemyHealth the first call drops the enemy. With one, a false answer leaves the
  // layers, walking and puppet untouched, so a boss with 5 points drops on the fifth call.
  if (auto* health = GetComponent<EnemyHealth>())
    if (!health->DecreaseHealth()) return;
  active = false;
  SetLayerRecursive(gameObject(), Layers::NameToLayer("Default"));
  if (auto* move = GetComponent<EnemyMove>()) move->active = false;
  if (auto* puppet = gameObject()->GetComponentInChildren<Puppet>())
    puppet->SetState(PuppetState::Frozen);
}

void Enemy::SetLayerRecursive(GameObject* obj, int layer) {
  obj->layer = layer;
  Transform* t = obj->transform();
  for (int i = 0; i < t->childCount(); ++i) SetLayerRecursive(t->GetChild(i)->gameObject(), layer);
}

void Enemy::StayPut() {
  if (auto* move = GetComponent<EnemyMove>()) move->active = false;
  FireTrigger("idle");
}

}  // namespace sk
