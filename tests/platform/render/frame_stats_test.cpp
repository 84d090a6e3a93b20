/*
 * Checks the figures kept over a run of frame times, given in seconds, and the line of text that
 * reports them in milliseconds. A figure is always one of the samples: the one at the rank of
 * share times count, rounded up, in sorted order.
 */
#include <gtest/gtest.h>

#include "platform/render/FrameStats.h"

namespace sk {
namespace {

TEST(FrameStatsTest, NearestRankFigures) {
  struct Case {
    const char* name;
    std::vector<double> samples;
    double median, p95, worst, worstAfterFirst;
  };
  std::vector<double> hundred;
  // Fed from slowest to fastest, so 100 ms is the first frame and the worst after it is 99 ms. The
  // ranks are 50 for the median and 95 for the 95th percentile.
  for (int i = 100; i >= 1; --i) hundred.push_back(i / 1000.0);  // 1..100 ms, unsorted
  const Case cases[] = {
      {"none", {}, 0, 0, 0, 0},
      {"one", {0.016}, 0.016, 0.016, 0.016, 0},
      {"even count takes the lower middle", {0.01, 0.04, 0.02, 0.03}, 0.02, 0.04, 0.04, 0.04},
      {"one slow frame shows only in the worst",
       {0.016, 0.016, 0.016, 0.016, 0.5},
       0.016,
       0.5,
       0.5,
       0.5},
      {"a slow first frame is left out of the worst after it",
       {0.2, 0.016, 0.02, 0.016},
       0.016,
       0.2,
       0.2,
       0.02},
      {"hundred", hundred, 0.050, 0.095, 0.100, 0.099},
      {"negative counts as zero", {-1.0, 0.01, 0.02}, 0.01, 0.02, 0.02, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameStats s;
    for (double v : c.samples) s.Add(v);
    EXPECT_DOUBLE_EQ(s.Median(), c.median);
    EXPECT_DOUBLE_EQ(s.Percentile95(), c.p95);
    EXPECT_DOUBLE_EQ(s.Worst(), c.worst);
    EXPECT_DOUBLE_EQ(s.WorstAfterFirst(), c.worstAfterFirst);
  }
}

TEST(FrameStatsTest, SummaryNamesTheFiguresInMilliseconds) {
  FrameStats s;
  for (double v : {0.010, 0.020, 0.030}) s.Add(v);
  EXPECT_EQ(s.Summary(), "frames 3, median 20.00 ms, p95 30.00 ms, worst 30.00 ms, worst after the first 30.00 ms");
}

}  // namespace
}  // namespace sk
