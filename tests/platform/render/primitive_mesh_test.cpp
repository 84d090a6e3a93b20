/*
 * Builds each primitive shape at three levels of detail and checks the resulting triangles, then
 * checks the keys under which meshes are cached. One table of shapes and expected extents feeds
 * the geometry test, so a new row is covered at every level of detail. The checks run from cheap
 * to dependent: vertex counts, then a usable index list, then bounds and normals, then winding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/PrimitiveMesh.h"

namespace sk {
namespace {

struct ShapeCase {
  const char* name;
  PrimitiveMesh mesh;
  Vector3 extents;  // expected size of the vertices' bounding box
};

// Several rows pin down how odd sizes are read. A capsule 0.2 high but 0.6 wide cannot be lower
// than its two round ends, so it becomes a 0.6 sphere. The plane ignores its y size and the quad
// its z size, hence the 9s that must not show up in the extents.
const ShapeCase kShapes[] = {
    {"box", {PrimitiveShape::Box, {2.0f, 0.5f, 1.0f}}, {2.0f, 0.5f, 1.0f}},
    {"sphere", {PrimitiveShape::Sphere, {1.0f, 1.0f, 1.0f}}, {1.0f, 1.0f, 1.0f}},
    {"ellipsoid", {PrimitiveShape::Sphere, {0.4f, 1.2f, 0.6f}}, {0.4f, 1.2f, 0.6f}},
    {"capsule", {PrimitiveShape::Capsule, {0.3f, 1.0f, 0.3f}}, {0.3f, 1.0f, 0.3f}},
    {"short capsule is a sphere",
     {PrimitiveShape::Capsule, {0.6f, 0.2f, 0.6f}},
     {0.6f, 0.6f, 0.6f}},
    {"cylinder", {PrimitiveShape::Cylinder, {0.8f, 1.2f, 0.5f}}, {0.8f, 1.2f, 0.5f}},
    {"plane", {PrimitiveShape::Plane, {3.0f, 9.0f, 2.0f}}, {3.0f, 0.0f, 2.0f}},
    {"quad", {PrimitiveShape::Quad, {1.5f, 0.5f, 9.0f}}, {1.5f, 0.5f, 0.0f}},
};

// Culling throws away faces whose winding disagrees with their normals, and
// lighting goes wrong where normals are not unit length or point inwards. The
// coarse tessellations (far meshes, shadow maps) must keep the same shape.
TEST(PrimitiveMeshTest, TrianglesFaceTheirNormalsAndFillTheirSize) {
  for (const MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse, MeshDetail::Shadow})
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(std::string(c.name) + " (detail " + std::to_string(static_cast<int>(detail)) + ")");
    const MeshData m = BuildPrimitive(c.mesh, detail);
    // Shapes made only of flat faces are left out of the vertex count comparisons.
    const bool round = c.mesh.shape != PrimitiveShape::Box &&
                       c.mesh.shape != PrimitiveShape::Plane && c.mesh.shape != PrimitiveShape::Quad;
    if (detail != MeshDetail::Full && round) {
      // Whole-number form of "under 60 percent": against a full mesh of 100 vertices, 59 pass and
      // 60 fail.
      EXPECT_LT(m.vertices.size() * 10, BuildPrimitive(c.mesh).vertices.size() * 6) << "far fewer";
    }
    if (detail == MeshDetail::Shadow && round) {
      EXPECT_LT(m.vertices.size(), BuildPrimitive(c.mesh, MeshDetail::Coarse).vertices.size())
          << "fewer than coarse";
    }
    ASSERT_FALSE(m.indices.empty());
    // The winding loop reads three indices at a time and would run past the end if the count were
    // not a multiple of three.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The box starts inside out, so the first vertex sets both corners.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_LE(glm::length(v.position), c.mesh.BoundingRadius() + 1e-4f);
    }
    EXPECT_NEAR(hi.x - lo.x, c.extents.x, 1e-3f);
    EXPECT_NEAR(hi.y - lo.y, c.extents.y, 1e-3f);
    EXPECT_NEAR(hi.z - lo.z, c.extents.z, 1e-3f);
    // The sum of the corners is twice the centre, so it vanishes only for a centred mesh.
    EXPECT_NEAR(glm::length(lo + hi), 0.0f, 1e-3f) << "centred on the origin";
    // Bad triangles are counted and reported once per mesh instead of one failure each.
    int wrong = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vector3& a = m.vertices[m.indices[i]].position;
      const Vector3& b = m.vertices[m.indices[i + 1]].position;
      const Vector3& cc = m.vertices[m.indices[i + 2]].position;
      // The cross product points to the side from which the corners run counter-clockwise, so it
      // carries the winding.
      const Vector3 face = glm::cross(b - a, cc - a);
      if (glm::length(face) < 1e-9f) continue;  // degenerate at a pole
      // The sum is not normalised because only the sign of the dot product matters.
      const Vector3 n = m.vertices[m.indices[i]].normal + m.vertices[m.indices[i + 1]].normal +
                        m.vertices[m.indices[i + 2]].normal;
      if (glm::dot(face, n) <= 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Keys treat nearly equal sizes as one, so 1.0001 shares the entry of 1, while 1.01 gets its own.
// The order of the dimensions counts too: {1, 2, 3} and {1, 3, 2} are different boxes.
TEST(PrimitiveMeshTest, CacheKeysTellShapesAndSizesApart) {
  const PrimitiveMesh box{PrimitiveShape::Box, {1, 2, 3}};
  EXPECT_EQ(PrimitiveKey(box), PrimitiveKey({PrimitiveShape::Box, {1.0001f, 2, 3}}));
  EXPECT_NE(PrimitiveKey(box), PrimitiveKey({PrimitiveShape::Sphere, {1, 2, 3}}));
  EXPECT_NE(PrimitiveKey(box), PrimitiveKey({PrimitiveShape::Box, {1, 3, 2}}));
  EXPECT_NE(PrimitiveKey(box), PrimitiveKey({PrimitiveShape::Box, {1.01f, 2, 3}}));
}

}  // namespace
}  // namespace sk
