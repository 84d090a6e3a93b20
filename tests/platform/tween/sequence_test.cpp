// Sequences: where Append, Join, Insert, intervals and callbacks land on the
// timeline, start values taken when an entry begins, kills and nesting.
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"

namespace sk::testing {
namespace {

using TweenSequences = TweenTest;

TEST_F(TweenSequences, AppendJoinIntervalAndCallbackLandWhereTheyShould) {
  Transform* t = NewTransform();
  std::vector<std::string> events;
  auto note = [&](const char* e) { return [&events, e] { events.push_back(e); }; };
  Sequence s = tw.CreateSequence();
  s.Append(tw.Move(t, Vector3(1.0f, 0.0f, 0.0f), 0.5f).SetEase(Ease::Linear).OnComplete(note("a")))
      .Join(tw.Scale(t, 2.0f, 0.25f).OnComplete(note("b")))
      .Append(
          tw.Move(t, Vector3(3.0f, 0.0f, 0.0f), 0.5f).SetEase(Ease::Linear).OnComplete(note("c")))
      .AppendInterval(0.25f)
      .AppendCallback(note("cb"));
  s.OnComplete(note("seq"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

  Frames(15);  // 0.25 s: the joined scale ran alongside the first move
  EXPECT_EQ(events, std::vector<std::string>{"b"});
  EXPECT_EQ(t->localScale(), Vector3(2.0f));
  EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
  Frames(15);  // 0.5 s
  EXPECT_EQ(events, (std::vector<std::string>{"b", "a"}));
  Frames(15);  // 0.75 s: the second move began at x = 1, so it is halfway to 3
  EXPECT_NEAR(t->position().x, 2.0f, 1e-4f);
  Frames(15);  // 1.0 s
  EXPECT_EQ(events, (std::vector<std::string>{"b", "a", "c"}));
  Frames(14);  // 1.233 s: inside the interval
  EXPECT_EQ(events.size(), 3u);
  EXPECT_TRUE(s.IsActive());
  Frames(1);  // 1.25 s
  EXPECT_EQ(events, (std::vector<std::string>{"b", "a", "c", "cb", "seq"}));
  EXPECT_FALSE(s.IsActive());
  Frames(30);
  EXPECT_EQ(events.size(), 5u);
}

// A long frame that spans the whole sequence still plays every entry, in
// order, each starting from where the one before it left the value.
TEST_F(TweenSequences, OneLongFrameRunsEveryEntryInOrder) {
  float v = 0.0f;
  std::vector<float> seenAtCallbacks;
  Sequence s = tw.CreateSequence();
  s.Append(FloatTo(v, 10.0f, 0.3f))
      .AppendCallback([&] { seenAtCallbacks.push_back(v); })
      .Append(FloatTo(v, -5.0f, 0.3f))
      .AppendCallback([&] { seenAtCallbacks.push_back(v); });
  world.Frame(2.0f);
  EXPECT_EQ(seenAtCallbacks, (std::vector<float>{10.0f, -5.0f}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequences, InsertAndEntryDelaysPlaceEntriesInTime) {
  float a = 0.0f, b = 0.0f;
  Sequence s = tw.CreateSequence();
  s.Append(FloatTo(a, 1.0f, 0.5f).SetDelay(0.25f)).Insert(0.1f, FloatTo(b, 1.0f, 0.1f));
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Frames(5);  // 0.083 s: b has not begun, a is in its own delay
  EXPECT_EQ(b, 0.0f);
  Frames(7);  // 0.2 s
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(a, 0.0f);
  Frames(33);  // 0.75 s
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequences, SequenceDelayAndNestingAddUp) {
  float v = 0.0f;
  int done = 0;
  Sequence inner = tw.CreateSequence();
  inner.AppendInterval(0.25f).Append(FloatTo(v, 1.0f, 0.25f));
  Sequence outer = tw.CreateSequence();
  outer.AppendInterval(0.25f).Append(inner);
  outer.SetDelay(0.25f).OnComplete([&] { ++done; });
  EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
  Frames(45);  // 0.75 s: the value tween has only just begun
  EXPECT_EQ(done, 0);
  EXPECT_LT(v, 0.1f);
  Frames(15);  // 1.0 s
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenSequences, KilledSequenceStopsItsEntriesWithoutCallbacks) {
  Transform* t = NewTransform();
  int calls = 0;
  Tween move = tw.Move(t, Vector3(1.0f), 1.0f).OnComplete([&] { ++calls; });
  Sequence s = tw.CreateSequence();
  s.Append(move).AppendCallback([&] { ++calls; });
  s.OnComplete([&] { ++calls; });
  Frames(20);
  const Vector3 at = t->position();
  s.Kill();
  EXPECT_FALSE(move.IsActive());
  Frames(80);
  EXPECT_EQ(t->position(), at);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tw.ActiveCount(), 0);
}

TEST_F(TweenSequences, CompletingASequenceRunsItsEntriesToTheEnd) {
  float a = 0.0f, b = 0.0f;
  std::vector<int> order;
  Sequence s = tw.CreateSequence();
  s.Append(FloatTo(a, 2.0f, 1.0f).OnComplete([&] { order.push_back(1); }))
      .AppendCallback([&] { order.push_back(2); })
      .Append(FloatTo(b, 3.0f, 1.0f));
  s.OnComplete([&] { order.push_back(3); });
  Frames(3);
  s.Kill(true);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 3.0f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Completing from outside a frame runs callbacks that may kill the very
// sequence, kill by target and start tweens; the new tween must not be
// mistaken for the sequence whose slot it might take.
TEST_F(TweenSequences, CallbacksDuringACompletingKillCannotHijackNewTweens) {
  Transform* t = NewTransform("t");
  Transform* other = NewTransform("other");
  tw.Move(other, Vector3(1.0f), 5.0f);
  int newDone = 0, seqDone = 0;
  Tween fresh;
  Sequence s = tw.CreateSequence();
  s.AppendInterval(1.0f).AppendCallback([&] {
    s.Kill();
    tw.Kill(other);
    tw.Scale(other, 2.0f, 1.0f);  // takes one freed slot; the next may be the sequence's
    fresh = tw.Move(t, Vector3(2.0f), 1.0f).OnComplete([&] { ++newDone; });
  });
  s.OnComplete([&] { ++seqDone; });
  s.Kill(true);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(newDone, 0);
  EXPECT_EQ(seqDone, 0);  // it was killed, not completed, by its own entry
  Frames(60);
  EXPECT_EQ(newDone, 1);
  EXPECT_EQ(t->position(), Vector3(2.0f));
}

// Killing a target's tweens reaches into sequences: that entry stops, the
// sequence goes on with the rest and still completes.
TEST_F(TweenSequences, KillOfATargetStopsOnlyItsEntry) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  int done = 0;
  Sequence s = tw.CreateSequence();
  s.Append(tw.Move(a, Vector3(1.0f), 0.5f)).Join(tw.Move(b, Vector3(1.0f), 0.5f));
  s.OnComplete([&] { ++done; });
  Frames(10);
  EXPECT_EQ(tw.Kill(a), 1);
  const Vector3 aPos = a->position();
  Frames(20);
  EXPECT_EQ(a->position(), aPos);
  EXPECT_EQ(b->position(), Vector3(1.0f));
  EXPECT_EQ(done, 1);
}

// The coin shower's shape: burst out while growing, fly back, shrink, then
// count and destroy the coin from the last callback.
TEST_F(TweenSequences, CoinLikeSequenceEndsAtItsRestingPlaceAndFreesTheCoin) {
  GameObject* coin = world.CreateGameObject("coin");
  Vector2 pos(0.0f, -150.0f), size(0.0f);
  const Vector2 rest(0.0f, 0.0f), grown(60.0f, 60.0f);
  const float d = 0.9f;
  int counted = 0;
  auto posTo = [&](Vector2 end, float dur) {
    return tw.To(
        coin, [&] { return pos; }, [&](Vector2 v) { pos = v; }, end, dur);
  };
  auto sizeTo = [&](Vector2 end, float dur) {
    return tw.To(
        coin, [&] { return size; }, [&](Vector2 v) { size = v; }, end, dur);
  };
  Ref<GameObject> coinRef(coin);
  Sequence s = tw.CreateSequence();
  s.Append(posTo(Vector2(-120.0f, 40.0f), d))
      .Join(sizeTo(grown, d))
      .Append(posTo(rest, d / 3))
      .Append(sizeTo(grown * 0.5f, d / 3))
      .AppendCallback([&] {
        ++counted;
        world.Destroy(coin);
      });
  EXPECT_FLOAT_EQ(s.Duration(), 5.0f / 3.0f * d);
  Frames(54);  // 0.9 s: the burst is over, the flight back has just begun
  EXPECT_NEAR(pos.x, -120.0f, 1e-3f);
  EXPECT_NEAR(pos.y, 40.0f, 1e-3f);
  EXPECT_EQ(size, grown);
  Frames(36);  // 1.5 s = 5/3 d
  EXPECT_EQ(pos, rest);
  EXPECT_EQ(size, grown * 0.5f);
  EXPECT_EQ(counted, 1);
  EXPECT_FALSE(coinRef);
}

TEST_F(TweenSequences, BadEntriesAreRefusedWithAWarning) {
  Log::StartCapture();
  Log::SetQuiet(true);
  float v = 0.0f;
  Sequence s = tw.CreateSequence();
  Tween t = FloatTo(v, 1.0f, 0.5f);
  s.Append(t).Append(t);  // already in a sequence
  s.Append(s);            // into itself
  s.Append(Tween());      // a dead handle
  Sequence other = tw.CreateSequence();
  other.Append(s);
  s.Append(other);  // a cycle through the outer sequence
  Log::SetQuiet(false);
  Log::StopCapture();
  EXPECT_EQ(Log::CountContaining("already in a sequence"), 1);
  EXPECT_EQ(Log::CountContaining("into itself"), 2);
  EXPECT_EQ(Log::CountContaining("finished or killed tween"), 1);
  EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
  Log::ClearCaptured();
  Frames(40);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(other.IsActive());
}

TEST_F(TweenSequences, ZeroSecondEntryWritesWhenTheTimelineReachesIt) {
  float v = 1.0f;
  Sequence s = tw.CreateSequence();
  s.AppendInterval(0.5f).Append(FloatTo(v, 9.0f, 0.0f));
  EXPECT_EQ(v, 1.0f);  // its write at creation was taken back
  Frames(29);
  EXPECT_EQ(v, 1.0f);
  Frames(1);
  EXPECT_EQ(v, 9.0f);
}

TEST_F(TweenSequences, EmptySequenceCompletesAtTheNextUpdate) {
  int done = 0;
  tw.CreateSequence().OnComplete([&] { ++done; });
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace sk::testing
