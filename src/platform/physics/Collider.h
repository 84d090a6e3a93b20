#pragma once
// Collision shapes on scene objects: boxes, spheres and capsules.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

class Rigidbody;
struct PhysicsWorldImpl;

/// What a collider asks for, in its object's local units (before scale).
struct ColliderShape {
  enum class Kind : uint8_t { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  /// Box: full size. Sphere: (radius, 0, 0). Capsule: (radius, height, direction axis 0/1/2).
  Vector3 dims{1.0f};
  bool operator==(const ColliderShape&) const = default;
};

/// A shape on its object. The colliders of a Rigidbody's object and of its
/// children form that body's compound shape; a collider with no Rigidbody
/// above it is static. Tag and layer are read from the collider's own object;
/// the object's world scale scales the shape. Disabling the component or its
/// object takes it out of the simulation (overlapping triggers get their exit).
/// Field, pose and scale changes apply at the next physics step.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Centre of the shape in the object's local space (scaled with the object).
  Vector3 center{0.0f};
  /// A trigger reports overlaps (OnTriggerEnter/OnTriggerExit) and has no
  /// contact response. Triggers pair with any collider when either side has
  /// a Rigidbody (kinematic included); two static colliders never pair.
  bool isTrigger = false;

  /// The Rigidbody this collider moves with (on its object or the nearest
  /// parent), or null. Reads the hierarchy now.
  Rigidbody* attachedRigidbody() const;
  /// The shape the fields describe.
  virtual ColliderShape shape() const = 0;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsWorldImpl;
  PhysicsWorldImpl* physics_ = nullptr;
  int slot_ = -1;
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1.0f};  ///< full extents, local units
  ColliderShape shape() const override { return {ColliderShape::Kind::Box, size}; }
};

class SphereCollider : public Collider {
 public:
  /// Local units; scaled by the largest axis of the object's world scale.
  float radius = 0.5f;
  ColliderShape shape() const override {
    return {ColliderShape::Kind::Sphere, Vector3(radius, 0.0f, 0.0f)};
  }
};

class CapsuleCollider : public Collider {
 public:
  /// Local units; scaled by the larger world scale across the direction axis.
  float radius = 0.5f;
  /// Full length including both caps, local units; scaled along the axis.
  /// A height under 2·radius gives a sphere.
  float height = 2.0f;
  int direction = 1;  ///< axis of the capsule: 0 x, 1 y, 2 z
  ColliderShape shape() const override {
    return {ColliderShape::Kind::Capsule,
            Vector3(radius, height,
                    static_cast<float>(direction < 0 || direction > 2 ? 1 : direction))};
  }
};

}  // namespace sk
