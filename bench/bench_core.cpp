// One headless frame of a world holding N objects, each with one per-frame
// component; also counts heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/World.h"

namespace {
std::atomic<long> g_allocs{0};
}

// Counting allocator: the frame loop must not touch the heap in steady state.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  long before = g_allocs.load();
  long frames = 0;
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    ++frames;
  }
  long allocs = g_allocs.load() - before;
  state.counters["allocsPerFrame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  // Seconds per component per frame (printed with an SI prefix, e.g. 12n).
  state.counters["perComponent"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrame)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
