#pragma once
// The offset curves of punches and shakes, apart from the tween bookkeeping.
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

namespace sk {

/// Offset of a punch at progress p in [0, 1]: starts and ends at exactly 0,
/// first swings towards +punch, then 2 * vibrato half-swings that fade
/// linearly; swings to the far side are scaled by elasticity (0..1).
Vector3 PunchOffset(float p, const Vector3& punch, int vibrato, float elasticity);

/// Rotation for Euler angles in degrees, applied z, then x, then y (the
/// Transform's convention).
Quaternion EulerToQuaternion(const Vector3& degrees);

/// The zig-zag of a shake: each call draws the next unit direction, roughly
/// opposite the previous one and off it by up to randomness degrees (0..180).
/// Axes whose strength is 0 are left out, so a flat strength shakes flat.
/// Costs one sphere draw and one range draw of the generator.
class ShakeWalk {
 public:
  ShakeWalk() = default;
  ShakeWalk(const Vector3& strength, float randomness);
  /// Next offset point: a direction times strength (per axis) times amplitude.
  Vector3 Next(Random& random, float amplitude);

 private:
  Vector3 RandomDirection(Random& random) const;
  Vector3 strength_{0.0f};
  Vector3 mask_{0.0f};
  Vector3 last_{0.0f};
  float randomness_ = 90.0f;
  bool first_ = true;
};

}  // namespace sk
