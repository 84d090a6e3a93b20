// Our vector row kernels against the library's scalar ones: the same rows
// fed to both leave every byte of both bodies and the row equal, and return
// the same bits; a world solved by our solver steps as one solved by
// Bullet's own.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/ConstraintSolver.h"

namespace sk::test {
namespace {

// Rows are checked at two levels: single kernel calls on generated rows, then whole worlds stepped
// side by side. For a kernel call the row is copied twice, each kernel changes its own copy, and
// the copies are compared as raw memory, so a stray write to a padding lane counts as a
// difference. The fixture holds the kernel pointers and skips its tests where there is no vector
// kernel; the world test runs either way and finally checks which kernels the solver has
// installed. The random generators have fixed seeds, so a reported row number leads back to the
// same row on the next run.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// Two bodies and a row between them, as the solver lays them out.
struct Row {
  // Held by value, so copying a Row gives a kernel bodies and a row of its own to write to.
  btSolverBody a, b;
  btSolverConstraint c;
};

btVector3 Vec(float x, float y, float z, float w = 0.0f) {
  // The three-argument constructor leaves zero in the fourth lane, so w has to be stored
  // afterwards.
  btVector3 v(x, y, z);
  v[3] = w;
  return v;
}

/// A row with plausible values everywhere, the padding lanes included (the
/// kernels must leave them alone).
Row RandomRow(std::mt19937& rng) {
  // pos stays away from zero for values that must be positive, such as the inverse mass and the
  // gap between the limits.
  std::uniform_real_distribution<float> u(-2.0f, 2.0f), pos(0.1f, 3.0f), small(0.0f, 0.2f);
  // C++ leaves the order of argument evaluation open, so another compiler may put the draws in
  // other lanes and produce different rows from the same seed.
  auto vec = [&] { return Vec(u(rng), u(rng), u(rng), u(rng)); };
  Row r;
  // Zeroes the fields that nothing below sets, so the byte comparison does not depend on leftover
  // stack contents. The cast to void* tells the compiler that clearing a class type this way is
  // intended.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  for (btSolverBody* body : {&r.a, &r.b}) {
    body->m_deltaLinearVelocity = vec();
    body->m_deltaAngularVelocity = vec();
    // Mostly free bodies, some with scaled or locked axes.
    std::uniform_real_distribution<float> factor(0.0f, 1.5f);
    // About one body in four is scaled; its linear z and angular x factors are then zero, which
    // locks those axes.
    const bool scaled = rng() % 4 == 0;
    body->m_linearFactor = scaled ? Vec(factor(rng), factor(rng), 0, u(rng)) : Vec(1, 1, 1, u(rng));
    body->m_angularFactor = scaled ? Vec(0, factor(rng), factor(rng), -0.0f) : Vec(1, 1, 1, -0.0f);
    const float inv = pos(rng);
    body->m_invMass = Vec(inv, inv, inv, u(rng));
    body->m_pushVelocity = vec();
    body->m_turnVelocity = vec();
    body->m_linearVelocity = vec();
    body->m_angularVelocity = vec();
    // Only tested against null.
    body->m_originalBody = reinterpret_cast<btRigidBody*>(uintptr_t{0x1000});
  }
  btSolverConstraint& c = r.c;
  c.m_relpos1CrossNormal = vec();
  c.m_contactNormal1 = vec();
  c.m_relpos2CrossNormal = vec();
  c.m_contactNormal2 = vec();
  c.m_angularComponentA = vec();
  c.m_angularComponentB = vec();
  c.m_appliedPushImpulse = u(rng);
  c.m_appliedImpulse = u(rng);
  c.m_friction = pos(rng);
  c.m_jacDiagABInv = pos(rng);
  // Spread over -4 to 4, wider than the other draws, so that many sums land beyond a limit.
  c.m_rhs = 2.0f * u(rng);
  c.m_cfm = small(rng);
  // The lower limit falls between -3 and 1 and the upper lies at least 0.1 above it: draws of 0.5
  // and 2 give -0.5 and 1.5. The starting impulse is drawn independently and may lie outside that
  // range.
  c.m_lowerLimit = u(rng) - 1.0f;
  c.m_upperLimit = c.m_lowerLimit + pos(rng);
  c.m_rhsPenetration = u(rng);
  return r;
}

// Comparing bits is stricter than == in one way and looser in another: 0.0f and -0.0f differ, as
// 0x00000000 and 0x80000000, while a NaN equals a NaN with the same payload.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

/// Byte offset of the first difference, or -1.
long FirstDiff(const void* x, const void* y, size_t n) {
  // Any object may be read through unsigned char, so this works for bodies, rows and transforms
  // alike.
  const auto* p = static_cast<const unsigned char*>(x);
  const auto* q = static_cast<const unsigned char*>(y);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return static_cast<long>(i);
  return -1;
}

// The values index the second dimension of the counters in the random test, so reordering them
// changes what its expectations check.
enum class Outcome { kInside, kLower, kUpper };

/// Feeds `row` to Bullet's kernel and to ours; everything must match.
/// Returns which way the accumulated impulse went.
Outcome ExpectSameRow(const Row& row, btSingleConstraintRowSolver theirs,
                      btSingleConstraintRowSolver ours, bool sameBody, const std::string& what) {
  // Both kernels write to their arguments, so each gets a copy and the original row stays
  // available for the limit checks below.
  auto x = std::make_unique<Row>(row);
  auto y = std::make_unique<Row>(row);
  // With sameBody, body A is passed for both parameters. A kernel that loaded B before storing A
  // would then lose A's change, so this exposes differences in load and store order.
  const float rx = theirs(x->a, sameBody ? x->a : x->b, x->c);
  const float ry = ours(y->a, sameBody ? y->a : y->b, y->c);
  // These are EXPECTs because an ASSERT cannot be used in a function that returns a value; callers
  // look at HasFailure() to stop.
  EXPECT_EQ(Bits(rx), Bits(ry)) << what << ": residual " << rx << " vs " << ry;
  EXPECT_EQ(FirstDiff(&x->a, &y->a, sizeof(btSolverBody)), -1) << what << ": body A";
  EXPECT_EQ(FirstDiff(&x->b, &y->b, sizeof(btSolverBody)), -1) << what << ": body B";
  EXPECT_EQ(FirstDiff(&x->c, &y->c, sizeof(btSolverConstraint)), -1) << what << ": row";
  // The outcome is read from the stored impulse, not from the kernel's branch: a sum that happens
  // to equal a limit counts as clamped, and if both limits are equal the lower one is reported.
  const float applied = x->c.m_appliedImpulse;
  if (Bits(applied) == Bits(row.c.m_lowerLimit)) return Outcome::kLower;
  if (Bits(applied) == Bits(row.c.m_upperLimit)) return Outcome::kUpper;
  return Outcome::kInside;
}

class SolverRows : public testing::Test {
 protected:
  void SetUp() override {
    // The members are initialised before SetUp runs, so our pointers may already be null here;
    // skipping keeps the test bodies from calling them.
    if (!ConstraintSolver::VectorRowGeneric()) GTEST_SKIP() << "no vector kernels on this target";
  }
  // Must stay the first member, because the initialisers of the next two call it.
  btSequentialImpulseConstraintSolver bullet;
  btSingleConstraintRowSolver theirsGeneric = bullet.getScalarConstraintRowSolverGeneric();
  btSingleConstraintRowSolver theirsLower = bullet.getScalarConstraintRowSolverLowerLimit();
  btSingleConstraintRowSolver oursGeneric = ConstraintSolver::VectorRowGeneric();
  btSingleConstraintRowSolver oursLower = ConstraintSolver::VectorRowLowerLimit();

