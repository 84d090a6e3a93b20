/*
 * Runs the spawner of a boss platform: Activate shows the health bar, starts the spawn coroutine
 * and wakes the enemies already below. The coroutine parents each new enemy to the spawner, which
 * is how CheckWin and GetLookAtTarget find created and placed enemies alike. The active flag ends
 * the loop, and lastCheckTime, first stamped in Start, spaces the win checks.
 */
#include "enemies/BossEnemyInstantiator.h"

#include "enemies/BossEnemy.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/TemplateProbe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "progress/UIManager.h"

namespace sk {

void BossEnemyInstantiator::Start() { lastCheckTime = world().time().time(); }

void BossEnemyInstantiator::Activate(Transform* wall) {
  // A repeated call while running would start a second coroutine beside the first and double the
  // spawn rate.
  if (active) return;
  if (auto* ui = world().FindObjectOfType<UIManager>()) ui->EnableHealthBar();
  active = true;
  // Kept for enemies created later, which are sent to the same wall as the placed ones.
  lostWall = wall;
  if (instantiator) {
    if (enemyPrefab)
      StartCoroutine(InstantiateEnemies());
    else
      Log::Warning("BossEnemyInstantiator on '" + gameObject()->name +
                   "' produces enemies but has no 'enemyPrefab'; it creates none");
  }
  for (EnemyMove* move : gameObject()->GetComponentsInChildren<EnemyMove>()) move->Activate(wall);
  for (Enemy* enemy : gameObject()->GetComponentsInChildren<Enemy>()) enemy->Activate();
}

Routine BossEnemyInstantiator::InstantiateEnemies() {
  while (active) {
    const ObjectTemplate* tmpl = enemyPrefab.get();
    if (!tmpl) co_return;
    // With the spawner at x 10, enemies appear between x 6 and x 14, at its own y and z.
    const float s = world().random().Range(-kSpawnReach, kSpawnReach);
    const Vector3 at = transform()->position() + Vector3(1.0f, 0.0f, 0.0f) * s;
    if (GameObject* made = world().Instantiate(*tmpl, at, Quaternion(1, 0, 0, 0), transform())) {
      if (auto* move = made->GetComponent<EnemyMove>()) move->Activate(lostWall.Get());
      if (auto* enemy = made->GetComponent<Enemy>()) enemy->Activate();
    }
    // A zero interval would make enemies without end inside one frame.
    if (instantiateInterval > 0.0f)
      co_await WaitForSeconds(instantiateInterval);
    else
      co_await NextFrame();
  }
}

bool BossEnemyInstantiator::CheckWin() {
  const float now = world().time().time();
  // After a stamp at 10.0 s, a call at 10.4 s returns before the stamp is renewed, so frequent
  // calls cannot keep pushing the next real check back.
  if (now - lastCheckTime < 1.0f) return false;
  bool down = true;
  for (Enemy* enemy : gameObject()->GetComponentsInChildren<Enemy>())
    if (enemy->active) down = false;
  lastCheckTime = now;
  return down;
}

Transform* BossEnemyInstantiator::GetLookAtTarget() {
  Transform* self = transform();
  Transform* best = nullptr;
  for (int i = 0; i < self->childCount(); ++i) {
    Transform* child = self->GetChild(i);
    const Enemy* enemy = child->gameObject()->GetComponent<Enemy>();
    if (!enemy || !enemy->active || !child->gameObject()->activeInHierarchy()) continue;
    // The comparison is strict, so of two enemies at the same z the earlier child is kept.
    if (!best || child->position().z < best->position().z) best = child;
  }
  return best;
}

void RegisterBossComponents(ComponentRegistry& registry) {
  registry.Add<BossEnemy>("BossEnemy").Field("totalHealth", &BossEnemy::totalHealth);
  registry.Add<BossEnemyInstantiator>("BossEnemyInstantiator")
      .Field("instantiateInterval", &BossEnemyInstantiator::instantiateInterval)
      .Field("enemyPrefab", &BossEnemyInstantiator::enemyPrefab)
      .Field("instantiator", &BossEnemyInstantiator::instantiator)
      .Check([](const BossEnemyInstantiator& s, std::vector<FieldProblem>& out) {
        // A spawner that only wakes placed enemies uses neither the template nor the interval, so
        // both may stay unset.
        if (!s.instantiator) return;
        if (!s.enemyPrefab)
          out.push_back({"enemyPrefab", "an enemy template, since this spawner produces enemies"});
        else if (!TemplateRootCarries<Enemy>(*s.enemyPrefab) ||
                 !TemplateRootCarries<EnemyMove>(*s.enemyPrefab))
          out.push_back({"enemyPrefab", "a template whose root carries Enemy and EnemyMove (\"" +
                                            s.enemyPrefab->name() + "\" does not)"});
        // The negated form also reports NaN, which a plain "<= 0" test would let through.
        if (!(s.instantiateInterval > 0.0f))
          out.push_back({"instantiateInterval",
                         "a number of seconds above 0, since this spawner produces enemies"});
      });
}

}  // namespace sk
