// Timed routines: C++20 coroutines resumed by the world between frames.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"

using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Owner : Component {
  std::vector<std::string> steps;
  // The coroutine frame keeps its own copy of seconds, but reaches steps through the component,
  // which must be alive at each resume.
  Routine Delayed(float seconds) {
    steps.push_back("begin@" + std::to_string(world().time().frameCount()));
    co_await WaitForSeconds(seconds);
    steps.push_back("after@" + std::to_string(world().time().frameCount()));
  }
  Routine Frames() {
    steps.push_back("f0");
    co_await NextFrame();
    steps.push_back("f1");
    co_await NextFrame();
    steps.push_back("f2");
  }
  // Has no end of its own, so it runs until it is stopped or its object goes; counter must stay
  // valid that long.
  Routine Forever(int* counter) {
    for (;;) {
      ++*counter;
      co_await NextFrame();
    }
  }
};

}  // namespace

TEST(Routines, RunAtOnceToFirstWaitThenResumeAfterTheDelay) {
  World world;
  auto* o = world.CreateGameObject("o")->AddComponent<Owner>();
  o->StartCoroutine(o->Delayed(0.3f));
  ASSERT_EQ(o->steps.size(), 1u);  // ran to the wait at once
  // 0.28 s falls short of the 0.3 s wait; the next 0.05 s brings the total to 0.33 s, past it.
  world.Run(0.28f);
  EXPECT_EQ(o->steps.size(), 1u);
  world.Run(0.05f);
  // Fatal, because steps[1] is read next. "after@" is six characters, so substr(6) leaves just the
  // frame number.
  ASSERT_EQ(o->steps.size(), 2u);
  // 0.3 s at 60 fps: resumed in frame 17 or 18 (counting from 0), never earlier.
  int frame = std::stoi(o->steps[1].substr(6));
  // 0.3 s is eighteen frames of 1/60 s, numbered 0 to 17; the one spare frame allows for rounding
  // in the summed time.
  EXPECT_GE(frame, 17);
  EXPECT_LE(frame, 18);
}

TEST(Routines, NextFrameResumesOncePerFrameAndNotInTheStartingFrame) {
  World world;
  auto* o = world.CreateGameObject("o")->AddComponent<Owner>();
  o->StartCoroutine(o->Frames());
  EXPECT_EQ(o->steps, (std::vector<std::string>{"f0"}));
  world.Frame(kFrame);
  EXPECT_EQ(o->steps, (std::vector<std::string>{"f0", "f1"}));
  world.Frame(kFrame);
  EXPECT_EQ(o->steps, (std::vector<std::string>{"f0", "f1", "f2"}));
  // Running off the end after f2 drops the routine within that same frame.
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, EndWithTheirObject) {
  World world;
  auto* go = world.CreateGameObject("o");
  auto* o = go->AddComponent<Owner>();
  int counter = 0;
  o->StartCoroutine(o->Forever(&counter));
  world.Run(0.1f);
  int before = counter;
  world.Destroy(go);
  world.Frame(kFrame);  // the last frame it can run in
  world.Run(0.5f);
  // Both outcomes pass for the frame after Destroy, one more resume or none, but nothing may run
  // later.
  EXPECT_LE(counter, before + 1);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, StopAllEndsOnlyThatComponentsRoutines) {
  World world;
  auto* a = world.CreateGameObject("a")->AddComponent<Owner>();
  auto* b = world.CreateGameObject("b")->AddComponent<Owner>();
  int ca = 0, cb = 0;
  a->StartCoroutine(a->Forever(&ca));
  a->StartCoroutine(a->Delayed(0.2f));
  b->StartCoroutine(b->Forever(&cb));
  world.Frame(kFrame);
  a->StopAllCoroutines();
  // ca is 2 here: one pass at the start and one in the single frame.
  int frozen = ca;
  world.Run(0.5f);
  EXPECT_EQ(ca, frozen);
  EXPECT_EQ(a->steps.size(), 1u);  // the delayed one never resumed
  // About 30 frames fit in 0.5 s, so b's routine clearly kept going while a's stood still.
  EXPECT_GT(cb, 20);
}

TEST(Routines, StopAllFromInsideARunningRoutineIsSafe) {
  struct SelfStopper : Component {
    int runs = 0;
    Routine Loop() {
      for (;;) {
        ++runs;
        // The stop comes while this very routine is executing. The body still carries on to its
        // co_await, and is then not resumed, so runs stays at 3.
        if (runs == 3) StopAllCoroutines();
        co_await NextFrame();
      }
    }
  };
  World world;
  auto* s = world.CreateGameObject("s")->AddComponent<SelfStopper>();
  s->StartCoroutine(s->Loop());
  world.Run(0.5f);
  EXPECT_EQ(s->runs, 3);
}

TEST(Routines, FixedStepTimeReadsFixedClock) {
  struct Probe : Component {
    std::vector<float> seen;
    void FixedUpdate() override { seen.push_back(world().time().time()); }
  };
  World world;
  auto* p = world.CreateGameObject("p")->AddComponent<Probe>();
  world.Run(0.1f);
  ASSERT_EQ(p->seen.size(), 5u);  // 0.1 s of 0.02 s steps
  // The first step already reads 0.02, not 0. Frame time would give a multiple of 1/60 s there,
  // such as 0.0167, far outside the tolerance.
  for (size_t i = 0; i < p->seen.size(); ++i) EXPECT_NEAR(p->seen[i], 0.02f * (i + 1), 1e-6f);
}
