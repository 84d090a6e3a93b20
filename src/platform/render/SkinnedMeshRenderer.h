#pragma once
// A character drawn as rigid pieces, one per bone: each segment is a
// primitive mesh that follows its bone with a fixed offset and rotation and
// takes the material of its slot. Recolouring one slot recolours exactly the
// segments that use it.
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/Renderer.h"

namespace sk {

class SkinnedMeshRenderer : public Renderer {
 public:
  struct Segment {
    /// The bone the piece follows; a destroyed bone's segment is not drawn.
    Ref<Transform> bone;
    PrimitiveMesh mesh;
    /// Pose of the piece in the bone's local space.
    Vector3 offset{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Material slot index; a slot beyond the list draws the default material.
    int materialSlot = 0;
  };
  std::vector<Segment> segments;

  /// Local-to-world matrix of a segment's mesh; its bone must exist.
  static Matrix4 SegmentMatrix(const Segment& segment);
};

}  // namespace sk
