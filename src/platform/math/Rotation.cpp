/*
 * Builds, reads back, compares and blends rotations held as quaternions, without shared state.
 * Euler and EulerAngles are a matched pair that both rest on the order Ry * Rx * Rz, so one cannot
 * change without the other. Slerp and RotateTowards end in SlerpUnclamped and differ in how they
 * choose t, while LookRotation leaves the case of parallel directions to FromToRotation. Inputs
 * too short to give a direction yield identity instead of a division by zero.
 */
#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Scalar.h"
#include "platform/math/Vector.h"

namespace sk {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }

Quaternion Normalize(const Quaternion& q) {
  float len = std::sqrt(Dot(q, q));
  if (len < 1e-12f) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  return q * (1.0f / len);
}

// Degrees into [0, 360); float rounding of a value just below 0 must not give 360.
float Wrap360(double deg) {
  // fmod keeps the sign, so -90 becomes 270 after the shift; -1e-9 becomes 359.999999999, which
  // rounds to 360 as a float and is returned as 0.
  double w = std::fmod(deg, 360.0);
  if (w < 0.0) w += 360.0;
  float f = static_cast<float>(w);
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

bool QuatEqual(const Quaternion& a, const Quaternion& b) {
  return std::abs(Dot(a, b)) > 1.0f - 1e-6f;
}

float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::min(std::abs(Dot(a, b)), 1.0f);
  if (d > 1.0f - 1e-6f) return 0.0f;
  // The dot product is the cosine of half the turn: rotations 90 degrees apart give 0.7071, whose
  // arc cosine of 45 is doubled.
  return static_cast<float>(std::acos(static_cast<double>(d)) * 2.0 * kRadToDeg);
}

Quaternion Euler(float x, float y, float z) {
  // Half-angle products of Ry * Rx * Rz, in double so exact angles stay exact in float.
  double hx = x * kDegToRad * 0.5, hy = y * kDegToRad * 0.5, hz = z * kDegToRad * 0.5;
  double cx = std::cos(hx), sx = std::sin(hx);
  double cy = std::cos(hy), sy = std::sin(hy);
  double cz = std::cos(hz), sz = std::sin(hz);
  double w = cy * cx * cz + sy * sx * sz;
  double qx = cy * sx * cz + sy * cx * sz;
  double qy = sy * cx * cz - cy * sx * sz;
  double qz = cy * cx * sz - sy * sx * cz;
  return Quaternion(static_cast<float>(w), static_cast<float>(qx), static_cast<float>(qy),
                    static_cast<float>(qz));
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  double n = w * w + x * x + y * y + z * z;
  if (n < 1e-24) return Vector3(0.0f);
  // Dividing by the squared length gives correct matrix entries even when q has drifted from unit
  // length.
  double s = 2.0 / n;
  // Matrix entries of Ry * Rx * Rz: r12 = -sin x, r02 / r22 give y, r10 / r11 give z.
  double r12 = s * (y * z - w * x);
  double r02 = s * (x * z + w * y);
  double r22 = 1.0 - s * (x * x + y * y);
  double r10 = s * (x * y + w * z);
  double r11 = 1.0 - s * (x * x + z * z);
  // Never negative, which keeps x within -90..90.
  double cosX = std::sqrt(r10 * r10 + r11 * r11);
  double ax = std::atan2(-r12, cosX);
  double ay, az;
  // All four entries used here carry a factor of cos x, so near x = +-90 they shrink to rounding
  // noise and give no usable angles.
  if (cosX > 1e-6) {
    ay = std::atan2(r02, r22);
    az = std::atan2(r10, r11);
  } else {
    // Gimbal lock: y and z turn about the same axis, so z is folded into y.
    double r00 = 1.0 - s * (y * y + z * z);
    double r20 = s * (x * z - w * y);
    ay = std::atan2(-r20, r00);
    az = 0.0;
  }
  return Vector3(Wrap360(ax * kRadToDeg), Wrap360(ay * kRadToDeg), Wrap360(az * kRadToDeg));
}

Quaternion Yaw(float degrees) { return Euler(0.0f, degrees, 0.0f); }

float YawOf(const Quaternion& q) { return EulerAngles(q).y; }

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Normalized(forward);
  // An exact comparison is enough, since Normalized returns exactly zero for short vectors.
  if (f == Vector3(0.0f)) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  // The operand order matters: up cross forward gives +x for +y and +z, where the reverse would
  // mirror the basis.
  Vector3 right = glm::cross(up, f);
  float lr = Magnitude(right);
  if (lr < 1e-6f) return FromToRotation(Vector3(0.0f, 0.0f, 1.0f), f);
  right /= lr;
  Vector3 u = glm::cross(f, right);
  return Normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  // Half-way quaternion (1 + a.b, a x b), in double: near-opposite inputs cancel heavily.
  glm::dvec3 a(from), b(to);
  double la = glm::length(a), lb = glm::length(b);
  if (la <= 1e-5 || lb <= 1e-5) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  a /= la;
  b /= lb;
  double w = 1.0 + glm::dot(a, b);
  // For opposite directions the half-way quaternion vanishes and cannot be normalised; a half turn
  // has w = 0 and the unit axis as its vector part.
  if (w < 1e-14) {
    Vector3 axis = PerpendicularTowardsUp(from);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  glm::dvec3 c = glm::cross(a, b);
  double len = std::sqrt(w * w + glm::dot(c, c));
  return Quaternion(static_cast<float>(w / len), static_cast<float>(c.x / len),
                    static_cast<float>(c.y / len), static_cast<float>(c.z / len));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation, so flipping the sign picks the shorter arc.
  Quaternion end = Dot(a, b) < 0.0f ? -b : b;
  return Normalize(a * (1.0f - t) + end * t);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  // a * (a^-1 b)^t: the relative turn's half angle from atan2 stays accurate near 0 and
  // extrapolates cleanly beyond 0..1.
  Quaternion delta = glm::conjugate(a) * b;
  // A negative w means a relative turn of more than 180 degrees; the negated quaternion goes the
  // short way.
  if (delta.w < 0.0f) delta = -delta;
  Vector3 v(delta.x, delta.y, delta.z);
  float sinHalf = Magnitude(v);
  if (sinHalf < 1e-12f) return Normalize(a);
  float half = std::atan2(sinHalf, delta.w) * t;
  Vector3 axis = v / sinHalf;
  // For a 90 degree gap and t = 0.5, half is 45 * 0.5 = 22.5 degrees, making a step of 45.
  Quaternion step(std::cos(half), axis * std::sin(half));
  return Normalize(a * step);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // The zero check also keeps the division below from dividing by zero.
  if (angle == 0.0f || maxDegreesDelta >= angle) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace sk
