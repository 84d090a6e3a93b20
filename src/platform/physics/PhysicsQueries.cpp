// Ray casts and overlap tests: Bullet's broadphase picks the candidates, our
// exact shape tests decide (a sphere contactTest costs ~170x an aabbTest).
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeMath.h"

namespace sk {

namespace {

// A solid on a body has no collision object of its own, so its pose is the body transform times
// frameInBody; triggers and bodiless colliders are read from their own object. No scale is applied
// here because geom already holds world sizes from BuildLeaf.
shapes::WorldShape ShapeOf(const PhysicsWorldImpl& w, const ColliderSlot& c) {
  const btTransform t = (c.body >= 0 && !c.builtTrigger)
                            ? w.bodies[c.body].body->getWorldTransform() * c.frameInBody
                            : c.object->getWorldTransform();
  shapes::WorldShape s;
  s.kind = c.builtShape.kind;
  s.pos = ToGlm(t.getOrigin());
  const btMatrix3x3& m = t.getBasis();
  for (int col = 0; col < 3; ++col) s.axes[col] = ToGlm(m.getColumn(col));
  s.geom = c.geom;
  return s;
}

bool Accepts(const PhysicsWorldImpl& w, const ColliderSlot& c, unsigned mask) {
  // Rejects free slots and colliders not yet synced or disabled. ShapeOf must not see these, as
  // they may have neither a body nor an object to read a pose from.
  if (!c.collider || !c.inSim) return false;
  if (c.builtTrigger && !w.owner->queriesHitTriggers) return false;
  const int layer = c.collider->gameObject()->layer;
  // The range test has to precede the shift, since shifting by a negative count or by 32 and more
  // is undefined. Layer 5 passes when the mask has bit 0x20.
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

/// Calls fn(slot) for each collider of a broadphase proxy that passes the filter.
template <class Fn>
void ForEachCollider(const PhysicsWorldImpl& w, const btBroadphaseProxy* proxy, unsigned mask,
                     Fn&& fn) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  // The second user index says which slot table the first one points into; PlaceOwnObject and
  // AddBody set both.
  if (o->getUserIndex2() == kKindCollider) {
    const int ci = o->getUserIndex();
    if (Accepts(w, w.colliders[ci], mask)) fn(ci);
  } else if (o->getUserIndex2() == kKindBody) {
    // All solids of a body share one proxy, so a hit on its box does not say which of them is
    // near. Attached triggers have their own proxies and are not visited from here.
    for (int ci : w.bodies[o->getUserIndex()].solids)
      if (Accepts(w, w.colliders[ci], mask)) fn(ci);
  }
}

template <class Fn>
struct RayVisitor : btBroadphaseRayCallback {
  const PhysicsWorldImpl& w;
  unsigned mask;
  Fn fn;
  RayVisitor(const PhysicsWorldImpl& world, const btVector3& dir, float length, unsigned m, Fn f)
      : w(world), mask(m), fn(std::move(f)) {
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero. A component of -0.5
      // gives inverse -2 and sign 1, which tells Bullet's slab test to enter through the box's
      // upper bound.
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    // Stays at the full length for the whole cast. It is not shortened after a hit, because
    // RaycastAll needs the farther colliders as well.
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    ForEachCollider(w, proxy, mask, fn);
    return true;
  }
};

template <class Fn>
struct AabbVisitor : btBroadphaseAabbCallback {
  const PhysicsWorldImpl& w;
  unsigned mask;
  Fn fn;
  AabbVisitor(const PhysicsWorldImpl& world, unsigned m, Fn f)
      : w(world), mask(m), fn(std::move(f)) {}
  bool process(const btBroadphaseProxy* proxy) override {
    ForEachCollider(w, proxy, mask, fn);
    return true;
  }
};

/// Runs fn(slot, hit) for every collider hit along the ray; false for a degenerate ray.
template <class Fn>
bool CastRay(PhysicsWorldImpl& w, const Vector3& origin, const Vector3& direction,
             float maxDistance, unsigned mask, Fn&& onHit) {
  const float len2 = glm::dot(direction, direction);
  // The negated comparisons also reject NaN. Directions up to about 1e-6 long count as degenerate,
  // which keeps the division below meaningful.
  if (!(len2 > 1e-12f) || !(maxDistance > 0.0f)) return false;
  w.PrepareQueries();
  const Vector3 d = direction / std::sqrt(len2);
  // An infinite distance times a zero component of d would be NaN, so the end point is computed
  // from a capped length.
  const float length = std::min(maxDistance, PhysicsWorld::kMaxRayLength);
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * length);
  auto test = [&](int ci) {
    const ColliderSlot& c = w.colliders[ci];
    float t;
    Vector3 n;
    if (!shapes::Raycast(ShapeOf(w, c), origin, d, length, t, n)) return;
    RaycastHit hit;
    hit.collider = c.collider;
    hit.distance = t;
    hit.point = origin + d * t;
    hit.normal = n;
    // An attached trigger reports its body too, although its pose comes from its own object.
    hit.rigidbody = c.body >= 0 ? w.bodies[c.body].rb : nullptr;
    onHit(hit);
  };
  RayVisitor<decltype(test)> visitor(w, ToBt(d), length, mask, test);
  w.broadphase->rayTest(from, to, visitor);
  return true;
}

}  // namespace

