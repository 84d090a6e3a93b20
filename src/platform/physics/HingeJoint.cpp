#include "platform/physics/HingeJoint.h"

#include "platform/physics/PhysicsInternal.h"

namespace sk {

namespace {

/// Bullet's hinge turns about its frames' z axis; ours is the frame's x axis.
btTransform ZAlongX(const btTransform& frame) {
  const btMatrix3x3& m = frame.getBasis();
  // Columns (y, z, x) of the frame: a right-handed frame whose z is our x.
  const btMatrix3x3 turned(m[0][1], m[0][2], m[0][0], m[1][1], m[1][2], m[1][0], m[2][1], m[2][2],
                           m[2][0]);
  return btTransform(turned, frame.getOrigin());
}

}  // namespace

btTypedConstraint* HingeJoint::CreateConstraint(const JointBuild& b) {
  return new btHingeConstraint(*b.a, *b.b, ZAlongX(b.frameA), ZAlongX(b.frameB));
}

void HingeJoint::ApplySettings(btTypedConstraint& constraint, const JointBuild& build) {
  auto& h = static_cast<btHingeConstraint&>(constraint);
  if (useLimits) {
    float lo = glm::radians(std::min(limits.min, limits.max));
    float hi = glm::radians(std::max(limits.min, limits.max));
    h.setLimit(lo, hi);
  } else {
    h.setLimit(1.0f, -1.0f);  // lower above upper: no limit
  }
  h.enableAngularMotor(useMotor, glm::radians(motor.targetVelocity),
                       std::max(0.0f, motor.force) * build.dt);
}

bool HingeJoint::SettingsChanged() {
  const HingeJointSettings& now = *this;
  if (appliedOnce_ && now == applied_) return false;
  applied_ = now;
  appliedOnce_ = true;
  return true;
}

float HingeJoint::angle() const {
  const btTypedConstraint* c = constraint();
  if (!c) return 0.0f;
  auto* h = const_cast<btHingeConstraint*>(static_cast<const btHingeConstraint*>(c));
  return glm::degrees(h->getHingeAngle());
}

}  // namespace sk
