#include "platform/math/Vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/math/Scalar.h"

namespace sk {
namespace {

// Below this length a vector has no usable direction.
constexpr float kMinLength = 1e-5f;

// Angle between two unit vectors in radians; atan2 keeps precision near 0 and pi.
float UnitAngle(const Vector3& a, const Vector3& b) {
  return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

// Turns unit vector d by angle radians about unit axis.
Vector3 Turn(const Vector3& d, const Vector3& axis, float angle) {
  return glm::angleAxis(angle, axis) * d;
}

// Rotation axis taking unit a towards unit b; any perpendicular when they are (anti)parallel.
Vector3 TurnAxis(const Vector3& a, const Vector3& b) {
  Vector3 c = glm::cross(a, b);
  float len = glm::length(c);
  if (len > 1e-6f) return c / len;
  return PerpendicularTowardsUp(a);
}

}  // namespace

bool Vec3Equal(const Vector3& a, const Vector3& b) {
  return SqrMagnitude(a - b) < kVec3EqualSqrDistance;
}

float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }

float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }

float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }

Vector3 Normalized(const Vector3& v) {
  float len = Magnitude(v);
  if (len > kMinLength) return v / len;
  return Vector3(0.0f);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  float sqr = glm::dot(planeNormal, planeNormal);
  if (sqr < FLT_EPSILON) return v;
  return v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}

float Angle(const Vector3& from, const Vector3& to) {
  // Lengths multiplied before the root so tiny-but-valid vectors do not underflow.
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float angle = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  float la = Magnitude(a);
  float lb = Magnitude(b);
  if (la <= kMinLength || lb <= kMinLength) return LerpUnclamped(a, b, t);
  Vector3 da = a / la;
  Vector3 db = b / lb;
  float angle = UnitAngle(da, db);
  float len = LerpUnclamped(la, lb, t);
  return Turn(da, TurnAxis(da, db), angle * t) * len;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  Vector3 to = target - current;
  float sqr = SqrMagnitude(to);
  if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + to * (maxDistanceDelta / std::sqrt(sqr));
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta) {
  float lc = Magnitude(current);
  float lt = Magnitude(target);
  if (lc <= kMinLength || lt <= kMinLength) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 dc = current / lc;
  Vector3 dt = target / lt;
  float angle = UnitAngle(dc, dt);
  float len = MoveTowards(lc, lt, maxMagnitudeDelta);
  if (maxRadiansDelta >= angle) return dt * len;
  // Turning away stops once the vector points straight away from the target.
  float step = std::max(maxRadiansDelta, angle - glm::pi<float>());
  return Turn(dc, TurnAxis(dc, dt), step) * len;
}

Vector3 PerpendicularTowardsUp(const Vector3& v) {
  const Vector3 up(0.0f, 1.0f, 0.0f);
  float len = Magnitude(v);
  if (len <= kMinLength) return up;
  Vector3 d = v / len;
  Vector3 p = up - d * glm::dot(d, up);
  float lp = Magnitude(p);
  if (lp > 1e-3f) return p / lp;
  // Vertical: x is perpendicular to up; strip any remaining tilt of v.
  p = Vector3(1.0f, 0.0f, 0.0f) - d * d.x;
  return p / Magnitude(p);
}

}  // namespace sk
