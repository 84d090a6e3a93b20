/*
 * Counts a boss's health down one point per call and reports the kill once: from 5, the fifth call
 * returns true, a sixth false.
 */
#include "enemies/BossEnemy.h"

#include "platform/core/World.h"
#include "progress/UIManager.h"

namespace sk {

void BossEnemy::Start() {
  maxHealth = totalHealth;
  uiManager = world().FindObjectOfType<UIManager>();
}

bool BossEnemy::DecreaseHealth() {
  --totalHealth;
  if (UIManager* ui = uiManager.Get()) {
    if (totalHealth <= 0)
      ui->DisableHealthBar();
    else
      ui->UpdateBossHealth(totalHealth, maxHealth);
  }
  return totalHealth == 0;
}

}  // namespace sk
