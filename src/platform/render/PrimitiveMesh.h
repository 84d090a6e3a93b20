#pragma once
// Meshes built in code. Every mesh the game draws is one of a few primitive
// shapes with a size; the renderer caches one built mesh per shape and size.
#include <cstdint>
#include <vector>

#include "platform/core/Transform.h"

namespace sk {

enum class PrimitiveShape : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad };

/// A primitive shape with its size in local units. Every shape is centred
/// on the local origin:
///   Box       full extents x, y, z
///   Sphere    an ellipsoid of diameters x, y, z
///   Capsule   along y: diameter x, total height y (at least x)
///   Cylinder  along y: diameters x and z, height y
///   Plane     x by z in the y = 0 plane, facing +y
///   Quad      x by y in the z = 0 plane, facing -z (towards a camera looking along +z)
struct PrimitiveMesh {
  PrimitiveShape shape = PrimitiveShape::Box;
  Vector3 size{1.0f};

  bool operator==(const PrimitiveMesh&) const = default;
  /// Radius of a sphere around the origin that holds the whole shape.
  float BoundingRadius() const;
};

/// Interleaved vertex: position, normal.
struct MeshVertex {
  Vector3 position;
  Vector3 normal;
};

/// Triangles, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

/// How finely round shapes are tessellated.
enum class MeshDetail : uint8_t {
  Full,
  Coarse,  ///< a quarter of the vertices, for meshes a few pixels wide
  Shadow,  ///< coarser still, for the shadow map, where a texel spans centimetres
};

/// Builds the triangles of a primitive. Cost grows with the sphere-like
/// shapes' fixed tessellation (a few hundred vertices); cache the result.
MeshData BuildPrimitive(const PrimitiveMesh& mesh, MeshDetail detail = MeshDetail::Full);

/// A hashable key for caches; sizes are rounded to 1/1000 unit.
uint64_t PrimitiveKey(const PrimitiveMesh& mesh);

}  // namespace sk
