/*
 * Samples a Bezier curve into a polyline with tangents and running lengths, then answers queries
 * by distance. The constructor does the sampling: it maps the control points, refines a list of
 * curve parameters until the turns are small, thins the result and fills three arrays that share
 * one index. A query folds its distance into the path with Wrap, finds the edge with Locate and
 * blends the values at the edge's two ends.
 */
#include "platform/path/VertexPath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sk {

namespace {

using D3 = glm::dvec3;

// Below this a smaller angle error would refine smooth curves into millions of vertices.
constexpr double kSmallestAngleError = 0.01;
// Spans narrower than this (in segment parameter) are not split again: a true
// corner of a degenerate curve stops refining here instead of running away.
constexpr double kNarrowestSpan = 1e-9;
// Tested between passes, and one pass can nearly double the nodes, so the final count can exceed
// this but stays below twice it.
constexpr size_t kMaxNodes = size_t{1} << 20;
constexpr int kInitialSpansPerSegment = 4;

struct Curve {
  std::vector<std::array<D3, 4>> segments;

  // The whole part of u picks the segment and the rest is t: 2.25 is segment 2 at 0.25. With three
  // segments u = 3 clamps to segment 2 at t = 1, the curve's end. Needs at least one segment.
  void Split(double u, size_t& seg, double& t) const {
    const double last = static_cast<double>(segments.size() - 1);
    const double s = std::clamp(std::floor(u), 0.0, last);
    seg = static_cast<size_t>(s);
    t = std::clamp(u - s, 0.0, 1.0);
  }
  D3 Point(double u) const {
    size_t s;
    double t;
    Split(u, s, t);
    const auto& p = segments[s];
    const double v = 1.0 - t;
    return v * v * v * p[0] + 3.0 * v * v * t * p[1] + 3.0 * v * t * t * p[2] + t * t * t * p[3];
  }
  D3 Derivative(double u) const {
    size_t s;
    double t;
    Split(u, s, t);
    const auto& p = segments[s];
    const double v = 1.0 - t;
    return 3.0 * v * v * (p[1] - p[0]) + 6.0 * v * t * (p[2] - p[1]) + 3.0 * t * t * (p[3] - p[2]);
  }
};

// Angle in degrees between two directions; 0 when either is zero (no turn defined).
double TurnDegrees(const D3& a, const D3& b) {
  // atan2 of cross and dot needs no unit vectors and stays accurate at the tiny angles compared
  // here, where acos would lose digits.
  const double c = glm::length(glm::cross(a, b));
  const double d = glm::dot(a, b);
  if (c == 0.0 && d == 0.0) return 0.0;
  return glm::degrees(std::atan2(c, d));
}

Vector3 ToFloat(const D3& v) {
  return Vector3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace

// One entry in each array keeps front() and back() valid in the queries.
VertexPath::VertexPath()
    : vertices_{Vector3(0.0f)}, tangents_{Vector3(0, 0, 1)}, cumulative_{0.0f} {}

VertexPath::VertexPath(const BezierPath& bezier, const Matrix4& localToWorld, float maxAngleError,
                       float minVertexDst) {
  const int numSegments = bezier.NumSegments();
  const glm::dmat4 m(localToWorld);
  // Without a segment the path is its first control point, with length 0 and closed_ left false.
  if (numSegments == 0) {
    vertices_ = {ToFloat(D3(m * glm::dvec4(D3(bezier.points().front()), 1.0)))};
    tangents_ = {Vector3(0, 0, 1)};
    cumulative_ = {0.0f};
    return;
  }
  closed_ = bezier.isClosed();
  // NaN and infinity fall back to the default; a zero or negative angle is raised to the smallest,
  // since refinement could never satisfy it on a curve.
  const double maxAngle = std::isfinite(maxAngleError)
                              ? std::max(static_cast<double>(maxAngleError), kSmallestAngleError)
                              : static_cast<double>(kDefaultMaxAngleError);
  const double minDst = std::isfinite(minVertexDst) ? std::max(0.0f, minVertexDst) : 0.0;

  // Map the control points, not the samples: an affine map keeps a Bezier a
  // Bezier, and the angles are then judged in world space.
  Curve curve;
  for (int s = 0; s < numSegments; ++s) {
    std::array<D3, 4> seg;
    const auto local = bezier.GetPointsInSegment(s);
    for (int k = 0; k < 4; ++k) seg[k] = D3(m * glm::dvec4(D3(local[k]), 1.0));
    curve.segments.push_back(seg);
  }

  // Nodes are curve parameters: two segments start as 0, 0.25, 0.5 and so on up to 2. A bend is
  // only noticed at a node between two spans, so each segment starts with several.
  std::vector<double> nodes;
  for (int s = 0; s < numSegments; ++s)
    for (int j = 0; j < kInitialSpansPerSegment; ++j)
      nodes.push_back(s + static_cast<double>(j) / kInitialSpansPerSegment);
  nodes.push_back(static_cast<double>(numSegments));

  // Split the spans on both sides of every vertex that turns too sharply until none does.
  std::vector<D3> pos;
  std::vector<char> split;
  for (;;) {
    const size_t n = nodes.size();
    pos.resize(n);
    for (size_t i = 0; i < n; ++i) pos[i] = curve.Point(nodes[i]);
    split.assign(n - 1, 0);
    bool any = false;
    // Both neighbouring spans are split, as the bend may lie on either side of the vertex.
    auto check = [&](size_t before, size_t at, size_t after, size_t spanIn, size_t spanOut) {
      if (TurnDegrees(pos[at] - pos[before], pos[after] - pos[at]) <= maxAngle) return;
      for (size_t s : {spanIn, spanOut}) {
        if (nodes[s + 1] - nodes[s] > kNarrowestSpan) {
          split[s] = 1;
          any = true;
        }
      }
    };
    for (size_t i = 1; i + 1 < n; ++i) check(i - 1, i, i + 1, i - 1, i);
    // On a closed curve the first and last nodes are the same point, so the vertex before node 0
    // is n - 2 and the incoming span is the last one.
    if (closed_ && n > 2) check(n - 2, 0, 1, n - 2, 0);
    // Leaving before the splits are applied keeps pos and nodes the same length, which the
    // thinning below relies on.
    if (!any || n >= kMaxNodes) break;
    std::vector<double> refined;
    refined.reserve(n * 2);
    for (size_t i = 0; i + 1 < n; ++i) {
      refined.push_back(nodes[i]);
      if (split[i]) refined.push_back(0.5 * (nodes[i] + nodes[i + 1]));
    }
    refined.push_back(nodes.back());
    nodes.swap(refined);
  }

  // Keep vertices apart by minDst (and never on top of each other); the ends stay.
  std::vector<size_t> kept{0};
  for (size_t i = 1; i < nodes.size(); ++i) {
    // Measured from the last kept vertex, not the previous node, so short steps add up until they
    // reach minDst.
    const double d = glm::length(pos[i] - pos[kept.back()]);
    const bool last = i + 1 == nodes.size();
    if (d > 0.0 && d >= minDst) {
      kept.push_back(i);
    } else if (last && d > 0.0) {
      // An end too close to the last kept vertex replaces it: with minDst 1, vertices at 0, 1 and
      // 1.4 along a line become 0 and 1.4. The start is not replaced, so a short path still has
      // two vertices.
      if (kept.size() > 1)
        kept.back() = i;
      else
        kept.push_back(i);
    }
  }

  vertices_.reserve(kept.size());
  for (size_t i : kept) vertices_.push_back(ToFloat(pos[i]));
  // The closing vertex repeats the first exactly, so a loop has no seam.
  if (closed_ && vertices_.size() > 1) vertices_.back() = vertices_.front();

  const size_t count = vertices_.size();
  tangents_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    // The direction comes from the curve itself at the kept node, not from the polyline's edges.
    D3 d = curve.Derivative(nodes[kept[k]]);
    if (glm::length(d) < 1e-9) {
      // A cusp of a degenerate curve: take the neighbours' chord instead.
      const size_t a = k > 0 ? k - 1 : k, b = k + 1 < count ? k + 1 : k;
      d = D3(vertices_[b]) - D3(vertices_[a]);
    }
    const double len = glm::length(d);
    tangents_[k] = len > 0.0 ? ToFloat(d / len) : Vector3(0, 0, 1);
  }
  if (closed_ && count > 1) tangents_.back() = tangents_.front();

  cumulative_.resize(count);
  // Summed in double, so rounding does not pile up over many short edges. Measuring the float
  // vertices makes this the length of the stored polyline.
  double total = 0.0;
  cumulative_[0] = 0.0f;
  for (size_t k = 1; k < count; ++k) {
    total += glm::length(D3(vertices_[k]) - D3(vertices_[k - 1]));
    cumulative_[k] = static_cast<float>(total);
  }
  length_ = cumulative_.back();
}

VertexPath VertexPath::ThroughPoints(const std::vector<Vector3>& points, bool closed,
                                     float maxAngleError, float minVertexDst) {
  return VertexPath(BezierPath(points, closed), Matrix4(1.0f), maxAngleError, minVertexDst);
}

// With length 10, Loop turns 23 into 3 and -1 into 9; Reverse folds over 20, so 13 becomes 7 and
// -1 becomes 19, then 1. Exactly 10 gives 0 under Loop but 10 under Reverse and Stop.
float VertexPath::Wrap(float dst, EndOfPathInstruction instr) const {
  if (std::isnan(dst) || length_ <= 0.0f) return 0.0f;
  if (instr == EndOfPathInstruction::Stop) return std::clamp(dst, 0.0f, length_);
  if (std::isinf(dst)) return 0.0f;
  const double len = length_;
  const double period = instr == EndOfPathInstruction::Loop ? len : 2.0 * len;
  double r = std::fmod(static_cast<double>(dst), period);
  if (r < 0.0) r += period;
  // Adding the period to a tiny negative remainder can round to the period itself.
  if (r >= period) r = 0.0;
  if (instr == EndOfPathInstruction::Reverse && r > len) r = period - r;
  return static_cast<float>(r);
}

void VertexPath::Locate(float d, size_t& edge, float& share) const {
  // With cumulative lengths 0, 2, 5 and d = 3, the first entry above d is index 2, so the edge is
  // 1 and the share 1/3. Needs two vertices, which a length above 0 guarantees.
  const size_t next = static_cast<size_t>(
      std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
  edge = std::clamp<size_t>(next, 1, cumulative_.size() - 1) - 1;
  const float span = cumulative_[edge + 1] - cumulative_[edge];
  share = span > 0.0f ? std::clamp((d - cumulative_[edge]) / span, 0.0f, 1.0f) : 0.0f;
}

Vector3 VertexPath::GetPointAtDistance(float dst, EndOfPathInstruction instr) const {
  const float d = Wrap(dst, instr);
  if (d <= 0.0f) return vertices_.front();
  if (d >= length_) return vertices_.back();
  size_t edge;
  float share;
  Locate(d, edge, share);
  return glm::mix(vertices_[edge], vertices_[edge + 1], share);
}

Vector3 VertexPath::GetDirectionAtDistance(float dst, EndOfPathInstruction instr) const {
  const float d = Wrap(dst, instr);
  if (d <= 0.0f) return tangents_.front();
  if (d >= length_) return tangents_.back();
  size_t edge;
  float share;
  Locate(d, edge, share);
  Vector3 dir = glm::mix(tangents_[edge], tangents_[edge + 1], share);
  // Opposite tangents can cancel out in the blend, and normalizing a zero vector gives NaN, so the
  // edge's own direction stands in.
  if (glm::dot(dir, dir) < 1e-12f) dir = vertices_[edge + 1] - vertices_[edge];
  return glm::normalize(dir);
}

Vector3 VertexPath::GetPointAtTime(float t, EndOfPathInstruction instr) const {
  // On length 8, t = 1.25 asks for distance 10, which Loop reads as 2.
  return GetPointAtDistance(t * length_, instr);
}

Vector3 VertexPath::GetDirection(float t, EndOfPathInstruction instr) const {
  return GetDirectionAtDistance(t * length_, instr);
}

}  // namespace sk
