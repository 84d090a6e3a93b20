/*
 * Moves and scales a rect to follow a scene point. Start records the labels' authored sizes, and
 * each LateUpdate derives scale, position and text sizes afresh from the target and the main
 * camera.
 */
#include "platform/ui/WorldAnchor.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Ui.h"

namespace sk {

void WorldAnchor::Start() {
  // These originals must stay untouched: scaling the current size would compound, taking 32 at
  // factor 0.5 to 16, then 8.
  for (Text* t : gameObject()->GetComponentsInChildren<Text>(true))
    labels_.push_back({Ref<Text>(t), t->fontSize, t->shadowOffset});
  LateUpdate();
}

void WorldAnchor::LateUpdate() {
  auto* rect = GetComponent<RectTransform>();
  Camera* cam = Camera::main(world());
  Transform* t = target.Get();
  if (!t) t = transform()->parent() ? transform()->parent() : transform();
  if (!rect || !cam) return;
  const Vector3 screen = cam->WorldToScreenPoint(t->position());
  // Stays 0 for a point not in front of the camera, which leaves the rect without area and the
  // text at size 0.
  float k = 0.0f;
  if (screen.z > 0.0f) {
    const Vector3 s = t->lossyScale();
    k = referenceScale > 0.0f ? s.x / referenceScale : 1.0f;
    // At a reference depth of 10, a target 20 away is drawn at half size.
    if (referenceDepth > 0.0f) k *= referenceDepth / screen.z;
    k *= CanvasScaler{}.ScaleFactor(
        Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    k = std::clamp(k, 0.0f, 20.0f);
  }
  applied_ = k;
  rect->anchorMin = rect->anchorMax = Vector2(0.0f);
  rect->anchoredPosition = Vector2(screen.x, screen.y);
  transform()->SetLocalScale(Vector3(k, k, 1.0f));
  // Local scale changes the rect but not the font size, so labels are scaled separately.
  for (Label& l : labels_)
    if (Text* text = l.text.Get()) {
      text->fontSize = l.fontSize * k;
      text->shadowOffset = l.shadowOffset * k;
    }
}

}  // namespace sk
