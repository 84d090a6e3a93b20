#pragma once
// A soft ground shadow that follows a body: each frame it moves under the
// target (the hips) on its own ground height, and shrinks and fades as the
// target rises above its resting height. Sits on an object with a flat
// MeshRenderer (a thin disc); its material is copied once so that the fade
// touches this shadow only.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

class Material;

class BlobShadow : public Component {
 public:
  /// What the shadow lies under; missing: the shadow stays where it is.
  Ref<Transform> target;
  /// Height of the target above the ground at which the shadow is full size.
  float restHeight = 0.95f;
  /// Size and opacity lost per unit of height above restHeight (0..1 per unit).
  float shrinkPerUnit = 0.35f;
  float fadePerUnit = 0.45f;
  /// Extra size when the target is lower than restHeight (a body lying down).
  float growWhenLow = 0.3f;

  void Start() override;
  void LateUpdate() override;
  /// Size factor and opacity factor for a target this high above the ground.
  void Factors(float height, float& size, float& opacity) const;

 private:
  float groundY_ = 0.0f;
  Vector3 baseScale_{1.0f};
  float baseAlpha_ = 1.0f;
  std::shared_ptr<Material> material_;
};

}  // namespace sk
