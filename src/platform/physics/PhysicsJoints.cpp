// Joint constraints: building, projection, breaking.
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

namespace {

/// Joint frame rotation in local space: x = axis, y = secondary made orthogonal.
btQuaternion JointBasis(const Vector3& axis, const Vector3& secondary) {
  // A zero-length axis falls back to X, since normalizing it would divide by zero.
  Vector3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1, 0, 0);
  // Removes the part of secondary that lies along x. Axis (0,1,0) with secondary (1,1,0) gives y =
  // (1,0,0) and z = (0,0,-1).
  Vector3 y = secondary - x * glm::dot(x, secondary);
  if (glm::length(y) < 1e-6f) {
    // Secondary was zero or parallel to the axis. The 0.9 test picks a helper well off the axis,
    // so the second projection cannot vanish as well.
    Vector3 helper = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    y = helper - x * glm::dot(x, helper);
  }
  y = glm::normalize(y);
  Vector3 z = glm::cross(x, y);
  return ToBt(glm::quat_cast(glm::mat3(x, y, z)));
}

bool Finite(float v) { return v < std::numeric_limits<float>::infinity(); }

// Moves the pose only and leaves velocities alone. The interpolation transform has to follow,
// because Bullet derives motion state poses from it.
void Shift(btRigidBody* body, const btVector3& delta) {
  btTransform t = body->getWorldTransform();
  t.setOrigin(t.getOrigin() + delta);
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
}

}  // namespace

// Does nothing without a constraint. Both bodies must still exist, since they are woken through
// the constraint; a sleeping body would otherwise stay put after losing its support.
void PhysicsWorldImpl::RemoveConstraint(JointSlot& j) {
  if (!j.constraint) return;
  dynamics->removeConstraint(j.constraint.get());
  j.constraint->getRigidBodyA().activate(true);
  j.constraint->getRigidBodyB().activate(true);
  j.constraint.reset();
}

void PhysicsWorldImpl::BuildConstraint(JointSlot& j, int a, int b) {
  RemoveConstraint(j);
  Joint* joint = j.joint;
  JointBuild build;
  build.a = bodies[a].body.get();
  // Bullet places constraint frames relative to the centre of mass. With an unrotated com at
  // (0,1,0), a joint at (0,1.5,0) in the object's frame becomes (0,0.5,0).
  build.frameA = bodies[a].com.inverse() * j.frameAObj;
  if (b >= 0) {
    build.b = bodies[b].body.get();
    build.frameB = bodies[b].com.inverse() * j.frameBObj;
  } else {
    build.b = &btTypedConstraint::getFixedBody();
    build.frameB = j.frameBObj;
  }
  build.dt = FixedDt();
  btTypedConstraint* c = joint->CreateConstraint(build);
  joint->ApplySettings(*c, build);
  // The feedback block outlives each constraint, so it is cleared to keep CheckBreaks from reading
  // forces that belonged to the previous one.
  btJointFeedback& fb = *j.feedback;
  fb.m_appliedForceBodyA.setZero();
  fb.m_appliedTorqueBodyA.setZero();
  fb.m_appliedForceBodyB.setZero();
  fb.m_appliedTorqueBodyB.setZero();
  c->setJointFeedback(&fb);
  c->enableFeedback(true);
  // Bullet's flag disables collision between the linked bodies, hence the negation.
  dynamics->addConstraint(c, !joint->enableCollision);
  j.constraint.reset(c);
  j.frameA = build.frameA;
  j.frameB = build.frameB;
  j.a = a;
  j.b = b;
  j.genA = bodies[a].generation;
  j.genB = b >= 0 ? bodies[b].generation : 0;
  j.appliedCollision = joint->enableCollision;
  build.a->activate(true);
  if (b >= 0) build.b->activate(true);
}

