/*
 * Places a mesh in the world from its object's matrix, with a local offset that turns and scales
 * along with the object.
 */
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"

namespace sk {

Matrix4 MeshRenderer::MeshMatrix() const {
  const Matrix4& m = transform()->localToWorldMatrix();
  if (center == Vector3(0.0f)) return m;
  return glm::translate(m, center);
}

}  // namespace sk
