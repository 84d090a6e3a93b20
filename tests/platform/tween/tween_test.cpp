// Value and transform tweens: curves, timing, delays, 0 s tweens, targets,
// completion callbacks, kills.
#include <cmath>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"

namespace sk::testing {
namespace {

using TweenValues = TweenTest;

TEST_F(TweenValues, OfFindsOrAddsTheOneSystem) {
  // The fixture has already called Of for this world, so equal addresses show that further calls
  // find that system and do not add a second one.
  EXPECT_EQ(&TweenSystem::Of(world), world.GetSystem<TweenSystem>());
  EXPECT_EQ(&TweenSystem::Of(world), &tw);
}

// Reference values are the closed forms of the curves at p = 0.5, worked out
// by hand; every curve must land exactly on the end value.
struct EaseCase {
  Ease ease;
  // May lie above 1 for a curve that overshoots its end before settling.
  float atHalf;  // eased fraction at p = 0.5
};
class TweenEases : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEases, FollowsCurveAndEndsExactly) {
  const EaseCase c = GetParam();
  float v = 0.0f;
  // Running from 0 to 10 makes the value ten times the eased fraction: OutBack stands at about
  // 10.877 after 30 frames, past its end, and must still finish on 10.
  FloatTo(v, 10.0f, 1.0f).SetEase(c.ease);
  Frames(30);
  EXPECT_NEAR(v, 10.0f * c.atHalf, 1e-3f) << EaseName(c.ease);
  // The halfway check allows for rounding in the summed frame times. The end allows none, so the
  // final write has to be the end value and not a computed one.
  Frames(30);
  EXPECT_EQ(v, 10.0f) << EaseName(c.ease);
}

INSTANTIATE_TEST_SUITE_P(Curves, TweenEases,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f},
                                           EaseCase{Ease::InQuad, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.75f},
                                           EaseCase{Ease::InOutQuad, 0.5f},
                                           EaseCase{Ease::OutCubic, 0.875f},
                                           // 1 + (s + 1)(-0.5)^3 + s(-0.5)^2 with s = 1.70158
                                           EaseCase{Ease::OutBack, 1.0876975f},
                                           // second bounce: 7.5625 (0.5 - 1.5 / 2.75)^2 + 0.75
                                           EaseCase{Ease::OutBounce, 0.765625f}),
                         [](const ::testing::TestParamInfo<EaseCase>& info) {
                           // gtest builds the test's name from this, so EaseName must give letters
                           // and digits only, and a different name for each curve listed.
                           return std::string(EaseName(info.param.ease));
                         });

TEST_F(TweenValues, DefaultEaseIsOutQuad) {
  float v = 0.0f;
  FloatTo(v, 8.0f, 1.0f);
  Frames(30);
  // OutQuad is at 0.75 halfway, and 8 * 0.75 = 6. Linear would give 4 here and InQuad 2.
  EXPECT_NEAR(v, 6.0f, 1e-3f);
}

