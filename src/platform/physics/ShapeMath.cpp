/*
 * Tests one placed shape exactly against a ray, a sphere or an oriented box. The public functions
 * switch on the shape's kind and reduce the problem to a simpler one: points and rays are rotated
 * into a box's own frame, and a capsule is treated as a segment with a radius. Box axes must be
 * orthonormal, because their transpose serves as the inverse, and ray directions must have unit
 * length.
 */
#include "platform/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sk::shapes {

namespace {

using Kind = ColliderShape::Kind;

void CapsuleEnds(const WorldShape& s, Vector3& a, Vector3& b) {
  // The axis index travels as a float in geom.z; the clamp keeps it on one of the three columns.
  // The ends are the cap centres, not the tips: radius 0.5 and half segment 1 along y give ends at
  // -1 and 1, tips at -1.5 and 1.5.
  const int axis = std::clamp(static_cast<int>(s.geom.z), 0, 2);
  const Vector3 h = s.axes[axis] * s.geom.y;
  a = s.pos - h;
  b = s.pos + h;
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 < 1e-12f) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

/// Squared distance from a point given in box space to the box.
float DistSqToBox(const Vector3& local, const Vector3& half) {
  // An axis on which the point lies within the box adds nothing: local (3, 0.5, 0) against half
  // extents of 1 leaves (2, 0, 0), a squared distance of 4.
  const Vector3 excess = glm::max(glm::abs(local) - half, Vector3(0.0f));
  return glm::dot(excess, excess);
}

/// Squared distance from the segment a-b (box space) to the box. The
/// distance along a segment is convex, so a golden-section search finds it.
float SegmentDistSqToBox(const Vector3& a, const Vector3& b, const Vector3& half) {
  auto f = [&](float t) { return DistSqToBox(a + (b - a) * t, half); };
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0.0f, hi = 1.0f;
  float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  // Each round reuses one sample and evaluates one new one; 40 rounds narrow the interval to about
  // 4e-9 of the segment.
  for (int i = 0; i < 40; ++i) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - kInvPhi * (hi - lo), f1 = f(x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + kInvPhi * (hi - lo), f2 = f(x2);
    }
  }
  // The search samples inside the interval, so the two ends are tested separately.
  return std::min({f(0.0f), f(1.0f), f1, f2});
}

bool RaySphere(const Vector3& c, float r, const Vector3& o, const Vector3& d, float maxT,
               float& t) {
  const Vector3 oc = o - c;
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0.0f) return false;  // starts inside
  const float b = glm::dot(oc, d);
  const float disc = b * b - cc;
  if (disc < 0.0f) return false;
  // Near root of t² + 2bt + cc = 0, valid for a unit d. From (-3, 0, 0) along +x to a unit sphere
  // at the origin: cc = 8, b = -3, disc = 1, so the hit is at 2.
  const float hit = -b - std::sqrt(disc);
  if (hit < 0.0f || hit > maxT) return false;
  t = hit;
  return true;
}

