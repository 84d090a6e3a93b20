#pragma once
// Frame-time figures for --stats: median, 95th percentile and worst frame.
#include <string>
#include <vector>

namespace sk {

class FrameStats {
 public:
  /// Records one frame's duration in seconds (negative values count as 0).
  void Add(double seconds);
  void Clear() { samples_.clear(); }
  size_t count() const { return samples_.size(); }

  /// Nearest-rank percentile, 0..100, in seconds; 0 with no frames. O(n).
  double Percentile(double percent) const;
  double Median() const { return Percentile(50.0); }
  double Percentile95() const { return Percentile(95.0); }
  double Worst() const;
  /// The worst after the first recorded frame (the first shown one, which
  /// may carry the start-up); 0 with fewer than two frames.
  double WorstAfterFirst() const;
  /// "frames N, median M ms, p95 P ms, worst W ms, worst after the first A ms".
  std::string Summary() const;

 private:
  std::vector<double> samples_;
};

}  // namespace sk
