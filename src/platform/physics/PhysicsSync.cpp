// The step: scene -> Bullet before it, Bullet -> scene after it.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

namespace {

// Smallest half extent or radius. It keeps flat or zero-scaled shapes at a volume above zero,
// which RebuildBody needs when it divides by the total.
constexpr float kMinExtent = 1e-4f;
constexpr float kBoxMargin = 0.04f;
// Distance within which two collider frames count as the same; NearlyEqual compares it squared.
constexpr float kPoseTolerance = 1e-4f;

float MaxComp(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinComp(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }

/// The leaf shape at world size; geom gets the sizes the queries use.
std::unique_ptr<btCollisionShape> BuildLeaf(const ColliderShape& s, const Vector3& scale,
                                            Vector3& geom) {
  // A mirrored (negative) scale gives the same shape as the positive one.
  const Vector3 a = glm::abs(scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      // dims holds full sizes. Size (1, 2, 0) at scale (2, 1, 1) becomes half extents (1, 1,
      // 0.0001).
      Vector3 half = glm::max(glm::abs(s.dims) * a * 0.5f, Vector3(kMinExtent));
      // With a smallest half extent of 0.1 the margin becomes 0.02; from 0.2 upwards it is the
      // full 0.04.
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet's box margin is carved out of the extents; thin boxes need a thin one.
      box->setMargin(std::min(kBoxMargin, 0.2f * MinComp(half)));
      geom = half;
      return box;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere stays round under uneven scale by taking the largest component: radius 0.5 at
      // scale (1, 3, 2) becomes 1.5.
      float r = std::max(std::abs(s.dims.x) * MaxComp(a), kMinExtent);
      geom = Vector3(r, 0.0f, 0.0f);
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(static_cast<int>(s.dims.z), 0, 2);
      // The radius grows with the larger of the two scales across the axis, while the height
      // follows the scale along it.
      float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      float r = std::max(std::abs(s.dims.x) * across, kMinExtent);
      // dims.y is the full height with both caps, while Bullet wants only the straight part.
      // Height 2 and radius 0.5 leave 1; a height below two radii leaves 0, a plain ball.
      float seg = std::max(0.0f, std::abs(s.dims.y) * a[axis] - 2.0f * r);
      // Packed as radius, half of the straight part, axis. Volume reads the same layout, so the
      // two must change together.
      geom = Vector3(r, 0.5f * seg, static_cast<float>(axis));
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, seg);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, seg);
      return std::make_unique<btCapsuleShape>(r, seg);
    }
  }
  return nullptr;
}

// Works on the half sizes in geom and serves as a mass weight, which treats all solids of a body
// as equally dense. A box with half extents of 0.5 gives 1.
float Volume(ColliderShape::Kind kind, const Vector3& g) {
  constexpr float kPi = 3.14159265f;
  switch (kind) {
    case ColliderShape::Kind::Box:
      return 8.0f * g.x * g.y * g.z;
    case ColliderShape::Kind::Sphere:
      return 4.0f / 3.0f * kPi * g.x * g.x * g.x;
    case ColliderShape::Kind::Capsule:
      return kPi * g.x * g.x * 2.0f * g.y + 4.0f / 3.0f * kPi * g.x * g.x * g.x;
  }
  return 1.0f;
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
  // q and -q are the same rotation, hence the absolute value. The limit allows an angle of roughly
  // a thousandth of a radian.
  return std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 2e-7f;
}

btTransform ColliderFrame(const Collider* c) {
  const Transform* t = c->transform();
  // The centre goes through the full transform and so includes scale, but the frame itself is
  // rigid: the scale of the shape is baked in by BuildLeaf.
  return btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(c->center)));
}

