/*
 * Translates the joint's settings into Bullet's six-axis spring constraint, where indices 0 to 2
 * are linear and 3 to 5 are rotations about x, y and z. CreateConstraint makes the bare constraint
 * from the joint frames, and ApplySettings writes limits, bounce and drives from the current
 * fields. SettingsChanged compares those fields with a stored copy, and Projection sums up which
 * locked axes are to be corrected.
 */
#include "platform/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/physics/PhysicsInternal.h"

namespace sk {

namespace {

constexpr float kPi = 3.14159265f;

/// Bullet's per-axis range: equal bounds lock, lower above upper frees.
void Range(ConfigurableJointMotion m, float lo, float hi, float& outLo, float& outHi) {
  switch (m) {
    case ConfigurableJointMotion::Locked:
      outLo = outHi = 0.0f;
      return;
    case ConfigurableJointMotion::Limited:
      outLo = lo, outHi = hi;
      return;
    case ConfigurableJointMotion::Free:
      outLo = 1.0f, outHi = -1.0f;
      return;
  }
}

float StopErp(ConfigurableJointMotion m) {
  return m == ConfigurableJointMotion::Locked ? kLockedStopErp : kLimitStopErp;
}

/// Angles (x, y, z) with R = Rx·Ry·Rz, the decomposition of Bullet's x-y-z order.
Vector3 EulerXYZ(const Quaternion& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
  // In Rx·Ry·Rz the entry at column 2, row 0 is the sine of y. Rounding can push it just past 1,
  // where asin would give NaN, hence the clamp.
  return Vector3(std::atan2(-m[2][1], m[2][2]), std::asin(std::clamp(m[2][0], -1.0f, 1.0f)),
                 std::atan2(-m[1][0], m[0][0]));
}

}  // namespace

btTypedConstraint* ConfigurableJoint::CreateConstraint(const JointBuild& b) {
  // RO_XYZ has to match the order EulerXYZ decomposes in, or the drive targets would land on the
  // wrong angles.
  return new btGeneric6DofSpring2Constraint(*b.a, *b.b, b.frameA, b.frameB, RO_XYZ);
}

void ConfigurableJoint::ApplySettings(btTypedConstraint& constraint, const JointBuild&) {
  auto& c = static_cast<btGeneric6DofSpring2Constraint&>(constraint);
  const ConfigurableJointMotion linear[3] = {xMotion, yMotion, zMotion};
  // A negative limit would put the lower bound above the upper one, which Bullet reads as a free
  // axis; -0.5 therefore acts as 0.5.
  const float reach = std::abs(linearLimit.limit);
  for (int i = 0; i < 3; ++i) {
    float lo = 0.0f, hi = 0.0f;
    Range(linear[i], -reach, reach, lo, hi);
    c.setLimit(i, lo, hi);
    c.setBounce(i, linearLimit.bounciness);
    c.setParam(BT_CONSTRAINT_STOP_ERP, StopErp(linear[i]), i);
  }
  // Sorted for the same reason: a low of 30 and a high of -20 become the range -20 to 30.
  const float low = glm::radians(std::min(lowAngularXLimit.limit, highAngularXLimit.limit));
  const float high = glm::radians(std::max(lowAngularXLimit.limit, highAngularXLimit.limit));
  const float y = glm::radians(std::min(std::abs(angularYLimit.limit), 89.5f));
  const float z = glm::radians(std::min(std::abs(angularZLimit.limit), 180.0f));
  const ConfigurableJointMotion angular[3] = {angularXMotion, angularYMotion, angularZMotion};
  const float los[3] = {std::max(low, -kPi), -y, -z};
  const float his[3] = {std::min(high, kPi), y, z};
  // The x axis takes one bounce value for both its stops, so the larger of the two wins.
  const float bounce[3] = {std::max(lowAngularXLimit.bounciness, highAngularXLimit.bounciness),
                           angularYLimit.bounciness, angularZLimit.bounciness};
  const Vector3 target = EulerXYZ(targetRotation);
  for (int k = 0; k < 3; ++k) {
    float lo = 0.0f, hi = 0.0f;
    Range(angular[k], los[k], his[k], lo, hi);
    c.setLimit(3 + k, lo, hi);
    c.setBounce(3 + k, bounce[k]);
    c.setParam(BT_CONSTRAINT_STOP_ERP, StopErp(angular[k]), 3 + k);
    const JointDrive& d = rotationDriveMode == RotationDriveMode::Slerp
                              ? slerpDrive
                              : (k == 0 ? angularXDrive : angularYZDrive);
    // A damper alone is enough to switch the drive on. A locked axis gets none, as it has no room
    // to move.
    const bool on = angular[k] != ConfigurableJointMotion::Locked &&
                    (d.positionSpring > 0.0f || d.positionDamper > 0.0f);
    // Also called with false, so a drive set back to zero releases its axis when settings are
    // applied again.
    c.enableSpring(3 + k, on);
    if (on) {
      c.setStiffness(3 + k, d.positionSpring);
      c.setDamping(3 + k, d.positionDamper);
      c.setEquilibriumPoint(3 + k, target[k]);
    }
  }
}

// Every member is four bytes wide but the bool at the end: no padding before
// it, so equal bytes mean equal settings and the usual case (nothing changed)
// costs one memcmp.
static_assert(std::is_standard_layout_v<ConfigurableJointSettings> &&
              std::is_trivially_copyable_v<ConfigurableJointSettings>);
// Counts up to and including the bool; the padding after it has no defined value and must stay out
// of the comparison.
constexpr size_t kSettingsBytes =
    offsetof(ConfigurableJointSettings, configuredInWorldSpace) + sizeof(bool);

bool ConfigurableJoint::SettingsChanged() {
  const ConfigurableJointSettings& now = *this;
  // Differing bytes can still be equal values, such as 0.0 and -0.0, so the member-wise comparison
  // has the last word.
  if (appliedOnce_ && (std::memcmp(static_cast<const void*>(&now),
                                   static_cast<const void*>(&applied_), kSettingsBytes) == 0 ||
                       now == applied_))
    return false;
  // The copy is updated at once, so a change is reported a single time and the caller has to act
  // on that answer.
  applied_ = now;
  appliedOnce_ = true;
  return true;
}

JointProjection ConfigurableJoint::Projection() const {
  JointProjection p;
  if (projectionMode == JointProjectionMode::None) return p;
  p.linearLocked[0] = xMotion == ConfigurableJointMotion::Locked;
  p.linearLocked[1] = yMotion == ConfigurableJointMotion::Locked;
  p.linearLocked[2] = zMotion == ConfigurableJointMotion::Locked;
  p.angularLocked = angularXMotion == ConfigurableJointMotion::Locked &&
                    angularYMotion == ConfigurableJointMotion::Locked &&
                    angularZMotion == ConfigurableJointMotion::Locked;
  // One locked linear axis is enough for position correction, while rotation needs all three
  // angular axes locked: with x and z locked and y limited, position is on and linearLocked is
  // true, false, true.
  p.position = p.linearLocked[0] || p.linearLocked[1] || p.linearLocked[2];
  p.rotation = projectionMode == JointProjectionMode::PositionAndRotation && p.angularLocked;
  p.distance = projectionDistance;
  p.angleDegrees = projectionAngle;
  return p;
}

}  // namespace sk