void PhysicsWorldImpl::PrepareQueries() {
  // Registering or removing components leaves the slots out of date until a sync. Waiting
  // deliveries are then flushed before the query reads anything.
  if (needsSync) {
    Sync();
    DeliverQueued();
  }
  // Both Step and Sync mark the boxes stale, so this also runs after the branch above. Repeated
  // queries between steps pay for one update only.
  if (aabbsStale) {
    dynamics->updateAabbs();
    aabbsStale = false;
  }
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           RaycastHit& hit, unsigned layerMask) const {
  bool any = false;
  RaycastHit best;
  // Starting at infinity lets the first hit win. The strict comparison keeps the earlier one of
  // two equal distances, and the caller's hit stays untouched on a miss.
  best.distance = std::numeric_limits<float>::infinity();
  CastRay(*impl_, origin, direction, maxDistance, layerMask, [&](const RaycastHit& h) {
    if (h.distance < best.distance) {
      best = h;
      any = true;
    }
  });
  if (any) hit = best;
  return any;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit) const {
  return Raycast(origin, direction, kInfinity, hit, Layers::kDefaultRaycastMask);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, unsigned layerMask) const {
  std::vector<RaycastHit> hits;
  CastRay(*impl_, origin, direction, maxDistance, layerMask,
          [&](const RaycastHit& h) { hits.push_back(h); });
  // Candidates arrive in broadphase order, so they are sorted near to far. The order among equal
  // distances is unspecified, as std::sort is not stable.
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

void PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, std::vector<Collider*>& out,
                                 unsigned layerMask) const {
  out.clear();
  // A negative or NaN radius leaves the list empty, since it was cleared first; zero is let
  // through.
  if (!(radius >= 0.0f)) return;
  PhysicsWorldImpl& w = *impl_;
  w.PrepareQueries();
  auto test = [&](int ci) {
    if (shapes::OverlapsSphere(ShapeOf(w, w.colliders[ci]), centre, radius))
      out.push_back(w.colliders[ci].collider);
  };
  AabbVisitor<decltype(test)> visitor(w, layerMask, test);
  const btVector3 r(radius, radius, radius);
  w.broadphase->aabbTest(ToBt(centre) - r, ToBt(centre) + r, visitor);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& centre, float radius,
                                                   unsigned layerMask) const {
  std::vector<Collider*> out;
  OverlapSphere(centre, radius, out, layerMask);
  return out;
}

void PhysicsWorld::OverlapBox(const Vector3& centre, const Vector3& halfExtents,
                              const Quaternion& rotation, std::vector<Collider*>& out,
                              unsigned layerMask) const {
  out.clear();
  PhysicsWorldImpl& w = *impl_;
  w.PrepareQueries();
  // mat3_cast expects a unit quaternion, hence the normalize. The columns are the box's axes in
  // world space.
  const glm::mat3 axes = glm::mat3_cast(glm::normalize(rotation));
  const Vector3 half = glm::abs(halfExtents);
  Vector3 reach(0.0f);
  // Half size of the world-aligned box around the rotated one. Half extents (2, 1, 1) turned 90
  // degrees about z give a reach of (1, 2, 1).
  for (int col = 0; col < 3; ++col) reach += glm::abs(axes[col]) * half[col];
  auto test = [&](int ci) {
    if (shapes::OverlapsBox(ShapeOf(w, w.colliders[ci]), centre, axes, half))
      out.push_back(w.colliders[ci].collider);
  };
  AabbVisitor<decltype(test)> visitor(w, layerMask, test);
  w.broadphase->aabbTest(ToBt(centre - reach), ToBt(centre + reach), visitor);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& centre, const Vector3& halfExtents,
                                                const Quaternion& rotation,
                                                unsigned layerMask) const {
  std::vector<Collider*> out;
  OverlapBox(centre, halfExtents, rotation, out, layerMask);
  return out;
}

}  // namespace sk
