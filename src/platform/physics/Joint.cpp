/*
 * Ties a joint component to a slot in the physics world: Awake takes the slot, OnDestroy gives it
 * back, and the queries in between read the constraint and its feedback through it.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace sk {

Joint::~Joint() = default;

void Joint::Awake() {
  physics_ = &PhysicsWorld::ImplOf(world());
  slot_ = physics_->AddJoint(this);
}

void Joint::OnDestroy() {
  if (!physics_) return;
  // Both members are reset before the removal, so a query made during it finds no constraint.
  PhysicsWorldImpl* p = physics_;
  int slot = slot_;
  physics_ = nullptr;
  slot_ = -1;
  p->RemoveJoint(slot);
}

bool Joint::isConnected() const { return constraint() != nullptr; }

btTypedConstraint* Joint::constraint() const {
  return physics_ ? physics_->joints[slot_].constraint.get() : nullptr;
}

Vector3 Joint::currentForce() const {
  if (!isConnected()) return Vector3(0.0f);
  return ToGlm(physics_->joints[slot_].feedback->m_appliedForceBodyA);
}

Vector3 Joint::currentTorque() const {
  if (!isConnected()) return Vector3(0.0f);
  const JointSlot& j = physics_->joints[slot_];
  const btRigidBody& a = j.constraint->getRigidBodyA();
  const btVector3 pivot = a.getWorldTransform() * j.frameA.getOrigin();
  const btVector3 f = j.feedback->m_appliedForceBodyA;
  // Bullet's torque is about the centre of mass; taking off r × F moves it to the anchor.
  return ToGlm(j.feedback->m_appliedTorqueBodyA - (pivot - a.getCenterOfMassPosition()).cross(f));
}

}  // namespace sk
