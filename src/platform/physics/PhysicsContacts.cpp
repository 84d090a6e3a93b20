// Trigger and contact pairs: found from Bullet's manifolds, diffed step to
// step, delivered to the components of the objects involved.
#include <algorithm>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

namespace {

// A new pair needs its shapes this close (m); an existing one lasts while
// Bullet keeps any contact point for it.
constexpr float kTouchDistance = 0.005f;

uint64_t PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
}
int First(uint64_t key) { return static_cast<int>(key >> 32); }
int Second(uint64_t key) { return static_cast<int>(key & 0xffffffffu); }

}  // namespace

int PhysicsWorldImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex2() == kKindCollider) return o->getUserIndex();
  if (o->getUserIndex2() != kKindBody) return -1;
  const BodySlot& b = bodies[o->getUserIndex()];
  if (b.solids.empty()) return -1;
  if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return b.solids[0];
  return b.solids[childIndex];
}

void PhysicsWorldImpl::UpdatePairs() {
  // No narrowphase pass, no manifold made or dropped and no collider moved
  // between bodies since the last scan: it would find what it found then.
  if (!pairsEdited && !contactMapDirty && dispatcher->manifoldChanges() == scannedManifolds)
    return;
  scannedManifolds = dispatcher->manifoldChanges();
  contactMapDirty = false;
  found.clear();
  auto add = [this](int c0, int c1, float distance) {
    if (c0 < 0 || c1 < 0 || c0 == c1) return;
    const ColliderSlot& a = colliders[c0];
    const ColliderSlot& b = colliders[c1];
    if (!a.collider || !b.collider) return;
    if (a.body >= 0 && a.body == b.body) return;  // parts of one body
    found.push_back({PairKey(c0, c1), distance, a.builtTrigger || b.builtTrigger});
  };
  auto isCompound = [this](const btCollisionObject* o) {
    return o->getUserIndex2() == kKindBody && bodies[o->getUserIndex()].solids.size() > 1;
  };
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!isCompound(o0) && !isCompound(o1)) {
      float d = m->getContactPoint(0).getDistance();
      for (int p = 1; p < points; ++p) d = std::min(d, m->getContactPoint(p).getDistance());
      add(ColliderOf(o0, -1), ColliderOf(o1, -1), d);
      continue;
    }
    // Compound children are told apart by the child index on each point.
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      add(ColliderOf(o0, pt.m_index0), ColliderOf(o1, pt.m_index1), pt.getDistance());
    }
  }
  // The same manifolds as last step against the pairs that step left: the
  // diff below would keep every pair and queue nothing (the usual case once
  // everything rests).
  auto same = [](const ContactPair& x, const ContactPair& y) {
    return x.key == y.key && x.trigger == y.trigger &&
           std::memcmp(&x.distance, &y.distance, sizeof(float)) == 0;
  };
  if (!pairsEdited &&
      std::equal(found.begin(), found.end(), lastFound.begin(), lastFound.end(), same))
    return;
  lastFound = found;
  pairsEdited = false;
  std::sort(found.begin(), found.end(),
            [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
  size_t w = 0;
  for (size_t r = 0; r < found.size(); ++r) {
    if (w > 0 && found[w - 1].key == found[r].key) {
      found[w - 1].distance = std::min(found[w - 1].distance, found[r].distance);
    } else {
      found[w++] = found[r];
    }
  }
  found.resize(w);

  // Set difference against the pairs of the previous step.
  next.clear();
  size_t i = 0, k = 0;
  while (i < found.size() || k < pairs.size()) {
    if (k == pairs.size() || (i < found.size() && found[i].key < pairs[k].key)) {
      const ContactPair& p = found[i++];
      if (p.distance > kTouchDistance) continue;
      next.push_back(p);
      const auto type =
          p.trigger ? PhysicsEvent::Type::TriggerEnter : PhysicsEvent::Type::CollisionEnter;
      QueueEvent(type, First(p.key), Second(p.key));
      QueueEvent(type, Second(p.key), First(p.key));
    } else if (i == found.size() || pairs[k].key < found[i].key) {
      const ContactPair& p = pairs[k++];
      if (!p.trigger) continue;
      QueueEvent(PhysicsEvent::Type::TriggerExit, First(p.key), Second(p.key));
      QueueEvent(PhysicsEvent::Type::TriggerExit, Second(p.key), First(p.key));
    } else {
      next.push_back(pairs[k]);
      ++i;
      ++k;
    }
  }
  pairs.swap(next);
}

void PhysicsWorldImpl::ExitPairs(int ci, bool destroyed) {
  bool any = false;
  for (const ContactPair& p : pairs) {
    const int a = First(p.key), b = Second(p.key);
    if (a != ci && b != ci) continue;
    any = true;
    if (!p.trigger) continue;
    const int other = a == ci ? b : a;
    QueueEvent(PhysicsEvent::Type::TriggerExit, other, ci);
    if (!destroyed) QueueEvent(PhysicsEvent::Type::TriggerExit, ci, other);
  }
  if (!any) return;
  pairsEdited = true;
  pairs.erase(std::remove_if(
                  pairs.begin(), pairs.end(),
                  [ci](const ContactPair& p) { return First(p.key) == ci || Second(p.key) == ci; }),
              pairs.end());
}

void PhysicsWorldImpl::QueueEvent(PhysicsEvent::Type type, int receiver, int other) {
  const ColliderSlot& r = colliders[receiver];
  const ColliderSlot& o = colliders[other];
  if (!r.collider || !o.collider) return;
  PhysicsEvent e{type, Ref<Collider>(r.collider), Ref<Collider>(o.collider), {}, {}};
  if (r.body >= 0 && bodies[r.body].rb) {
    GameObject* bodyObject = bodies[r.body].rb->gameObject();
    if (bodyObject != r.collider->gameObject()) e.receiverBodyObject = bodyObject;
  }
  if (o.body >= 0 && bodies[o.body].rb) e.otherBody = bodies[o.body].rb;
  queue.push_back(e);
}

void PhysicsWorldImpl::DeliverQueued() {
  if (queue.empty()) return;
  // Callbacks may cause more deliveries (a query syncs, a sync exits a pair):
  // each nesting level has its own buffers.
  if (static_cast<int>(delivering.size()) <= deliverDepth) {
    delivering.emplace_back();
    receivers.emplace_back();
  }
  std::vector<PhysicsEvent>& batch = delivering[deliverDepth];
  std::vector<Component*>& targets = receivers[deliverDepth];
  batch.swap(queue);
  ++deliverDepth;
  for (const PhysicsEvent& e : batch) {
    Collider* self = e.receiver.Get();
    Collider* other = e.other.Get();
    if (!self || !other) continue;
    const Collision collision{other, e.otherBody.Get(), other->gameObject()};
    for (GameObject* go : {self->gameObject(), e.receiverBodyObject.Get()}) {
      if (!go || !go->activeInHierarchy() || go->destroyRequested()) continue;
      targets.clear();
      go->GetComponents<Component>(targets);
      for (Component* c : targets) {
        switch (e.type) {
          case PhysicsEvent::Type::TriggerEnter:
            c->OnTriggerEnter(other);
            break;
          case PhysicsEvent::Type::TriggerExit:
            c->OnTriggerExit(other);
            break;
          case PhysicsEvent::Type::CollisionEnter:
            c->OnCollisionEnter(collision);
            break;
        }
      }
    }
  }
  --deliverDepth;
  batch.clear();
}

}  // namespace sk
