/*
 * Holds a local-space curve and turns it into a world-space vertex path on demand. The setters
 * funnel into SetBezierPath, which raises a version that path() compares, together with the
 * transform's pose version, against those of its cached copy.
 */
#include "platform/path/PathCreator.h"

#include <utility>

#include "platform/core/GameObject.h"

namespace sk {

void PathCreator::SetBezierPath(BezierPath path) {
  bezierPath_ = std::move(path);
  ++curveVersion_;
}

void PathCreator::SetPoints(std::vector<Vector3> points) {
  SetBezierPath(BezierPath(std::move(points), bezierPath_.isClosed()));
}

void PathCreator::SetClosed(bool closed) {
  SetBezierPath(BezierPath(bezierPath_.anchors(), closed));
}

const VertexPath& PathCreator::path() const {
  const Transform* t = transform();
  const uint64_t pose = t->poseVersion();
  // cachedCurve_ starts at 0 and curveVersion_ at 1, so the first call builds.
  if (cachedCurve_ != curveVersion_ || cachedPose_ != pose) {
    cached_ = VertexPath(bezierPath_, t->localToWorldMatrix());
    cachedCurve_ = curveVersion_;
    cachedPose_ = pose;
  }
  return cached_;
}

}  // namespace sk