/// Bullet damping d with (1 - d)^dt = 1 / (1 + drag·dt): the same decay per step.
float DampingFor(float drag, float dt) {
  if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
  // Drag 1 at dt 0.02 gives d = 1 - 1.02^-50, about 0.63; Bullet's (1 - d)^0.02 is then 0.98 = 1 /
  // 1.02 per step.
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Keeps the order of the remaining entries. The result says whether the value was present, which
// Detach uses to tell a solid from a trigger.
template <class V>
bool Erase(V& v, int value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

}  // namespace

// ---- the step ----------------------------------------------------------------

void PhysicsWorldImpl::Step(float dt) {
  Sync();
  // At most one substep, as long as dt itself, so Bullet carries no leftover time and does not
  // interpolate poses.
  dynamics->stepSimulation(dt, 1, dt);
  // The bodies have moved since their boxes were computed, so the next query has to refresh them.
  aabbsStale = true;
  // Joint work comes before WriteBack so that a pose changed here still reaches the scene in this
  // step.
  ProjectJoints();
  CheckBreaks();
  WriteBack();
  // Triggers follow the final body poses, and have to be in place before the pairs are updated.
  PlaceAttachedTriggers();
  UpdatePairs();
  // Deliveries come last, once WriteBack has stored the stepped poses in the transforms.
  DeliverBreaks();
  DeliverQueued();
}

void PhysicsWorldImpl::Sync() {
  // Bodies first: this settles which are wanted in the world. The collider pass then fills their
  // solid lists and marks changed shapes, and only after it is each body rebuilt, once, however
  // many of its colliders changed.
  SyncBodies();
  SyncColliders();
  for (int bi = 0; bi < static_cast<int>(bodies.size()); ++bi) {
    BodySlot& b = bodies[bi];
    if (b.rb && b.wantSim && (b.shapeDirty || !b.inWorld)) RebuildBody(bi);
  }
  // Replaced shapes can be freed only now, since bodies and compounds may point at them until the
  // rebuild above.
  retired.clear();
  // Needs the centre-of-mass frames from the rebuild, and has to precede the triggers, which are
  // placed relative to the bodies.
  SyncBodyPoses();
  PlaceAttachedTriggers();
  SyncJoints();
  hierarchyDirty = false;
  needsSync = false;
  aabbsStale = true;
}

// ---- bodies --------------------------------------------------------------------

void PhysicsWorldImpl::SyncBodies() {
  const float dt = FixedDt();
  for (int bi = 0; bi < static_cast<int>(bodies.size()); ++bi) {
    BodySlot& b = bodies[bi];
    if (!b.rb) continue;
    ApplyBodySettings(b, dt);
    // Only records the wish. Adding waits for Sync, when the body's solids are known, but a
    // deactivated body leaves at once.
    b.wantSim = b.rb->gameObject()->activeInHierarchy();
    if (!b.wantSim && b.inWorld) RemoveBodyFromWorld(bi);
  }
}

// Pushes the current Rigidbody fields into Bullet without waiting for the next sync, then hands
// out the body. Returns null for an invalid or freed slot.
btRigidBody* PhysicsWorldImpl::Prepare(int slot) {
  if (slot < 0 || slot >= static_cast<int>(bodies.size()) || !bodies[slot].rb) return nullptr;
  ApplyBodySettings(bodies[slot], FixedDt());
  return bodies[slot].body.get();
}

void PhysicsWorldImpl::ApplyMass(BodySlot& b) {
  // A kinematic body must keep zero mass. Its mass is applied when it turns dynamic again.
  if (b.applied.isKinematic) return;
  float m = b.applied.mass;
  // unitInertia is per kilogram, so a new mass needs no rebuild: 0.1 at 5 kg gives 0.5.
  b.body->setMassProps(m, b.unitInertia * m);
  // Bullet caches the inverse inertia in world space, and setMassProps does not refresh that
  // cache.
  b.body->updateInertiaTensor();
}

void PhysicsWorldImpl::ApplySleepThresholds(BodySlot& b) {
  // Kinetic energy per kg, E = v²/2 = ω²·(I/m)/2, turned into Bullet's speed
  // thresholds; the largest moment makes the angular one the stricter.
  const float e = std::max(0.0f, b.applied.sleepThreshold);
  const float k2 = std::max(b.unitInertia.x(), std::max(b.unitInertia.y(), b.unitInertia.z()));
  // A threshold of 0.005 gives 0.1 for linear speed and, with a moment of 0.1, about 0.32 rad/s.
  // RebuildBody keeps the moments above zero, so the division holds.
  b.body->setSleepingThresholds(std::sqrt(2.0f * e), std::sqrt(2.0f * e / k2));
}

void PhysicsWorldImpl::ApplyBodySettings(BodySlot& b, float dt) {
  const Rigidbody* rb = b.rb;
  BodySettings s;
  // Written so that a zero, negative or NaN mass falls back to the minimum; Bullet would take zero
  // mass as static.
  s.mass = rb->mass > 1e-4f ? rb->mass : 1e-4f;
  s.drag = rb->drag;
  s.angularDrag = rb->angularDrag;
  s.useGravity = rb->useGravity;
  s.isKinematic = rb->isKinematic;
  s.constraints = static_cast<uint32_t>(rb->constraints);
  s.sleepThreshold = rb->sleepThreshold;
  // Part of the settings because the damping depends on it: a new step length must reapply
  // everything.
  s.dt = dt;
  if (b.appliedValid && s == b.applied) return;
  const bool first = !b.appliedValid;
  const bool kinematicChanged = first || s.isKinematic != b.applied.isKinematic;
  b.applied = s;
  b.appliedValid = true;

  btRigidBody* body = b.body.get();
  body->setDamping(DampingFor(s.drag, s.dt), DampingFor(s.angularDrag, s.dt));
  int flags = body->getFlags();
  // Without this flag Bullet would overwrite the body's own gravity with the world's when the body
  // is added again.
  body->setFlags(s.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                              : flags | BT_DISABLE_WORLD_GRAVITY);
  // Bullet keeps this as an acceleration and multiplies it by the mass again in setMassProps, so
  // the later ApplyMass stays consistent.
  body->setGravity(s.useGravity ? gravity : btVector3(0, 0, 0));
  auto free = [&](RigidbodyConstraints f) {
    return (s.constraints & static_cast<uint32_t>(f)) ? 0.0f : 1.0f;
  };
  using RC = RigidbodyConstraints;
  body->setLinearFactor(
      btVector3(free(RC::FreezePositionX), free(RC::FreezePositionY), free(RC::FreezePositionZ)));
  body->setAngularFactor(
      btVector3(free(RC::FreezeRotationX), free(RC::FreezeRotationY), free(RC::FreezeRotationZ)));
  // Bullet's factors scale forces and impulses only: drop what already moves on a frozen axis.
  body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
  body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
  ApplySleepThresholds(b);

  if (!kinematicChanged) {
    ApplyMass(b);
    return;
  }
  const bool wasInWorld = b.inWorld;
  if (wasInWorld) {
    // Bullet sorts a body into its moving set and its collision group when it is added, so a
    // switch between kinematic and dynamic has to take it out and put it back.
    dynamics->removeRigidBody(body);
    b.inWorld = false;
  }
  int cf = body->getCollisionFlags();
  if (s.isKinematic) {
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    // Zero mass marks a body static; a kinematic one must stay in the moving set.
    body->setCollisionFlags((cf | btCollisionObject::CF_KINEMATIC_OBJECT) &
                            ~btCollisionObject::CF_STATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // With equal start and end poses Bullet derives no velocity for the first kinematic step.
    body->setInterpolationWorldTransform(body->getWorldTransform());
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(
        cf & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    ApplyMass(b);
    if (!first) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Has to be forced: the normal setter does not leave DISABLE_DEACTIVATION, which the kinematic
    // branch sets.
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0.0f);
  }
  if (wasInWorld) AddBodyToWorld(b);
}

void PhysicsWorldImpl::AddBodyToWorld(BodySlot& b) {
  int g = b.applied.isKinematic ? group::kKinematic : group::kDynamic;
  // Without solids the body has an empty shape and collides with nothing, but it still moves under
  // forces and joints.
  int mask = b.solids.empty() ? 0 : group::MaskOf(g);
  dynamics->addRigidBody(b.body.get(), g, mask);
  // Bullet skips sleeping bodies when it derives kinematic velocities from poses, so this one must
  // not fall asleep.
  if (b.applied.isKinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
  orderDirty = true;
}

void PhysicsWorldImpl::RemoveBodyFromWorld(int bi) {
  BodySlot& b = bodies[bi];
  // Constraints point at the body, so they leave before it does.
  for (auto& j : joints)
    if (j.joint && j.constraint && (j.a == bi || j.b == bi)) RemoveConstraint(j);
  if (b.inWorld) dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
  // Lets go of the collider shapes, which may be retired while the body is out. The dirty flag
  // makes its return go through RebuildBody.
  b.body->setCollisionShape(&emptyShape);
  b.shapeDirty = true;
  orderDirty = true;
}

void PhysicsWorldImpl::RebuildBody(int bi) {
  BodySlot& b = bodies[bi];
  contactMapDirty = true;
  btRigidBody* body = b.body.get();
  if (b.inWorld) {
    dynamics->removeRigidBody(body);
    b.inWorld = false;
  }
  btCollisionShape* shape = &emptyShape;
  std::unique_ptr<btCompoundShape> compound;
  // Frame of the centre of mass within the object. Bullet's body origin is this centre, so object
  // pose times com is the body pose, and com's inverse leads back.
  btTransform com = btTransform::getIdentity();
  btVector3 inertia(0.1f, 0.1f, 0.1f);  // a 0.5 m ball, when no collider gives a shape
  if (b.solids.size() == 1) {
    ColliderSlot& c = colliders[b.solids[0]];
    // Box, sphere and capsule have their centre of mass at their own origin, so a single solid
    // needs no compound: its frame becomes the body frame.
    com = c.relObj;
    c.frameInBody.setIdentity();
    shape = c.shape.get();
    shape->calculateLocalInertia(1.0f, inertia);
  } else if (b.solids.size() > 1) {
    const int n = static_cast<int>(b.solids.size());
    // The child bounding tree is built only for more than 8 children.
    compound = std::make_unique<btCompoundShape>(n > 8, n);
    std::vector<btScalar> masses(b.solids.size());
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
      ColliderSlot& c = colliders[b.solids[i]];
      masses[i] = Volume(c.builtShape.kind, c.geom);
      total += masses[i];
      compound->addChildShape(c.relObj, c.shape.get());
    }
    // Volumes 1 and 3 become masses 0.25 and 0.75.
    for (auto& m : masses) m /= total;  // inertia per kg
    btTransform principal;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const btTransform toCom = principal.inverse();
    for (int i = 0; i < n; ++i) {
      ColliderSlot& c = colliders[b.solids[i]];
      // The children were added in object space to find the centre of mass. They now move into the
      // frame around it, in the same index order, and the compound's bounds are recomputed once
      // afterwards.
      c.frameInBody = toCom * c.relObj;
      compound->updateChildTransform(i, c.frameInBody, false);
    }
    compound->recalculateLocalAabb();
    com = principal;
    shape = compound.get();
  }
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6f));
  // Triggers add no mass, but their frames are relative to the centre of mass, which may just have
  // moved.
  for (int ci : b.triggers) colliders[ci].frameInBody = com.inverse() * colliders[ci].relObj;
  body->setCollisionShape(shape);
  // The old compound dies here, which is why the body had to get its new shape first.
  b.compound = std::move(compound);
  b.com = com;
  b.unitInertia = inertia;
  ApplyMass(b);
  ApplySleepThresholds(b);
  Transform* t = b.rb->transform();
  btTransform world = RigidPose(t) * com;
  body->setWorldTransform(world);
  body->setInterpolationWorldTransform(world);
  // The pose was taken from the transform just now, so SyncBodyPoses need not place the body
  // again.
  b.seenVersion = t->poseVersion();
  ++b.generation;
  b.shapeDirty = false;
  AddBodyToWorld(b);
}

