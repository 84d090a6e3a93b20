// One physics step of N ragdoll-like chains (14 capsules each, jointed by
// 6-DOF spring constraints with swing limits), built once directly on Bullet
// and once through our components and PhysicsWorld; and one fixed step of N
// alive enemies from the content template (puppet and adapter), beside the
// same bodies and joints built on Bullet and driven by the same follower.
// The runs are not bit-identical (float order differs), so compare medians
// of several runs.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/ragdoll/PuppetSystem.h"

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

void BM_BareBulletChainStep(benchmark::State& state) {
  BareScene scene(static_cast<int>(state.range(0)), Layout::Heap);
  for (auto _ : state) scene.world.stepSimulation(kDt, 1, kDt);
  state.counters["bodies"] = static_cast<double>(scene.bodies.size());
}
BENCHMARK(BM_BareBulletChainStep)->Arg(12)->Arg(32)->Unit(benchmark::kMicrosecond);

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

// ---- enemy ragdolls ----------------------------------------------------------

constexpr int kEnemyWarmupFrames = 100;

// 3 m apart: at 2 m, falling frozen enemies landed on their neighbours, and
// touching puppets that settle at different times wake each other for ever
// (Bullet wakes the whole island), so three of twelve never came to rest.
sk::Vector3 EnemyPlace(int i) {
  return sk::Vector3(3.0f * static_cast<float>(i % 4), 0.0f, 3.0f * static_cast<float>(i / 4));
}

btVector3 Bt(const sk::Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const sk::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

/// N enemies from the template in a world with a floor, standing alive and simulated.
struct GameEnemies {
  sk::ContentLibrary library{sk::ContentLibrary::FindRoot()};
  sk::World world;
  sk::PhysicsWorld& physics = sk::PhysicsWorld::Of(world);
  sk::PuppetSystem& puppets = sk::PuppetSystem::Of(world);
  std::vector<sk::GameObject*> enemies;

  explicit GameEnemies(int n, int warmupFrames = kEnemyWarmupFrames) {
    sk::RegisterAllContent(library);
    std::string error;
    sk::TemplateRef enemy =
        library.LoadProject(error) ? library.LoadTemplate("templates/enemy.json", error) : nullptr;
    if (!enemy) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    sk::GameObject* ground = world.CreateGameObject("ground");
    ground->transform()->SetPosition(sk::Vector3(0, -0.5f, 0));
    ground->AddComponent<sk::BoxCollider>()->size = sk::Vector3(200, 1, 200);
    for (int i = 0; i < n; ++i)
      enemies.push_back(world.Instantiate(*enemy, EnemyPlace(i), sk::Quaternion(1, 0, 0, 0)));
    // In play, not waiting: an enemy that no platform has started parks at its start.
    world.Frame(kDt);
    for (sk::GameObject* e : enemies) e->GetComponentInChildren<sk::Puppet>()->Unpark();
    for (int i = 1; i < warmupFrames; ++i) world.Frame(kDt);
  }
};

/// The bodies and joints of GameEnemies built directly on Bullet, each body
/// driven each step by the puppet's follower towards a fixed pose.
struct BareEnemies {
  struct Follow {
    btRigidBody* body;
    btTransform goal;  // centre-of-mass frame
  };
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
  std::vector<Follow> follow;

  static float Damping(float drag) { return 1.0f - std::pow(1.0f + drag * kDt, -1.0f / kDt); }

  explicit BareEnemies(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(ground.get());
    // The same enemies, built but never stepped: their components give the values.
    GameEnemies source(n, 0);
    std::map<const sk::Rigidbody*, std::pair<btRigidBody*, btTransform>> made;
    for (sk::GameObject* enemy : source.enemies) {
      for (sk::Rigidbody* rb : enemy->GetComponentsInChildren<sk::Rigidbody>()) {
        const sk::Collider* c = rb->GetComponent<sk::Collider>();
        const sk::ColliderShape s = c->shape();
        std::unique_ptr<btCollisionShape> shape;
        switch (s.kind) {
          case sk::ColliderShape::Kind::Box:
            shape = std::make_unique<btBoxShape>(Bt(s.dims * 0.5f));
            break;
          case sk::ColliderShape::Kind::Sphere:
            shape = std::make_unique<btSphereShape>(s.dims.x);
            break;
          case sk::ColliderShape::Kind::Capsule: {
            const float r = s.dims.x, seg = s.dims.y - 2.0f * r;
            if (s.dims.z == 0.0f)
              shape = std::make_unique<btCapsuleShapeX>(r, seg);
            else if (s.dims.z == 2.0f)
              shape = std::make_unique<btCapsuleShapeZ>(r, seg);
            else
              shape = std::make_unique<btCapsuleShape>(r, seg);
            break;
          }
        }
        sk::Transform* t = rb->transform();
        const btTransform com(Bt(t->rotation()), Bt(t->TransformPoint(c->center)));
        btVector3 inertia;
        shape->calculateLocalInertia(rb->mass, inertia);
        auto body = std::make_unique<btRigidBody>(rb->mass, nullptr, shape.get(), inertia);
        body->setWorldTransform(com);
        body->setDamping(Damping(rb->drag), Damping(rb->angularDrag));
        world.addRigidBody(body.get());
        made[rb] = {body.get(), com};
        follow.push_back({body.get(), com});
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
      }
      for (sk::ConfigurableJoint* j : enemy->GetComponentsInChildren<sk::ConfigurableJoint>()) {
        auto [a, comA] = made.at(j->GetComponent<sk::Rigidbody>());
        auto [b, comB] = made.at(j->connectedBody.Get());
        sk::Transform* t = j->transform();
        const btTransform frame(Bt(t->rotation()), Bt(t->TransformPoint(j->anchor)));
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, comA.inverse() * frame,
                                                                  comB.inverse() * frame, RO_XYZ);
        using M = sk::ConfigurableJointMotion;
        auto range = [](M m, float lo, float hi, int axis, btGeneric6DofSpring2Constraint& k) {
          if (m == M::Locked) lo = hi = 0.0f;
          if (m == M::Free) lo = 1.0f, hi = -1.0f;
          k.setLimit(axis, lo, hi);
          k.setParam(BT_CONSTRAINT_STOP_ERP, m == M::Locked ? 0.8f : 0.2f, axis);
        };
        range(j->xMotion, 0, 0, 0, *c);
        range(j->yMotion, 0, 0, 1, *c);
        range(j->zMotion, 0, 0, 2, *c);
        range(j->angularXMotion, btRadians(j->lowAngularXLimit.limit),
              btRadians(j->highAngularXLimit.limit), 3, *c);
        range(j->angularYMotion, -btRadians(j->angularYLimit.limit),
              btRadians(j->angularYLimit.limit), 4, *c);
        range(j->angularZMotion, -btRadians(j->angularZLimit.limit),
              btRadians(j->angularZLimit.limit), 5, *c);
        world.addConstraint(c.get(), true);
        joints.push_back(std::move(c));
      }
    }
    for (int i = 0; i < kEnemyWarmupFrames; ++i) Step();
  }
  ~BareEnemies() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }

  /// The follower, then the step.
  void Step() {
    const btVector3 g = world.getGravity();
    for (const Follow& f : follow) {
      const btTransform& now = f.body->getWorldTransform();
      btVector3 v = (f.goal.getOrigin() - now.getOrigin()) / kDt - g * kDt;
      btQuaternion turn = f.goal.getRotation() * now.getRotation().inverse();
      if (turn.w() < 0) turn = -turn;
      const btVector3 axis(turn.x(), turn.y(), turn.z());
      const float s = axis.length();
      const btVector3 w =
          s < 1e-7f ? axis * (2.0f / kDt) : axis * (2.0f * std::atan2(s, turn.w()) / (s * kDt));
      f.body->setLinearVelocity(v);
      f.body->setAngularVelocity(w);
      f.body->activate(true);
    }
    world.stepSimulation(kDt, 1, kDt);
  }
};

