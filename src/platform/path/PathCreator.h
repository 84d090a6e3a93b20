#pragma once
// A component holding a Bezier path in its object's local space, and the
// world-space vertex path made from it for movement along the path.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/path/BezierPath.h"
#include "platform/path/VertexPath.h"

namespace sk {

class PathCreator : public Component {
 public:
  /// The curve, in this object's local space.
  const BezierPath& bezierPath() const { return bezierPath_; }
  void SetBezierPath(BezierPath path);
  /// Replaces the anchors (local space), keeping the closed flag.
  void SetPoints(std::vector<Vector3> points);
  void SetClosed(bool closed);

  /// The vertex path in world space, as the transform stands now. Rebuilt only
  /// when the transform (or a parent) or the curve changed since the last call;
  /// the reference stays valid until then.
  const VertexPath& path() const;

 private:
  BezierPath bezierPath_;
  uint64_t curveVersion_ = 1;
  mutable VertexPath cached_;
  mutable uint64_t cachedCurve_ = 0;
  mutable uint64_t cachedPose_ = 0;
};

}  // namespace sk
