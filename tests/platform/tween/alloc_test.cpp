// Steady state allocates nothing: running, finishing, killing and
// re-creating tweens of every kind reuse the pool once it has grown.
#include <atomic>
#include <cstdlib>
#include <new>

#include "TweenFixture.h"
#include "platform/core/Component.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// AddressSanitizer brings its own allocator; counting needs the plain one.
#if defined(__SANITIZE_ADDRESS__)
#define SKEWER_COUNTS_ALLOCATIONS 0
#else
#define SKEWER_COUNTS_ALLOCATIONS 1
// Counts every allocation of this test program while gCounting is on. Kept
// out of line: once inlined, g++ pairs malloc with delete by name and warns.
__attribute__((noinline)) void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace sk::testing {
namespace {

long AllocationsDuring(const std::function<void()>& fn) {
  gAllocations = 0;
  gCounting = true;
  fn();
  gCounting = false;
  return gAllocations.load();
}

// Every frame kills its object's tweens and starts them anew.
class Churn : public Component {
 public:
  void Update() override {
    TweenSystem& tw = TweenSystem::Of(world());
    tw.Kill(transform());
    tw.Move(transform(), Vector3(1.0f), 0.5f);
    tw.PunchScale(transform(), Vector3(0.2f), 0.3f);
  }
};

struct Loops {
  TweenSystem* tw;
  Transform* t;
  float value = 0.0f;
  // Each loop re-creates itself from its completion, so tweens keep
  // finishing and being made; captures stay small enough to sit inline.
  void Value() {
    tw->To(
          nullptr, [this] { return value; }, [this](float v) { value = v; },
          value > 0.5f ? 0.0f : 1.0f, 0.2f)
        .OnComplete([this] { Value(); });
  }
  void Shake() {
    tw->ShakeRotation(t, 0.25f, Vector3(5.0f, 5.0f, 0.0f)).OnComplete([this] { Shake(); });
  }
  void Seq() {
    Sequence s = tw->CreateSequence();
    s.Append(tw->LocalMove(t, Vector3(0.0f, 1.0f, 0.0f), 0.1f))
        .Join(tw->Scale(t, 1.5f, 0.05f))
        .AppendInterval(0.05f)
        .Append(tw->LocalMove(t, Vector3(0.0f), 0.1f))
        .AppendCallback([this] { Seq(); });
  }
};

using TweenAllocations = TweenTest;

TEST_F(TweenAllocations, SteadyStateFramesAllocateNothing) {
  if (!SKEWER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under ASan";
  const long bare = AllocationsDuring([&] { Frames(30); });
  std::vector<std::unique_ptr<Loops>> loops;
  for (int i = 0; i < 100; ++i) {
    Transform* t = NewTransform("looping");
    loops.push_back(std::make_unique<Loops>(Loops{&tw, t}));
    loops.back()->Value();
    loops.back()->Shake();
    loops.back()->Seq();
    NewTransform("churning")->gameObject()->AddComponent<Churn>();
    tw.Move(NewTransform("long"), Vector3(5.0f), 1000.0f);
  }
  Frames(120);  // the pool and its lists grow to their steady size
  ASSERT_GT(tw.ActiveCount(), 700);
  EXPECT_EQ(AllocationsDuring([&] { Frames(120); }), bare);
}

}  // namespace
}  // namespace sk::testing
