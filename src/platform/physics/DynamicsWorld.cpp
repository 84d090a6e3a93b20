#include "platform/physics/DynamicsWorld.h"

#include <cstdint>
#include <cstring>

namespace sk {

namespace {

/// Equal in every bit of rotation and origin (the fourth, unused lane aside).
bool SameBits(const btTransform& a, const btTransform& b) {
  const btScalar* rows[4][2] = {{a.getOrigin().m_floats, b.getOrigin().m_floats},
                                {a.getBasis()[0].m_floats, b.getBasis()[0].m_floats},
                                {a.getBasis()[1].m_floats, b.getBasis()[1].m_floats},
                                {a.getBasis()[2].m_floats, b.getBasis()[2].m_floats}};
  uint32_t diff = 0;
  for (const auto& r : rows) {
    for (int k = 0; k < 3; ++k) {
      uint32_t x, y;
      std::memcpy(&x, r[0] + k, sizeof x);
      std::memcpy(&y, r[1] + k, sizeof y);
      diff |= x ^ y;
    }
  }
  return diff == 0;
}

bool Zero(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

}  // namespace

bool DynamicsWorld::AnyAwake() const {
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (m_collisionObjects[i]->isActive()) return true;
  return false;
}

void DynamicsWorld::performDiscreteCollisionDetection() {
  // A pair is tested only when one of its objects is active.
  if (AnyAwake()) {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    return;
  }
  updateAabbs();
  computeOverlappingPairs();
}

void DynamicsWorld::calculateSimulationIslands() {
  // Bullet's island pass changes no activation state while all sleep, and
  // the solver below would find no island awake.
  islandsSkipped_ = !AnyAwake();
  if (!islandsSkipped_) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  if (!islandsSkipped_) btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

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