void PhysicsWorldImpl::SyncBodyPoses() {
  for (BodySlot& b : bodies) {
    if (!b.rb || !b.inWorld) continue;
    btRigidBody* body = b.body.get();
    Transform* t = b.rb->transform();
    const uint64_t v = t->poseVersion();
    const bool kinematic = b.applied.isKinematic;
    if (v != b.seenVersion) {
      // The transform (or a parent) was moved: place the body there.
      btTransform world = RigidPose(t) * b.com;
      body->setWorldTransform(world);
      body->setInterpolationWorldTransform(world);
      if (!kinematic) body->activate(true);
      dynamics->updateSingleAabb(body);
      b.seenVersion = v;
    }
    if (b.moveP || b.moveR) {
      // Move targets refer to the object's origin, not the centre of mass. With an unrotated
      // centre 0.5 above it, moving the object to y = 2 puts the body at 2.5. A part without a
      // request keeps the body's current value.
      btTransform obj = body->getWorldTransform() * b.com.inverse();
      if (b.moveP) obj.setOrigin(ToBt(b.movePos));
      if (b.moveR) obj.setRotation(ToBt(glm::normalize(b.moveRot)));
      btTransform world = obj * b.com;
      body->setWorldTransform(world);
      // A kinematic body keeps its previous pose as the interpolation start:
      // Bullet turns the difference into its velocity for this step.
      if (!kinematic) {
        body->setInterpolationWorldTransform(world);
        body->activate(true);
      }
      // Tells WriteBack to store a kinematic body's pose, which the transform does not have yet.
      b.movedThisStep = true;
      b.moveP = b.moveR = false;
    }
  }
}

