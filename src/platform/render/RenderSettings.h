#pragma once
// The look of the scene's surroundings: sky gradient, ground, ambient light,
// distance haze and the reach of shadows. The first active RenderSettings in
// the scene applies; without one the defaults below do.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sk {

struct Environment {
  /// Sky colour straight up, at the horizon, and below it (r, g, b in 0..1).
  Vector4 skyTopColor{0.33f, 0.58f, 0.93f, 1.0f};
  Vector4 skyHorizonColor{0.82f, 0.91f, 0.98f, 1.0f};
  Vector4 skyBottomColor{0.66f, 0.74f, 0.80f, 1.0f};
  /// Ambient light from above and from below, mixed by the surface's facing.
  Vector4 ambientSkyColor{0.60f, 0.68f, 0.80f, 1.0f};
  Vector4 ambientGroundColor{0.40f, 0.36f, 0.32f, 1.0f};
  /// An endless ground plane at groundHeight.
  bool drawGround = true;
  float groundHeight = -0.01f;
  Vector4 groundColor{0.55f, 0.73f, 0.45f, 1.0f};
  /// Distance (world units) at which the haze reaches the horizon colour; 0: no haze.
  float fogDistance = 140.0f;
  /// Half the side of the square ahead of the eye that shadows cover, world units.
  float shadowDistance = 30.0f;
};

class RenderSettings : public Component {
 public:
  Environment environment;
};

}  // namespace sk
