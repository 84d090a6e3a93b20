// One blast (the overlap query, the explosion forces, the knock-downs and
// their score) over 12 standing ragdoll enemies from the content template,
// against one fixed physics step (puppets, then Bullet) of a scene holding
// the same 12 standing enemies. BM_BlastVsStep times both side by side in
// one run and prints their ratio; the blast is meant to cost less than the step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/ContentSetup.h"
#include "enemies/Enemy.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/ragdoll/PuppetSystem.h"
#include "progress/UIManager.h"
#include "props/Blast.h"

namespace {

constexpr int kEnemies = 12;
constexpr float kDt = 0.02f;
constexpr int kWarmupFrames = 60;
// The shipped barrel's blast: every hips of the 4x3 block is in range.
constexpr float kRadius = 6.0f;
constexpr float kForce = 14.0f;
const sk::Vector3 kCentre(3.0f, 1.0f, 2.0f);

/// Twelve alive enemies standing on a floor in a 4x3 block, 2 units apart, and a HUD to score on.
struct StandingEnemies {
  sk::ContentLibrary library{sk::ContentLibrary::FindRoot()};
  sk::World world;
  std::vector<sk::Enemy*> enemies;
  int enemyLayer = 0;

  StandingEnemies() {
    sk::RegisterAllContent(library);
    std::string error;
    sk::TemplateRef enemy =
        library.LoadProject(error) ? library.LoadTemplate("templates/enemy.json", error) : nullptr;
    if (!enemy) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    enemyLayer = sk::Layers::NameToLayer("Enemy");
    world.CreateGameObject("HUD")->AddComponent<sk::UIManager>();
    sk::GameObject* ground = world.CreateGameObject("ground");
    ground->transform()->SetPosition(sk::Vector3(0, -0.5f, 0));
    ground->AddComponent<sk::BoxCollider>()->size = sk::Vector3(200, 1, 200);
    for (int i = 0; i < kEnemies; ++i) {
      const sk::Vector3 at(2.0f * static_cast<float>(i % 4), 0.0f,
                           2.0f * static_cast<float>(i / 4));
      sk::GameObject* e = world.Instantiate(*enemy, at, sk::Quaternion(1, 0, 0, 0));
      enemies.push_back(e->GetComponent<sk::Enemy>());
    }
    for (int i = 0; i < kWarmupFrames; ++i) world.Frame(kDt);
    StandUp();
  }

  /// Every enemy alive and in play again, as before a blast.
  void StandUp() {
    for (sk::Enemy* e : enemies) {
      e->active = true;
      SetLayer(e->transform(), enemyLayer);
      e->gameObject()->GetComponentInChildren<sk::Puppet>()->SetState(sk::PuppetState::Alive);
    }
  }
  void SetLayer(sk::Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (int i = 0; i < t->childCount(); ++i) SetLayer(t->GetChild(i), layer);
  }
  int Down() const {
    int n = 0;
    for (const sk::Enemy* e : enemies) n += !e->active;
    return n;
  }
  void Step() {
    sk::PuppetSystem::Of(world).OnFixedStep();
    sk::PhysicsWorld::Of(world).OnFixedStep();
  }
};

void BM_Blast12Standing(benchmark::State& state) {
  StandingEnemies scene;
  int down = 0;
  for (auto _ : state) {
    sk::Blast::At(scene.world, kCentre, kRadius, kForce);
    state.PauseTiming();
    down = scene.Down();
    scene.StandUp();
    state.ResumeTiming();
  }
  state.counters["knockedDown"] = down;
}
BENCHMARK(BM_Blast12Standing)->Unit(benchmark::kMicrosecond);

void BM_Step12Standing(benchmark::State& state) {
  StandingEnemies scene;
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_Step12Standing)->Unit(benchmark::kMicrosecond);

// Both in one loop, each on its own copy of the scene (the blast's forces
// would otherwise throw the stepped enemies about): blast time / step time.
void BM_BlastVsStep(benchmark::State& state) {
  StandingEnemies blasted, stepped;
  using Clock = std::chrono::steady_clock;
  double blastSeconds = 0.0, stepSeconds = 0.0;
  int down = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    sk::Blast::At(blasted.world, kCentre, kRadius, kForce);
    const auto b = Clock::now();
    stepped.Step();
    const auto c = Clock::now();
    blastSeconds += std::chrono::duration<double>(b - a).count();
    stepSeconds += std::chrono::duration<double>(c - b).count();
    down = blasted.Down();
    blasted.StandUp();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["blast_us"] = blastSeconds / n * 1e6;
  state.counters["step_us"] = stepSeconds / n * 1e6;
  state.counters["blast/step"] = stepSeconds > 0.0 ? blastSeconds / stepSeconds : 0.0;
  state.counters["knockedDown"] = down;
}
BENCHMARK(BM_BlastVsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
