#pragma once
#include "platform/core/Transform.h"

namespace sk {

/// A half-line: origin and unit direction, in world space.
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  /// The point distance units along the ray.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace sk
