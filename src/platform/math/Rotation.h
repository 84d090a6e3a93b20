#pragma once
// Rotation rules. Axes: +x right, +y up, +z forward; a positive angle about an axis turns
// the way glm::angleAxis does (yaw +90 takes +z to +x). Quaternions are taken as unit length.
#include "platform/math/Types.h"

namespace sk {

/// The game's rotation equality: |dot| above 1 - 1e-6 (q and -q are equal).
bool QuatEqual(const Quaternion& a, const Quaternion& b);

/// Angle between two rotations in degrees, 0..180. Rotations equal under QuatEqual give
/// exactly 0, so differences below about 0.16 degrees read as none.
float Angle(const Quaternion& a, const Quaternion& b);

/// Degrees about z, then x, then y: Ry * Rx * Rz.
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
/// Euler angles in degrees, each in [0, 360), with Euler(EulerAngles(q)) == q. x is within
/// -90..90 (stored as 270..360 for negatives); when x is +-90, z is 0 and y carries the turn.
Vector3 EulerAngles(const Quaternion& q);

/// Pure turn about world up by degrees.
Quaternion Yaw(float degrees);
/// The y of EulerAngles(q), in [0, 360): the heading of q with its pitch and roll dropped.
float YawOf(const Quaternion& q);

/// The rotation that maps +z onto forward and +y into the plane of forward and up (towards
/// up). A near-zero forward gives identity; forward parallel to up gives the shortest turn
/// from +z onto forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f));

/// The shortest rotation taking direction from onto direction to (any lengths). Opposite
/// directions turn 180 degrees about the perpendicular closest to world up; a near-zero
/// input gives identity.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

/// Normalised linear blend along the shorter way round; t clamped to 0..1.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
/// Constant-rate turn from a to b along the shorter way round; t clamped to 0..1.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
/// Slerp for any t: below 0 or above 1 it keeps turning at the same rate.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

/// Turns from towards to by at most maxDegreesDelta; reaching to exactly when the gap is
/// smaller. A negative delta turns away.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

}  // namespace sk
