// One physics step of N ragdoll-like chains (14 capsules each, jointed by
// 6-DOF spring constraints with swing limits), built once directly on Bullet
// and once through our components and PhysicsWorld. The two runs are not
// bit-identical (float order differs), so compare medians of several runs.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kLinks = 14;
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.06f;
constexpr float kLength = 0.36f;  // capsule height, caps included
constexpr float kSpacing = 1.5f;
constexpr int kWarmupSteps = 100;
constexpr int kSettleSteps = 1000;  // long enough for the heaps to fall asleep
constexpr float kSwingDegrees = 45.0f;

constexpr float kLean = 0.05f;  // rad about z, so that standing chains fold into a heap

/// Standing chains that fold into heaps (awake, with link-to-link contacts),
/// or straight chains lying on the ground (they come to rest and sleep).
enum class Layout { Heap, Lying };

float LinkMass(int i) { return 1.0f + 0.15f * static_cast<float>(i % 5); }

/// Pose of link i of a chain; each link's local +y points at the link before it.
btTransform LinkPose(Layout layout, int chain, int i) {
  if (layout == Layout::Lying)
    return btTransform(
        btQuaternion(btVector3(0, 0, 1), -SIMD_HALF_PI),
        btVector3(-kLength * static_cast<float>(i), kRadius, kSpacing * static_cast<float>(chain)));
  const float up = 0.5f + kLength * static_cast<float>(kLinks - i);
  return btTransform(btQuaternion(btVector3(0, 0, 1), kLean),
                     btVector3(kSpacing * static_cast<float>(chain) - std::sin(kLean) * up,
                               std::cos(kLean) * up, 0));
}

// ---- Bullet alone ------------------------------------------------------------

struct BareScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btCapsuleShape linkShape{kRadius, kLength - 2 * kRadius};
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;

  BareScene(int chains, Layout layout) {
    const bool canSleep = layout == Layout::Lying;
    world.setGravity(btVector3(0, -9.81f, 0));
    ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(ground.get());
    const float half = kLength / 2;
    for (int c = 0; c < chains; ++c) {
      btRigidBody* prev = nullptr;
      for (int i = 0; i < kLinks; ++i) {
        btVector3 inertia;
        linkShape.calculateLocalInertia(LinkMass(i), inertia);
        auto body = std::make_unique<btRigidBody>(LinkMass(i), nullptr, &linkShape, inertia);
        body->setWorldTransform(LinkPose(layout, c, i));
        body->setDamping(0.0f, 0.0488f);  // angular drag 0.05 at 50 Hz
        if (canSleep) {
          // What the adapter makes of a 0.005 m²/s² threshold.
          btVector3 perKg;
          linkShape.calculateLocalInertia(1.0f, perKg);
          body->setSleepingThresholds(0.1f, std::sqrt(0.01f / perKg[perKg.maxAxis()]));
        } else {
          body->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(body.get());
        if (prev) {
          // Joint at the top of this link, the bottom of the previous one.
          btTransform inThis(btQuaternion::getIdentity(), btVector3(0, half, 0));
          btTransform inPrev(btQuaternion::getIdentity(), btVector3(0, -half, 0));
          auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*body, *prev, inThis, inPrev,
                                                                    RO_XYZ);
          const float swing = btRadians(kSwingDegrees);
          for (int a = 0; a < 3; ++a) {
            j->setLimit(a, 0, 0);
            j->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, a);
            j->setLimit(3 + a, -swing, swing);
            j->setParam(BT_CONSTRAINT_STOP_ERP, 0.2f, 3 + a);
          }
          world.addConstraint(j.get(), true);
          joints.push_back(std::move(j));
        }
        prev = body.get();
        bodies.push_back(std::move(body));
      }
    }
    const int warmup = canSleep ? kSettleSteps : kWarmupSteps;
    for (int i = 0; i < warmup; ++i) world.stepSimulation(kDt, 1, kDt);
  }
  ~BareScene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }
};

// ---- through the engine --------------------------------------------------------

struct AdapterScene {
  sk::World world;
  sk::PhysicsWorld& physics = sk::PhysicsWorld::Of(world);