void PhysicsWorldImpl::PlaceAttachedTriggers() {
  for (BodySlot& b : bodies) {
    if (!b.rb || !b.inWorld || b.triggers.empty()) continue;
    const btTransform& w = b.body->getWorldTransform();
    for (int ci : b.triggers) {
      ColliderSlot& c = colliders[ci];
      // Triggers are separate collision objects, so Bullet does not carry them along with the
      // body.
      if (c.objectInWorld) c.object->setWorldTransform(w * c.frameInBody);
    }
  }
}

void PhysicsWorldImpl::ResortOrder() {
  writeOrder.clear();
  for (int bi = 0; bi < static_cast<int>(bodies.size()); ++bi) {
    BodySlot& b = bodies[bi];
    if (!b.rb) continue;
    int depth = 0;
    for (const Transform* p = b.rb->transform()->parent(); p; p = p->parent()) ++depth;
    b.depth = depth;
    writeOrder.push_back(bi);
  }
  // Roots have depth 0, their children 1, and so on; equal depths fall back to slot order to keep
  // the result deterministic.
  std::sort(writeOrder.begin(), writeOrder.end(), [this](int x, int y) {
    return bodies[x].depth != bodies[y].depth ? bodies[x].depth < bodies[y].depth : x < y;
  });
  orderDirty = false;
}

