// The aiming ray's physics-step work (ray through the crosshair, hold timing,
// lock attempt) against the bare ray cast it is built on, in a world of 12
// standing enemies (15 boxes each) in front of the camera.
#include <benchmark/benchmark.h>

#include "aim/CrosshairRaycast.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace sk;

struct AimScene {
  World world;
  Camera* camera = nullptr;
  CrosshairRaycast* ray = nullptr;
  Vector3 aimAt{0.0f};

  AimScene() {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(Vector3(0, 2, -1.5f));
    camera = cam->AddComponent<Camera>();
    for (int i = 0; i < 12; ++i) {
      GameObject* root = world.CreateGameObject("Enemy");
      root->tag = "Enemy";
      root->transform()->SetPosition(Vector3(-2.5f + static_cast<float>(i % 4) * 1.6f, 0,
                                             12.0f + static_cast<float>(i / 4) * 2));
      for (int b = 0; b < 15; ++b) {
        GameObject* bone = world.CreateGameObject("Bone", root->transform());
        bone->tag = b == 0 ? "Chest" : "Arm";
        bone->transform()->SetLocalPosition(Vector3(0.1f * static_cast<float>(b % 5) - 0.2f,
                                                    0.3f + 0.1f * static_cast<float>(b), 0));
        bone->AddComponent<Rigidbody>()->isKinematic = true;
        bone->AddComponent<BoxCollider>()->size = Vector3(0.12f);
        bone->AddComponent<Bodypart>();
      }
      root->AddComponent<Enemy>()->active = true;
    }
    world.CreateGameObject("Floor")->AddComponent<BoxCollider>()->size = Vector3(20, 0.1f, 40);
    ray = world.CreateGameObject("Crosshair")->AddComponent<CrosshairRaycast>();
    world.Frame(0.02f);
    // Resting on the first enemy's chest; the lock is taken on the first steps.
    Transform* chest = world.roots()[1]->GetChild(0);
    aimAt = chest->position();
    ray->transform()->SetPosition(camera->WorldToScreenPoint(aimAt));
    ray->active = true;
    for (int i = 0; i < 10; ++i) world.Frame(0.02f);
  }
};

void BM_AimingStep(benchmark::State& state) {
  AimScene s;
  for (auto _ : state) s.ray->FixedUpdate();
  benchmark::DoNotOptimize(s.ray->lockedDuration);
}
BENCHMARK(BM_AimingStep);

void BM_BareRayCast(benchmark::State& state) {
  AimScene s;
  const Ray r = s.camera->ScreenPointToRay(s.ray->transform()->position());
  PhysicsWorld& physics = PhysicsWorld::Of(s.world);
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(physics.Raycast(r.origin, r.direction, hit));
}
BENCHMARK(BM_BareRayCast);

}  // namespace

BENCHMARK_MAIN();
