#pragma once
// Base of the joints: a constraint between this object's Rigidbody and a
// connected body (or the world).
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

class btTypedConstraint;

namespace sk {

struct PhysicsWorldImpl;
struct JointBuild;

/// A post-step correction a joint asks for (configurable joints).
struct JointProjection {
  bool position = false;  ///< move the body back onto the locked linear axes
  bool rotation = false;  ///< turn it back when every angular axis is locked
  float distance = 0.1f;
  float angleDegrees = 180.0f;
  bool linearLocked[3] = {false, false, false};
  bool angularLocked = false;
};

/// A joint needs a Rigidbody on its own object. Its frame is fixed when the
/// constraint is built (the first physics step with both bodies present, and
/// again after anchor, axis or connected body change): the relative pose of
/// the bodies at that moment is the joint's rest pose. Setting changes apply
/// before the next step. Destroying either body removes the constraint;
/// removing the component does too. A joint whose connected body was
/// destroyed stays inert until a new body is assigned.
class Joint : public Component {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  ~Joint() override;

  /// The other body; null joins this body to the world.
  Ref<Rigidbody> connectedBody;
  /// Joint position in this object's local space (scaled with the object).
  Vector3 anchor{0.0f};
  /// Primary joint axis in this object's local space.
  Vector3 axis{1.0f, 0.0f, 0.0f};
  /// When on, connectedAnchor is computed from anchor when the constraint is
  /// built (and written back to the field).
  bool autoConfigureConnectedAnchor = true;
  /// Joint position in the connected body's local space, or in world space without one.
  Vector3 connectedAnchor{0.0f};
  /// N and N·m the joint withstands; above either it breaks: the constraint
  /// goes, OnJointBreak(measured value) reaches this object's components and
  /// the component destroys itself.
  float breakForce = kInfinity;
  float breakTorque = kInfinity;
  /// Whether the two joined bodies still collide with each other.
  bool enableCollision = false;
  /// Stored only: Bullet's solver has no counterpart.
  bool enablePreprocessing = true;

  /// True when there is no connected body: never set, or destroyed since.
  bool connectedBodyMissing() const { return !connectedBody; }
  /// True while the constraint takes part in the simulation.
  bool isConnected() const;
  /// Force and torque (about the anchor) the joint applied to this body in
  /// the last step, world axes; zero while not connected.
  Vector3 currentForce() const;
  Vector3 currentTorque() const;

  void Awake() override;
  void OnDestroy() override;

 protected:
  friend struct PhysicsWorldImpl;
  /// The joint frame's secondary axis in local space (configurable joints override).
  virtual Vector3 FrameSecondaryAxis() const { return Vector3(0.0f, 1.0f, 0.0f); }
  /// Makes the Bullet constraint for the frames in build (primary axis = frame x).
  virtual btTypedConstraint* CreateConstraint(const JointBuild& build) = 0;
  /// Pushes limits, drives and motors to the constraint.
  virtual void ApplySettings(btTypedConstraint& constraint, const JointBuild& build) = 0;
  /// True when the settings changed since the last call (then ApplySettings follows).
  virtual bool SettingsChanged() = 0;
  /// The Bullet constraint while connected, else null.
  btTypedConstraint* constraint() const;
  /// The post-step correction wanted with the current settings.
  virtual JointProjection Projection() const { return {}; }

 private:
  PhysicsWorldImpl* physics_ = nullptr;
  int slot_ = -1;
};

}  // namespace sk
