/*
 * Start records the ground height, scale and alpha that later frames multiply, so each LateUpdate
 * works from the originals and the factors never build up.
 */
#include "platform/render/BlobShadow.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

void BlobShadow::Start() {
  groundY_ = transform()->position().y;
  baseScale_ = transform()->localScale();
  if (auto* mr = GetComponent<MeshRenderer>()) {
    material_ = std::make_shared<Material>(mr->MaterialAt(0));
    baseAlpha_ = material_->color.a;
    std::vector<MaterialRef> list = mr->GetMaterials();
    if (list.empty()) list.resize(1);
    list[0] = material_;
    mr->SetMaterials(std::move(list));
  }
  // Places the shadow at once, after the base values it depends on are set.
  LateUpdate();
}

void BlobShadow::Factors(float height, float& size, float& opacity) const {
  // With the default values, a target at 1.95 is 1 above rest: size 0.65, opacity 0.55. At height
  // 0 the shadow is 1.3 times its size and fully opaque.
  const float above = height - restHeight;
  if (above >= 0.0f) {
    size = std::max(0.0f, 1.0f - above * shrinkPerUnit);
    opacity = std::clamp(1.0f - above * fadePerUnit, 0.0f, 1.0f);
  } else {
    // A restHeight of 0 would divide by zero, so it gives no growth.
    const float low = restHeight > 0.0f ? std::min(1.0f, -above / restHeight) : 0.0f;
    size = 1.0f + growWhenLow * low;
    opacity = 1.0f;
  }
}

void BlobShadow::LateUpdate() {
  Transform* t = target.Get();
  if (!t) return;
  const Vector3 at = t->position();
  float size = 1.0f, opacity = 1.0f;
  Factors(at.y - groundY_, size, opacity);
  transform()->SetPosition(Vector3(at.x, groundY_, at.z));
  transform()->SetLocalScale(baseScale_ * Vector3(size, 1.0f, size));
  if (material_) material_->color.a = baseAlpha_ * opacity;
}

}  // namespace sk
