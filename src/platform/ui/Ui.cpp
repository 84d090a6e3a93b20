/*
 * Computes where screen-layer objects lie and how they are scaled and faded, by walking up the
 * transform tree on each call; nothing is cached. ScreenRect finds the canvas scale, lets
 * LayoutRect resolve the anchors in layout units, and multiplies the result back to pixels.
 * ScreenPivot and PlacePivotAt build on that rectangle. The last function ties the component
 * fields to the names used in content.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/ui/WorldAnchor.h"

namespace sk {

float CanvasGroup::EffectiveAlpha() const {
  float a = 1.0f;
  // Starts at this object itself, so two nested groups at 0.5 give 0.25.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>()) a *= g->alpha;
  return a;
}

float CanvasScaler::ScaleFactor(const Vector2& screen) const {
  // Logarithms need positive ratios, and callers divide by the result, so unusable sizes fall back
  // to 1.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
      screen.y <= 0.0f)
    return 1.0f;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Blending logarithms treats doubling and halving evenly. With a 720x1280 reference, a 1440x1280
  // screen and match 0.5, the logs are 1 and 0, giving 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

float CanvasScaleOf(const GameObject* go, const Vector2& screen) {
  // The nearest scaler decides alone; factors of scalers further up are not multiplied in.
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (auto* scaler = t->gameObject()->GetComponent<CanvasScaler>())
      return scaler->ScaleFactor(screen);
  return 1.0f;
}

Vector4 RectTransform::ScreenRect(const Vector2& screen) const {
  const float s = CanvasScaleOf(gameObject(), screen);
  // Dividing the screen first keeps anchors on its real edges: at scale 2, a 1440-pixel width is
  // laid out as 720 units and a 100-unit rect comes out 200 pixels wide.
  return LayoutRect(screen / s) * s;
}

Vector2 RectTransform::ScreenPivot(const Vector2& screen) const {
  const Vector4 r = ScreenRect(screen);
  return Vector2(r.x, r.y) + Vector2(r.z, r.w) * pivot;
}

void RectTransform::PlacePivotAt(const Vector2& point, const Vector2& screen) {
  const float s = CanvasScaleOf(gameObject(), screen);
  // The pivot moves one for one with anchoredPosition in layout units, so the pixel difference
  // only needs dividing by the scale.
  anchoredPosition += (point - ScreenPivot(screen)) / s;
}

Vector4 RectTransform::LayoutRect(const Vector2& canvas) const {
  Vector4 parentRect(0.0f, 0.0f, canvas.x, canvas.y);
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* pr = p->gameObject()->GetComponent<RectTransform>()) {
      // Ancestors without a rect are skipped, and the recursion resolves the rest of the chain. A
      // parent's local scale reaches the child only through the size of this rectangle, not
      // through the child's sizeDelta.
      parentRect = pr->LayoutRect(canvas);
      break;
    }
  Vector2 pmin(parentRect.x, parentRect.y), psize(parentRect.z, parentRect.w);
  Vector2 amin = pmin + anchorMin * psize;
  Vector2 amax = pmin + anchorMax * psize;
  // With anchors 0 and 1 across a 720-wide parent, a sizeDelta of -40 gives 680; a centred pivot
  // then puts the left edge at 360 - 340 = 20.
  Vector2 size = (amax - amin) + sizeDelta;
  Vector3 s = transform()->localScale();
  size *= Vector2(s.x, s.y);
  Vector2 anchorPoint = amin + (amax - amin) * pivot;
  Vector2 origin = anchorPoint + anchoredPosition - size * pivot;
  return Vector4(origin.x, origin.y, size.x, size.y);
}

// The quoted names are independent of the member names, so renaming a member leaves the registered
// name unchanged.
void RegisterUiComponents(ComponentRegistry& r) {
  r.Add<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  r.Add<CanvasScaler>("CanvasScaler")
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  r.Add<WorldAnchor>("WorldAnchor")
      .Field("target", &WorldAnchor::target)
      .Field("referenceScale", &WorldAnchor::referenceScale)
      .Field("referenceDepth", &WorldAnchor::referenceDepth);
  r.Add<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  r.Add<Image>("Image")
      .Field("color", &Image::color)
      .Field("fillAmount", &Image::fillAmount)
      .Field("filled", &Image::filled)
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("shape", &Image::shape);
  r.Add<Text>("Text")
      .Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold)
      .Field("bakeSize", &Text::bakeSize)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowOffset", &Text::shadowOffset);
  r.Add<Button>("Button")
      .Field("target", &Button::target)
      .Field("method", &Button::method)
      .Field("interactable", &Button::interactable);
}

}  // namespace sk
