// A frame of the shipped test level with all twelve enemies walking, against
// the physics step of the same world, and the enemy code of that frame alone:
// the components' callbacks, and the platforms' win-check scans.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/ContentSetup.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/EnemyManager.h"
#include "level/LostWall.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ragdoll/PuppetSystem.h"

namespace {

using namespace sk;

constexpr float kStep = 0.02f;       // one frame holds exactly one fixed step
constexpr int kFramesPerWalk = 300;  // then the enemies are put back where they started

struct Level {
  World world;
  std::unique_ptr<ContentLibrary> library;
  std::vector<EnemyManager*> platforms;
  std::vector<Enemy*> enemies;
  std::vector<EnemyMove*> walkers;
  std::vector<Bodypart*> parts;
  std::vector<LostWall*> walls;
  std::vector<std::pair<Transform*, Vector3>> starts;
  int frames = 0;

  Level() {
    Log::SetQuiet(true);
    library = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*library);
    std::string error;
    if (!library->LoadProject(error)) Log::Error(error);
    TemplateRef level = library->LoadTemplate("templates/levels/test_level.json", error);
    if (!level) Log::Error(error);
    PhysicsWorld::Of(world);
    world.Instantiate(*level);
    world.Frame(kStep);  // starts everything; platform 0 wakes
    platforms = world.FindObjectsOfType<EnemyManager>();
    for (size_t i = 1; i < platforms.size(); ++i) platforms[i]->Activate();  // all twelve walk
    enemies = world.FindObjectsOfType<Enemy>();
    walkers = world.FindObjectsOfType<EnemyMove>();
    parts = world.FindObjectsOfType<Bodypart>();
    walls = world.FindObjectsOfType<LostWall>();
    for (EnemyMove* m : walkers) starts.emplace_back(m->transform(), m->transform()->position());
    for (int i = 0; i < 60; ++i) world.Frame(kStep);
  }
  // Long runs would bring every enemy to its lost wall: start the walk again.
  void KeepWalking(benchmark::State& state) {
    if (++frames % kFramesPerWalk) return;
    state.PauseTiming();
    for (auto& [t, p] : starts) t->SetPosition(p);
    state.ResumeTiming();
  }
};

Level& TheLevel() {
  static Level level;
  return level;
}

void Report(benchmark::State& state, const Level& level) {
  state.counters["enemies"] = static_cast<double>(level.enemies.size());
  state.counters["bodyparts"] = static_cast<double>(level.parts.size());
}

void BM_LevelFrame(benchmark::State& state) {
  Level& level = TheLevel();
  for (auto _ : state) {
    level.world.Frame(kStep);
    level.KeepWalking(state);
  }
  Report(state, level);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelPhysicsStep(benchmark::State& state) {
  Level& level = TheLevel();
  PhysicsWorld& physics = PhysicsWorld::Of(level.world);
  PuppetSystem* puppets = level.world.GetSystem<PuppetSystem>();
  for (auto _ : state) {
    if (puppets) puppets->OnFixedStep();
    physics.OnFixedStep();
  }
  Report(state, level);
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);

std::vector<Component*> GameComponents(const Level& level) {
  std::vector<Component*> all;
  for (auto* c : level.enemies) all.push_back(c);
  for (auto* c : level.walkers) all.push_back(c);
  for (auto* c : level.parts) all.push_back(c);
  for (auto* c : level.platforms) all.push_back(c);
  for (auto* c : level.walls) all.push_back(c);
  return all;
}

// What the enemy code does every frame: each callback of every Enemy,
// EnemyMove, Bodypart, EnemyManager and LostWall (walking is the only one
// with work to do).
void BM_LevelGameLogic(benchmark::State& state) {
  Level& level = TheLevel();
  const std::vector<Component*> all = GameComponents(level);
  for (auto _ : state) {
    for (Component* c : all) c->FixedUpdate();
    for (Component* c : all) c->Update();
    for (Component* c : all) c->LateUpdate();
    level.KeepWalking(state);
  }
  Report(state, level);
}
BENCHMARK(BM_LevelGameLogic)->Unit(benchmark::kMicrosecond);

// A win check's scan of all three platforms. A platform scans at most once a
// second, that is once in 50 physics steps, and only after a kill.
void BM_LevelPlatformScans(benchmark::State& state) {
  Level& level = TheLevel();
  for (auto _ : state) {
    bool down = true;
    for (EnemyManager* p : level.platforms) down &= p->AllEnemiesDown();
    benchmark::DoNotOptimize(down);
  }
  Report(state, level);
}
BENCHMARK(BM_LevelPlatformScans)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