  /// The impulse sum Bullet's kernel reaches without limits on `row`.
  float FreeSum(Row row) {
    // With the limits this far out no ordinary sum is clamped, so the stored impulse is the plain
    // total: a start of 0.5 and a change of 1.25 give 1.75. The row came in by value, so the
    // caller's limits and velocities are unchanged.
    row.c.m_lowerLimit = -FLT_MAX;
    row.c.m_upperLimit = FLT_MAX;
    theirsGeneric(row.a, row.b, row.c);
    return row.c.m_appliedImpulse;
  }
};

TEST_F(SolverRows, RandomRowsMatchBulletsKernelsInEveryBit) {
  std::mt19937 rng(7);
  // The first index is the kernel, 0 for generic and 1 for lower limit; the second is the Outcome.
  int seen[2][3] = {};
  for (int i = 0; i < 3000; ++i) {
    const Row row = RandomRow(rng);
    const std::string what = "row " + std::to_string(i);
    ++seen[0][static_cast<int>(ExpectSameRow(row, theirsGeneric, oursGeneric, false, what))];
    ++seen[1][static_cast<int>(ExpectSameRow(row, theirsLower, oursLower, false, what))];
    // One bad row is enough to diagnose; going on could print thousands of similar failures.
    if (HasFailure()) return;
  }
  // The rows reach every branch of the clamp (the lower-limit kernel has
  // no upper one).
  EXPECT_GT(seen[0][0], 100);
  // The minimum counts guard the test itself: if RandomRow's ranges are changed so that a branch
  // is hardly reached, this fails instead of passing with less coverage.
  EXPECT_GT(seen[0][1], 100);
  EXPECT_GT(seen[0][2], 100);
  EXPECT_GT(seen[1][0], 100);
  EXPECT_GT(seen[1][1], 100);
  EXPECT_EQ(seen[1][2], 0);
}

TEST_F(SolverRows, EdgeRowsMatchBulletsKernelsInEveryBit) {
  struct Case {
    const char* name;
    // freeSum is taken from the row before make changes it, so it is useful to the cases that move
    // limits and is ignored by those that change the bias or the velocities.
    std::function<void(Row&, float freeSum)> make;
    bool sameBody = false;
  };
  // At exact equality, taking the clamp or not stores the same impulse, but the change applied to
  // the bodies can differ in its last bit, since limit minus start need not round back to the
  // original change.
  const Case cases[] = {
      {"sum exactly at the lower limit", [](Row& r, float s) { r.c.m_lowerLimit = s; }},
      {"sum exactly at the upper limit", [](Row& r, float s) { r.c.m_upperLimit = s; }},
      {"both limits at the sum", [](Row& r, float s) { r.c.m_lowerLimit = r.c.m_upperLimit = s; }},
      {"limits crossed",
       [](Row& r, float s) {
         // The sum is now below the lower and above the upper limit at once: for a sum of 2 they
         // are 3 and 1. The result shows which limit is tested first.
         r.c.m_lowerLimit = s + 1.0f;
         r.c.m_upperLimit = s - 1.0f;
       }},
      {"unbounded row",
       [](Row& r, float) {
         r.c.m_lowerLimit = -FLT_MAX;
         r.c.m_upperLimit = FLT_MAX;
       }},
      {"infinite limits",
       [](Row& r, float) {
         r.c.m_lowerLimit = -INFINITY;
         r.c.m_upperLimit = INFINITY;
       }},
      {"NaN bias: no clamp, NaN written through", [](Row& r, float) { r.c.m_rhs = kNaN; }},
      {"NaN lower limit",
       [](Row& r, float s) {
         // Comparisons with NaN are false, so the lower test must fall through to the upper one,
         // which is set 0.5 below the sum to make it fire. Minimum and maximum instructions can
         // treat NaN differently.
         r.c.m_lowerLimit = kNaN;
         r.c.m_upperLimit = s - 0.5f;
       }},
      {"NaN upper limit", [](Row& r, float) { r.c.m_upperLimit = kNaN; }},
      {"NaN in a body's velocity", [](Row& r, float) { r.b.m_deltaAngularVelocity[1] = kNaN; }},
      {"static A without an original body", [](Row& r, float) { r.a.m_originalBody = nullptr; }},
      {"static B without an original body", [](Row& r, float) { r.b.m_originalBody = nullptr; }},
      {"neither body has an original body",
       [](Row& r, float) { r.a.m_originalBody = r.b.m_originalBody = nullptr; }},
      {"locked axes and scaled factors",
       [](Row& r, float) {
         // Zeros lock an axis, and some fourth lanes hold values such as 3 that would show up if
         // they leaked into a result.
         r.a.m_linearFactor = Vec(1, 0, 0.5f, 3);
         r.a.m_angularFactor = Vec(0, 1, 0.25f, -0.0f);
         r.b.m_linearFactor = Vec(0.3f, 2, 0, 0);
         r.b.m_angularFactor = Vec(0.7f, 0, 1.5f, 1);
       }},
      {"anisotropic inverse mass",
       [](Row& r, float) { r.a.m_invMass = Vec(0.5f, 0.0f, 2.0f, 7.0f); }},
      {"signed zeros everywhere",
       [](Row& r, float) {
         // Adding -0.0 and 0.0 gives 0.0, while -0.0 plus -0.0 stays -0.0, so the order and
         // grouping of additions show in the sign bit.
         r.a.m_deltaLinearVelocity = Vec(-0.0f, 0, -0.0f, -0.0f);
         r.a.m_deltaAngularVelocity = Vec(0, -0.0f, 0, -0.0f);
         r.b.m_deltaLinearVelocity = Vec(-0.0f, -0.0f, -0.0f, -0.0f);
         r.b.m_deltaAngularVelocity = Vec(0, 0, 0, -0.0f);
         r.c.m_appliedImpulse = -0.0f;
         r.c.m_rhs = -0.0f;
         r.c.m_cfm = 0.0f;
         r.c.m_lowerLimit = -0.0f;
         r.c.m_upperLimit = 0.0f;
       }},
      {"denormal and huge values",
       [](Row& r, float) {
         // 1e-40 is below the smallest normal float, about 1.2e-38, so a kernel that flushed
         // denormals to zero would differ; -3e38 is close to overflow.
         r.a.m_deltaLinearVelocity = Vec(1e-40f, -3e38f, 1e-44f, 1e-45f);
         r.c.m_contactNormal1 = Vec(1e-40f, 0.5f, 1e30f, 0);
         r.c.m_cfm = 1e-39f;
       }},
      {"tiny jacobian diagonal", [](Row& r, float) { r.c.m_jacDiagABInv = 1e-30f; }},
      {"one body on both sides", [](Row&, float) {}, true},
  };
  std::mt19937 rng(11);
  for (const Case& k : cases) {
    for (int i = 0; i < 40; ++i) {
      Row row = RandomRow(rng);
      // FreeSum works on its own copy, and the copy is made before make starts to edit the row.
      k.make(row, FreeSum(row));
      const std::string what = std::string(k.name) + " #" + std::to_string(i);
      ExpectSameRow(row, theirsGeneric, oursGeneric, k.sameBody, what + " (generic)");
      ExpectSameRow(row, theirsLower, oursLower, k.sameBody, what + " (lower limit)");
      if (HasFailure()) return;
    }
  }
}

/// Ragdoll-like chains of capsules on six-degree joints with limits and
/// springs, dropped across a box heap onto a floor; built alike with either
/// solver. Apart, the chains are islands of their own, solved in one batch.
template <class Solver>
struct JointScene {
  // Members are built top down and destroyed bottom up: the world keeps pointers to the four
  // objects above it, so they must be declared first and outlive it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  Solver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape boxShape{btVector3(0.2f, 0.2f, 0.2f)};
  btCapsuleShape limbShape{0.08f, 0.3f};
  btCollisionObject floor;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  explicit JointScene(int chains) {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
    // Box centres rise by 0.41 while boxes are 0.4 high, leaving gaps of 0.01: the first spans 0
    // to 0.4 and the second starts at 0.41. The floor's top is at zero.
    for (int i = 0; i < 4; ++i)
      Add(boxShape, 2.0f, btVector3(0.1f * i, 0.2f + 0.41f * i, 0.05f * i),
          btQuaternion::getIdentity());
    const btQuaternion tilt(btVector3(1, 0, 1).normalized(), 0.4f);
    for (int chain = 0; chain < chains; ++chain) {
      // Later chains are longer and heavier as well as further along z: chain 2 lies at z = 6 with
      // 8 limbs of mass 0.7.
      const float z = 3.0f * static_cast<float>(chain);
      for (int i = 0; i < 6 + chain; ++i) {
        btRigidBody* limb = Add(limbShape, 0.5f + 0.1f * static_cast<float>(chain),
                                btVector3(-0.4f + 0.35f * static_cast<float>(i),
                                          2.5f + 0.1f * static_cast<float>(i), z),
                                tilt);
        if (i == 0) continue;
        // Add has just appended limb, so the one before it in the chain is second from the end.
        // The first limb of a chain never gets here, so chains are not joined to each other or to
        // the boxes.
        btRigidBody* prev = bodies[bodies.size() - 2].get();
        // A limb reaches 0.15 + 0.08 = 0.23 from its centre, so the pivots at 0.24 sit just beyond
        // the capsule ends. The limbs start with their pivots apart, which gives the joints work
        // from the first step.
        auto j = std::make_unique<btGeneric6DofSpring2Constraint>(
            *prev, *limb, btTransform(btQuaternion::getIdentity(), btVector3(0, 0.24f, 0)),
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.24f, 0)), RO_XYZ);
        // Equal lower and upper limits lock the three linear axes.
        j->setLinearLowerLimit(btVector3(0, 0, 0));
        j->setLinearUpperLimit(btVector3(0, 0, 0));
        j->setAngularLowerLimit(btVector3(-0.6f, -0.2f, -1.0f));
        j->setAngularUpperLimit(btVector3(0.6f, 0.2f, 0.3f));
        // Index 3 is the first angular axis, after the three linear ones. Every second limb gets a
        // spring, so joints with and without one are solved together.
        if (i % 2 == 0) {
          j->enableSpring(3, true);
          j->setStiffness(3, 30.0f);
          j->setDamping(3, 0.5f);
        }
        // Bullet requires feedback to be enabled before getAppliedImpulse is read, as the
        // comparison does for each joint.
        j->enableFeedback(true);
        world.addConstraint(j.get(), true);
        joints.push_back(std::move(j));
      }
    }
  }
  ~JointScene() {
    // The world does not own what was added to it. Joints go first because they refer to bodies,
    // and everything leaves the world before the vectors free it.
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
  }
  btRigidBody* Add(btCollisionShape& shape, float mass, const btVector3& at,
                   const btQuaternion& q) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia);
    body->setWorldTransform(btTransform(q, at));
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    // The pointer stays valid as the vector grows, because growth moves the unique_ptr and not the
    // body.
    return bodies.back().get();
  }
};