void PhysicsWorldImpl::WriteBack() {
  if (orderDirty) ResortOrder();
  // Parents are written before children so that a child's world pose is not
  // moved by its parent's write. If the hierarchy changed under us, a second
  // pass in the new order repairs it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int bi : writeOrder) {
      BodySlot& b = bodies[bi];
      if (!b.rb || !b.inWorld) continue;
      Transform* t = b.rb->transform();
      // A sleeping dynamic body is written only if something moved its transform, such as a
      // parent's write; it is then pulled back to its simulated pose.
      bool write = b.applied.isKinematic
                       ? b.movedThisStep
                       : (b.body->isActive() || t->poseVersion() != b.seenVersion);
      if (write) {
        btTransform obj = b.body->getWorldTransform() * b.com.inverse();
        t->SetPositionAndRotation(ToGlm(obj.getOrigin()), ToGlm(obj.getRotation()));
      }
      // Taken after the body's own write, so a later write that shifts it shows up as a different
      // version in the check below.
      b.stamp = t->poseVersion();
    }
    bool intact = true;
    for (int bi : writeOrder) {
      const BodySlot& b = bodies[bi];
      if (b.rb && b.inWorld && b.rb->transform()->poseVersion() != b.stamp) {
        intact = false;
        break;
      }
    }
    if (intact) break;
    ResortOrder();
  }
  for (int bi : writeOrder) {
    BodySlot& b = bodies[bi];
    if (!b.rb || !b.inWorld) continue;
    const uint64_t v = b.rb->transform()->poseVersion();
    const bool moved = v != b.seenVersion;
    // Marks the writes above as known. Otherwise the next sync would take simulated motion for an
    // edit and place the body again.
    b.seenVersion = v;
    b.movedThisStep = false;
    // The sync took its colliders' versions this step; nothing under an
    // unmoved body has moved since (only bodies are written in between).
    if (!moved) continue;
    // Colliders move with their body, and without this SyncColliders would work through each of
    // them after every step.
    for (int ci : b.solids)
      colliders[ci].seenVersion = colliders[ci].collider->transform()->poseVersion();
    for (int ci : b.triggers)
      colliders[ci].seenVersion = colliders[ci].collider->transform()->poseVersion();
  }
}

