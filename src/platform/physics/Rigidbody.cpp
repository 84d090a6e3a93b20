/*
 * Passes a component's velocity, force and sleep calls on to the Bullet body held in one slot of
 * the world's PhysicsWorldImpl. Awake obtains the slot and OnDestroy gives it back; outside that
 * span physics_ is null and the methods fall back to zero, the transform's pose or no action.
 * Calls that change the body go through Prepare first, while MovePosition and MoveRotation just
 * leave a request in the slot.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace sk {

Rigidbody::~Rigidbody() = default;

void Rigidbody::Awake() {
  physics_ = &PhysicsWorld::ImplOf(world());
  slot_ = physics_->AddBody(this);
}

// Both members are cleared before RemoveBody runs, so a call back into this component during
// removal finds it already detached, and a second OnDestroy returns at once.
void Rigidbody::OnDestroy() {
  if (!physics_) return;
  PhysicsWorldImpl* p = physics_;
  int slot = slot_;
  physics_ = nullptr;
  slot_ = -1;
  p->RemoveBody(slot);
}

Vector3 Rigidbody::velocity() const {
  return physics_ ? ToGlm(physics_->bodies[slot_].body->getLinearVelocity()) : Vector3(0.0f);
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr) {
    // The linear factor scales per axis: with a factor of (1, 0, 1), a request of (3, 4, 0)
    // becomes (3, 0, 0).
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    b->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return physics_ ? ToGlm(physics_->bodies[slot_].body->getAngularVelocity()) : Vector3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr) {
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
  }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  if (!physics_) return Vector3(0.0f);
  const btRigidBody* b = physics_->bodies[slot_].body.get();
  // Bullet takes the offset from the centre of mass in world axes and returns v + w × offset: with
  // v = 0 and w = (0, 0, 2), offset (1, 0, 0) moves at (0, 2, 0).
  return ToGlm(b->getVelocityInLocalPoint(ToBt(worldPoint - worldCenterOfMass())));
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!physics_) return position();
  return ToGlm((RigidPose(transform()) * physics_->bodies[slot_].com).getOrigin());
}

Vector3 Rigidbody::centerOfMass() const {
  return physics_ ? ToGlm(physics_->bodies[slot_].com.getOrigin()) : Vector3(0.0f);
}

Vector3 Rigidbody::inertiaTensor() const {
  if (!physics_) return Vector3(0.0f);
  const BodySlot& b = physics_->bodies[slot_];
  // unitInertia is per unit of mass and is scaled by the mass last applied to the simulation,
  // which can differ from a freshly edited mass field.
  return ToGlm(b.unitInertia) * b.applied.mass;
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!physics_) return;
  BodySlot& b = physics_->bodies[slot_];
  b.moveP = true;
  b.movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& r) {
  if (!physics_) return;
  BodySlot& b = physics_->bodies[slot_];
  b.moveR = true;
  b.moveRot = r;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr;
  if (!b || isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass when it integrates, so multiplying first cancels it: 2 m/s² on
      // 5 kg becomes 10 N.
      b->applyCentralForce(f * physics_->bodies[slot_].applied.mass);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b->applyCentralImpulse(f * physics_->bodies[slot_].applied.mass);
      break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr;
  if (!b || isKinematic) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Torque is inertia times angular acceleration; Bullet keeps the inverse tensor in world
      // axes, so it is inverted back.
      b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                                   ForceMode mode) {
  btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr;
  if (!b || isKinematic) return;
  // Bullet adds the torque offset × force: 10 N along +y at offset (0.5, 0, 0) gives 5 N·m about
  // z.
  const btVector3 rel = ToBt(worldPoint - worldCenterOfMass());
  const float m = physics_->bodies[slot_].applied.mass;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f * m, rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f * m, rel);
      break;
  }
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& centre, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!physics_ || isKinematic) return;
  const Vector3 com = worldCenterOfMass();
  const float distance = glm::length(com - centre);
  float falloff = 1.0f;
  if (radius > 0.0f) {
    if (distance >= radius) return;
    falloff = 1.0f - distance / radius;
  }
  // Falloff uses the true centre, direction the lowered one. With the centre at the origin, centre
  // of mass (3, 0, 0), radius 6, modifier 4 and force 100, the strength is 50, the direction (0.6,
  // 0.8, 0) and the push (30, 40, 0).
  Vector3 dir = com - (centre - Vector3(0.0f, upwardsModifier, 0.0f));
  const float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : Vector3(0.0f, 1.0f, 0.0f);
  AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr) {
    if (isKinematic) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant sets the state even on a body whose deactivation is disabled, where
    // setActivationState would leave it awake.
    b->forceActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = physics_ ? physics_->Prepare(slot_) : nullptr) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return physics_ && physics_->bodies[slot_].body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace sk
