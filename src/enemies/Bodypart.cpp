#include "enemies/Bodypart.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "enemies/Enemy.h"
#include "enemies/Grabbing.h"
#include "level/EnemyManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "progress/UIManager.h"

namespace sk {

namespace {

bool IsStiffenedOnCut(const std::string& name) {
  return name == "ForeArm.L" || name == "ForeArm.R" || name == "Hand.L" || name == "Hand.R";
}

// Parts on one shaft keep this much air between them.
constexpr float kShaftGap = 0.03f;
// A hanging arm pulls its hold open by up to the default 0.1 m before the
// joint is projected back; on a shaft that reads as a part off the arrow.
constexpr float kShaftSlack = 0.01f;

}  // namespace

void Bodypart::Start() { GetEnemy(); }

Enemy* Bodypart::GetEnemy() {
  // Parts can be asked before their first frame (a platform activated on the
  // frame the level is built): look the enemy up then.
  if (!enemy)
    for (Transform* t = transform(); t; t = t->parent())
      if (t->gameObject()->CompareTag("Enemy")) {
        enemy = t->gameObject()->GetComponent<Enemy>();
        break;
      }
  return enemy.Get();
}

bool Bodypart::IsEnemyActive() {
  Enemy* e = GetEnemy();
  return e && e->active;
}

void Bodypart::DropDead() {
  if (Enemy* e = GetEnemy()) e->DropDead();
}

bool Bodypart::EnemyLock(const RaycastHit& hitInfo) {
  Enemy* e = GetEnemy();
  return e && e->Lock(this, hitInfo);
}

Bodypart* Bodypart::SameTagChild() const {
  Transform* t = transform();
  if (t->childCount() == 0) return nullptr;
  GameObject* child = t->GetChild(0)->gameObject();
  if (child->tag != gameObject()->tag) return nullptr;
  return child->GetComponent<Bodypart>();
}

void Bodypart::Lock(const RaycastHit& hitInfo) {
  locked = true;
  LockChild(hitInfo);
  if (Enemy* e = GetEnemy()) e->LockedMaterial(gameObject());
  const std::string& name = gameObject()->name;
  if (name.find("UpperLeg") != std::string::npos) {
    otherLeg = GetOtherLeg(name);
    if (Bodypart* other = otherLeg.Get(); other && !other->locked) other->Lock(hitInfo);
  }
}

void Bodypart::LockChild(const RaycastHit& hitInfo) {
  if (Bodypart* child = SameTagChild()) child->Lock(hitInfo);
}

void Bodypart::Unlock() {
  locked = false;
  UnlockChild();
  if (Enemy* e = GetEnemy()) e->UnlockedMaterial(gameObject());
  if (gameObject()->name.find("UpperLeg") != std::string::npos)
    if (Bodypart* other = otherLeg.Get(); other && other->locked) other->Unlock();
}

void Bodypart::UnlockChild() {
  if (Bodypart* child = SameTagChild()) child->Unlock();
}

Bodypart* Bodypart::GetOtherLeg(const std::string& name) {
  Transform* parent = transform()->parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    GameObject* sibling = parent->GetChild(i)->gameObject();
    if (sibling->name.find("UpperLeg") == std::string::npos || sibling->name == name) continue;
    Bodypart* leg = sibling->GetComponent<Bodypart>();
    if (leg && !leg->locked) return leg;
  }
  return nullptr;
}

void Bodypart::WillBeTaken() {
  for (Bodypart* bp : gameObject()->GetComponentsInChildren<Bodypart>()) bp->willBeTaken = true;
}

void Bodypart::TakenChildren(bool value) {
  for (Bodypart* bp : gameObject()->GetComponentsInChildren<Bodypart>()) bp->taken = value;
}

int Bodypart::CountDecendants(Transform* t) {
  int count = t->childCount();
  for (int i = 0; i < t->childCount(); ++i) count += CountDecendants(t->GetChild(i));
  return count;
}

void Bodypart::Dismember(Rigidbody* rb, int impaledCount, Transform* t,
                         float currentPlatformInstanceID) {
  cutAt_ = impaledCount;
  Enemy* e = GetEnemy();
  const std::string& name = gameObject()->name;
  int low = 0;
  if (name == "UpperLeg.L") {
    if (e) e->LostLeftLeg();
    low = 5;
  } else if (name == "UpperLeg.R") {
    if (e) e->LostRightLeg();
    low = 5;
  } else if (name == "Arm.L") {
    if (e) e->LostLeftArm();
    low = 5;
  } else if (name == "Arm.R") {
    if (e) e->LostRightArm();
    low = 5;
  } else if (name == "Chest") {
    low = 10;
  } else if (name == "Head") {
    low = 15;
  }
  if (low > 0) {
    const int score = world().random().Range(low, low + 5);
    if (auto* ui = world().FindObjectOfType<UIManager>()) ui->AddScore(score);
  }
  if (Bodypart* other = otherLeg.Get())
    other->Dismember(rb, impaledCount, t, currentPlatformInstanceID);
  if (e) e->currentLocked = nullptr;
  StartCoroutine(DismbeberCoroutine(Ref<Rigidbody>(rb), otherLeg, currentPlatformInstanceID));
}

