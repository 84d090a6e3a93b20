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

/// A velocity the rows update, read and written as the scalar kernels do:
/// x and y as one 8-byte access, z alone, w never touched. A 16-byte access
/// would straddle a cache line for one vector in four and stall the next
/// row's read of what this row wrote.
inline __m128 LoadXyz(const btVector3& v) {
  const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v.m_floats)));
  return _mm_movelh_ps(xy, _mm_load_ss(v.m_floats + 2));
}

inline void StoreXyz(btVector3& v, __m128 value) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(v.m_floats), _mm_castps_si128(value));
  _mm_store_ss(v.m_floats + 2, _mm_movehl_ps(value, value));
}

/// The body's share of the row's impulse: linear += ((normal * invMass) *
/// delta) * linearFactor, angular += angularComponent * (delta *
/// angularFactor). A body without an original body (a static one) is
/// skipped. The deltas are read here, after the other body's update, so
/// a row whose two bodies are one adds both shares.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
                  __m128 delta) {
  if (!body.m_originalBody) return;
  const __m128 lin = LoadXyz(body.internalGetDeltaLinearVelocity());
  const __m128 ang = LoadXyz(body.internalGetDeltaAngularVelocity());
  const __m128 linStep = _mm_mul_ps(
      _mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), delta),
      Load(body.m_linearFactor));
  const __m128 angStep = _mm_mul_ps(
      Load(angularComponent), _mm_mul_ps(delta, Load(body.internalGetAngularFactor())));
  StoreXyz(body.internalGetDeltaLinearVelocity(), _mm_add_ps(lin, linStep));
  StoreXyz(body.internalGetDeltaAngularVelocity(), _mm_add_ps(ang, angStep));
}

/// One projected Gauss-Seidel step on a row: the impulse change that cancels
/// the row's velocity error (its bias rhs, softened by cfm), clamped so the
/// accumulated impulse stays within [lower, upper] (no upper bound for a
/// contact's normal row), applied to both bodies. Returns the change in
/// units of the row's velocity, the residual the solver's stop test reads.
template <bool kUpperLimit>
btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  // Lane-wise products of the four dots: A's linear and angular, B's.
  const __m128 p0 = _mm_mul_ps(Load(c.m_contactNormal1), LoadXyz(a.internalGetDeltaLinearVelocity()));
  const __m128 p1 =
      _mm_mul_ps(Load(c.m_relpos1CrossNormal), LoadXyz(a.internalGetDeltaAngularVelocity()));
  const __m128 p2 = _mm_mul_ps(Load(c.m_contactNormal2), LoadXyz(b.internalGetDeltaLinearVelocity()));
  const __m128 p3 =
      _mm_mul_ps(Load(c.m_relpos2CrossNormal), LoadXyz(b.internalGetDeltaAngularVelocity()));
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

}  // namespace sk
