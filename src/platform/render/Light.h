#pragma once
// A light. The directional light shines along its object's forward (+z) and
// casts the scene's shadow; point lights fade out to nothing at their range.
// A disabled light (enabled = false) gives no light.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

enum class LightType : uint8_t { Directional, Point };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  /// r, g, b in 0..1.
  Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Multiplies color; 0 gives no light.
  float intensity = 1.0f;
  /// Point lights: world units beyond which the light adds nothing.
  float range = 10.0f;
  /// Directional lights: whether it casts shadows (the first such light does).
  bool shadows = true;
};

}  // namespace sk
