#include "app/LevelEndings.h"

#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"
#include "progress/UIManager.h"

namespace sk {

void LevelEndings::OnLateUpdate() {
  GameManager* gm = world_->FindObjectOfType<GameManager>();
  if (!gm) return;
  // Each reload brings a fresh GameManager with a fresh level.
  if (watched_.Get() != gm) {
    watched_ = gm;
    reported_ = false;
    pressed_ = false;
  }
  if (!(gm->IsWon() || gm->IsLost())) return;
  if (!reported_) {
    reported_ = true;
    ++endings_;
    if (handler_) handler_(gm->IsWon());
  }
  if (!pressPanels_ || pressed_) return;
  // Press only once the panel is fully shown: a win pays out just before its panel fades in.
  UIManager* ui = world_->FindObjectOfType<UIManager>();
  CanvasGroup* panel = ui ? (gm->IsWon() ? ui->winPanel.Get() : ui->lostPanel.Get()) : nullptr;
  if (!panel || !panel->gameObject()->activeInHierarchy() || panel->alpha < 1.0f) return;
  Button* button = panel->gameObject()->GetComponentInChildren<Button>();
  if (!button || !button->onClick) return;
  pressed_ = true;
  button->onClick();
}

}  // namespace sk
