// One headless frame of a world holding N objects, each with one per-frame
// component; also counts heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/World.h"

#include "alloc_counter.h"

namespace {

struct Spinner : sk::Component {
  float angle = 0.0f;
  void Update() override {
    angle += world().time().deltaTime() * 90.0f;
    if (angle > 360.0f) angle -= 360.0f;
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  sk::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.CreateGameObject("o")->AddComponent<Spinner>();
  world.Frame(1.0f / 60.0f);  // starts everything
  world.Frame(1.0f / 60.0f);
  long before = benchalloc::count.load();
  long frames = 0;
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    ++frames;
  }
  long allocs = benchalloc::count.load() - before;
  state.counters["allocsPerFrame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  // Seconds per component per frame (printed with an SI prefix, e.g. 12n).
  state.counters["perComponent"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrame)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
