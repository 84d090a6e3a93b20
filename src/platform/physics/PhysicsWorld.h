#pragma once
// The physics system of a World: rigid bodies, colliders, triggers, contacts,
// joints and scene queries, simulated on Bullet at the world's fixed step.
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class Collider;
class Rigidbody;
class World;
struct PhysicsWorldImpl;

/// What a ray cast found.
struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{0.0f};             ///< world point on the surface
  Vector3 normal{0.0f};            ///< world surface normal at the point, unit length
  float distance = 0.0f;           ///< from the ray origin, world units
  Rigidbody* rigidbody = nullptr;  ///< the body the collider moves with, or null
  Transform* transform() const;    ///< the collider's transform, or null
};

/// Each fixed step: kinematic bodies and body-less colliders follow their
/// transforms (a moved parent moves them), Bullet steps once by the fixed
/// step, dynamic bodies write their poses back, then trigger enter/exit and
/// collision enter are delivered to the components of the objects involved.
///
/// Queries see the world as of the last step, plus colliders and bodies added
/// since; call SyncTransforms() to make them see transform changes at once.
class PhysicsWorld : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world's physics system, added on first use.
  static PhysicsWorld& Of(World& world);

  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  /// Rays of infinite length are searched this far (world units).
  static constexpr float kMaxRayLength = 10000.0f;

  /// m/s², (0, -9.81, 0) by default.
  Vector3 gravity() const;
  void SetGravity(const Vector3& g);
  /// Whether ray casts and overlap tests report trigger colliders. On by default.
  bool queriesHitTriggers = true;

  /// Nearest hit along the ray, on colliders whose object's layer is in the
  /// mask. A ray starting inside a shape does not hit that shape. False and
  /// hit untouched when nothing is hit. Cost: broadphase walk plus an exact
  /// test per candidate shape.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
               unsigned layerMask = Layers::kDefaultRaycastMask) const;
  /// The same with unlimited length and the default mask.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit) const;
  /// Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = kInfinity,
                                     unsigned layerMask = Layers::kDefaultRaycastMask) const;

  /// Colliders touching or inside the sphere, in broadphase order, each once.
  std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius,
                                       unsigned layerMask = Layers::kAll) const;
  /// As above into a caller's vector (cleared first): no allocation once it has grown.
  void OverlapSphere(const Vector3& centre, float radius, std::vector<Collider*>& out,
                     unsigned layerMask = Layers::kAll) const;
  /// Colliders touching or inside the oriented box.
  std::vector<Collider*> OverlapBox(const Vector3& centre, const Vector3& halfExtents,
                                    const Quaternion& rotation = Quaternion(1, 0, 0, 0),
                                    unsigned layerMask = Layers::kAll) const;
  void OverlapBox(const Vector3& centre, const Vector3& halfExtents, const Quaternion& rotation,
                  std::vector<Collider*>& out, unsigned layerMask = Layers::kAll) const;

  /// Applies every pending change (new components, enabled flags, field and
  /// transform changes) to the simulation without stepping it.
  void SyncTransforms();

  /// Counts of what takes part in the simulation now (for tests and tools).
  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;

  void OnFixedStep() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend struct PhysicsWorldImpl;
  static PhysicsWorldImpl& ImplOf(World& world) { return *Of(world).impl_; }
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace sk
