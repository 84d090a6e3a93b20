/*
 * Checks a polyline path that answers positions and directions by distance or by fraction of its
 * length. A straight line with hand-computable answers comes first, then curves built from bezier
 * anchors, a minimum vertex spacing, and degenerate input. The curve tests walk the vertex list to
 * measure how sharply it turns and compare its length with an independent sampling of the same
 * bezier. The tests share constants, a case table and small helpers but no mutable state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/path/BezierPath.h"
#include "platform/path/VertexPath.h"

namespace sk {
namespace {

using EOP = EndOfPathInstruction;

float AngleDegrees(const Vector3& a, const Vector3& b) {
  return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

// Compares per component with non-fatal checks, so one bad case does not hide the rest of its
// table.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol,
                const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// A straight two-point path of length 10 along (0.6, 0, 0.8): every answer is exact arithmetic.
const Vector3 kStart(1, 2, 3);
// Unit length (0.36 + 0.64 = 1), so kStart + d * kAlong lies exactly d along the line.
const Vector3 kAlong(0.6f, 0.0f, 0.8f);

TEST(VertexPath, StraightPathPointAtDistanceUnderEachInstruction) {
  const VertexPath path = VertexPath::ThroughPoints({kStart, kStart + 10.0f * kAlong}, false);
  EXPECT_NEAR(path.length(), 10.0f, 1e-5f);

  struct Case {
    EOP instr;
    float distance;
    float expected;  // distance from the start along the line
  };
  // Stop clamps to 0..10. Loop wraps modulo the length: -3 becomes 7, and 10 itself becomes 0.
  // Reverse folds with period 20: 12 gives 20 - 12 = 8, and 35 first wraps to 15, then folds to 5.
  const Case cases[] = {
      {EOP::Stop, 0, 0},     {EOP::Stop, 5, 5},      {EOP::Stop, 10, 10},   {EOP::Stop, 12, 10},
      {EOP::Stop, -3, 0},    {EOP::Stop, 1e30f, 10}, {EOP::Loop, 5, 5},     {EOP::Loop, 12, 2},
      {EOP::Loop, -3, 7},    {EOP::Loop, 25, 5},     {EOP::Loop, 10, 0},    {EOP::Loop, -10, 0},
      {EOP::Reverse, 5, 5},  {EOP::Reverse, 12, 8},  {EOP::Reverse, 23, 3}, {EOP::Reverse, -3, 3},
      {EOP::Reverse, 20, 0}, {EOP::Reverse, 10, 10}, {EOP::Reverse, 35, 5},
  };
  for (const Case& c : cases) {
    const std::string what =
        "instr " + std::to_string(static_cast<int>(c.instr)) + " at " + std::to_string(c.distance);
    ExpectNear(path.GetPointAtDistance(c.distance, c.instr), kStart + c.expected * kAlong, 1e-4f,
               what);
    // The direction stays that of the path as built, even where Reverse is on its way back.
    ExpectNear(path.GetDirectionAtDistance(c.distance, c.instr), kAlong, 1e-5f, what);
    // Time is the fraction of the whole length, so 12 / 10 = 1.2 must land where distance 12 does
    // under the same instruction.
    ExpectNear(path.GetPointAtTime(c.distance / 10.0f, c.instr), kStart + c.expected * kAlong,
               1e-4f, what + " (as time)");
  }
}

TEST(VertexPath, StopClampsToTheExactEndVertices) {
  // Arrival is detected by a position that no longer changes, so the clamped
  // ends must be the very same vertex values, not nearly them.
  const VertexPath path =
      VertexPath::ThroughPoints({Vector3(0.1f, 0.2f, 0.3f), Vector3(3.7f, -1.1f, 9.3f)}, false);
  const Vector3 end = path.vertices().back();
  EXPECT_EQ(path.GetPointAtDistance(path.length(), EOP::Stop), end);
  EXPECT_EQ(path.GetPointAtDistance(path.length() + 0.5f, EOP::Stop), end);
  EXPECT_EQ(path.GetPointAtDistance(1e9f, EOP::Stop), end);
  EXPECT_EQ(end, Vector3(3.7f, -1.1f, 9.3f));
  // Half a unit short of the end must still differ, or a follower would be taken as arrived too
  // early.
  EXPECT_NE(path.GetPointAtDistance(path.length() - 0.5f, EOP::Stop), end);
  EXPECT_EQ(path.GetPointAtDistance(-0.5f, EOP::Stop), Vector3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(path.GetPointAtDistance(-std::numeric_limits<float>::infinity(), EOP::Stop),
            Vector3(0.1f, 0.2f, 0.3f));
}

// Curved paths: open and closed, planar and in full 3D, at two angle errors.
struct CurveCase {
  const char* name;
  std::vector<Vector3> points;
  bool closed;
  float maxAngle;
};

std::vector<CurveCase> CurveCases() {
  return {
      {"open S in the plane", {{0, 0, 0}, {4, 0, 3}, {8, 0, -2}, {12, 0, 1}}, false, 0.3f},
      {"open climb in 3D",
       {{0, 0, 0}, {2, 3, 5}, {-4, 6, 9}, {1, -2, 14}, {6, 1, 15}},
       false,
       0.3f},
      {"closed square", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, 0.3f},
      {"closed twisted loop", {{0, 0, 0}, {5, 4, 1}, {9, -2, 6}, {2, 1, 8}}, true, 0.3f},
      {"closed two points", {{0, 0, 0}, {6, 2, 0}}, true, 0.3f},
      {"coarse open S", {{0, 0, 0}, {4, 0, 3}, {8, 0, -2}, {12, 0, 1}}, false, 5.0f},
  };
}

// Length of the curve itself, by a fine sampling independent of the vertex path.
double CurveLength(const BezierPath& b) {
  // Summed in double: each segment adds 20000 tiny chords, and a float total would gather rounding
  // error close to the tolerance being tested.
  double total = 0;
  for (int s = 0; s < b.NumSegments(); ++s) {
    const auto p = b.GetPointsInSegment(s);
    glm::dvec3 prev(BezierPath::EvaluateCubic(p, 0.0f));
    const int n = 20000;
    for (int i = 1; i <= n; ++i) {
      glm::dvec3 q(BezierPath::EvaluateCubic(p, static_cast<float>(i) / n));
      total += glm::length(q - prev);
      prev = q;
    }
  }
  return total;
}

TEST(VertexPath, CurvedPathsPassThroughAnchorsAndHonourTheAngleError) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    const BezierPath bezier(c.points, c.closed);
    // The identity matrix leaves the points where they are, so vertices can be compared with the
    // anchors directly.
    const VertexPath path(bezier, Matrix4(1.0f), c.maxAngle);
    const auto& v = path.vertices();
    // Fatal, because the code below indexes v[1] and v[v.size() - 2], and a turn needs three
    // vertices.
    ASSERT_GE(v.size(), 3u);

    // Every anchor is on the path, the first at distance 0.
    EXPECT_EQ(v.front(), c.points.front());
    for (const Vector3& anchor : c.points) {
      float nearest = 1e9f;
      for (const Vector3& p : v) nearest = std::min(nearest, glm::length(p - anchor));
      EXPECT_LT(nearest, 1e-5f) << "anchor " << anchor.x << "," << anchor.y << "," << anchor.z;
    }
    // A closed path stores its first vertex again at the end, bit for bit, so the closing edge is
    // an ordinary edge of the list.
    if (c.closed)
      EXPECT_EQ(v.back(), v.front());
    else
      EXPECT_EQ(v.back(), c.points.back());

    // No vertex turns by more than the angle error (the seam of a loop included);
    // the margin is the rounding of vertices stored as floats.
    float worst = 0.0f, turning = 0.0f;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      const float a = AngleDegrees(v[i] - v[i - 1], v[i + 1] - v[i]);
      worst = std::max(worst, a);
      // The summed turning divided by maxAngle is the least number of bends that could do the job.
      // The vertex limit below is four times that plus a small allowance per segment: 90 degrees
      // at 0.3 needs 300, so about 1200 are allowed.
      turning += a;
    }
    // The loop above skips the first and last vertex, so the turn from the closing edge into the
    // first edge is measured separately.
    if (c.closed) worst = std::max(worst, AngleDegrees(v.back() - v[v.size() - 2], v[1] - v[0]));
    EXPECT_LE(worst, c.maxAngle * 1.02f);
    // ...without refining far beyond what that needs.
    EXPECT_LT(static_cast<float>(v.size()),
              4.0f * turning / c.maxAngle + 8.0f * bezier.NumSegments() + 2.0f);

    // The polyline is as long as the curve.
    EXPECT_NEAR(path.length(), CurveLength(bezier), 1e-4 * CurveLength(bezier) + 1e-3);
    // One running length per vertex, starting at 0 and ending at the total.
    const auto& cum = path.cumulativeLengthAtEachVertex();
    ASSERT_EQ(cum.size(), v.size());
    EXPECT_EQ(cum.front(), 0.0f);
    EXPECT_FLOAT_EQ(cum.back(), path.length());

    // Directions follow the points, and a loop has no seam in position or direction.
    for (float d : {0.37f, 0.5f * path.length(), 0.81f * path.length()}) {
      // A chord of about 0.02 units centred on d stands in for the tangent there.
      const Vector3 chord = path.GetPointAtDistance(d + 0.01f) - path.GetPointAtDistance(d - 0.01f);
      // The chord may straddle a vertex, so the tolerance grows with the angle error: 0.5 degrees
      // for the fine cases, 5 for the coarse one.
      EXPECT_LT(AngleDegrees(path.GetDirectionAtDistance(d), chord), std::max(0.5f, c.maxAngle))
          << "at " << d;
    }
    if (c.closed) {
      const float L = path.length();
      // Points 0.01 before and after the seam are 0.02 apart if the loop really closes; a gap or
      // an overlap changes that.
      EXPECT_NEAR(glm::length(path.GetPointAtDistance(L - 0.01f) - path.GetPointAtDistance(0.01f)),
                  0.02f, 2e-3f);
      EXPECT_LT(AngleDegrees(path.GetDirectionAtDistance(L - 0.001f),
                             path.GetDirectionAtDistance(0.001f)),
                0.5f);
    }
  }
}

TEST(VertexPath, MinVertexDistanceSpacesVerticesAndKeepsTheEnds) {
  const std::vector<Vector3> pts{{0, 0, 0}, {4, 0, 3}, {8, 0, -2}, {12, 0, 1}};
  const VertexPath path(BezierPath(pts, false), Matrix4(1.0f), 0.3f, 0.5f);
  const auto& v = path.vertices();
  EXPECT_EQ(v.front(), pts.front());
  EXPECT_EQ(v.back(), pts.back());
  // The last gap is left out: the end vertex is kept wherever it falls, so it may lie closer than
  // 0.5 to its neighbour.
  for (size_t i = 1; i + 1 < v.size(); ++i) EXPECT_GE(glm::length(v[i] - v[i - 1]), 0.5f) << i;
  const VertexPath dense(BezierPath(pts, false));
  EXPECT_LT(v.size(), dense.vertices().size());
}

TEST(VertexPath, DegenerateInputGivesFiniteAnswers) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    bool closed;
    float length;
  };
  const Case cases[] = {
      {"no points", {}, false, 0.0f},
      {"one point", {{1, 2, 3}}, true, 0.0f},
      {"two equal points", {{1, 2, 3}, {1, 2, 3}}, false, 0.0f},
      {"closed on one place", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, true, 0.0f},
      {"repeated anchor", {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}}, false, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VertexPath path = VertexPath::ThroughPoints(c.points, c.closed);
    EXPECT_NEAR(path.length(), c.length, 1e-4f);
    // With no points at all, the origin is the expected answer.
    const Vector3 start = c.points.empty() ? Vector3(0) : c.points.front();
    for (EOP instr : {EOP::Loop, EOP::Reverse, EOP::Stop}) {
      for (float d : {0.0f, 2.0f, -2.0f, 7.0f, inf, -inf, nan}) {
        const Vector3 p = path.GetPointAtDistance(d, instr);
        const Vector3 dir = path.GetDirectionAtDistance(d, instr);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
        // Even a path without extent must give a unit direction, never a zero or NaN vector.
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f) << d;
        if (c.length == 0.0f) {
          EXPECT_EQ(p, start);
        }
      }
    }
    // NaN resolves to the start on the path of length 5 too, not just on those of zero length.
    EXPECT_EQ(path.GetPointAtDistance(nan, EOP::Loop), start);
  }
}

}  // namespace
}  // namespace sk