void BM_BareBulletStep(benchmark::State& state) {
  BareEnemies scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Step();
  // How far the bodies are from the poses they follow, in millimetres (the
  // benchmark library would print metres with SI prefixes: "2.5m" is 2.5 mm):
  // both scenes must be standing. Here the goals are the bodies' own spawn
  // poses, which the joints allow exactly, so the residue is float noise; the
  // puppet follows the idle animation's pose, which the joints (built at the
  // spawn pose) do not quite allow, so a few millimetres stay where the joints
  // hold the follower back. Same bodies, joints and follower: the same work.
  float drift = 0.0f;
  for (const auto& f : scene.follow)
    drift =
        std::max(drift, (f.body->getWorldTransform().getOrigin() - f.goal.getOrigin()).length());
  state.counters["drift_mm"] = drift * 1000.0f;
  state.counters["bodies"] = static_cast<double>(scene.bodies.size());
  state.counters["joints"] = static_cast<double>(scene.joints.size());
}
BENCHMARK(BM_BareBulletStep)->Arg(12)->Unit(benchmark::kMicrosecond);

// One fixed step as the world runs it: the puppets drive, then physics steps.
void BM_GameRagdollStep(benchmark::State& state) {
  GameEnemies scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.puppets.OnFixedStep();
    scene.physics.OnFixedStep();
  }
  float drift = 0.0f;
  for (sk::GameObject* e : scene.enemies)
    for (const sk::Muscle& m : e->GetComponentInChildren<sk::Puppet>()->muscles)
      drift = std::max(drift, glm::distance(m.bone->position(), m.target->position()));
  state.counters["drift_mm"] = drift * 1000.0f;  // see BM_BareBulletStep
  state.counters["bodies"] = scene.physics.bodyCount();
  state.counters["joints"] = scene.physics.jointCount();
}
BENCHMARK(BM_GameRagdollStep)->Arg(12)->Unit(benchmark::kMicrosecond);

// A whole 0.02 s frame of the same world: animation, the pose put back and
// shown, and the frame's component passes around the one fixed step.
void BM_GameRagdollFrame(benchmark::State& state) {
  GameEnemies scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.world.Frame(kDt);
}
BENCHMARK(BM_GameRagdollFrame)->Arg(12)->Unit(benchmark::kMicrosecond);

// Twelve enemies that dropped dead and came to rest: frozen puppets asleep.
void BM_GameRagdollStepFrozen(benchmark::State& state) {
  GameEnemies scene(static_cast<int>(state.range(0)));
  for (sk::GameObject* e : scene.enemies)
    e->GetComponentInChildren<sk::Puppet>()->SetState(sk::PuppetState::Frozen);
  for (int i = 0; i < 400; ++i) scene.world.Frame(kDt);
  int awake = 0;
  for (auto* rb : scene.world.FindObjectsOfType<sk::Rigidbody>()) awake += !rb->IsSleeping();
  for (auto _ : state) {
    scene.puppets.OnFixedStep();
    scene.physics.OnFixedStep();
  }
  state.counters["awake"] = awake;
}
BENCHMARK(BM_GameRagdollStepFrozen)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
