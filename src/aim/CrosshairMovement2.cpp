/*
 * Turns each frame's pointer state into one of three steps: a press records where the pointer went
 * down, further held frames place the crosshair relative to that point, and the lifting frame has
 * the ray component shoot. isMoving carries the gesture from frame to frame, while placed_ says
 * whether the layout or the drag owns the position. The drag also switches the ray cast on, and
 * the release switches it off after the shot.
 */
#include "aim/CrosshairMovement2.h"

#include "aim/CrosshairRaycast.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"
#include "progress/UIManager.h"

namespace sk {

void CrosshairMovement2::Start() {
  crosshairRaycast = GetComponent<CrosshairRaycast>();
  isMoving = false;
  active = true;
  FollowRestPoint();
}

namespace {
Vector2 ScreenSize() {
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}
}  // namespace

// Called at the start and again each frame before any input is read, so a resized layout moves the
// waiting crosshair. Once PlaceCrosshair has set placed_, it returns at once.
void CrosshairMovement2::FollowRestPoint() {
  if (placed_) return;
  if (auto* rect = GetComponent<RectTransform>()) {
    const Vector2 rest = rect->ScreenPivot(ScreenSize());
    transform()->SetPosition(Vector3(rest, transform()->position().z));
  }
}

bool CrosshairMovement2::InScreen(const Vector3& pos) {
  return pos.x >= 0.0f && pos.x < static_cast<float>(Screen::width()) && pos.y >= 0.0f &&
         pos.y < static_cast<float>(Screen::height());
}

void CrosshairMovement2::SpinnerMovement2() {
  FollowRestPoint();
  const Input* input = world().GetSystem<Input>();
  if (!input) return;
  const bool held = input->GetMouseButton(0);
  // A press on the banner, a panel button or the ad card is the interface's:
  // it starts no drag and its release fires nothing (in explosive mode it
  // would shoot at the banner's point).
  if (input->GetMouseButtonDown(0)) {
    const auto* ui = world().GetSystem<UiEventSystem>();
    pressOnInterface_ =
        ui && ui->PressIsOnInterface(input->mousePosition.x, input->mousePosition.y);
  }
  // Copied before the flag is cleared below: on the release frame held is already false, yet that
  // release still belongs to the interface.
  const bool onInterface = pressOnInterface_;
  if (!held) pressOnInterface_ = false;
  if (!active || onInterface) return;
  if (held && !isMoving) {
    Press(input->mousePosition);
  } else if (held) {
    Drag(input->mousePosition);
  } else if (input->GetMouseButtonUp(0)) {
    Release();
  }
}

void CrosshairMovement2::Press(const Vector3& mouse) {
  Ref<Transform> self(transform());
  // Half size after 0.125 s, then nothing after another 0.075 s. The callback keeps a Ref because
  // the object may be destroyed before the first tween ends.
  TweenSystem::Of(world()).Scale(transform(), 0.5f, 0.125f).OnComplete([self] {
    if (Transform* t = self.Get()) TweenSystem::Of(t->world()).Scale(t, 0.0f, 0.075f);
  });
  if (UIManager* ui = uIManager.Get()) ui->HideTutorial();
  firstMousePos = mouse;
  if (Transform* t = trail.Get()) t->gameObject()->SetActive(false);
  isMoving = true;
}

void CrosshairMovement2::Drag(const Vector3& m) {
  // Measured from the press point, not from the crosshair's old place: a press at x 100 and the
  // pointer at 160 with speedRatio 1.5 give 100 + 60 * 1.5 = 190.
  const Vector3 p(firstMousePos.x + (m.x - firstMousePos.x) * speedRatio,
                  firstMousePos.y + (m.y - firstMousePos.y) * speedRatio,
                  transform()->position().z);
  if (Transform* t = trail.Get()) {
    if (Camera* cam = Camera::main(world()))
      t->SetPosition(cam->ScreenToWorldPoint(Vector3(p.x, p.y, kTrailDepth)));
    t->gameObject()->SetActive(true);
  }
  // A point off the screen is dropped rather than clamped, so the crosshair stays at its last
  // place inside.
  if (InScreen(p)) PlaceCrosshair(p);
  if (CrosshairRaycast* ray = crosshairRaycast.Get()) ray->active = true;
}

void CrosshairMovement2::Release() {
  isMoving = false;
  if (CrosshairRaycast* ray = crosshairRaycast.Get()) {
    ray->Shoot();
    ray->active = false;
  }
}

void CrosshairMovement2::PlaceCrosshair(const Vector3& p) {
  transform()->SetPosition(p);
  placed_ = true;
  if (auto* rect = GetComponent<RectTransform>())
    rect->PlacePivotAt(Vector2(p.x, p.y), ScreenSize());
}

}  // namespace sk
