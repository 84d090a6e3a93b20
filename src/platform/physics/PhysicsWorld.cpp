/*
 * Owns the Bullet world and the slot tables for colliders, bodies and joints, and puts the public
 * calls on top. Components register for an index into a table, which stays theirs until removal
 * and is then reused. Registering mostly sets dirty flags; the next Sync, reached from a fixed
 * step, a query or SyncTransforms, carries the change into Bullet. Removal takes objects out of
 * Bullet at once, because clearing the slot destroys them. Each fixed step hands its length to
 * Step, which syncs, simulates and writes poses back.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConstraintSolver.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

// Leaves scale out, since Bullet transforms are rigid; scale goes into the shapes and collider
// frames instead.
btTransform RigidPose(const Transform* t) {
  return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

// Bullet's filter needs both sides to accept a pair, so the table is symmetric: a group added to
// one case must be added to its partner. Pairs of static and kinematic solids are left out, as
// neither side could respond.
int group::MaskOf(int g) {
  switch (g) {
    case kDynamic:
      return kDynamic | kStatic | kKinematic | kTriggerStatic | kTriggerBody;
    case kStatic:
      return kDynamic | kTriggerBody;
    case kKinematic:
      return kDynamic | kTriggerStatic | kTriggerBody;
    case kTriggerStatic:
      return kDynamic | kKinematic | kTriggerBody;
    case kTriggerBody:
      return kDynamic | kStatic | kKinematic | kTriggerStatic | kTriggerBody;
    default:
      return 0;
  }
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld* o) : owner(o) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<ContactDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<ConstraintSolver>();
  // The world keeps plain pointers to the four objects before it, so they have to exist first and
  // outlive it.
  dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                             config.get());
  dynamics->setGravity(gravity);
  // Statics get their bounds refreshed when they move; the rest is active.
  dynamics->setForceUpdateAllAabbs(false);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components unregister before the world's systems go; whatever is left
  // (a world torn down without its objects) is removed here.
  for (auto& j : joints)
    if (j.constraint) dynamics->removeConstraint(j.constraint.get());
  // Comes after the constraints, which point at these bodies.
  for (auto& b : bodies)
    if (b.inWorld) dynamics->removeRigidBody(b.body.get());
  for (auto& c : colliders)
    if (c.objectInWorld) dynamics->removeCollisionObject(c.object.get());
}

float PhysicsWorldImpl::FixedDt() const {
  World* w = owner->world_;
  // Falls back to 0.02 without a World, the same value OnFixedStep uses.
  return w ? w->time().fixedDeltaTime : 0.02f;
}

// ---- registration ---------------------------------------------------------

int PhysicsWorldImpl::AddCollider(Collider* c) {
  int slot;
  if (!freeColliders.empty()) {
    slot = freeColliders.back();
    freeColliders.pop_back();
  } else {
    slot = static_cast<int>(colliders.size());
    colliders.emplace_back();
  }
  // Nothing is built yet: the slot is not in the simulation, so the next SyncColliders treats it
  // as new.
  colliders[slot].collider = c;
  needsSync = true;
  contactMapDirty = true;
  return slot;
}

void PhysicsWorldImpl::RemoveCollider(int slot) {
  // A second removal of the same slot, or an index out of range, does nothing.
  if (slot < 0 || slot >= static_cast<int>(colliders.size()) || !colliders[slot].collider) return;
  ExitPairs(slot, true);
  Detach(slot);
  ColliderSlot& c = colliders[slot];
  // The body's shape may point at this one until it is rebuilt, so it is kept until the next Sync.
  if (c.shape) retired.push_back(std::move(c.shape));
  c = ColliderSlot{};
  freeColliders.push_back(slot);
  needsSync = true;
  contactMapDirty = true;
  // Survivors hear of the pair's end now, while the collider still exists.
  DeliverQueued();
}

int PhysicsWorldImpl::AddBody(Rigidbody* rb) {
  int slot;
  if (!freeBodies.empty()) {
    slot = freeBodies.back();
    freeBodies.pop_back();
  } else {
    slot = static_cast<int>(bodies.size());
    bodies.emplace_back();
  }
  // Taken after emplace_back, which may move the slots.
  BodySlot& b = bodies[slot];
  b.rb = rb;
  // Starts with the empty shape and outside the world; RebuildBody adds it once its colliders are
  // known.
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass, nullptr, &emptyShape,
                                                b.unitInertia * rb->mass);
  info.m_startWorldTransform = RigidPose(rb->transform());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(slot);
  b.body->setUserIndex2(kKindBody);
  b.seenVersion = rb->transform()->poseVersion();
  ApplyBodySettings(b, FixedDt());
  // Colliders on this object or below it may now belong to this body, so all of them have to look
  // up their body again.
  hierarchyDirty = true;
  orderDirty = true;
  needsSync = true;
  contactMapDirty = true;
  return slot;
}

void PhysicsWorldImpl::RemoveBody(int slot) {
  if (slot < 0 || slot >= static_cast<int>(bodies.size()) || !bodies[slot].rb) return;
  Rigidbody* rb = bodies[slot].rb;
  for (auto& j : joints) {
    if (!j.joint) continue;
    // The component's own reference counts as well, so a joint whose constraint was not built yet
    // also learns of the loss.
    bool connected = j.b == slot || (j.joint->connectedBody.Get() == rb);
    if (j.constraint && (j.a == slot || j.b == slot)) RemoveConstraint(j);
    if (connected) j.connectedLost = true;
  }
  RemoveBodyFromWorld(slot);
  BodySlot& b = bodies[slot];
  // Its colliders stay: the next sync attaches them elsewhere or makes them static.
  for (int ci : b.solids) {
    colliders[ci].body = -1;
    // Makes the next sync treat the collider as new and search its parents for another body.
    colliders[ci].inSim = false;
  }
  for (int ci : b.triggers) {
    ColliderSlot& c = colliders[ci];
    // Attached triggers have objects of their own in the world, unlike the solids above.
    if (c.objectInWorld) dynamics->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    c.body = -1;
    c.inSim = false;
  }
  // Destroys the Bullet body, which is why it had to leave the world first.
  b = BodySlot{};
  freeBodies.push_back(slot);
  hierarchyDirty = true;
  orderDirty = true;
  needsSync = true;
  contactMapDirty = true;
}

int PhysicsWorldImpl::AddJoint(Joint* joint) {
  int slot;
  if (!freeJoints.empty()) {
    slot = freeJoints.back();
    freeJoints.pop_back();
  } else {
    slot = static_cast<int>(joints.size());
    joints.emplace_back();
  }
  joints[slot].joint = joint;
  // Allocated separately so that its address holds when the joints vector grows.
  joints[slot].feedback = std::make_unique<btJointFeedback>();
  needsSync = true;
  return slot;
}

void PhysicsWorldImpl::RemoveJoint(int slot) {
  if (slot < 0 || slot >= static_cast<int>(joints.size()) || !joints[slot].joint) return;
  RemoveConstraint(joints[slot]);
  joints[slot] = JointSlot{};
  freeJoints.push_back(slot);
}

// ---- PhysicsWorld -----------------------------------------------------------

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

// Creates the system on first use, so callers need no setup.
PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
  return *world.AddSystem(std::make_unique<PhysicsWorld>());
}

Vector3 PhysicsWorld::gravity() const { return ToGlm(impl_->gravity); }

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->gravity = ToBt(g);
  impl_->dynamics->setGravity(impl_->gravity);
  // Bullet's own call reaches active bodies only, and gravity is not among the compared
  // BodySettings, so sleeping bodies would keep the old value without this loop.
  for (auto& b : impl_->bodies)
    if (b.rb && b.applied.useGravity) b.body->setGravity(impl_->gravity);
}

// Unlike PrepareQueries it syncs even when nothing is marked dirty, and does not deliver queued
// events.
void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// Counts bodies in the simulation only; inactive or not yet synced ones are left out, and the two
// counts below work alike.
int PhysicsWorld::bodyCount() const {
  int n = 0;
  for (auto& b : impl_->bodies) n += b.rb && b.inWorld;
  return n;
}

int PhysicsWorld::colliderCount() const {
  int n = 0;
  for (auto& c : impl_->colliders) n += c.collider && c.inSim;
  return n;
}

int PhysicsWorld::jointCount() const {
  int n = 0;
  for (auto& j : impl_->joints) n += j.joint && j.constraint != nullptr;
  return n;
}

void PhysicsWorld::OnFixedStep() { impl_->Step(world_ ? world_->time().fixedDeltaTime : 0.02f); }

}  // namespace sk
