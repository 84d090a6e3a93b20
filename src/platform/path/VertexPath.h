#pragma once
// A polyline sampled from a BezierPath: the form that movement along a path
// queries. Vertices lie on the curve; consecutive edges turn by at most the
// maximum angle error, so the polyline follows the curve closely.
#include <vector>

#include "platform/core/Transform.h"
#include "platform/path/BezierPath.h"

namespace sk {

/// What a distance beyond either end of a path means.
enum class EndOfPathInstruction {
  Loop,     ///< wraps around: length + 1 is 1, -1 is length - 1
  Reverse,  ///< ping-pong: length + 1 is length - 1, -1 is 1
  Stop,     ///< clamps: anything beyond the ends is the end point
};

class VertexPath {
 public:
  static constexpr float kDefaultMaxAngleError = 0.3f;  ///< degrees
  static constexpr float kDefaultMinVertexDst = 0.0f;   ///< world units

  /// An empty path: one vertex at the origin, length 0.
  VertexPath();
  /// Samples the curve after mapping it by localToWorld (the vertex path is in
  /// the mapped space). Subdivides until every interior turn is at most
  /// maxAngleError degrees (at least 0.01; judged before the vertices are rounded
  /// to floats), then drops vertices closer than minVertexDst to the previous one
  /// (the ends are kept). Vertices and cost grow with total turning / maxAngleError.
  explicit VertexPath(const BezierPath& bezier, const Matrix4& localToWorld = Matrix4(1.0f),
                      float maxAngleError = kDefaultMaxAngleError,
                      float minVertexDst = kDefaultMinVertexDst);
  /// A path through the points (a BezierPath with automatic controls), not
  /// owned by any transform.
  static VertexPath ThroughPoints(const std::vector<Vector3>& points, bool closed,
                                  float maxAngleError = kDefaultMaxAngleError,
                                  float minVertexDst = kDefaultMinVertexDst);

  /// Total length in world units; a closed path includes the closing stretch.
  float length() const { return length_; }
  bool isClosedLoop() const { return closed_; }
  /// Vertices in order; a closed path ends with a copy of its first vertex.
  const std::vector<Vector3>& vertices() const { return vertices_; }
  /// Distance along the path of each vertex (0 for the first, length for the last).
  const std::vector<float>& cumulativeLengthAtEachVertex() const { return cumulative_; }
  /// Unit curve direction at each vertex.
  const std::vector<Vector3>& tangents() const { return tangents_; }
  int NumPoints() const { return static_cast<int>(vertices_.size()); }

  /// The point at a distance travelled from the start. O(log vertices).
  /// The exact end vertex once the distance reaches an end under Stop.
  /// A NaN distance reads as 0; an infinite one as 0 unless Stop clamps it.
  Vector3 GetPointAtDistance(float dst,
                             EndOfPathInstruction instr = EndOfPathInstruction::Loop) const;
  /// The unit direction of the path at a distance (the path's own direction,
  /// also on the way back under Reverse). (0, 0, 1) on a path of zero length.
  Vector3 GetDirectionAtDistance(float dst,
                                 EndOfPathInstruction instr = EndOfPathInstruction::Loop) const;
  /// As GetPointAtDistance with t a share of the length (0 start, 1 end).
  Vector3 GetPointAtTime(float t, EndOfPathInstruction instr = EndOfPathInstruction::Loop) const;
  Vector3 GetDirection(float t, EndOfPathInstruction instr = EndOfPathInstruction::Loop) const;

 private:
  /// Maps a distance into 0..length under the instruction.
  float Wrap(float dst, EndOfPathInstruction instr) const;
  /// Edge holding distance d (0 < d < length) and the share of it reached.
  void Locate(float d, size_t& edge, float& share) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> tangents_;
  std::vector<float> cumulative_;
  float length_ = 0.0f;
  bool closed_ = false;
};

}  // namespace sk
