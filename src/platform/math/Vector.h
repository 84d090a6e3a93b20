#pragma once
// Vector rules: equality, length, projection, angles and interpolation of 3-vectors.
#include "platform/math/Types.h"

namespace sk {

/// The squared-distance bound under which two vectors count as equal (a distance of 1e-5).
inline constexpr float kVec3EqualSqrDistance = 9.99999944e-11f;

/// The game's vector equality: squared distance below kVec3EqualSqrDistance.
bool Vec3Equal(const Vector3& a, const Vector3& b);

float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
/// Unit vector along v; vectors of length 1e-5 or less (the zero vector too) give zero.
Vector3 Normalized(const Vector3& v);

/// v without its component along planeNormal (any length); a near-zero normal returns v.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);

/// Unsigned angle between two directions in degrees, 0..180; 0 when either is near zero.
float Angle(const Vector3& from, const Vector3& to);
/// Angle(from, to), positive when turning from onto to is a positive rotation about axis
/// (as Euler and angle-axis rotations: +z to +x about +y is +90); 0 and 180 count as positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

/// a + (b - a) * t with t clamped to 0..1.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);

/// Turns the direction of a towards b by the fraction t of the angle between them while the
/// length goes linearly from |a| to |b|; t clamped to 0..1. Opposite vectors turn about the
/// axis closest to world up; a near-zero end falls back to Lerp.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);

/// Moves current in a straight line towards target by at most maxDistanceDelta, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

/// Turns current towards target by at most maxRadiansDelta and moves its length towards
/// |target| by at most maxMagnitudeDelta. A negative angle turns away, stopping once opposite.
/// Opposite vectors turn about the axis closest to world up; a near-zero end moves the vector
/// as MoveTowards(current, target, maxMagnitudeDelta).
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta);

/// A unit vector perpendicular to v (any length), as close to world up as possible; (1, 0, 0)
/// when v is vertical, world up when v is near zero.
Vector3 PerpendicularTowardsUp(const Vector3& v);

}  // namespace sk
