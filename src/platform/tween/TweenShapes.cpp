/*
 * Computes the curves that punches and shakes add to a start value, plus the Euler conversion for
 * rotations. A punch is a pure function of progress, so it can be evaluated at any time and in any
 * order. A shake is a walk with memory: ShakeWalk keeps its last unit direction, so its points
 * must be drawn in order with Next.
 */
#include "platform/tween/TweenShapes.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {
constexpr float kPi = 3.14159265358979f;
}

Vector3 PunchOffset(float p, const Vector3& punch, int vibrato, float elasticity) {
  // The ends are returned as a literal zero because the float sine of a multiple of pi is not
  // exactly 0. Written as a negation, the test also catches a NaN p.
  if (!(p > 0.0f && p < 1.0f)) return Vector3(0.0f);
  int halfSwings = 2 * std::max(vibrato, 0) + 1;
  float wave = std::sin(kPi * static_cast<float>(halfSwings) * p);
  if (wave < 0.0f) wave *= std::clamp(elasticity, 0.0f, 1.0f);
  return punch * (wave * (1.0f - p));
}

Quaternion EulerToQuaternion(const Vector3& degrees) {
  Vector3 r = glm::radians(degrees);
  // Quaternion products act from right to left, so the z factor stands last to be applied first.
  return glm::angleAxis(r.y, Vector3(0, 1, 0)) * glm::angleAxis(r.x, Vector3(1, 0, 0)) *
         glm::angleAxis(r.z, Vector3(0, 0, 1));
}

// The mask holds 1 for a shaken axis and 0 for a still one; multiplying by it flattens a random
// draw.
ShakeWalk::ShakeWalk(const Vector3& strength, float randomness)
    : strength_(strength),
      mask_(strength.x != 0.0f, strength.y != 0.0f, strength.z != 0.0f),
      randomness_(std::clamp(randomness, 0.0f, 180.0f)) {}

Vector3 ShakeWalk::RandomDirection(Random& random) const {
  Random::V3 r = random.insideUnitSphere();
  Vector3 v = Vector3(r.x, r.y, r.z) * mask_;
  float len = glm::length(v);
  if (len > 1e-4f) return v / len;
  // A draw that lands on the masked-out axes: fall back to the first shaken axis.
  if (mask_.x != 0.0f) return Vector3(1, 0, 0);
  if (mask_.y != 0.0f) return Vector3(0, 1, 0);
  return Vector3(0, 0, 1);
}

Vector3 ShakeWalk::Next(Random& random, float amplitude) {
  Vector3 dir = RandomDirection(random);
  // Drawn even on the first call, which does not use it, so every call takes the same number of
  // random draws.
  float angle = glm::radians(random.Range(-randomness_, randomness_));
  if (!first_) {
    // Turn the reversed last direction towards the fresh draw by the angle.
    Vector3 back = -last_;
    // Removing the part of dir along back leaves a perpendicular, so the turn below is exactly the
    // drawn angle.
    Vector3 side = dir - back * glm::dot(dir, back);
    float sideLen = glm::length(side);
    side = sideLen > 1e-4f ? side / sideLen : Vector3(0.0f);
    dir = back * std::cos(angle) + side * std::sin(angle);
    float len = glm::length(dir);
    // With a single shaken axis side is zero and only back * cos(angle) remains. Near 90 degrees
    // that is too short to normalise, so back itself is used.
    dir = len > 1e-4f ? dir / len : back;
  }
  first_ = false;
  // Stored before strength and amplitude are applied, so the next reversal starts from a unit
  // vector.
  last_ = dir;
  return dir * strength_ * amplitude;
}

}  // namespace sk
