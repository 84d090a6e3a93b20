#include "app/LevelEndings.h"

#include "level/GameManager.h"
#include "platform/core/World.h"

namespace sk {

void LevelEndings::OnLateUpdate() {
  GameManager* gm = world_->FindObjectOfType<GameManager>();
  if (!gm) return;
  // Each reload brings a fresh GameManager with a fresh level.
  if (watched_.Get() != gm) {
    watched_ = gm;
    reported_ = false;
  }
  if (reported_ || !(gm->IsWon() || gm->IsLost())) return;
  reported_ = true;
  ++endings_;
  if (handler_) handler_(gm->IsWon());
}

}  // namespace sk
