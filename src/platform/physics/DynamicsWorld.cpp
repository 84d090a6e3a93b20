#include "platform/physics/DynamicsWorld.h"

#include <cstring>

namespace sk {

namespace {

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

/// Equal in every bit of rotation and origin (the fourth, unused lane aside).
bool SameBits(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

bool Zero(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

}  // namespace

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    const int slot = body->getUserIndex();
    // Damping leaves a zero velocity zero, and the pose predicted from a
    // zero velocity depends on the pose and the step alone.
    const bool still =
        slot >= 0 && Zero(body->getLinearVelocity()) && Zero(body->getAngularVelocity());
    if (still && static_cast<size_t>(slot) < last_.size()) {
      const Prediction& p = last_[static_cast<size_t>(slot)];
      if (p.body == body && p.dt == timeStep && SameBits(p.from, body->getWorldTransform()) &&
          SameBits(p.to, body->getInterpolationWorldTransform()))
        continue;
    }
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    if (!still) continue;
    if (static_cast<size_t>(slot) >= last_.size()) last_.resize(static_cast<size_t>(slot) + 1);
    last_[static_cast<size_t>(slot)] = {body, body->getWorldTransform(),
                                        body->getInterpolationWorldTransform(), timeStep};
  }
}

}  // namespace sk
