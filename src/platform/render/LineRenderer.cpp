/*
 * Edits a list of points with bounds-checked access, and converts it to world space by passing
 * each point through the object's transform when the list is local.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

namespace sk {

void LineRenderer::SetPositionCount(int count) {
  // A negative count empties the list; growing it keeps the points already set.
  positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index >= 0 && index < positionCount()) return positions[static_cast<size_t>(index)];
  return Vector3(0.0f);
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vector3> out;
  out.reserve(positions.size());
  for (const Vector3& p : positions) out.push_back(transform()->TransformPoint(p));
  return out;
}

}  // namespace sk
