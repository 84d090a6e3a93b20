/*
 * Turns a shape and a size into an indexed triangle list around the origin, and gives the same
 * description a bounding radius and a cache key. BuildPrimitive picks the builder: flat faces go
 * through AddQuad, while spheres, capsules and cylinder walls are outlines swept around y by
 * BuildLathe. Builders append to one MeshData and offset their indices by the vertices already
 * there, so a cylinder's wall and two discs can share a mesh. The sign of a size is dropped
 * throughout.
 */
#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

constexpr float kPi = 3.14159265358979f;
// Round shapes: segments around the axis, rings pole to pole of a sphere.
struct Detail {
  int segments, rings;
};
// A full sphere has 25 x 13 = 325 vertices, a coarse one 13 x 7 = 91, a shadow one 9 x 5 = 45.
// Rings must be at least 2, because the capsule divides by half of them.
constexpr Detail kFull{24, 12};
constexpr Detail kCoarse{12, 6};
constexpr Detail kShadow{8, 4};

// Splits the quad along a-c into (a, b, c) and (a, c, d), so the corners must follow the outline.
// Its four vertices are not shared with neighbouring faces, which keeps box edges sharp.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (const Vector3& p : {a, b, c, d}) m.vertices.push_back({p, n});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void BuildBox(MeshData& m, Vector3 h) {
  // Each face: corners counter-clockwise seen from outside.
  AddQuad(m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0});
  AddQuad(m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z},
          {-1, 0, 0});
  AddQuad(m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0});
  AddQuad(m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
          {0, -1, 0});
  AddQuad(m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0, 1});
  AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z},
          {0, 0, -1});
}

// A grid of rings around y; ring r sits at the profile point (radius, y) with
// the profile normal (nr, ny). Rows are joined into quads.
struct ProfilePoint {
  float radius, y, nr, ny;
};

void BuildLathe(MeshData& m, const std::vector<ProfilePoint>& profile, Vector2 radiusScale,
                Detail q) {
  const int kSegments = q.segments;
  const auto base = static_cast<uint32_t>(m.vertices.size());
  // The last column repeats the first after a full turn, so b = a + 1 below needs no wrap-around
  // at the seam.
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
      const float cx = std::cos(a), sz = std::sin(a);
      Vector3 pos(cx * p.radius * radiusScale.x, p.y, sz * p.radius * radiusScale.y);
      // Normals of a stretched surface scale by the inverse stretch.
      Vector3 n(cx * p.nr / std::max(radiusScale.x, 1e-6f), p.ny,
                sz * p.nr / std::max(radiusScale.y, 1e-6f));
      // A zero-length normal would divide into NaN, so it becomes straight up or down by the sign
      // of ny.
      const float len = glm::length(n);
      m.vertices.push_back({pos, len > 0 ? n / len : Vector3(0, p.ny >= 0 ? 1.0f : -1.0f, 0)});
    }
  const auto row = static_cast<uint32_t>(kSegments + 1);
  for (uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
      const uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
      // Profile runs bottom to top; this winding faces outwards. At a pole
      // (radius 0) one triangle of the pair has no area and is left out.
      if (profile[r].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, c, b});
      if (profile[r + 1].radius > 1e-6f) m.indices.insert(m.indices.end(), {b, c, d});
    }
}

void BuildDisc(MeshData& m, float y, Vector2 radius, bool up, Detail q) {
  const int kSegments = q.segments;
  const auto centre = static_cast<uint32_t>(m.vertices.size());
  const Vector3 n(0, up ? 1.0f : -1.0f, 0);
  m.vertices.push_back({{0, y, 0}, n});
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
    m.vertices.push_back({{std::cos(a) * radius.x, y, std::sin(a) * radius.y}, n});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
    const uint32_t a = centre + 1 + s, b = a + 1;
    // Angles run from +x towards +z, clockwise seen from above, so the upward disc takes its rim
    // points in reverse.
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

void BuildSphere(MeshData& m, Vector3 d, Detail q) {
  const int kRings = q.rings;
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= kRings; ++r) {
    const float phi = -0.5f * kPi + kPi * static_cast<float>(r) / kRings;
    const float c = std::cos(phi), s = std::sin(phi);
    // The lathe corrects normals for the x and z stretch only. Multiplying nr by d.y gives the
    // direction that dividing ny by d.y would, without failing at d.y = 0.
    profile.push_back({c * 0.5f, s * 0.5f * d.y, c * d.y, s});
  }
  BuildLathe(m, profile, Vector2(d.x, d.z), q);
}

