#pragma once
// A smooth curve through anchor points: a chain of cubic Bezier segments whose
// control points are placed automatically, so the curve passes through every
// anchor with a continuous tangent.
#include <array>
#include <vector>

#include "platform/core/Transform.h"

namespace sk {

class BezierPath {
 public:
  /// A path through the anchors, open or closed (the last anchor joins the first).
  /// Fewer than two anchors give a path of zero length at the anchor (or the origin).
  explicit BezierPath(std::vector<Vector3> anchors = {}, bool closed = false);

  bool isClosed() const { return closed_; }
  const std::vector<Vector3>& anchors() const { return anchors_; }
  int NumAnchorPoints() const { return static_cast<int>(anchors_.size()); }
  /// Open: anchors - 1; closed: anchors (0 for a single anchor).
  int NumSegments() const { return static_cast<int>(points_.size() / 3); }
  /// Anchors and controls interleaved: anchor, control, control, anchor, ...
  /// A closed path does not repeat its first anchor at the end.
  const std::vector<Vector3>& points() const { return points_; }
  /// The four points of segment i (anchor, control, control, anchor), i in 0..NumSegments-1.
  std::array<Vector3, 4> GetPointsInSegment(int i) const;

  /// Point of a cubic Bezier at t in 0..1.
  static Vector3 EvaluateCubic(const std::array<Vector3, 4>& p, float t);
  /// First derivative (not normalised) of a cubic Bezier at t in 0..1.
  static Vector3 EvaluateCubicDerivative(const std::array<Vector3, 4>& p, float t);

  bool operator==(const BezierPath& o) const {
    return closed_ == o.closed_ && anchors_ == o.anchors_;
  }

 private:
  void PlaceControls();
  std::vector<Vector3> anchors_;
  std::vector<Vector3> points_;
  bool closed_ = false;
};

}  // namespace sk
