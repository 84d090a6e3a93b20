/*
 * Collects the targets of a shot while the player aims and hands them over on release. Each active
 * physics step casts one ray: a body part is first timed and then, after a long enough rest,
 * offered to its Bodypart through the topmost bone, while a prop joins the list at once. In
 * explosive mode the step just moves the stored point. The order of the list matters, since the
 * impaling arrow visits its targets in that order.
 */
#include "aim/CrosshairRaycast.h"

#include <algorithm>

#include "aim/ArrowsManager.h"
#include "enemies/Bodypart.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "props/Interactable.h"

namespace sk {

namespace {

bool IsBodypartTag(const std::string& tag) {
  return tag == "Arm" || tag == "Leg" || tag == "Chest" || tag == "Head";
}

bool IsPropTag(const std::string& tag) { return tag == "Barrel" || tag == "Link"; }

bool Contains(const std::vector<Ref<Transform>>& list, const Transform* t) {
  return std::any_of(list.begin(), list.end(), [t](const Ref<Transform>& r) { return r == t; });
}

}  // namespace

void CrosshairRaycast::Start() { bodypartsTransforms.clear(); }

bool CrosshairRaycast::CastAimingRay(RaycastHit& hit) const {
  Camera* cam = Camera::main(world());
  if (!cam) return false;
  const Ray ray = cam->ScreenPointToRay(transform()->position());
  return PhysicsWorld::Of(world()).Raycast(ray.origin, ray.direction, PhysicsWorld::kInfinity, hit,
                                           Layers::kDefaultRaycastMask);
}

void CrosshairRaycast::FixedUpdate() {
  if (!active) return;
  if (explosive)
    ExplosiveUpdate();
  else
    ImpaleUpdate();
}

void CrosshairRaycast::ImpaleUpdate() {
  RaycastHit hit;
  if (CastAimingRay(hit) && hit.collider) {
    GameObject* h = hit.collider->gameObject();
    if (IsBodypartTag(h->tag))
      HoldTiming(h);
    else if (IsPropTag(h->tag))
      LockProp(h->transform());
  }
  // Runs on steps that met no body part too. The last measured hold still stands then, so a part
  // that refused the lock is offered again.
  TryLock(hit);
}

// The clock belongs to the bone hit, not to its whole limb: sliding from a lower bone to the upper
// one starts again at zero. A step that misses leaves the clock alone, so a return to the same
// bone counts from the first touch.
void CrosshairRaycast::HoldTiming(GameObject* part) {
  // Kept in double because a float loses fine steps as game time grows: near 10000 s its
  // neighbouring values are about 0.001 s apart.
  const double now = world().time().timeDouble();
  if (currentLockedPart && currentLockedPart.Get() == part) {
    lockedDuration = static_cast<float>(now - timeOfLockExact_);
    return;
  }
  currentLockedPart = part;
  timeOfLockExact_ = now;
  timeOfLock = static_cast<float>(now);
  lockedDuration = 0.0f;
}

void CrosshairRaycast::LockProp(Transform* prop) {
  auto* interactable = prop->gameObject()->GetComponent<Interactable>();
  if (!interactable) return;
  // Either test keeps a prop from entering the list twice, as the ray rests on it for many steps.
  if (interactable->IsLocked() || Contains(bodypartsTransforms, prop)) return;
  bodypartsTransforms.push_back(prop);
  interactable->Lock();
}

void CrosshairRaycast::TryLock(const RaycastHit& hit) {
  // Steps of 0.02 s are not exact in binary: a hold of exactly the threshold
  // may come out a hair short, so the test allows far less than a step.
  // Written so that a NaN on either side fails it.
  constexpr float kTimeSlack = 1e-5f;
  // With the default 0.1 s, five steps of 0.02 s pass and four, 0.08 s, do not.
  if (!(lockedDuration + kTimeSlack >= lockedDurationThreshold)) return;
  GameObject* part = currentLockedPart.Get();
  if (!part) return;
  Transform* r = GetParentBodypart(part);
  Bodypart* b = r->gameObject()->GetComponent<Bodypart>();
  if (!b || b->locked || b->taken || b->willBeTaken) return;
  if (Contains(bodypartsTransforms, r)) return;
  if (b->EnemyLock(hit)) {
    bodypartsTransforms.push_back(r);
    // With no current part the null test above stops later calls, although lockedDuration keeps
    // its old value until HoldTiming next sets it to zero.
    currentLockedPart.Reset();
  }
}

// For ancestors tagged Chest, Arm, Arm from the top down, the lower Arm yields the upper one,
// because the next parent's tag differs. A bone without a parent is returned as it is.
Transform* CrosshairRaycast::GetParentBodypart(GameObject* bodypart) {
  Transform* t = bodypart->transform();
  if (!t->parent()) return t;
  for (Transform* p = t->parent(); p; p = t->parent()) {
    if (p->gameObject()->tag != t->gameObject()->tag) return t;
    t = p;
  }
  // A cut part hangs on its arrow or lies loose at the scene root: no content fault.
  if (const Bodypart* cut = t->gameObject()->GetComponent<Bodypart>(); cut && cut->taken) return t;
  Log::Warning("CrosshairRaycast on '" + gameObject()->name + "': every parent of '" +
               bodypart->name + "' up to the scene root is tagged \"" + bodypart->tag +
               "\"; taking '" + t->gameObject()->name + "' as the body part");
  return t;
}

void CrosshairRaycast::ExplosiveUpdate() {
  RaycastHit hit;
  // A miss keeps the previous point, so a release over empty space fires at the last surface the
  // ray met.
  if (CastAimingRay(hit)) explosivePosition = hit.point;
}

void CrosshairRaycast::Shoot() {
  ArrowsManager* quiver = arrowsManager.Get();
  if (explosive) {
    if (quiver) quiver->Shoot(explosivePosition);
    return;
  }
  std::vector<Ref<Transform>> targets;
  for (const Ref<Transform>& entry : bodypartsTransforms) {
    Transform* t = entry.Get();
    if (!t) continue;
    GameObject* go = t->gameObject();
    const Bodypart* bp = go->GetComponent<Bodypart>();
    // Locks can be lost between locking and release, so parts are tested again here; props need
    // just their component. Destroyed entries were skipped above.
    if ((bp && bp->locked) || go->GetComponent<Interactable>()) targets.push_back(t);
  }
  if (quiver) quiver->Shoot(targets);
  bodypartsTransforms.clear();
}

}  // namespace sk