/// How a scene is solved.
struct SolveCase {
  const char* name;
  int chains;
  int solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;  // Bullet's default
  int iterations = 10;
  int jointIterations = -1;  // the first joint's own count, if set
  float rollingFriction = 0.0f;
  float residualThreshold = 0.0f;  // stop iterating below this squared residual
};

/// Steps both worlds alike and compares every body and joint bit for bit.
void ExpectSameSteps(const SolveCase& k, int steps) {
  SCOPED_TRACE(k.name);
  JointScene<ConstraintSolver> ours(k.chains);
  JointScene<btSequentialImpulseConstraintSolver> bullets(k.chains);
  // Generic because the two scenes are unrelated types, while the settings must be the same for
  // both.
  auto configure = [&k](auto& scene) {
    scene.world.getSolverInfo().m_solverMode = k.solverMode;
    scene.world.getSolverInfo().m_numIterations = k.iterations;
    scene.world.getSolverInfo().m_leastSquaresResidualThreshold = k.residualThreshold;
    if (k.jointIterations > 0) scene.joints[0]->setOverrideNumSolverIterations(k.jointIterations);
    for (auto& b : scene.bodies) b->setRollingFriction(k.rollingFriction);
  };
  configure(ours);
  configure(bullets);
  for (int step = 0; step < steps; ++step) {
    // The elapsed time equals the fixed step, so each call makes exactly one step and leaves no
    // remainder to interpolate.
    ours.world.stepSimulation(0.02f, 1, 0.02f);
    bullets.world.stepSimulation(0.02f, 1, 0.02f);
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      const btRigidBody& x = *ours.bodies[i];
      const btRigidBody& y = *bullets.bodies[i];
      EXPECT_EQ(FirstDiff(&x.getWorldTransform(), &y.getWorldTransform(), sizeof(btTransform)), -1)
          << "pose of body " << i << " at step " << step;
      EXPECT_EQ(FirstDiff(&x.getLinearVelocity(), &y.getLinearVelocity(), sizeof(btVector3)), -1)
          << "velocity of body " << i << " at step " << step;
      EXPECT_EQ(FirstDiff(&x.getAngularVelocity(), &y.getAngularVelocity(), sizeof(btVector3)), -1)
          << "spin of body " << i << " at step " << step;
    }
    for (size_t j = 0; j < ours.joints.size(); ++j)
      EXPECT_EQ(Bits(ours.joints[j]->getAppliedImpulse()),
                Bits(bullets.joints[j]->getAppliedImpulse()))
          << "joint " << j << " at step " << step;
    // Once the worlds differ, later steps would just repeat the same divergence.
    if (testing::Test::HasFailure()) return;
  }
  // The chains landed and bent: the solve did work.
  EXPECT_LT(ours.bodies.back()->getWorldTransform().getOrigin().y(), 1.0f);
  // Bullet's setup puts its kernels back on the first solve; ours are in
  // again for the iterations.
  if (ConstraintSolver::VectorRowGeneric()) {
    EXPECT_EQ(ours.solver.getActiveConstraintRowSolverGeneric(),
              ConstraintSolver::VectorRowGeneric());
    EXPECT_EQ(ours.solver.getActiveConstraintRowSolverLowerLimit(),
              ConstraintSolver::VectorRowLowerLimit());
  } else {
    EXPECT_EQ(ours.solver.getActiveConstraintRowSolverGeneric(),
              ours.solver.getScalarConstraintRowSolverGeneric());
  }
}

TEST(ConstraintSolverWorld, StepsAsBulletsSolverInEveryBit) {
  // Omitted trailing fields keep their defaults. The fifth case gives the solver 4 iterations and
  // its first joint 25, so that joint goes on after the others stop.
  const SolveCase cases[] = {
      {"one island of joints on a heap", 1},
      {"several islands in one batch, landing on each other", 6},
      {"two friction directions", 3,
       SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS},
      {"stopping early on a small residual", 3, SOLVER_USE_WARMSTARTING | SOLVER_SIMD, 30, -1, 0.0f,
       1e-7f},
      {"a joint iterating past the solver's count", 3, SOLVER_USE_WARMSTARTING | SOLVER_SIMD, 4,
       25},
      // Left to Bullet's iteration (our kernels still solve the rows).
      {"randomised order", 3, SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_RANDMIZE_ORDER},
      {"contacts and friction interleaved", 3,
       SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS},
      {"rolling friction", 3, SOLVER_USE_WARMSTARTING | SOLVER_SIMD, 10, -1, 0.05f},
  };
  // 250 steps of 0.02 make 5 seconds, time for the chains to fall and settle.
  for (const SolveCase& k : cases) ExpectSameSteps(k, 250);
}

}  // namespace
}  // namespace sk::test