// Brings each constraint in line with its component: resolve the bodies, decide whether the joint
// can act, refresh its frames, then rebuild or just reapply settings. Broken joints are skipped,
// or they would be rebuilt before DeliverBreaks destroys them.
void PhysicsWorldImpl::SyncJoints() {
  for (JointSlot& j : joints) {
    Joint* joint = j.joint;
    if (!joint || j.broken) continue;
    if (hierarchyDirty || !j.ownResolved) {
      j.ownBody = joint->gameObject()->GetComponent<Rigidbody>();
      j.ownResolved = true;
    }
    Rigidbody* own = j.ownBody.Get();
    Rigidbody* connected = joint->connectedBody.Get();
    // While the flag stays set, a null connectedBody means a lost partner and the joint stays off
    // instead of attaching to the world.
    if (connected) j.connectedLost = false;
    if (!own && !j.warned) {
      Log::Warning("Joint on \"" + joint->gameObject()->name +
                   "\" needs a Rigidbody on the same object; it does nothing");
      j.warned = true;
    }
    const int a = own ? own->slot_ : -1;
    const int b = connected ? connected->slot_ : -1;
    const bool want = a >= 0 && bodies[a].inWorld && joint->gameObject()->activeInHierarchy() &&
                      !j.connectedLost && connected != own &&
                      (!connected || (b >= 0 && bodies[b].inWorld));
    if (!want) {
      // Only the constraint goes. Key and frames stay, so a joint that returns with unchanged
      // fields keeps its old rest pose.
      RemoveConstraint(j);
      continue;
    }

    JointFrameKey key{joint->anchor,
                      joint->axis,
                      joint->FrameSecondaryAxis(),
                      joint->connectedAnchor,
                      joint->autoConfigureConnectedAnchor,
                      connected};
    const bool framesChanged = !j.framesValid || !(key == j.key);
    if (framesChanged) {
      // The rest pose is the bodies' relative pose now.
      Transform* ta = own->transform();
      const Vector3 anchorW = ta->TransformPoint(joint->anchor);
      const btQuaternion basisW =
          ToBt(ta->rotation()) * JointBasis(joint->axis, joint->FrameSecondaryAxis());
      // The anchor passes through the scaled transform but is brought back through the unscaled
      // pose, so the offset is in world size: anchor (0,1,0) under scale 2 sits 2 m up.
      j.frameAObj = RigidPose(ta).inverse() * btTransform(basisW, ToBt(anchorW));
      if (connected) {
        Transform* tb = connected->transform();
        if (joint->autoConfigureConnectedAnchor)
          joint->connectedAnchor = tb->InverseTransformPoint(anchorW);
        const Vector3 cw = tb->TransformPoint(joint->connectedAnchor);
        // Both frames share basisW, so the joint starts with no angular error whatever the bodies'
        // present orientations.
        j.frameBObj = RigidPose(tb).inverse() * btTransform(basisW, ToBt(cw));
      } else {
        if (joint->autoConfigureConnectedAnchor) joint->connectedAnchor = anchorW;
        j.frameBObj = btTransform(basisW, ToBt(joint->connectedAnchor));
      }
      // Auto-configuration may just have rewritten the field. Storing the old value would make the
      // key differ on the next sync and reset the rest pose.
      key.connectedAnchor = joint->connectedAnchor;
      j.key = key;
      j.framesValid = true;
    }
    const bool settingsChanged = joint->SettingsChanged();
    // The generations catch a body that changed while keeping its slot index.
    const bool rebuild =
        !j.constraint || framesChanged || j.a != a || j.b != b || j.genA != bodies[a].generation ||
        (b >= 0 && j.genB != bodies[b].generation) || j.appliedCollision != joint->enableCollision;
    if (rebuild) {
      BuildConstraint(j, a, b);
    } else if (settingsChanged) {
      JointBuild build;
      build.a = bodies[a].body.get();
      build.b = b >= 0 ? bodies[b].body.get() : &btTypedConstraint::getFixedBody();
      build.frameA = j.frameA;
      build.frameB = j.frameB;
      build.dt = FixedDt();
      joint->ApplySettings(*j.constraint, build);
      build.a->activate(true);
    }
    if (rebuild || settingsChanged) {
      // Cached in the form ProjectJoints needs: radians, a non-negative distance, and linear flags
      // set only for axes that are locked.
      JointProjection p = joint->Projection();
      auto& pc = j.projection;
      pc.any = p.position || p.rotation;
      pc.rotation = p.rotation && p.angularLocked;
      pc.distance = std::max(0.0f, p.distance);
      pc.angle = glm::radians(p.angleDegrees);
      for (int k = 0; k < 3; ++k) pc.linear[k] = p.position && p.linearLocked[k];
      pc.angularLocked = p.angularLocked;
    }
  }
}

