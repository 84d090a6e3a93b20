// Cost of the tween system per frame: a world frame with N running tweens
// beside the same world with the same objects and no tweens.
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

namespace {

using namespace sk;

// Makes n objects either way, so the two frame benchmarks differ only in the tweens. Durations of
// 1e6 s mean none ends during a run: at 60 frames a second that takes 60 million frames.
void Populate(World& world, int n, bool tweens) {
  TweenSystem& tw = TweenSystem::Of(world);
  for (int i = 0; i < n; ++i) {
    Transform* t = world.CreateGameObject("t")->transform();
    if (!tweens) continue;
    switch (i % 4) {
      case 0:
        tw.Move(t, Vector3(1e3f), 1e6f);
        break;
      case 1:
        tw.PunchScale(t, Vector3(0.2f), 1e6f);
        break;
      case 2:
        tw.ShakeRotation(t, 1e6f, Vector3(5.0f), 100000);
        break;
      default: {
        // This case starts two tweens that run together inside a sequence, so 100 objects carry
        // 125 tweens, not 100.
        Sequence s = tw.CreateSequence();
        s.Append(tw.LocalMove(t, Vector3(1.0f), 1e6f)).Join(tw.Scale(t, 2.0f, 1e6f));
      }
    }
  }
}

void BM_FrameNoTweens(benchmark::State& state) {
  World world;
  Populate(world, static_cast<int>(state.range(0)), false);
  for (auto _ : state) world.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameNoTweens)->Arg(100)->Arg(500)->Arg(2000);

void BM_FrameWithTweens(benchmark::State& state) {
  World world;
  Populate(world, static_cast<int>(state.range(0)), true);
  for (auto _ : state) world.Frame(1.0f / 60.0f);
  // Counts objects, not tweens, so the rate is per animated object.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTweens)->Arg(100)->Arg(500)->Arg(2000);

// Short tweens that finish and are made again from their callbacks.
void BM_FrameWithChurn(benchmark::State& state) {
  World world;
  TweenSystem& tw = TweenSystem::Of(world);
  struct Loop {
    TweenSystem* tw;
    Transform* t;
    void Go() {
      // The callback captures this, so the Loop must stay at its address while its tween runs. A
      // tween of 0.05 s lasts about three frames, so with 500 loops some 170 restart per frame on
      // average.
      tw->Move(t, Vector3(1.0f), 0.05f).OnComplete([this] { Go(); });
    }
  };
  std::vector<Loop> loops;
  // Reserved up front because growth would move the elements and leave the callbacks already
  // registered pointing at freed memory.
  loops.reserve(static_cast<size_t>(state.range(0)));
  for (int i = 0; i < state.range(0); ++i) {
    loops.push_back(Loop{&tw, world.CreateGameObject("t")->transform()});
    loops.back().Go();
  }
  for (auto _ : state) world.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithChurn)->Arg(500);

// Kill of one target scans the pool.
void BM_KillOneTarget(benchmark::State& state) {
  World world;
  Populate(world, static_cast<int>(state.range(0)), true);
  TweenSystem& tw = TweenSystem::Of(world);
  Transform* t = world.CreateGameObject("victim")->transform();
  for (auto _ : state) {
    // Gives each Kill a tween to find, so the time covers one creation as well as the kill. No
    // frame runs in this loop, so the other tweens stand still.
    tw.Move(t, Vector3(1.0f), 1.0f);
    benchmark::DoNotOptimize(tw.Kill(t));
  }
}
BENCHMARK(BM_KillOneTarget)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
