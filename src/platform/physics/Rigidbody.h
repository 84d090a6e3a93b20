#pragma once
// A rigid body: moves its object under forces, gravity, contacts and joints.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

struct PhysicsWorldImpl;

/// How AddForce / AddTorque interpret their vector.
enum class ForceMode {
  Force,           ///< N (N·m), spread over the next step, scaled by mass
  Acceleration,    ///< m/s² (rad/s²) over the next step, mass ignored
  Impulse,         ///< N·s (N·m·s), at once, scaled by mass
  VelocityChange,  ///< m/s (rad/s), at once, mass ignored
};

/// Freeze flags along world axes; combine with |. A frozen axis keeps no
/// velocity, whether from forces, contacts or SetVelocity.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

/// The colliders on this object and its children (down to the next Rigidbody)
/// make up its shape; the centre of mass and inertia follow from their volumes.
/// Field changes apply before the next step and before any operation below.
/// A dynamic body's transform is written each step; changing the transform
/// (or a parent's) teleports the body and keeps its velocity. The body takes
/// part while its object is active; the component's enabled flag is ignored.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;          ///< kg, > 0
  float drag = 0.0f;          ///< 1/s: velocity shrinks by 1/(1 + drag·dt) per step
  float angularDrag = 0.05f;  ///< 1/s, as drag for the angular velocity
  bool useGravity = true;
  /// Kinematic bodies follow their transform and MovePosition/MoveRotation,
  /// push dynamic bodies and ignore forces. Switchable at any time; a body
  /// switched back to dynamic starts at rest.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  /// Mass-normalised kinetic energy (m²/s², linear and angular each) below
  /// which the body falls asleep after 2 s; 0 keeps it awake.
  float sleepThreshold = 0.005f;

  /// World velocity of the centre of mass, m/s.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// World angular velocity, rad/s.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  /// Velocity of a world point moving with the body.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  /// The object's pose (not the centre of mass).
  Vector3 position() const;
  Quaternion rotation() const;
  /// Centre of mass in world space / in the object's local space (unscaled).
  Vector3 worldCenterOfMass() const;
  Vector3 centerOfMass() const;
  /// Principal moments of inertia, kg·m².
  Vector3 inertiaTensor() const;

  /// Moves the object to this position over the next step. A kinematic body
  /// travels there (contacts and triggers see the motion, and it pushes what
  /// is in the way); a dynamic body is placed there. The last call of a step wins.
  void MovePosition(const Vector3& position);
  /// As MovePosition, for the rotation.
  void MoveRotation(const Quaternion& rotation);

  /// Applies at the centre of mass. Wakes the body; no effect on kinematic bodies.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// Applies at a world point (adds the matching torque).
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  /// A push away from centre along the line to the centre of mass, of
  /// magnitude explosionForce·(1 - distance/radius), nothing at or beyond the
  /// radius (a radius <= 0 reaches everywhere at full strength). The
  /// direction is taken from a point upwardsModifier below the centre, so a
  /// positive modifier lifts; 0 gives no lift. A body at the centre is pushed up.
  void AddExplosionForce(float explosionForce, const Vector3& centre, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsWorldImpl;
  PhysicsWorldImpl* physics_ = nullptr;
  int slot_ = -1;
};

}  // namespace sk
