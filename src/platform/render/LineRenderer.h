#pragma once
// A strip through a list of points (the arrow trail, a drawn curve), drawn as
// a flat ribbon that turns to face the camera, unlit, with width and colour
// running from the first point to the last.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

class LineRenderer : public Component {
 public:
  /// Points in world space (or in the object's local space when useWorldSpace is false).
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  /// Width in world units at the first and the last point.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Vector4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 endColor{1.0f, 1.0f, 1.0f, 1.0f};

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Resizes the list; new points are at the origin.
  void SetPositionCount(int count);
  /// Sets point index; an index outside the list is ignored.
  void SetPosition(int index, const Vector3& position);
  /// Point index, or the origin outside the list.
  Vector3 GetPosition(int index) const;
  /// The points in world space.
  std::vector<Vector3> WorldPositions() const;
};

}  // namespace sk
