#pragma once
// Pins a screen-layer rect to a point of the 3D scene: each frame (after the
// tweens) its pivot goes to the target's screen point, and it is scaled with
// the target's scale, with distance and with the screen (as a 720x1280 layout
// would be). Text below it is drawn at the same scale. Behind the camera it
// is not drawn. For pop-ups over the scene (hit bursts, markers).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class Text;

class WorldAnchor : public Component {
 public:
  /// The point followed; missing: this object's parent, else this object.
  Ref<Transform> target;
  /// Target scale (x) at which the rect has its own size.
  float referenceScale = 1.0f;
  /// Depth (world units) at which the rect has its own size; 0: no perspective.
  float referenceDepth = 0.0f;

  void Start() override;
  void LateUpdate() override;
  /// The scale last applied (0 while hidden).
  float appliedScale() const { return applied_; }

 private:
  struct Label {
    Ref<Text> text;
    float fontSize;
    Vector2 shadowOffset;
  };
  std::vector<Label> labels_;
  float applied_ = 0.0f;
};

}  // namespace sk
