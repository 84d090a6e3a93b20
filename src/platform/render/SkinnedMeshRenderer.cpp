/*
 * Places a segment's mesh in the world: rotated first, then offset, then carried by its bone's
 * matrix.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"

namespace sk {

Matrix4 SkinnedMeshRenderer::SegmentMatrix(const Segment& s) {
  const Matrix4& bone = s.bone->localToWorldMatrix();
  return glm::translate(bone, s.offset) * glm::mat4_cast(s.rotation);
}

}  // namespace sk