Vector3 Bodypart::ShaftCentre() const {
  const Collider* c = GetComponent<Collider>();
  return c ? transform()->TransformPoint(c->center) : transform()->position();
}

float Bodypart::ShaftRadius() const {
  const Collider* c = GetComponent<Collider>();
  if (!c) return 0.0f;
  const ColliderShape shape = c->shape();
  if (shape.kind == ColliderShape::Kind::Box)
    return 0.5f * std::max({shape.dims.x, shape.dims.y, shape.dims.z});
  return shape.dims.x;
}

// The part is threaded on the arrow's line through its middle, where the
// shaft passed through it, behind the parts already riding there. So it rides
// on the shaft, and slides up it when the arrow sticks, instead of swinging a
// metre away from the arrow's centre. Parts on one shaft never overlap, so
// their contacts cannot jam them.
void Bodypart::ThreadOnShaft(Rigidbody* own, Rigidbody* arrow) {
  Transform* at = arrow->transform();
  const Vector3 centre = ShaftCentre();
  const float radius = ShaftRadius();
  float z = glm::dot(centre - at->position(), at->forward());
  std::vector<std::pair<float, float>> riding;  // (place on the shaft, radius)
  for (ConfigurableJoint* j : Grabbing::HeldBy(world(), arrow))
    if (auto* bp = j->gameObject()->GetComponent<Bodypart>(); bp && bp != this)
      riding.emplace_back(j->connectedAnchor.z, bp->ShaftRadius());
  std::sort(riding.begin(), riding.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (const auto& [place, r] : riding)
    if (std::abs(z - place) < radius + r + kShaftGap)
      z = std::min(z, place - radius - r - kShaftGap);
  ConfigurableJoint* hold = Grabbing::GrabRigidbody(
      own, arrow, own->transform()->InverseTransformPoint(centre), Vector3(0.0f, 0.0f, z), true);
  hold->projectionDistance = kShaftSlack;
}

void Bodypart::SetProjectionModeInChildren() {
  for (ConfigurableJoint* j : gameObject()->GetComponentsInChildren<ConfigurableJoint>()) {
    if (IsStiffenedOnCut(j->gameObject()->name)) {
      j->angularZMotion = ConfigurableJointMotion::Locked;
      j->angularYMotion = ConfigurableJointMotion::Locked;
      j->angularXMotion = ConfigurableJointMotion::Locked;
    }
    j->projectionMode = JointProjectionMode::PositionAndRotation;
  }
}

void Bodypart::AskPlatformForWinCheck(float currentPlatformInstanceID) {
  Enemy* e = enemy.Get();
  if (!e) return;
  Transform* parent = e->transform()->parent();
  if (!parent) return;
  if (auto* platform = parent->gameObject()->GetComponent<EnemyManager>())
    platform->DelayedCheckWin(currentPlatformInstanceID);
}

Routine Bodypart::DismbeberCoroutine(Ref<Rigidbody> rb, Ref<Bodypart> /*otherLeg*/,
                                     float currentPlatformInstanceID) {
  Ref<MuscleLink> link = GetComponent<MuscleLink>();
  // The joint to the parent bone: taken before the grab adds a second one.
  Ref<ConfigurableJoint> joint = GetComponent<ConfigurableJoint>();
  SetProjectionModeInChildren();
  if (auto* own = GetComponent<Rigidbody>(); own && rb) ThreadOnShaft(own, rb.Get());
  co_await WaitForSeconds(0.1f);

  if (ConfigurableJoint* j = joint.Get()) world().Destroy(j);
  if (MuscleLink* l = link.Get())
    if (Puppet* puppet = l->puppet.Get()) {
      const int index = l->muscleIndex;
      if (index >= 0 && index < static_cast<int>(puppet->muscles.size()))
        puppet->RemoveMuscleRecursive(puppet->muscles[static_cast<size_t>(index)].joint.Get(), true,
                                      true, MuscleRemoveMode::Numb);
    }
  taken = true;
  TakenChildren(true);

  if (Enemy* e = enemy.Get()) {
    Transform* root = e->transform();
    // With every removable part gone, 7 objects remain under the root.
    if (CountDecendants(root) == 7) {
      AskPlatformForWinCheck(currentPlatformInstanceID);
      if (GameObject* mesh = e->meshObj.Get()) mesh->transform()->SetParent(nullptr);
      world().Destroy(root->gameObject());
    }
  }
  if (CompareTag("Head")) {
    DropDead();
    AskPlatformForWinCheck(currentPlatformInstanceID);
  }
}

}  // namespace sk
