#pragma once
// A joint that turns about one axis.
#include "platform/physics/Joint.h"

namespace sk {

/// Angle limits in degrees about the hinge axis.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  float bounciness = 0.0f;  ///< stored only: Bullet's hinge limit has no restitution
  bool operator==(const JointLimits&) const = default;
};

/// Stored only: Bullet's hinge has no spring.
struct JointSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;
  bool operator==(const JointSpring&) const = default;
};

/// Drives the hinge at a target speed with at most force.
struct JointMotor {
  float targetVelocity = 0.0f;  ///< degrees per second
  float force = 0.0f;           ///< N·m
  bool freeSpin = false;        ///< stored only
  bool operator==(const JointMotor&) const = default;
};

struct HingeJointSettings {
  bool useLimits = false;
  JointLimits limits;
  bool useSpring = false;  ///< stored only
  JointSpring spring;
  bool useMotor = false;
  JointMotor motor;
  bool operator==(const HingeJointSettings&) const = default;
};

/// Bullet's hinge constraint about `axis` through `anchor`.
class HingeJoint : public Joint, public HingeJointSettings {
 public:
  /// This body's angle about the axis relative to the connected body, degrees
  /// (right-handed about the axis), 0 at the rest pose; 0 while not connected.
  /// limits bound this angle; the motor drives its rate.
  float angle() const;

 protected:
  btTypedConstraint* CreateConstraint(const JointBuild& build) override;
  void ApplySettings(btTypedConstraint& constraint, const JointBuild& build) override;
  bool SettingsChanged() override;

 private:
  HingeJointSettings applied_;
  bool appliedOnce_ = false;
};

}  // namespace sk
