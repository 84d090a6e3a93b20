#pragma once
// Bullet's sequential impulse solver with vector row kernels.
// Private to physics/.
#include <btBulletDynamicsCommon.h>

namespace sk {

/// The library we link is built without SIMD and solves every constraint row
/// with its scalar kernels. Where SSE2 does the float maths (x86-64), this
/// solver runs its own vector kernels for the generic and the lower-limit
/// rows instead. They give the scalar kernels' results in every bit: the
/// same products and sums in the same order (each dot summed (x + y) + z, no
/// fused multiply-add), the same clamping (a NaN sum is taken as it is), the
/// same skip of a body without an original body, the padding lane of every
/// vector left as it was and the same double-precision residual. Split
/// impulse rows keep Bullet's kernel: the game spends next to nothing there.
///
/// An iteration runs Bullet's loop over the rows (joints, contacts, then
/// friction bounded by its contact's impulse) with our kernels inline and
/// no call through the kernel pointers. Randomised or interleaved solver
/// modes and rolling friction are left to Bullet's iteration.
class ConstraintSolver : public btSequentialImpulseConstraintSolver {
 public:
  ConstraintSolver();

  /// Our kernels, or null where they are not built (Bullet's own run then).
  static btSingleConstraintRowSolver VectorRowGeneric();
  static btSingleConstraintRowSolver VectorRowLowerLimit();

 protected:
  /// Bullet's setup installs its kernels again whenever the solver mode
  /// changes (on the first solve too); ours go back in after it.
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                        btPersistentManifold** manifolds, int numManifolds,
                                        btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info,
                                        btIDebugDraw* debugDrawer) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds,
                                btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info,
                                btIDebugDraw* debugDrawer) override;

 private:
  void InstallKernels();
  btScalar VectorIteration(int iteration, btTypedConstraint** constraints, int numConstraints,
                           const btContactSolverInfo& info);
};

}  // namespace sk
