#pragma once
// A spawner of a boss platform: wakes the enemies placed below it and, when
// it produces, creates one more from a template every instantiateInterval
// seconds while it runs. It answers the platform's win question: is every
// enemy below it down? Its activation shows the boss health bar.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"

namespace sk {

class ComponentRegistry;

class BossEnemyInstantiator : public Component {
 public:
  /// Seconds between two created enemies (content; > 0 for a producing spawner).
  float instantiateInterval = 1.0f;
  /// Template of the created enemies, in the enemy template's shape (content).
  TemplateRef enemyPrefab;
  /// Creates enemies; when false it only wakes the ones placed below it.
  bool instantiator = false;

  /// Spawned enemies appear this far either side of the spawner on world x.
  static constexpr float kSpawnReach = 4.0f;

 private:
  float lastCheckTime = 0.0f;
  Ref<Transform> lostWall;
  bool active = false;

 public:
  void Start() override;
  /// Unless running: shows the health bar, starts production, and sends
  /// every enemy below walking to lostWall.
  void Activate(Transform* lostWall);
  /// Production stops at its next cycle; enemies walk on.
  void Deactivate() { active = false; }
  /// At most once a second: true when no enemy below is active (or none is
  /// there). Inside the second it answers false and keeps its stamp.
  bool CheckWin();
  /// The active enemy among the direct children with the least world z, or null.
  Transform* GetLookAtTarget();

  bool IsActive() const { return active; }
  float LastCheckTime() const { return lastCheckTime; }

 private:
  Routine InstantiateEnemies();
};

/// BossEnemyInstantiator: "instantiateInterval" (s), "enemyPrefab" (template),
/// "instantiator". BossEnemy: "totalHealth".
void RegisterBossComponents(ComponentRegistry& registry);

}  // namespace sk