TEST_F(TweenValues, CompletesOnTheFrameItsDurationIsReachedAndCallsBackOnce) {
  float v = 0.0f;
  int calls = 0;
  Tween t = FloatTo(v, 1.0f, 0.5f).OnComplete([&] { ++calls; });
  // 29 frames are 0.483 s, one short of the end. The next must complete the tween even though
  // thirty float steps of 1/60 need not add up to exactly 0.5.
  Frames(29);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(t.IsActive());
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(t.IsActive());
  Frames(60);
  t.Kill(true);  // a dead handle does nothing, not even complete again
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenValues, DelayHoldsTheStartAndReadsTheStartValueLate) {
  float v = 0.0f;
  Tween t = FloatTo(v, 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(24);  // 0.4 s: still waiting, so a change now is the tween's start
  EXPECT_EQ(v, 0.0f);
  v = 4.0f;
  Frames(21);  // 0.75 s: halfway from 4 to 10
  EXPECT_NEAR(v, 7.0f, 1e-3f);
  // Elapsed counts the delay too: 45 frames are 0.5 s of waiting and 0.25 s of movement.
  EXPECT_NEAR(t.Elapsed(), 0.75f, 1e-4f);
  Frames(15);
  EXPECT_EQ(v, 10.0f);
  EXPECT_FALSE(t.IsActive());
}

// Two tweens on one value: the later one's writes come last every frame,
// and it starts from the value set just before it was made.
TEST_F(TweenValues, LaterTweenOfTheSameValueGovernsIt) {
  float fill = 0.5f;
  // Never killed: it keeps running underneath and finishes in frame 30, where its write of 1 is
  // overwritten by the second tween.
  FloatTo(fill, 1.0f, 0.5f);
  fill = 0.75f;
  FloatTo(fill, 0.0f, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  // One frame of the second tween alone, 0.75 * 59/60 = 0.7375. A value nearer 1 would mean the
  // first tween wrote last.
  EXPECT_NEAR(fill, 0.75f * (1.0f - 1.0f / 60.0f), 1e-6f);
  Frames(29);
  EXPECT_NEAR(fill, 0.375f, 1e-5f);
  Frames(30);
  EXPECT_EQ(fill, 0.0f);
}

TEST_F(TweenValues, ZeroSecondTweenWritesAtOnceAndCompletesAtTheNextUpdate) {
  float v = 1.0f;
  int calls = 0;
  Tween t = FloatTo(v, 5.0f, 0.0f).OnComplete([&] { ++calls; });
  EXPECT_EQ(v, 5.0f);  // before any frame
  // To has returned before OnComplete is attached, so completing at creation would miss the
  // callback. That is why the value is written at once but completion waits for an update.
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.IsActive());
  Frames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenValues, ZeroSecondTweenWithDelayWritesWhenTheDelayEnds) {
  float v = 1.0f;
  int calls = 0;
  // To has already written 5 by the time SetDelay runs, so the delay has to send the old value, 1,
  // back through the setter.
  FloatTo(v, 5.0f, 0.0f).SetDelay(0.5f).OnComplete([&] { ++calls; });
  EXPECT_EQ(v, 1.0f);  // the write at creation is taken back by the delay
  Frames(29);
  EXPECT_EQ(v, 1.0f);
  Frames(1);
  EXPECT_EQ(v, 5.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenValues, NegativeOrNanDurationActsAsZero) {
  // NaN compares false with everything, so a check for a duration below zero would not catch it.
  for (float d : {-1.0f, std::nanf("")}) {
    float v = 0.0f;
    FloatTo(v, 3.0f, d);
    // No frame has run, so the value can only come from the immediate write of a 0 s tween.
    EXPECT_EQ(v, 3.0f) << d;
  }
}

TEST_F(TweenValues, SnappingWritesWholeNumbersAndKeepsTheEnd) {
  Vector2 v(0.0f);
  bool allWhole = true;
  tw.To(
        nullptr, [&] { return v; },
        [&](Vector2 x) {
          v = x;
          // Checked inside the setter so that each write counts, not just the values left at the
          // end of a frame.
          allWhole = allWhole && x == glm::round(x);
        },
        Vector2(7.0f, -3.0f), 1.0f)
      .SetSnapping(true)
      .SetEase(Ease::Linear);
  Frames(30);
  EXPECT_EQ(v, Vector2(4.0f, -2.0f));  // 3.5 and -1.5 round away from zero
  Frames(30);
  EXPECT_TRUE(allWhole);
  EXPECT_EQ(v, Vector2(7.0f, -3.0f));
}

TEST_F(TweenValues, ColourTweenMovesAllFourChannels) {
  Vector4 c(1.0f, 0.0f, 0.0f, 1.0f);
  tw.To(
        nullptr, [&] { return c; }, [&](Vector4 x) { c = x; }, Vector4(0.0f, 1.0f, 0.5f, 0.0f),
        1.0f)
      .SetEase(Ease::Linear);
  Frames(30);
  // Each channel starts or ends at a different value, so a channel that was skipped or swapped
  // would miss its midpoint. Blue goes from 0 to 0.5 and is at 0.25.
  EXPECT_NEAR(c.r, 0.5f, 1e-4f);
  EXPECT_NEAR(c.g, 0.5f, 1e-4f);
  EXPECT_NEAR(c.b, 0.25f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(TweenValues, MissingTransformOrAccessorIsRefusedWithAWarning) {
  Log::StartCapture();
  Log::SetQuiet(true);
  Tween a = tw.Move(nullptr, Vector3(1.0f), 1.0f);
  // Calling an empty std::function throws, so this has to be refused at creation and not on the
  // first frame.
  Tween b = tw.To(
      nullptr, std::function<float()>(), [](float) {}, 1.0f, 1.0f);
  Log::SetQuiet(false);
  Log::StopCapture();
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  EXPECT_TRUE(Log::Contains("[warning] Tween: Move of a missing transform; ignored"));
  EXPECT_EQ(Log::CountContaining("getter and a setter"), 1);
  // A refused tween must leave nothing behind in the system for later frames to advance.
  EXPECT_EQ(tw.ActiveCount(), 0);
  Log::ClearCaptured();
}

// ---- transforms -------------------------------------------------------------

using TweenTransforms = TweenTest;

TEST_F(TweenTransforms, MoveIsWorldAndLocalMoveIsLocal) {
  Transform* parent = NewTransform("parent", Vector3(10.0f, 0.0f, 0.0f));
  Transform* a = world.CreateGameObject("a", parent)->transform();
  Transform* b = world.CreateGameObject("b", parent)->transform();
  // The same numbers mean different places here. For a they are a world position, which leaves it
  // at local x = -10 under the parent; for b they are an offset from the parent, which ends at
  // world x = 10.
  tw.Move(a, Vector3(0.0f, 2.0f, 0.0f), 0.5f);
  tw.LocalMove(b, Vector3(0.0f, 2.0f, 0.0f), 0.5f);
  Frames(30);
  EXPECT_EQ(a->position(), Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(b->position(), Vector3(10.0f, 2.0f, 0.0f));
}

TEST_F(TweenTransforms, MoveGoesStraightToItsPoint) {
  Transform* t = NewTransform("t", Vector3(0.0f));
  tw.Move(t, Vector3(4.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(t->position().x, 2.0f, 1e-4f);
  Frames(30);
  EXPECT_EQ(t->position(), Vector3(4.0f, 0.0f, 0.0f));
}

TEST_F(TweenTransforms, ScaleTweensLocalScale) {
  Transform* t = NewTransform();
  // 0.125 s is 7.5 frames, so the first scale ends in frame 8. The second takes 4.5 frames and is
  // over before the last check.
  tw.Scale(t, 0.5f, 0.125f).OnComplete([&] { tw.Scale(t, 0.0f, 0.075f); });
  Frames(8);  // 0.133 s: the first ends; a tween made in its callback waits a frame
  EXPECT_EQ(t->localScale(), Vector3(0.5f));
  Frames(1);
  EXPECT_LT(t->localScale().x, 0.5f);
  Frames(5);
  EXPECT_EQ(t->localScale(), Vector3(0.0f));
}

TEST_F(TweenTransforms, RotateTakesTheShortArcButEulerTurnsTheWholeWay) {
  Transform* q = NewTransform("q");
  Transform* e = NewTransform("e");
  Quaternion quarter = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
  tw.Rotate(q, quarter, 1.0f).SetEase(Ease::Linear);
  // The angles themselves are tweened, from 0 to 360 degrees, so halfway is a turn of 180.
  tw.Rotate(e, Vector3(0.0f, 360.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(glm::degrees(glm::angle(q->rotation())), 45.0f, 0.01f);
  // Halfway through a full Euler turn faces backwards; a shortest-arc
  // rotation to the same (identity) end would not have moved.
  EXPECT_NEAR(e->forward().z, -1.0f, 1e-3f);
  Frames(30);
  // q and -q are the same rotation, so the sign of the dot product does not matter.
  EXPECT_NEAR(std::abs(glm::dot(q->rotation(), quarter)), 1.0f, 1e-6f);
  EXPECT_NEAR(e->forward().z, 1.0f, 1e-3f);
}

TEST_F(TweenTransforms, LocalRotateIsRelativeToTheParent) {
  Transform* parent = NewTransform("parent");
  parent->SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
  Transform* child = world.CreateGameObject("c", parent)->transform();
  // The parent's turn of 90 degrees must not count towards the end: as a world rotation the child
  // would finish facing along x, with forward z near 0.
  tw.LocalRotate(child, Vector3(0.0f, 90.0f, 0.0f), 0.2f);
  Frames(12);
  EXPECT_NEAR(child->forward().z, -1.0f, 1e-4f);  // 90 + 90 degrees in the world
}

// ---- targets and kills ------------------------------------------------------

using TweenTargets = TweenTest;

TEST_F(TweenTargets, DestroyedTargetStopsQuietly) {
  GameObject* go = world.CreateGameObject("panel");
  float v = 0.0f;
  int writes = 0, completes = 0;
  // The accessors touch only a local variable. The target argument alone ties this tween to the
  // life of the object.
  Tween t = tw.To(
                  go, [&] { return v; },
                  [&](float x) {
                    v = x;
                    ++writes;
                  },
                  1.0f, 1.0f)
                .OnComplete([&] { ++completes; });
  Transform* moved = NewTransform("moved");
  tw.Move(moved, Vector3(5.0f), 1.0f);
  tw.PunchScale(moved, Vector3(1.0f), 1.0f);
  Frames(10);
  world.Destroy(go);
  world.Destroy(moved->gameObject());
  Frames(1);  // destruction takes effect at the end of this frame
  // Taken after the frame of the destruction, since the tween may still write once before its
  // target goes.
  const int writesAtDeath = writes;
  // Together with the 11 frames before, this passes the 1 s duration, so a tween left running
  // would have completed and been counted.
  Frames(70);
  EXPECT_EQ(writes, writesAtDeath);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tw.ActiveCount(), 0);
}

TEST_F(TweenTargets, CompletingTheTweensOfAGoneTargetStillTouchesNothing) {
  Transform* t = NewTransform();
  int completes = 0;
  // The delay keeps both tweens from having read their start when the object goes. Completing one
  // would then have to read and write a transform that no longer exists.
  tw.Move(t, Vector3(1.0f), 1.0f).SetDelay(1.0f).OnComplete([&] { ++completes; });
  tw.PunchPosition(t, Vector3(1.0f), 1.0f).SetDelay(1.0f).OnComplete([&] { ++completes; });
  world.Destroy(t->gameObject());
  Frames(1);
  tw.KillAll(true);
  Frames(1);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTargets, KillOfOneTargetLeavesTheOthers) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  int aDone = 0, bDone = 0;
  tw.Move(a, Vector3(1.0f, 0.0f, 0.0f), 1.0f).OnComplete([&] { ++aDone; });
  tw.Scale(a, 2.0f, 1.0f).OnComplete([&] { ++aDone; });
  tw.Move(b, Vector3(1.0f, 0.0f, 0.0f), 1.0f).OnComplete([&] { ++bDone; });
  // A tween of a's GameObject is not a tween of its transform.
  float v = 0.0f;
  FloatTo(v, 1.0f, 1.0f, a->gameObject());
  Frames(30);
  const Vector3 aPos = a->position();
  EXPECT_EQ(tw.Kill(a), 2);
  EXPECT_FALSE(tw.IsTweening(a));
  EXPECT_TRUE(tw.IsTweening(a->gameObject()));
  // 70 frames in all, past the 1 s durations, so b's move and the float tween finish while a
  // killed tween that was still alive would show in aDone.
  Frames(40);
  EXPECT_EQ(a->position(), aPos);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  EXPECT_EQ(b->position().x, 1.0f);
  EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTargets, KillWithCompleteJumpsToTheEndAndCallsBackOnce) {
  Transform* a = NewTransform("a");
  int done = 0;
  tw.Move(a, Vector3(3.0f), 1.0f).SetDelay(2.0f).OnComplete([&] { ++done; });
  // Still inside the 2 s delay, so completing has to skip the rest of the wait as well as the
  // whole movement.
  Frames(5);
  EXPECT_EQ(tw.Kill(a, true), 1);
  EXPECT_EQ(a->position(), Vector3(3.0f));
  EXPECT_EQ(done, 1);
  // Runs past the 3 s the tween would have taken, to catch a second completion on its old
  // schedule.
  Frames(200);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTargets, KillAllStopsEverything) {
  Transform* a = NewTransform("a");
  float v = 0.0f;
  int done = 0;
  tw.Move(a, Vector3(1.0f), 1.0f).OnComplete([&] { ++done; });
  FloatTo(v, 1.0f, 1.0f).OnComplete([&] { ++done; });
  Sequence s = tw.CreateSequence();
  s.Append(tw.Scale(a, 3.0f, 1.0f)).AppendCallback([&] { ++done; });
  Frames(10);
  const float vNow = v;
  // The move, the float tween and the sequence. The scale is an entry of the sequence and goes
  // with it without being counted.
  EXPECT_EQ(tw.KillAll(), 3);
  EXPECT_EQ(tw.ActiveCount(), 0);
  Frames(100);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(v, vNow);
}

// The fade-then-reload pattern: a completion kills every tween and starts a
// new one; tweens later in the same update must not run after the kill.
TEST_F(TweenTargets, KillAllFromACompletionCallbackIsSafe) {
  float fade = 0.0f, other = 0.0f, fresh = 0.0f;
  int otherWrites = 0, freshDone = 0;
  FloatTo(fade, 1.0f, 0.5f).OnComplete([&] {
    tw.KillAll();
    // Made after the kill, so it has to survive the rest of this update. It takes 6 frames and
    // finishes well within the second batch of 30.
    FloatTo(fresh, 1.0f, 0.1f).OnComplete([&] { ++freshDone; });
  });
  tw.To(
      nullptr, [&] { return other; },
      [&](float x) {
        other = x;
        ++otherWrites;
      },
      1.0f, 2.0f);
  Frames(30);  // the fade completes in this frame, before "other" is advanced
  // The fade was made first and so is advanced first. In frame 30 its callback kills "other"
  // before its turn, which leaves one write for each of the 29 frames before.
  EXPECT_EQ(otherWrites, 29);
  Frames(30);
  EXPECT_EQ(otherWrites, 29);
  EXPECT_EQ(fresh, 1.0f);
  EXPECT_EQ(freshDone, 1);
}

TEST_F(TweenTargets, CallbacksMayKillTheirOwnTargetAndStartNewTweens) {
  Transform* t = NewTransform();
  int second = 0;
  // Fires in frame 12. The move started there takes another 12 frames or so, and the 40 frames
  // below cover both.
  tw.Move(t, Vector3(1.0f), 0.2f).OnComplete([&] {
    EXPECT_EQ(tw.Kill(t), 1);  // the scale below, not the finished move
    tw.Move(t, Vector3(2.0f), 0.2f).OnComplete([&] { ++second; });
  });
  tw.Scale(t, 5.0f, 1.0f);
  Frames(40);
  EXPECT_EQ(t->position(), Vector3(2.0f));
  // The scale was stopped partway, after about 0.2 s of its 1 s.
  EXPECT_LT(t->localScale().x, 5.0f);
  EXPECT_EQ(second, 1);
}

TEST_F(TweenTargets, SceneReloadKillsTheOldScenesTweens) {
  world.SetSceneBuilder([](World& w, int) { w.CreateGameObject("fresh"); });
  world.LoadSceneNow(0);
  Transform* keep = NewTransform("keep");
  // This object survives the reload, so the end of its tween cannot be put down to a destroyed
  // target: the reload itself has to kill it.
  world.DontDestroyOnLoad(keep->gameObject());
  int done = 0;
  tw.Move(keep, Vector3(1.0f), 1.0f).OnComplete([&] { ++done; });
  tw.Move(NewTransform("gone"), Vector3(1.0f), 1.0f).OnComplete([&] { ++done; });
  Frames(5);
  world.LoadScene(0);
  // The reload is asked for above and has taken effect by the end of this frame.
  Frames(1);
  EXPECT_EQ(tw.ActiveCount(), 0);
  // Longer than the 1 s either tween had to run, so a survivor would have completed and raised
  // done.
  Frames(100);
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace sk::testing
