#pragma once
// A joint with every degree of freedom set apart: locked, limited or free.
#include "platform/physics/Joint.h"

namespace sk {

enum class ConfigurableJointMotion { Locked, Limited, Free };
enum class JointProjectionMode { None, PositionAndRotation, PositionOnly };
enum class RotationDriveMode { XYAndZ, Slerp };

/// A limit: metres for linear limits, degrees for angular ones.
struct SoftJointLimit {
  float limit = 0.0f;
  float bounciness = 0.0f;       ///< 0..1, restitution when the limit is hit
  float contactDistance = 0.0f;  ///< stored only
  bool operator==(const SoftJointLimit&) const = default;
};

/// A spring on a limit. Stored only: Bullet's limits are hard.
struct SoftJointLimitSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  bool operator==(const SoftJointLimitSpring&) const = default;
};

/// An angular drive: a spring towards targetRotation with damping.
struct JointDrive {
  float positionSpring = 0.0f;  ///< N·m/rad
  float positionDamper = 0.0f;  ///< N·m·s/rad
  /// Stored only: Bullet's joint springs have no force cap.
  float maximumForce = std::numeric_limits<float>::max();
  bool operator==(const JointDrive&) const = default;
};

/// The settings of a configurable joint, apart from those every joint has.
struct ConfigurableJointSettings {
  /// Secondary axis in local space; the joint frame is x = axis,
  /// y = secondaryAxis made orthogonal to it, z = x × y.
  Vector3 secondaryAxis{0.0f, 1.0f, 0.0f};
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  /// Offset allowed along each limited linear axis, ±limit (per axis, so
  /// several limited axes give a box, not a sphere).
  SoftJointLimit linearLimit;
  /// This body's rotation about the joint x axis, relative to the connected
  /// body, stays within [low, high] degrees.
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  /// ±degrees about the joint y axis; held below 90 (the middle axis of
  /// the x-y-z angle decomposition cannot reach it).
  SoftJointLimit angularYLimit;
  /// ±degrees about the joint z axis.
  SoftJointLimit angularZLimit;
  SoftJointLimitSpring linearLimitSpring;     ///< stored only
  SoftJointLimitSpring angularXLimitSpring;   ///< stored only
  SoftJointLimitSpring angularYZLimitSpring;  ///< stored only
  /// Post-step correction: when the joint has stretched beyond
  /// projectionDistance along its locked linear axes, this body (or the
  /// connected one when this is not dynamic) is moved back onto the joint;
  /// with rotation, a body with all angular axes locked that has turned more
  /// than projectionAngle degrees is turned back.
  JointProjectionMode projectionMode = JointProjectionMode::None;
  float projectionDistance = 0.1f;
  float projectionAngle = 180.0f;
  /// XYAndZ: angularXDrive about x, angularYZDrive about y and z. Slerp:
  /// slerpDrive about all three (applied as three per-axis springs).
  RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  JointDrive slerpDrive;
  /// Target of the drives: the rotation of this body's joint frame relative
  /// to the connected body's, in joint space (identity: the rest pose).
  Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Stored only: the drives are springs towards targetRotation.
  Vector3 targetAngularVelocity{0.0f};
  /// Stored only: frames are always taken in local space.
  bool configuredInWorldSpace = false;
  bool operator==(const ConfigurableJointSettings&) const = default;
};

/// Six degrees of freedom on Bullet's generic spring constraint (x-y-z angles).
/// A new joint has every motion free.
class ConfigurableJoint : public Joint, public ConfigurableJointSettings {
 protected:
  Vector3 FrameSecondaryAxis() const override { return secondaryAxis; }
  btTypedConstraint* CreateConstraint(const JointBuild& build) override;
  void ApplySettings(btTypedConstraint& constraint, const JointBuild& build) override;
  bool SettingsChanged() override;
  JointProjection Projection() const override;

 private:
  ConfigurableJointSettings applied_;
  bool appliedOnce_ = false;
};

}  // namespace sk
