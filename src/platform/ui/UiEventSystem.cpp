/*
 * Turns pointer presses and releases into button clicks. OnUpdate remembers the button under the
 * press and, on release, runs the same hit test again; the click counts only if both find the same
 * button. Hit tests use current rectangles and group alphas, so moving or fading panels are judged
 * as they stand at that moment.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/camera/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace sk {

namespace {

Vector2 ScreenSize() {
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

// A faded-out panel's parts cannot be pressed.
bool Visible(const Component* c) {
  float alpha = 1.0f;
  for (Transform* t = c->transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>()) alpha *= g->alpha;
  // Nested fades multiply: 0.1 inside 0.05 is 0.005, which counts as hidden.
  return alpha > 0.01f;
}

bool Covers(const Component* c, float x, float y) {
  auto* rect = c->GetComponent<RectTransform>();
  if (!rect) return false;
  const Vector4 r = rect->ScreenRect(ScreenSize());
  // The right and top edges are excluded, so two rects that touch never both claim the shared
  // edge.
  return x >= r.x && x < r.x + r.z && y >= r.y && y < r.y + r.w;
}

}  // namespace

Button* UiEventSystem::ButtonAt(float x, float y) const {
  Button* hit = nullptr;
  for (Button* b : world_->FindObjectsOfType<Button>())
    if (b->isActiveAndEnabled() && b->interactable && Visible(b) && Covers(b, x, y)) hit = b;
  return hit;
}

bool UiEventSystem::PressIsOnInterface(float x, float y) const {
  if (ButtonAt(x, y)) return true;
  for (CanvasGroup* g : world_->FindObjectsOfType<CanvasGroup>())
    if (g->blocksRaycasts && g->isActiveAndEnabled() && Visible(g) && Covers(g, x, y)) return true;
  return false;
}

void UiEventSystem::OnUpdate() {
  auto* input = world_->GetSystem<Input>();
  if (!input) return;
  const float x = input->mousePosition.x, y = input->mousePosition.y;
  // A press on empty space stores null, replacing an earlier button. There is no return here, so a
  // press and release within one update can still click.
  if (input->GetMouseButtonDown(0)) pressed_ = ButtonAt(x, y);
  if (!input->GetMouseButtonUp(0)) return;
  // A drag that ends over a button (an aim released over the banner) is no click.
  Button* b = ButtonAt(x, y);
  const bool same = b && b == pressed_.Get();
  // Cleared before the callback runs, so no press is left pending whatever onClick does.
  pressed_.Reset();
  if (same && b->onClick) {
    ++clicks_;
    b->onClick();
  }
}

}  // namespace sk
