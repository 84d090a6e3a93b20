#pragma once
// Bullet's discrete world with cheaper steps for bodies at rest.
// Private to physics/.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sk {

/// Two savings, each leaving every body, contact and constraint as Bullet's
/// own step would, bit for bit:
/// - Bullet predicts every dynamic body's motion each step, asleep or not:
///   it damps the velocity and integrates the pose into the interpolation
///   transform. For a body without velocity whose pose has not changed since
///   the last prediction, the result is the one already stored; such bodies
///   (a resting ragdoll, a heap asleep) are skipped.
/// - While no object is awake, the narrowphase tests no pair, every island
///   is asleep and the solver gets nothing: the pair walk, the islands and
///   the solve are skipped. The broadphase still runs (its tree and pairs
///   evolve as before). Island tags left from an earlier step are stale
///   then; nothing reads them until the next full step recomputes them.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void performDiscreteCollisionDetection() override;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
  void calculateSimulationIslands() override;
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  /// Any collision object Bullet would simulate or test this step.
  bool AnyAwake() const;

  struct Prediction {
    const btRigidBody* body = nullptr;
    btTransform from;  ///< the pose predicted from
    btTransform to;    ///< what was predicted
    btScalar dt = 0;
  };
  std::vector<Prediction> last_;  // by the body's user index
  bool islandsSkipped_ = false;
};

}  // namespace sk