// Corrects joint error by moving bodies directly. A is moved if it is not kinematic, otherwise B.
// Joints run in slot order, so later ones see the poses left by earlier ones.
void PhysicsWorldImpl::ProjectJoints() {
  for (JointSlot& j : joints) {
    if (!j.constraint || !j.projection.any) continue;
    const auto& p = j.projection;
    btRigidBody* A = bodies[j.a].body.get();
    btRigidBody* B = j.b >= 0 ? bodies[j.b].body.get() : nullptr;
    const bool aMoves = !bodies[j.a].applied.isKinematic;
    const bool bMoves = B && !bodies[j.b].applied.isKinematic;
    if (!aMoves && !bMoves) continue;
    btTransform wa = A->getWorldTransform() * j.frameA;
    const btTransform wb = (B ? B->getWorldTransform() : btTransform::getIdentity()) * j.frameB;
    // Expressed in B's joint frame, so each component belongs to one joint axis and free axes can
    // be dropped.
    btVector3 err = wb.getBasis().transpose() * (wa.getOrigin() - wb.getOrigin());
    for (int k = 0; k < 3; ++k)
      if (!p.linear[k]) err[k] = 0.0f;
    // The distance is a threshold, not a remainder. With 0.1 allowed and a locked error of
    // (0.3,0,0), the whole 0.3 is removed.
    if (err.length() > p.distance) {
      btVector3 w = wb.getBasis() * err;
      if (aMoves)
        Shift(A, -w);
      else
        Shift(B, w);
      wa = A->getWorldTransform() * j.frameA;
    }
    if (p.rotation) {
      btQuaternion rel = wb.getRotation().inverse() * wa.getRotation();
      if (rel.getAngleShortestPath() > p.angle) {
        // Turn the moving body about the joint point until the frames agree.
        btRigidBody* body = aMoves ? A : B;
        const btTransform& frame = aMoves ? j.frameA : j.frameB;
        const btTransform target(aMoves ? wb.getRotation() : wa.getRotation(),
                                 aMoves ? wa.getOrigin() : wb.getOrigin());
        // Solves pose * frame = target for the body's pose.
        btTransform t = target * frame.inverse();
        body->setWorldTransform(t);
        body->setInterpolationWorldTransform(t);
      }
    }
  }
}

// Compares the solver's last feedback with the break limits. It only queues the breaks;
// DeliverBreaks runs the callbacks, outside this loop over the slots.
void PhysicsWorldImpl::CheckBreaks() {
  for (JointSlot& j : joints) {
    if (!j.constraint) continue;
    Joint* joint = j.joint;
    if (!Finite(joint->breakForce) && !Finite(joint->breakTorque)) continue;
    const btJointFeedback& fb = *j.feedback;
    const btRigidBody* A = bodies[j.a].body.get();
    const btVector3 force = fb.m_appliedForceBodyA;
    // The solver reports torque about A's centre of mass; the joint's own
    // torque is what remains about the anchor.
    const btVector3 pivot = A->getWorldTransform() * j.frameA.getOrigin();
    // For a force (0,100,0) acting 0.5 m along x from the centre of mass, the lever arm accounts
    // for (0,0,50), which is subtracted here.
    const btVector3 torque =
        fb.m_appliedTorqueBodyA - (pivot - A->getCenterOfMassPosition()).cross(force);
    const float f = force.length(), t = torque.length();
    // Lengths are never negative, so -1 marks an intact joint. Force is tested first and is the
    // value reported when both limits are exceeded.
    float value = -1.0f;
    if (f > joint->breakForce)
      value = f;
    else if (t > joint->breakTorque)
      value = t;
    if (value < 0.0f) continue;
    RemoveConstraint(j);
    j.broken = true;
    broken.push_back({Ref<Joint>(joint), value});
  }
}

void PhysicsWorldImpl::DeliverBreaks() {
  if (broken.empty()) return;
  std::vector<Broken> now;
  // Breaks queued during the callbacks land in the emptied member and wait for the next call,
  // leaving this loop's vector untouched.
  now.swap(broken);
  World* world = owner->world_;
  std::vector<Component*> components;
  for (auto& b : now) {
    // An earlier callback in this batch may already have destroyed the joint.
    Joint* joint = b.joint.Get();
    if (!joint) continue;
    GameObject* go = joint->gameObject();
    components.clear();
    go->GetComponents<Component>(components);
    for (Component* c : components) c->OnJointBreak(b.value);
    // Destroyed after the callbacks, so they still find the joint on its object.
    if (world) world->Destroy(joint);
  }
}

}  // namespace sk
