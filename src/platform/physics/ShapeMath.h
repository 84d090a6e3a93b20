#pragma once
// Exact ray and overlap tests on the three collider shapes, in world space.
// Private to physics/ (the queries' narrow phase).
#include <glm/glm.hpp>

#include "platform/physics/Collider.h"

namespace sk::shapes {

/// A collider's shape placed in the world.
struct WorldShape {
  ColliderShape::Kind kind = ColliderShape::Kind::Box;
  Vector3 pos{0.0f};
  glm::mat3 axes{1.0f};  ///< columns: the shape's local x, y, z in world space
  /// Box: half extents. Sphere: (radius). Capsule: (radius, half segment, axis).
  Vector3 geom{0.0f};
};

/// Ray o + t·d (d unit length), 0 <= t <= maxT. A ray starting inside the
/// shape misses it. On a hit: t and the outward unit normal.
bool Raycast(const WorldShape& s, const Vector3& o, const Vector3& d, float maxT, float& t,
             Vector3& normal);

/// True when the shape touches or overlaps the sphere.
bool OverlapsSphere(const WorldShape& s, const Vector3& centre, float radius);

/// True when the shape touches or overlaps the box (axes: columns, unit length).
bool OverlapsBox(const WorldShape& s, const Vector3& centre, const glm::mat3& axes,
                 const Vector3& half);

}  // namespace sk::shapes
