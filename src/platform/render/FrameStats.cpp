/*
 * Keeps the frame times in the order they were recorded and works out each figure from them on
 * request, with nothing cached between calls.
 */
#include "platform/render/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sk {

void FrameStats::Add(double seconds) { samples_.push_back(seconds > 0.0 ? seconds : 0.0); }

double FrameStats::Percentile(double percent) const {
  if (samples_.empty()) return 0.0;
  // A copy, because nth_element reorders what it works on and WorstAfterFirst needs the first
  // recorded frame to stay in front.
  std::vector<double> v = samples_;
  const double p = std::clamp(percent, 0.0, 100.0);
  // Nearest rank: the smallest sample with at least p% of samples at or below it.
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  // At 0 percent the rank comes out as 0 and rank - 1 would wrap; it is raised to 1, the smallest
  // sample. Ten samples at 95 percent give 9.5, so rank 10, the worst.
  rank = std::clamp<size_t>(rank, 1, v.size());
  std::nth_element(v.begin(), v.begin() + static_cast<long>(rank - 1), v.end());
  return v[rank - 1];
}

double FrameStats::Worst() const {
  return samples_.empty() ? 0.0 : *std::max_element(samples_.begin(), samples_.end());
}

double FrameStats::WorstAfterFirst() const {
  return samples_.size() < 2 ? 0.0 : *std::max_element(samples_.begin() + 1, samples_.end());
}

std::string FrameStats::Summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "frames %zu, median %.2f ms, p95 %.2f ms, worst %.2f ms, worst after the first %.2f ms",
                count(), Median() * 1000.0, Percentile95() * 1000.0, Worst() * 1000.0,
                WorstAfterFirst() * 1000.0);
  return line;
}

}  // namespace sk
