#include "platform/physics/ConstraintSolver.h"

#include <cfloat>

// Scalar float maths must round to float after every operation (no x87
// extended precision) for the kernels to match the library's.
#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
#define SK_VECTOR_ROWS 1
#include <emmintrin.h>
#endif

namespace sk {

#ifdef SK_VECTOR_ROWS
namespace {

// Bullet packs solver bodies 8-byte aligned: no aligned access.
inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

/// Writes x, y and z of `value` over `old` (the vector's current contents)
/// and keeps w's bits, which the scalar kernels never touch.
inline void StoreXyz(btVector3& v, __m128 old, __m128 value) {
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  _mm_storeu_ps(v.m_floats, _mm_xor_ps(old, _mm_and_ps(_mm_xor_ps(old, value), xyz)));
}

/// The body's share of the row's impulse: linear += ((normal * invMass) *
/// delta) * linearFactor, angular += angularComponent * (delta *
/// angularFactor). A body without an original body (a static one) is
/// skipped. The deltas are read here, after the other body's update, so
/// a row whose two bodies are one adds both shares.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
                  __m128 delta) {
  if (!body.m_originalBody) return;
  const __m128 lin = Load(body.internalGetDeltaLinearVelocity());
  const __m128 ang = Load(body.internalGetDeltaAngularVelocity());
  const __m128 linStep =
      _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), delta),
                 Load(body.m_linearFactor));
  const __m128 angStep =
      _mm_mul_ps(Load(angularComponent), _mm_mul_ps(delta, Load(body.internalGetAngularFactor())));
  StoreXyz(body.internalGetDeltaLinearVelocity(), lin, _mm_add_ps(lin, linStep));
  StoreXyz(body.internalGetDeltaAngularVelocity(), ang, _mm_add_ps(ang, angStep));
}

/// One projected Gauss-Seidel step on a row: the impulse change that cancels
/// the row's velocity error (its bias rhs, softened by cfm), clamped so the
/// accumulated impulse stays within [lower, upper] (no upper bound for a
/// contact's normal row), applied to both bodies. Returns the change in
/// units of the row's velocity, the residual the solver's stop test reads.
template <bool kUpperLimit>
[[gnu::always_inline]] inline btScalar SolveRow(btSolverBody& a, btSolverBody& b,
                                                const btSolverConstraint& c) {
  // Lane-wise products of the four dots: A's linear and angular, B's.
  const __m128 p0 = _mm_mul_ps(Load(c.m_contactNormal1), Load(a.internalGetDeltaLinearVelocity()));
  const __m128 p1 =
      _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.internalGetDeltaAngularVelocity()));
  const __m128 p2 = _mm_mul_ps(Load(c.m_contactNormal2), Load(b.internalGetDeltaLinearVelocity()));
  const __m128 p3 =
      _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.internalGetDeltaAngularVelocity()));
  // Transposed to one lane per dot, then summed (x + y) + z in all four.
  const __m128 lo01 = _mm_unpacklo_ps(p0, p1);  // x0 x1 y0 y1
  const __m128 lo23 = _mm_unpacklo_ps(p2, p3);  // x2 x3 y2 y3
  const __m128 hi01 = _mm_unpackhi_ps(p0, p1);  // z0 z1 . .
  const __m128 hi23 = _mm_unpackhi_ps(p2, p3);  // z2 z3 . .
  const __m128 x = _mm_movelh_ps(lo01, lo23);
  const __m128 y = _mm_movehl_ps(lo23, lo01);
  const __m128 z = _mm_movelh_ps(hi01, hi23);
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);
  // Lane 0: A's linear + angular; lane 2: B's.
  const __m128 rows = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
  const float velA = _mm_cvtss_f32(rows);
  const float velB = _mm_cvtss_f32(_mm_movehl_ps(rows, rows));

  const float applied = c.m_appliedImpulse;
  float delta = c.m_rhs - applied * c.m_cfm;
  delta -= velA * c.m_jacDiagABInv;
  delta -= velB * c.m_jacDiagABInv;
  const float sum = applied + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - applied;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (kUpperLimit && sum > c.m_upperLimit) {
    delta = c.m_upperLimit - applied;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }

  const __m128 d = _mm_set1_ps(delta);
  Apply(a, c.m_contactNormal1, c.m_angularComponentA, d);
  Apply(b, c.m_contactNormal2, c.m_angularComponentB, d);
  return static_cast<btScalar>(static_cast<double>(delta) *
                               (1.0 / static_cast<double>(c.m_jacDiagABInv)));
}

btScalar RowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return SolveRow<true>(a, b, c);
}

btScalar RowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return SolveRow<false>(a, b, c);
}

}  // namespace

