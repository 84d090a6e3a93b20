#pragma once
// Bullet's discrete world with a cheaper motion prediction for bodies at rest.
// Private to physics/.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sk {

/// Bullet predicts every dynamic body's motion each step, asleep or not: it
/// damps the velocity and integrates the pose into the interpolation
/// transform. For a body without velocity whose pose has not changed since
/// the last prediction, the result is the one already stored, bit for bit;
/// such bodies (a resting ragdoll, a heap asleep) are skipped.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  struct Prediction {
    const btRigidBody* body = nullptr;
    btTransform from;  ///< the pose predicted from
    btTransform to;    ///< what was predicted
    btScalar dt = 0;
  };
  std::vector<Prediction> last_;  // by the body's user index
};

}  // namespace sk
