/*
 * Pins down the edge behaviour of the scalar helpers: rounding, clamping, interpolation, stepping,
 * approximate equality and integer-to-float conversion. The tests share no state, and most walk a
 * table of inputs and expected results. Float results are compared exactly where the value must be
 * exact, and with EXPECT_FLOAT_EQ where a few units of rounding error are acceptable.
 */
#include "platform/math/Scalar.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace sk {
namespace {

TEST(Round, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float in;
    float out;
  } cases[] = {
      {0.5f, 0.0f},
      {1.5f, 2.0f},
      {2.5f, 2.0f},
      {3.5f, 4.0f},
      {-0.5f, -0.0f},
      {-1.5f, -2.0f},
      {-2.5f, -2.0f},
      {-3.5f, -4.0f},
      {2.4999998f, 2.0f},
      {2.5000002f, 3.0f},
      {-2.5000002f, -3.0f},
      {0.49999997f, 0.0f},
      {7.0f, 7.0f},
      {-7.0f, -7.0f},
      {0.0f, 0.0f},
      // Above 2^23 every float is already whole.
      {8388609.0f, 8388609.0f},
      {16777216.0f, 16777216.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.in), c.out) << c.in;
    EXPECT_EQ(RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
  }
  // EXPECT_EQ treats -0 and 0 as equal, so the sign of zero needs its own check.
  EXPECT_TRUE(std::signbit(Round(-0.5f)));
}

// Converting an out-of-range float or a NaN to int is undefined in C++, so RoundToInt has to
// settle these cases without a plain cast.
TEST(Round, OutOfRangeAndNonFiniteAreSafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(RoundToInt(1e30f), INT_MAX);
  EXPECT_EQ(RoundToInt(-1e30f), INT_MIN);
  // INT_MAX itself becomes 2^31 as a float, so a check for values greater than that would miss
  // this input.
  EXPECT_EQ(RoundToInt(2147483648.0f), INT_MAX);
  EXPECT_EQ(RoundToInt(-2147483648.0f), INT_MIN);
  EXPECT_EQ(RoundToInt(2147483520.0f), 2147483520);  // largest float below 2^31
  EXPECT_EQ(RoundToInt(inf), INT_MAX);
  EXPECT_EQ(RoundToInt(-inf), INT_MIN);
  EXPECT_EQ(RoundToInt(nan), 0);
  EXPECT_EQ(Round(1e30f), 1e30f);
  EXPECT_EQ(Round(inf), inf);
  EXPECT_TRUE(std::isnan(Round(nan)));
}

TEST(Clamp, LimitsAndInvertedBounds) {
  struct Case {
    float v, lo, hi, out;
  } cases[] = {
      {5, 0, 10, 5},
      {-1, 0, 10, 0},
      {11, 0, 10, 10},
      {0, 0, 10, 0},
      {10, 0, 10, 10},
      // Inverted bounds: the lower check runs first.
      {5, 10, 0, 10},
      {-5, 10, 0, 10},
      {15, 10, 0, 0},
  };
  // With bounds 10..0, 5 is below 10 and yields 10 at once, with no later cut to 0; 15 passes the
  // lower check and is then limited to 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Clamp(c.v, c.lo, c.hi), c.out) << c.v << " in " << c.lo << ".." << c.hi;
    EXPECT_EQ(Clamp(static_cast<int>(c.v), static_cast<int>(c.lo), static_cast<int>(c.hi)),
              static_cast<int>(c.out));
  }
  EXPECT_EQ(Clamp01(-0.1f), 0.0f);
  EXPECT_EQ(Clamp01(0.25f), 0.25f);
  EXPECT_EQ(Clamp01(1.5f), 1.0f);
}

TEST(Lerp, ClampedAndUnclamped) {
  struct Case {
    float t, clamped, unclamped;
  } cases[] = {
      {0.0f, 2.0f, 2.0f},   {0.25f, 4.0f, 4.0f},  {1.0f, 10.0f, 10.0f},
      {-0.5f, 2.0f, -2.0f}, {1.5f, 10.0f, 14.0f},
  };
  // The range is 8 wide, so t = -0.5 gives 2 - 4 = -2 unclamped, while the clamped form stops at
  // 2.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Lerp(2.0f, 10.0f, c.t), c.clamped) << c.t;
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 10.0f, c.t), c.unclamped) << c.t;
  }
}

