#pragma once
// Draws one primitive mesh at its object's transform with the material of slot 0.
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/Renderer.h"

namespace sk {

class MeshRenderer : public Renderer {
 public:
  PrimitiveMesh mesh;
  /// Offset of the mesh's centre from the object's origin, local units.
  Vector3 center{0.0f};

  /// Local-to-world matrix of the mesh (the object's, moved by center).
  Matrix4 MeshMatrix() const;
};

}  // namespace sk