btSingleConstraintRowSolver ConstraintSolver::VectorRowGeneric() { return &RowGeneric; }
btSingleConstraintRowSolver ConstraintSolver::VectorRowLowerLimit() { return &RowLowerLimit; }
#else
btSingleConstraintRowSolver ConstraintSolver::VectorRowGeneric() { return nullptr; }
btSingleConstraintRowSolver ConstraintSolver::VectorRowLowerLimit() { return nullptr; }
#endif

ConstraintSolver::ConstraintSolver() { InstallKernels(); }

void ConstraintSolver::InstallKernels() {
  if (btSingleConstraintRowSolver f = VectorRowGeneric()) m_resolveSingleConstraintRowGeneric = f;
  if (btSingleConstraintRowSolver f = VectorRowLowerLimit())
    m_resolveSingleConstraintRowLowerLimit = f;
}

btScalar ConstraintSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer) {
  const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
  InstallKernels();
  return r;
}

btScalar ConstraintSolver::solveSingleIteration(int iteration, btCollisionObject** bodies,
                                                int numBodies, btPersistentManifold** manifolds,
                                                int numManifolds, btTypedConstraint** constraints,
                                                int numConstraints, const btContactSolverInfo& info,
                                                btIDebugDraw* debugDrawer) {
#ifdef SK_VECTOR_ROWS
  const bool bulletsOwn =
      (info.m_solverMode &
       (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) ||
      m_tmpSolverContactRollingFrictionConstraintPool.size() > 0;
  if (!bulletsOwn) return VectorIteration(iteration, constraints, numConstraints, info);
#endif
  return btSequentialImpulseConstraintSolver::solveSingleIteration(
      iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
      debugDrawer);
}

#ifdef SK_VECTOR_ROWS
btScalar ConstraintSolver::VectorIteration(int iteration, btTypedConstraint** constraints,
                                           int numConstraints, const btContactSolverInfo& info) {
  // The largest squared residual, kept as Bullet keeps it (a NaN only if last).
  float largest = 0.0f;
  auto keep = [&largest](float square) { largest = largest > square ? largest : square; };
  // Plain pointers: the kernels' stores could otherwise alias the pools'
  // own members and force them to be read again after every row.
  btSolverBody* bodies = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
  auto square = [&bodies](const btSolverConstraint& c) {
    const float r = SolveRow<true>(bodies[c.m_solverBodyIdA], bodies[c.m_solverBodyIdB], c);
    return r * r;
  };

  const int joints = m_tmpSolverNonContactConstraintPool.size();
  if (joints > 0) {
    const btSolverConstraint* joint = &m_tmpSolverNonContactConstraintPool[0];
    const int* order = &m_orderNonContactConstraintPool[0];
    for (int j = 0; j < joints; ++j) {
      const btSolverConstraint& c = joint[order[j]];
      if (iteration < c.m_overrideNumSolverIterations) keep(square(c));
    }
  }

  if (iteration >= info.m_numIterations) return largest;
  for (int j = 0; j < numConstraints; ++j) {
    btTypedConstraint* k = constraints[j];
    if (!k->isEnabled()) continue;
    const int a = getOrInitSolverBody(k->getRigidBodyA(), info.m_timeStep);
    const int b = getOrInitSolverBody(k->getRigidBodyB(), info.m_timeStep);
    k->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b], info.m_timeStep);
  }
  bodies = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;  // may have grown
  const int contacts = m_tmpSolverContactConstraintPool.size();
  btSolverConstraint* contact = contacts ? &m_tmpSolverContactConstraintPool[0] : nullptr;
  if (contacts > 0) {
    const int* order = &m_orderTmpConstraintPool[0];
    for (int j = 0; j < contacts; ++j) {
      const btSolverConstraint& c = contact[order[j]];
      const float r = SolveRow<false>(bodies[c.m_solverBodyIdA], bodies[c.m_solverBodyIdB], c);
      keep(r * r);
    }
  }
  // Friction is bounded by the normal impulse of its contact.
  const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
  if (frictions > 0 && contacts > 0) {
    btSolverConstraint* friction = &m_tmpSolverContactFrictionConstraintPool[0];
    const int* order = &m_orderFrictionConstraintPool[0];
    for (int j = 0; j < frictions; ++j) {
      btSolverConstraint& c = friction[order[j]];
      const float normal = contact[c.m_frictionIndex].m_appliedImpulse;
      if (!(normal > 0.0f)) continue;
      const float bound = normal * c.m_friction;
      c.m_lowerLimit = -bound;
      c.m_upperLimit = bound;
      keep(square(c));
    }
  }
  return largest;
}
#endif

}  // namespace sk