void BuildCapsule(MeshData& m, Vector3 d, Detail q) {
  const int kRings = q.rings;
  const float radius = 0.5f * d.x;
  const float half = std::max(0.0f, 0.5f * d.y - radius);  // half the straight part
  std::vector<ProfilePoint> profile;
  // Both hemispheres include their equator ring, and the lathe joins those two rings into the
  // straight wall. With d.x = 1 and d.y = 2, radius and half are 0.5 and the lowest point is -0.5
  // - 0.5 = -1.
  const int cap = kRings / 2;
  for (int r = 0; r <= cap; ++r) {  // bottom hemisphere
    const float phi = -0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / cap;
    profile.push_back(
        {std::cos(phi) * radius, -half + std::sin(phi) * radius, std::cos(phi), std::sin(phi)});
  }
  for (int r = 0; r <= cap; ++r) {  // top hemisphere
    const float phi = 0.5f * kPi * static_cast<float>(r) / cap;
    profile.push_back(
        {std::cos(phi) * radius, half + std::sin(phi) * radius, std::cos(phi), std::sin(phi)});
  }
  BuildLathe(m, profile, Vector2(1.0f, 1.0f), q);
}

void BuildCylinder(MeshData& m, Vector3 d, Detail q) {
  const float h = 0.5f * d.y;
  BuildLathe(m, {{0.5f, -h, 1, 0}, {0.5f, h, 1, 0}}, Vector2(d.x, d.z), q);
  BuildDisc(m, h, 0.5f * Vector2(d.x, d.z), true, q);
  BuildDisc(m, -h, 0.5f * Vector2(d.x, d.z), false, q);
}

}  // namespace

float PrimitiveMesh::BoundingRadius() const {
  const Vector3 h = 0.5f * glm::abs(size);
  switch (shape) {
    case PrimitiveShape::Box:
      return glm::length(h);
    case PrimitiveShape::Sphere:
      return std::max({h.x, h.y, h.z});
    case PrimitiveShape::Capsule:
      // A height below the diameter counts as the diameter, as in BuildPrimitive.
      return std::max(h.x, h.y);
    case PrimitiveShape::Cylinder:
      // The rim is farthest out: size (2, 4, 2) gives sqrt(1 + 4), about 2.24.
      return glm::length(Vector3(std::max(h.x, h.z), h.y, 0.0f));
    case PrimitiveShape::Plane:
      return glm::length(Vector2(h.x, h.z));
    case PrimitiveShape::Quad:
      return glm::length(Vector2(h.x, h.y));
  }
  return glm::length(h);
}

MeshData BuildPrimitive(const PrimitiveMesh& mesh, MeshDetail detail) {
  const Detail q = detail == MeshDetail::Full     ? kFull
                   : detail == MeshDetail::Coarse ? kCoarse
                                                  : kShadow;
  MeshData m;
  const Vector3 d = glm::abs(mesh.size);
  const Vector3 h = 0.5f * d;
  switch (mesh.shape) {
    case PrimitiveShape::Box:
      BuildBox(m, h);
      break;
    case PrimitiveShape::Sphere:
      BuildSphere(m, d, q);
      break;
    case PrimitiveShape::Capsule:
      BuildCapsule(m, Vector3(d.x, std::max(d.x, d.y), d.z), q);
      break;
    case PrimitiveShape::Cylinder:
      BuildCylinder(m, d, q);
      break;
    case PrimitiveShape::Plane:
      AddQuad(m, {-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}, {0, 1, 0});
      break;
    case PrimitiveShape::Quad:
      AddQuad(m, {-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {0, 0, -1});
      break;
  }
  return m;
}

// Packs the shape into the top 4 bits and each size into 20 bits: 1.5 becomes 1500. The clamp at
// 0xFFFFF, or 1048.575 units, keeps one size from spilling into its neighbour's bits. The detail
// level is not part of the key.
uint64_t PrimitiveKey(const PrimitiveMesh& mesh) {
  auto q = [](float v) {
    return static_cast<uint64_t>(std::clamp(std::lround(std::abs(v) * 1000.0f), 0L, 0xFFFFFL));
  };
  return (static_cast<uint64_t>(mesh.shape) << 60) | (q(mesh.size.x) << 40) |
         (q(mesh.size.y) << 20) | q(mesh.size.z);
}

}  // namespace sk