  AdapterScene(int chains, Layout layout) {
    const bool canSleep = layout == Layout::Lying;
    sk::GameObject* ground = world.CreateGameObject("ground");
    ground->transform()->SetPosition(sk::Vector3(0, -0.5f, 0));
    ground->AddComponent<sk::BoxCollider>()->size = sk::Vector3(200, 1, 200);
    const float half = kLength / 2;
    for (int c = 0; c < chains; ++c) {
      sk::Rigidbody* prev = nullptr;
      sk::Transform* parent = nullptr;
      for (int i = 0; i < kLinks; ++i) {
        // Nested like a ragdoll's bones: each link below the previous one.
        sk::GameObject* link = world.CreateGameObject("link", parent);
        const btTransform pose = LinkPose(layout, c, i);
        const btQuaternion q = pose.getRotation();
        const btVector3 p = pose.getOrigin();
        link->transform()->SetPositionAndRotation(sk::Vector3(p.x(), p.y(), p.z()),
                                                  sk::Quaternion(q.w(), q.x(), q.y(), q.z()));
        auto* capsule = link->AddComponent<sk::CapsuleCollider>();
        capsule->radius = kRadius;
        capsule->height = kLength;
        auto* rb = link->AddComponent<sk::Rigidbody>();
        rb->mass = LinkMass(i);
        rb->sleepThreshold = canSleep ? 0.005f : 0.0f;  // 0.005 m²/s²: 0.1 m/s
        if (prev) {
          auto* j = link->AddComponent<sk::ConfigurableJoint>();
          j->connectedBody = prev;
          j->anchor = sk::Vector3(0, half, 0);
          j->xMotion = j->yMotion = j->zMotion = sk::ConfigurableJointMotion::Locked;
          j->angularXMotion = j->angularYMotion = j->angularZMotion =
              sk::ConfigurableJointMotion::Limited;
          j->lowAngularXLimit.limit = -kSwingDegrees;
          j->highAngularXLimit.limit = kSwingDegrees;
          j->angularYLimit.limit = kSwingDegrees;
          j->angularZLimit.limit = kSwingDegrees;
        }
        prev = rb;
        parent = link->transform();
      }
    }
    const int warmup = canSleep ? kSettleSteps : kWarmupSteps;
    for (int i = 0; i < warmup; ++i) world.Frame(kDt);
  }
};

void BM_BareBulletStep(benchmark::State& state) {
  BareScene scene(static_cast<int>(state.range(0)), Layout::Heap);
  for (auto _ : state) scene.world.stepSimulation(kDt, 1, kDt);
  state.counters["bodies"] = static_cast<double>(scene.bodies.size());
}
BENCHMARK(BM_BareBulletStep)->Arg(12)->Arg(32)->Unit(benchmark::kMicrosecond);

// The physics step alone, as the world's fixed step runs it.
void BM_AdapterStep(benchmark::State& state) {
  AdapterScene scene(static_cast<int>(state.range(0)), Layout::Heap);
  for (auto _ : state) scene.physics.OnFixedStep();
  state.counters["bodies"] = scene.physics.bodyCount();
}
BENCHMARK(BM_AdapterStep)->Arg(12)->Arg(32)->Unit(benchmark::kMicrosecond);

// The same heaps once asleep: what is left is the per-step bookkeeping.
void BM_BareBulletStepAsleep(benchmark::State& state) {
  BareScene scene(static_cast<int>(state.range(0)), Layout::Lying);
  int awake = 0;
  for (auto& b : scene.bodies) awake += b->isActive();
  for (auto _ : state) scene.world.stepSimulation(kDt, 1, kDt);
  state.counters["awake"] = awake;
}
BENCHMARK(BM_BareBulletStepAsleep)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_AdapterStepAsleep(benchmark::State& state) {
  AdapterScene scene(static_cast<int>(state.range(0)), Layout::Lying);
  int awake = 0;
  for (auto* rb : scene.world.FindObjectsOfType<sk::Rigidbody>()) awake += !rb->IsSleeping();
  for (auto _ : state) scene.physics.OnFixedStep();
  state.counters["awake"] = awake;
}
BENCHMARK(BM_AdapterStepAsleep)->Arg(12)->Unit(benchmark::kMicrosecond);

// A whole 0.02 s frame (one fixed step plus the frame's component passes).
void BM_AdapterFrame(benchmark::State& state) {
  AdapterScene scene(static_cast<int>(state.range(0)), Layout::Heap);
  for (auto _ : state) scene.world.Frame(kDt);
}
BENCHMARK(BM_AdapterFrame)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
