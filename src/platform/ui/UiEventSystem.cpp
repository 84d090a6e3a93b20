#include "platform/ui/UiEventSystem.h"

#include "platform/camera/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace sk {

Button* UiEventSystem::ButtonAt(float x, float y) const {
  Button* hit = nullptr;
  Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  for (Button* b : world_->FindObjectsOfType<Button>()) {
    if (!b->isActiveAndEnabled() || !b->interactable) continue;
    auto* rect = b->GetComponent<RectTransform>();
    if (!rect) continue;
    // A faded-out panel's button cannot be pressed.
    float alpha = 1.0f;
    for (Transform* t = b->transform(); t; t = t->parent())
      if (auto* g = t->gameObject()->GetComponent<CanvasGroup>()) alpha *= g->alpha;
    if (alpha <= 0.01f) continue;
    Vector4 r = rect->ScreenRect(screen);
    if (x >= r.x && x < r.x + r.z && y >= r.y && y < r.y + r.w) hit = b;
  }
  return hit;
}

void UiEventSystem::OnUpdate() {
  auto* input = world_->GetSystem<Input>();
  if (!input || !input->GetMouseButtonUp(0)) return;
  Button* b = ButtonAt(input->mousePosition.x, input->mousePosition.y);
  if (b && b->onClick) {
    ++clicks_;
    b->onClick();
  }
}

}  // namespace sk
