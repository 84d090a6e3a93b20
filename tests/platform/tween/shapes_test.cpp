// Punches and shakes: back exactly at the start, swing counts, elasticity,
// shake strength per axis, fading, randomness, and the world's generator.
#include <algorithm>
#include <cmath>
#include <vector>

#include "TweenFixture.h"
#include "platform/tween/TweenShapes.h"

namespace sk::testing {
namespace {

using TweenPunches = TweenTest;

enum class Channel { Position, Scale, Rotation };

struct PunchCase {
  Channel channel;
  Vector3 punch;
  int vibrato;
  float elasticity;
};
class PunchReturns : public TweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(PunchReturns, ComesBackExactlyToTheStart) {
  const PunchCase c = GetParam();
  // Uneven start values make the exact comparisons below strict: adding an offset and taking it
  // away again could leave a rounding error, so the last write has to be the start itself.
  Transform* t = NewTransform("t", Vector3(0.3f, -1.7f, 2.1f));
  t->SetLocalScale(Vector3(0.7f, 1.3f, 1.0f));
  t->SetLocalRotation(glm::angleAxis(0.4f, glm::normalize(Vector3(1, 2, 3))));
  const Vector3 pos = t->localPosition(), scale = t->localScale();
  const Quaternion rot = t->localRotation();
  Tween tween;
  switch (c.channel) {
    case Channel::Position:
      tween = tw.PunchPosition(t, c.punch, 0.5f, c.vibrato, c.elasticity);
      break;
    case Channel::Scale:
      tween = tw.PunchScale(t, c.punch, 0.5f, c.vibrato, c.elasticity);
      break;
    case Channel::Rotation:
      tween = tw.PunchRotation(t, c.punch, 0.5f, c.vibrato, c.elasticity);
      break;
  }
  // A punch that did nothing would also end at its start, so some change must be seen during the
  // first 29 of the 30 frames that 0.5 s takes.
  bool moved = false;
  for (int i = 0; i < 29; ++i) {
    Frames(1);
    moved =
        moved || t->localPosition() != pos || t->localScale() != scale || t->localRotation() != rot;
  }
  EXPECT_TRUE(moved);
  Frames(1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(t->localPosition(), pos);
  EXPECT_EQ(t->localScale(), scale);
  EXPECT_EQ(t->localRotation(), rot);
}

// "Position10Vibrato0": the channel, its vibrato and the case's place.
std::string PunchCaseName(const ::testing::TestParamInfo<PunchCase>& info) {
  // Indexed by the enum's value, so the names must stay in the order of Channel.
  static const char* const channels[] = {"Position", "Scale", "Rotation"};
  // The index keeps names unique, as gtest requires, even when two cases share a channel and a
  // vibrato.
  return std::string(channels[static_cast<int>(info.param.channel)]) +
         std::to_string(info.param.vibrato) + "Vibrato" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, PunchReturns,
    ::testing::Values(PunchCase{Channel::Position, Vector3(1, 2, 0), 10, 1.0f},
                      PunchCase{Channel::Position, Vector3(0, 0.5f, 0), 3, 0.0f},
                      PunchCase{Channel::Scale, Vector3(0.15f), 10, 1.0f},
                      PunchCase{Channel::Scale, Vector3(0.15f), 0, 0.5f},
                      PunchCase{Channel::Rotation, Vector3(0, 0, 30), 10, 1.0f},
                      PunchCase{Channel::Rotation, Vector3(15, 5, 0), 7, 0.3f}),
    PunchCaseName);

// Offsets along the punch, sampled finely over a long punch.
std::vector<float> PunchPath(int vibrato, float elasticity) {
  std::vector<float> path;
  // Both ends are left out because the offset there is exactly zero. A leading zero counts as "not
  // positive" in the crossing test below and would add a crossing that is no swing.
  for (int i = 1; i < 600; ++i)
    path.push_back(
        PunchOffset(static_cast<float>(i) / 600.0f, Vector3(0, 2, 0), vibrato, elasticity).y);
  return path;
}

TEST(PunchCurve, VibratoIsTheNumberOfSwingsBackAndForth) {
  for (int vibrato : {0, 1, 3, 10}) {
    std::vector<float> path = PunchPath(vibrato, 1.0f);
    int crossings = 0;
    // A crossing is a change of sign between neighbouring samples. One swing back and forth passes
    // the start twice, so vibrato 3 gives 6 crossings and vibrato 0 gives none.
    for (size_t i = 1; i < path.size(); ++i)
      crossings += (path[i - 1] > 0.0f) != (path[i] > 0.0f) ? 1 : 0;
    EXPECT_EQ(crossings, 2 * vibrato) << vibrato;
    EXPECT_GT(path.front(), 0.0f) << "the first swing goes towards the punch";
    // The punch is 2 long, so 1.6 asks the first swing to reach at least 80% of it. Without
    // vibrato there is just one slow bump, held to a lower bar.
    EXPECT_GT(*std::max_element(path.begin(), path.end()), vibrato == 0 ? 0.5f : 1.6f);
  }
}

TEST(PunchCurve, ElasticityScalesTheSwingsPastTheStart) {
  auto lowest = [](int vibrato, float e) {
    std::vector<float> p = PunchPath(vibrato, e);
    return *std::min_element(p.begin(), p.end());
  };
  EXPECT_GE(lowest(10, 0.0f), 0.0f);  // never past the start
  EXPECT_LT(lowest(10, 1.0f), -1.0f);
  // Elasticity is a plain factor on the part behind the start: half the elasticity gives half the
  // depth at the same moment.
  EXPECT_NEAR(lowest(10, 0.5f), lowest(10, 1.0f) * 0.5f, 1e-5f);
  EXPECT_EQ(PunchOffset(0.0f, Vector3(1), 10, 1.0f), Vector3(0.0f));
  EXPECT_EQ(PunchOffset(1.0f, Vector3(1), 10, 1.0f), Vector3(0.0f));
}

TEST_F(TweenPunches, DelayedPunchSwingsAroundWhereTheObjectIsWhenItStarts) {
  Transform* t = NewTransform("t", Vector3(0.0f));
  // The punch is made while the object is at the origin but runs from 1.3 s to 1.8 s, after the
  // move has brought it to z = 5. Had the start been read at creation, the punch would end by
  // pulling the object back to z = 0.
  tw.PunchPosition(t, Vector3(1, 2, 0), 0.5f).SetDelay(1.3f);
  tw.Move(t, Vector3(0.0f, 0.0f, 5.0f), 0.5f).SetEase(Ease::Linear);
  Frames(90);  // 1.5 s: the move ended at 0.5 s, the punch is under way
  EXPECT_NE(t->localPosition(), Vector3(0.0f, 0.0f, 5.0f));
  Frames(30);
  EXPECT_EQ(t->localPosition(), Vector3(0.0f, 0.0f, 5.0f));
}

TEST_F(TweenPunches, SnappingRoundsTheOffsetNotTheStart) {
  // 0.25 is exact in binary, so taking it off again below gives the offset without rounding error.
  // Snapping the position instead of the offset would show up as fractions such as 0.75.
  Transform* t = NewTransform("t", Vector3(0.25f, 0.0f, 0.0f));
  bool whole = true;
  tw.PunchPosition(t, Vector3(3.0f, 0.0f, 0.0f), 1.0f, 4, 1.0f, true);
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    float off = t->localPosition().x - 0.25f;
    whole = whole && off == std::round(off);
  }
  EXPECT_TRUE(whole);
  EXPECT_EQ(t->localPosition().x, 0.25f);
}

// ---- shakes -------------------------------------------------------------------

using TweenShakes = TweenTest;

// Offsets from the start at every frame of a shake.
std::vector<Vector3> ShakePath(World& world, Transform* t, float duration, const Vector3& strength,
                               int vibrato, float randomness, bool fadeOut) {
  // Read before the shake exists, since the frames below move the transform away from it.
  const Vector3 start = t->localPosition();
  TweenSystem::Of(world).ShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
  std::vector<Vector3> path;
  // Rounded, because a product a hair below a whole number would lose its last frame if cut off.
  // 1.1 s gives 66 frames.
  const int frames = static_cast<int>(std::lround(duration * 60.0f));
  for (int i = 0; i < frames; ++i) {
    world.Frame(kFrame);
    path.push_back(t->localPosition() - start);
  }
  return path;
}

TEST_F(TweenShakes, EveryChannelEndsExactlyAtTheStart) {
  Transform* t = NewTransform("t", Vector3(1.5f, 2.5f, -3.5f));
  t->SetLocalRotation(glm::angleAxis(0.3f, Vector3(0, 1, 0)));
  t->SetLocalScale(Vector3(2.0f));
  const Vector3 pos = t->localPosition(), scale = t->localScale();
  const Quaternion rot = t->localRotation();
  tw.ShakePosition(t, 0.5f, Vector3(1.0f));
  // This shake does not fade, so its return to the start cannot come from its strength running
  // out.
  tw.ShakeScale(t, 0.5f, Vector3(0.5f), 20, 180.0f, false);
  tw.ShakeRotation(t, 0.5f, Vector3(0.1f, 0.1f, 0.0f));
  Frames(15);
  EXPECT_NE(t->localPosition(), pos);
  EXPECT_NE(t->localScale(), scale);
  EXPECT_NE(t->localRotation(), rot);
  Frames(15);
  EXPECT_EQ(tw.ActiveCount(), 0);
  EXPECT_EQ(t->localPosition(), pos);
  EXPECT_EQ(t->localScale(), scale);
  EXPECT_EQ(t->localRotation(), rot);
}

TEST_F(TweenShakes, StrengthBoundsEachAxisAndAZeroAxisStaysStill) {
  Transform* t = NewTransform();
  std::vector<Vector3> path = ShakePath(world, t, 1.1f, Vector3(2.0f, 1.0f, 0.0f), 10, 90, false);
  float maxX = 0.0f, maxY = 0.0f;
  for (const Vector3& o : path) {
    EXPECT_EQ(o.z, 0.0f);
    maxX = std::max(maxX, std::abs(o.x));
    maxY = std::max(maxY, std::abs(o.y));
  }
  EXPECT_LE(maxX, 2.0f + 1e-5f);
  EXPECT_LE(maxY, 1.0f + 1e-5f);
  // Dividing x by its strength of 2 puts both axes on one scale. A full-strength point at angle a
  // then has the larger of |cos a| and |sin a|, which is at least 0.707 at any angle, so 0.7 holds
  // for any seed.
  EXPECT_GT(std::max(maxX / 2.0f, maxY), 0.7f);  // full-strength points are reached
}

TEST_F(TweenShakes, FadeOutShrinksTheLatePoints) {
  // 11 legs of 0.1 s: frame 6k lands on point k.
  auto lateMax = [&](bool fade) {
    Transform* t = NewTransform();
    std::vector<Vector3> path = ShakePath(world, t, 1.1f, Vector3(1.0f, 1.0f, 0.0f), 10, 90, fade);
    float m = 0.0f;
    // path[0] is frame 1, so index 53 is frame 54, which is point 9. The loop covers points 9 and
    // 10 and the last leg home.
    for (size_t i = 53; i < path.size(); ++i) m = std::max(m, glm::length(path[i]));
    return m;
  };
  EXPECT_LT(lateMax(true), 0.3f);
  EXPECT_GT(lateMax(false), 0.9f);
}

TEST_F(TweenShakes, NoRandomnessZigZagsStraightBack) {
  Transform* t = NewTransform();
  std::vector<Vector3> path = ShakePath(world, t, 1.1f, Vector3(1.0f), 10, 0.0f, false);
  // Points 1..10 sit at frames 6, 12, ...; each is the one before reversed.
  for (int k = 2; k <= 10; ++k) {
    // Frame n is stored at index n - 1. For k = 2 this compares path[5] with path[11], which are
    // frames 6 and 12.
    Vector3 a = path[static_cast<size_t>(6 * (k - 1) - 1)];
    Vector3 b = path[static_cast<size_t>(6 * k - 1)];
    // Normalizing leaves the lengths out of it: a dot product of -1 means exactly opposite
    // directions.
    EXPECT_NEAR(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1e-3f) << k;
  }
}

TEST_F(TweenShakes, DrawsFromTheWorldsGenerator) {
  // A new world for each call leaves the seed as the one thing that differs between two paths.
  auto pathFor = [](uint32_t seed) {
    World w;
    w.random().InitState(seed);
    Transform* t = w.CreateGameObject("t")->transform();
    return ShakePath(w, t, 0.5f, Vector3(1.0f), 10, 90, true);
  };
  // The same seed must repeat the path bit for bit, so a draw from any other random source would
  // break this.
  EXPECT_EQ(pathFor(7), pathFor(7));
  EXPECT_NE(pathFor(7), pathFor(8));
}

}  // namespace
}  // namespace sk::testing
