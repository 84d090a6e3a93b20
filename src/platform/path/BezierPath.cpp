#include "platform/path/BezierPath.h"

#include <cmath>

namespace sk {

namespace {

// Handle length as a share of the distance to the neighbouring anchor: a third
// keeps evenly spaced collinear anchors on a straight, evenly paced line.
constexpr float kHandleShare = 1.0f / 3.0f;

Vector3 Unit(const Vector3& v) {
  float len = glm::length(v);
  return len > 1e-12f ? v / len : Vector3(0.0f);
}

// Some direction at right angles to v (v itself may be zero: then zero).
Vector3 Perpendicular(const Vector3& v) {
  Vector3 p = glm::cross(v, Vector3(0, 1, 0));
  if (glm::dot(p, p) < 1e-12f * glm::dot(v, v)) p = glm::cross(v, Vector3(1, 0, 0));
  return Unit(p);
}

}  // namespace

BezierPath::BezierPath(std::vector<Vector3> anchors, bool closed)
    : anchors_(std::move(anchors)), closed_(closed) {
  PlaceControls();
}

void BezierPath::PlaceControls() {
  const int n = static_cast<int>(anchors_.size());
  points_.clear();
  if (n == 0) {
    points_.push_back(Vector3(0.0f));
    return;
  }
  if (n == 1) {
    points_.push_back(anchors_[0]);
    return;
  }
  const int size = closed_ ? 3 * n : 3 * (n - 1) + 1;
  points_.assign(static_cast<size_t>(size), Vector3(0.0f));
  auto at = [&](int i) -> Vector3& { return points_[static_cast<size_t>((i + size) % size)]; };
  for (int i = 0; i < n; ++i) at(3 * i) = anchors_[static_cast<size_t>(i)];

  // Inner anchors (all of them on a closed path): the tangent bisects the
  // directions to both neighbours, each handle scaled by its own neighbour's distance.
  for (int i = 0; i < n; ++i) {
    if (!closed_ && (i == 0 || i == n - 1)) continue;
    const Vector3 a = anchors_[static_cast<size_t>(i)];
    const Vector3 toPrev = anchors_[static_cast<size_t>((i - 1 + n) % n)] - a;
    const Vector3 toNext = anchors_[static_cast<size_t>((i + 1) % n)] - a;
    Vector3 dir = Unit(toNext) - Unit(toPrev);
    // Neighbours in the same direction (a closed path of two anchors): bulge sideways.
    if (glm::dot(dir, dir) < 1e-8f)
      dir = Perpendicular(glm::dot(toNext, toNext) > 0 ? toNext : toPrev);
    dir = Unit(dir);
    at(3 * i - 1) = a - dir * glm::length(toPrev) * kHandleShare;
    at(3 * i + 1) = a + dir * glm::length(toNext) * kHandleShare;
  }
  if (closed_) return;

  // Open ends aim their handle at the neighbour's facing handle (or at the
  // neighbour itself on a two-anchor path), so the end segments bend gently.
  const Vector3 first = anchors_.front(), second = anchors_[1];
  const Vector3 startTarget = n > 2 ? at(2) : second;
  at(1) = first + Unit(startTarget - first) * glm::length(second - first) * kHandleShare;
  const Vector3 last = anchors_.back(), beforeLast = anchors_[static_cast<size_t>(n - 2)];
  const int lastIndex = size - 1;
  const Vector3 endTarget = n > 2 ? at(lastIndex - 2) : beforeLast;
  at(lastIndex - 1) = last + Unit(endTarget - last) * glm::length(beforeLast - last) * kHandleShare;
}

std::array<Vector3, 4> BezierPath::GetPointsInSegment(int i) const {
  const size_t size = points_.size();
  const size_t b = static_cast<size_t>(i) * 3;
  return {points_[b % size], points_[(b + 1) % size], points_[(b + 2) % size],
          points_[(b + 3) % size]};
}

Vector3 BezierPath::EvaluateCubic(const std::array<Vector3, 4>& p, float t) {
  const float u = 1.0f - t;
  return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

Vector3 BezierPath::EvaluateCubicDerivative(const std::array<Vector3, 4>& p, float t) {
  const float u = 1.0f - t;
  return 3.0f * u * u * (p[1] - p[0]) + 6.0f * u * t * (p[2] - p[1]) + 3.0f * t * t * (p[3] - p[2]);
}

}  // namespace sk