TEST(MoveTowards, StepsWithoutOvershoot) {
  struct Case {
    float cur, target, delta, out;
  } cases[] = {
      {0, 10, 3, 3},
      {0, 10, 10, 10},
      {0, 10, 12, 10},
      {10, 0, 3, 7},
      {-1, -5, 1, -2},
      {4, 4, 1, 4},
      {0, 10, 0, 0},
      // A negative step moves away from the target.
      {0, 10, -2, -2},
      {10, 0, -2, 12},
  };
  // A step of 12 covers the gap of 10 and lands on the target; a step of -2 never covers a gap, so
  // it has no stopping point.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MoveTowards(c.cur, c.target, c.delta), c.out)
        << c.cur << " -> " << c.target << " by " << c.delta;
}

TEST(Approximately, RelativeForLargeAbsoluteNearZero) {
  struct Case {
    float a, b;
    bool equal;
  } cases[] = {
      {1.0f, 1.0f, true},
      {0.0f, 0.0f, true},
      // Near zero the bound is 8 * FLT_EPSILON (about 9.5e-7).
      {0.0f, 9.0e-7f, true},
      {0.0f, 1.0e-6f, false},
      {0.0f, -9.0e-7f, true},
      // At 1 the relative bound (1e-6) is just above the absolute one and wins.
      {1.0f, 1.0f + 8.0f * FLT_EPSILON, true},
      {1.0f, 1.0f + 9.0f * FLT_EPSILON, false},
      // Large values: 1e-6 relative.
      {1000000.0f, 1000000.75f, true},
      {1000000.0f, 1000001.25f, false},
      {-1000000.0f, -1000000.75f, true},
      {1.0f, -1.0f, false},
  };
  // At 1000000 the relative bound is about 1, so a difference of 0.75 passes and 1.25 fails.
  for (const Case& c : cases) {
    EXPECT_EQ(Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Swapping the arguments must not change the answer, so the bound cannot scale with just the
    // first one.
    EXPECT_EQ(Approximately(c.b, c.a), c.equal) << "symmetric: " << c.b << " vs " << c.a;
  }
}

TEST(IdToFloat, ExactBelow2To24ThenNearestEven) {
  struct Case {
    int32_t id;
    float out;
  } cases[] = {
      {0, 0.0f},
      {1, 1.0f},
      {-1, -1.0f},
      {12345, 12345.0f},
      {16777215, 16777215.0f},
      {16777216, 16777216.0f},
      {16777217, 16777216.0f},  // tie: 2^24 has the even mantissa
      {16777219, 16777220.0f},  // tie: rounds up to the even mantissa
      {-16777217, -16777216.0f},
      {33554435, 33554436.0f},  // spacing 4 above 2^25, nearest
      {INT32_MAX, 2147483648.0f},
      {INT32_MIN, -2147483648.0f},
  };
  // A float holds 24 significant bits, so above 2^24 odd ids fall halfway between two floats.
  // INT32_MAX rounds up to 2^31, which no longer fits in an int32_t.
  for (const Case& c : cases) EXPECT_EQ(IdToFloat(c.id), c.out) << c.id;
}

TEST(IdToFloat, DistinctLargeIdsCanCollide) {
  // Ids carried as floats are told apart only up to 2^24; beyond it neighbours may merge.
  EXPECT_NE(IdToFloat(16777215), IdToFloat(16777216));
  EXPECT_EQ(IdToFloat(16777216), IdToFloat(16777217));
  // Floats are 2 apart here, so -20000001 is a tie and goes to -20000000; ids that differ by 2, as
  // below, stay distinct.
  EXPECT_EQ(IdToFloat(-20000001), IdToFloat(-20000000));
  EXPECT_NE(IdToFloat(20000000), IdToFloat(20000002));
}

}  // namespace
}  // namespace sk
