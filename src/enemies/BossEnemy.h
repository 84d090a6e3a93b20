#pragma once
// A boss's health: every blow that would drop it dead costs one point
// instead, shown on the HUD's health bar, until the last point goes.
#include "enemies/EnemyHealth.h"
#include "platform/core/Object.h"

namespace sk {

class UIManager;

class BossEnemy : public EnemyHealth {
 public:
  /// Health left (content; 5 by default).
  int totalHealth = 5;

 private:
  int maxHealth = 5;  // totalHealth at start
  Ref<UIManager> uiManager;

 public:
  /// Takes the health at start as the full bar and finds the HUD.
  void Start() override;
  /// One point off; the bar shows the rest, or fades out at 0 and below.
  /// True only when the health has just reached exactly 0.
  bool DecreaseHealth() override;

  int MaxHealth() const { return maxHealth; }
};

}  // namespace sk