bool RayBox(const WorldShape& s, const Vector3& o, const Vector3& d, float maxT, float& t,
            Vector3& normal) {
  const glm::mat3 inv = glm::transpose(s.axes);
  const Vector3 lo = inv * (o - s.pos);
  const Vector3 ld = inv * d;
  const Vector3 h = s.geom;
  if (glm::all(glm::lessThanEqual(glm::abs(lo), h))) return false;  // starts inside
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses the box or is not limited by them;
    // dividing would blow up.
    if (std::abs(ld[i]) < 1e-12f) {
      if (std::abs(lo[i]) > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - lo[i]) / ld[i];
    float t2 = (h[i] - lo[i]) / ld[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last face plane entered is where the ray meets the box. With half extents 1, from (-3,
    // 0.5, 0) along +x: x gives 2 to 4, y and z set no limit, so t = 2 and the normal is -x.
    if (t1 > tmin) tmin = t1, axis = i;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0.0f || tmin > maxT) return false;
  t = tmin;
  normal = s.axes[axis] * (ld[axis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

bool RayCapsule(const WorldShape& s, const Vector3& o, const Vector3& d, float maxT, float& t,
                Vector3& normal) {
  Vector3 a, b;
  CapsuleEnds(s, a, b);
  const float r = s.geom.x;
  const Vector3 closest = ClosestOnSegment(o, a, b);
  if (glm::dot(o - closest, o - closest) <= r * r) return false;  // starts inside
  float best = std::numeric_limits<float>::infinity();
  // The cylinder between the cap centres.
  const Vector3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 > 1e-12f) {
    const Vector3 axis = ab / std::sqrt(len2);
    const Vector3 oa = o - a;
    // With the parts along the axis removed, the side becomes a circle in 2D. dp need not have
    // unit length, hence the division by qa; a ray along the axis has qa near 0 and can hit just
    // the caps.
    const Vector3 dp = d - axis * glm::dot(d, axis);
    const Vector3 op = oa - axis * glm::dot(oa, axis);
    const float qa = glm::dot(dp, dp);
    const float qb = glm::dot(op, dp);
    const float qc = glm::dot(op, op) - r * r;
    const float disc = qb * qb - qa * qc;
    if (qa > 1e-12f && disc >= 0.0f) {
      const float hit = (-qb - std::sqrt(disc)) / qa;
      const float along = glm::dot(oa + d * hit, axis);
      if (hit >= 0.0f && along >= 0.0f && along * along <= len2) best = hit;
    }
  }
  float cap;
  // A ray may also meet the half of a cap sphere buried in the cylinder, but it enters the capsule
  // earlier, so the smallest value is the outer surface.
  if (RaySphere(a, r, o, d, maxT, cap)) best = std::min(best, cap);
  if (RaySphere(b, r, o, d, maxT, cap)) best = std::min(best, cap);
  if (!(best <= maxT)) return false;
  t = best;
  const Vector3 p = o + d * t;
  normal = glm::normalize(p - ClosestOnSegment(p, a, b));
  return true;
}

/// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const Vector3& ca, const glm::mat3& A, const Vector3& ha, const Vector3& cb,
                  const glm::mat3& B, const Vector3& hb) {
  glm::mat3 R, absR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[j][i] = glm::dot(A[i], B[j]);
      // The margin covers nearly parallel edges, whose cross product is close to zero: rounding
      // could otherwise report a gap between overlapping boxes.
      absR[j][i] = std::abs(R[j][i]) + 1e-6f;
    }
  const Vector3 tw = cb - ca;
  const Vector3 tv(glm::dot(tw, A[0]), glm::dot(tw, A[1]), glm::dot(tw, A[2]));
  for (int i = 0; i < 3; ++i) {
    float rb = hb[0] * absR[0][i] + hb[1] * absR[1][i] + hb[2] * absR[2][i];
    if (std::abs(tv[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ha[0] * absR[j][0] + ha[1] * absR[j][1] + ha[2] * absR[j][2];
    float proj = tv[0] * R[j][0] + tv[1] * R[j][1] + tv[2] * R[j][2];
    if (std::abs(proj) > ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The axis is A[i] × B[j]. Edges i and j are perpendicular to it, so just the other two half
      // extents of each box count. With the six face normals this makes 15 axes, and a gap on one
      // proves the boxes apart.
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ha[i1] * absR[j][i2] + ha[i2] * absR[j][i1];
      float rb = hb[j1] * absR[j2][i] + hb[j2] * absR[j1][i];
      float proj = tv[i2] * R[j][i1] - tv[i1] * R[j][i2];
      if (std::abs(proj) > ra + rb) return false;
    }
  return true;
}

}  // namespace

bool Raycast(const WorldShape& s, const Vector3& o, const Vector3& d, float maxT, float& t,
             Vector3& normal) {
  switch (s.kind) {
    case Kind::Sphere:
      if (!RaySphere(s.pos, s.geom.x, o, d, maxT, t)) return false;
      normal = glm::normalize(o + d * t - s.pos);
      return true;
    case Kind::Box:
      return RayBox(s, o, d, maxT, t, normal);
    case Kind::Capsule:
      return RayCapsule(s, o, d, maxT, t, normal);
  }
  return false;
}

bool OverlapsSphere(const WorldShape& s, const Vector3& centre, float radius) {
  switch (s.kind) {
    case Kind::Sphere: {
      const float r = s.geom.x + radius;
      return glm::dot(centre - s.pos, centre - s.pos) <= r * r;
    }
    case Kind::Capsule: {
      Vector3 a, b;
      CapsuleEnds(s, a, b);
      const Vector3 c = ClosestOnSegment(centre, a, b);
      const float r = s.geom.x + radius;
      return glm::dot(centre - c, centre - c) <= r * r;
    }
    case Kind::Box: {
      const Vector3 local = glm::transpose(s.axes) * (centre - s.pos);
      return DistSqToBox(local, s.geom) <= radius * radius;
    }
  }
  return false;
}

bool OverlapsBox(const WorldShape& s, const Vector3& centre, const glm::mat3& axes,
                 const Vector3& half) {
  const glm::mat3 inv = glm::transpose(axes);
  switch (s.kind) {
    case Kind::Sphere:
      return DistSqToBox(inv * (s.pos - centre), half) <= s.geom.x * s.geom.x;
    case Kind::Capsule: {
      Vector3 a, b;
      CapsuleEnds(s, a, b);
      return SegmentDistSqToBox(inv * (a - centre), inv * (b - centre), half) <=
             s.geom.x * s.geom.x;
    }
    case Kind::Box:
      return BoxesOverlap(centre, axes, half, s.pos, s.axes, s.geom);
  }
  return false;
}

}  // namespace sk::shapes