// ---- colliders -----------------------------------------------------------------

int PhysicsWorldImpl::ResolveBody(const ColliderSlot& c) const {
  const Collider* col = c.collider;
  // Shortcut for a collider on its body's own object: no nearer body can exist. A changed
  // hierarchy disables it.
  if (!hierarchyDirty && c.body >= 0 && bodies[c.body].rb &&
      bodies[c.body].rb->gameObject() == col->gameObject())
    return c.body;
  // Walks up from the collider's own object, so the nearest Rigidbody wins. The result -1 means
  // the collider stands on its own.
  for (const Transform* p = col->transform(); p; p = p->parent())
    if (const Rigidbody* rb = p->gameObject()->GetComponent<Rigidbody>()) return rb->slot_;
  return -1;
}

void PhysicsWorldImpl::Detach(int ci) {
  ColliderSlot& c = colliders[ci];
  contactMapDirty = true;
  if (c.body >= 0 && bodies[c.body].rb) {
    BodySlot& b = bodies[c.body];
    // Losing a solid changes mass distribution and shape; losing a trigger does not.
    if (Erase(b.solids, ci)) b.shapeDirty = true;
    Erase(b.triggers, ci);
  }
  if (c.objectInWorld) {
    dynamics->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
  c.body = -1;
}

void PhysicsWorldImpl::PlaceOwnObject(int ci, const btTransform& frame, bool rebuild) {
  ColliderSlot& c = colliders[ci];
  const bool attached = c.body >= 0;
  const int g =
      c.builtTrigger ? (attached ? group::kTriggerBody : group::kTriggerStatic) : group::kStatic;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(ci);
    c.object->setUserIndex2(kKindCollider);
  }
  btCollisionObject* o = c.object.get();
  // Nothing but the pose can have changed here. Attached triggers are left to
  // PlaceAttachedTriggers, while a bodiless object is moved now and its box updated.
  if (!rebuild && c.objectInWorld && g == c.objectGroup) {
    if (!attached) {
      o->setWorldTransform(frame);
      dynamics->updateSingleAabb(o);
    }
    return;
  }
  // Group and mask are fixed when an object is added, so changing them means adding it anew.
  if (c.objectInWorld) dynamics->removeCollisionObject(o);
  o->setCollisionShape(c.shape.get());
  int flags =
      attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  if (c.ignored) o->setIgnoreCollisionCheck(c.ignored, false);
  c.ignored = nullptr;
  if (attached) {
    // A body's own trigger never pairs with the body itself.
    c.ignored = bodies[c.body].body.get();
    o->setIgnoreCollisionCheck(c.ignored, true);
  }
  // Bullet skips pairs where neither side is active, and updateAabbs refreshes active objects
  // only. Attached triggers therefore stay awake, while bodiless objects sleep.
  o->forceActivationState(attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o->setWorldTransform(attached ? bodies[c.body].body->getWorldTransform() * c.frameInBody : frame);
  dynamics->addCollisionObject(o, g, group::MaskOf(g));
  c.objectInWorld = true;
  c.objectGroup = g;
}

void PhysicsWorldImpl::SyncColliders() {
  for (int ci = 0; ci < static_cast<int>(colliders.size()); ++ci) {
    ColliderSlot& c = colliders[ci];
    Collider* col = c.collider;
    if (!col) continue;
    if (!col->isActiveAndEnabled()) {
      if (c.inSim) {
        // The pairs are ended while the collider is still attached; Detach then clears its body.
        ExitPairs(ci, false);
        Detach(ci);
        c.inSim = false;
      }
      continue;
    }
    Transform* t = col->transform();
    const uint64_t v = t->poseVersion();
    const bool moved = !c.inSim || v != c.seenVersion || hierarchyDirty;
    const ColliderShape sh = col->shape();
    const bool trig = col->isTrigger;
    // Early out for the common case: same pose version, shape, trigger flag and centre.
    if (!moved && sh == c.builtShape && trig == c.builtTrigger && col->center == c.builtCenter)
      continue;
    contactMapDirty = true;

    const int body = moved ? ResolveBody(c) : c.body;
    const Vector3 scale = moved ? t->lossyScale() : c.builtScale;
    // Scale is baked into the shape, so any change of scale needs a new one.
    const bool newShape = !c.shape || !(sh == c.builtShape) || scale != c.builtScale;
    const bool attachChange = !c.inSim || body != c.body || trig != c.builtTrigger;
    if (attachChange && c.inSim) Detach(ci);
    if (newShape) {
      // Parked rather than freed, because a body or object may still point at it; Sync clears the
      // list after the rebuilds.
      if (c.shape) retired.push_back(std::move(c.shape));
      c.shape = BuildLeaf(sh, scale, c.geom);
      c.builtShape = sh;
      c.builtScale = scale;
      // After a Detach, or for a new slot, c.body is -1 and the attach step below marks the body
      // instead.
      if (c.body >= 0 && !trig) bodies[c.body].shapeDirty = true;
    }
    c.builtTrigger = trig;
    c.builtCenter = col->center;
    if (body >= 0) {
      BodySlot& b = bodies[body];
      // On the body's own object the frame is exact; elsewhere it comes from world poses.
      btTransform rel = b.rb->gameObject() == col->gameObject()
                            ? btTransform(btQuaternion::getIdentity(), ToBt(scale * col->center))
                            : RigidPose(b.rb->transform()).inverse() * ColliderFrame(col);
      // Frames derived from world poses carry rounding noise whenever the object moves. Ignoring
      // tiny differences avoids a rebuild each time.
      if (attachChange || !NearlyEqual(rel, c.relObj)) {
        c.relObj = rel;
        if (trig)
          c.frameInBody = b.com.inverse() * rel;
        else
          b.shapeDirty = true;
      }
    }
    if (attachChange) {
      c.body = body;
      if (body >= 0) {
        if (trig) {
          bodies[body].triggers.push_back(ci);
        } else {
          bodies[body].solids.push_back(ci);
          bodies[body].shapeDirty = true;
        }
      }
    }
    // Solids on a body live in the body's shape and get no object. A new shape or attachment
    // forces the object to be added again.
    if (trig || body < 0) PlaceOwnObject(ci, ColliderFrame(col), newShape || attachChange);
    c.seenVersion = v;
    c.inSim = true;
  }
}

}  // namespace sk
