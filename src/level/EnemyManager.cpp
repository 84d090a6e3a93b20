#include "level/EnemyManager.h"

#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/GameManager.h"
#include "level/LostWall.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/path/PathCreator.h"

namespace sk {

void EnemyManager::Start() { lastCheckTime = world().time().time(); }

Transform* EnemyManager::GetLookAtTarget() {
  Transform* self = transform();
  Transform* target = nullptr;
  for (int i = 0; i < self->childCount(); ++i) {
    Transform* child = self->GetChild(i);
    Enemy* enemy = child->gameObject()->GetComponent<Enemy>();
    if (!enemy || !enemy->active) continue;
    Transform* candidate = nullptr;
    if (child->childCount() > 1 && child->GetChild(1)->childCount() > 0) {
      Transform* hips = child->GetChild(1)->GetChild(0);
      candidate = hips->Find("Chest");
      if (!candidate) candidate = hips->Find("UpperLeg.L");
    }
    // An enemy without either bone leaves no target to measure against: the next one takes it.
    if (!target || child->position().z < target->position().z) target = candidate;
  }
  return target;
}

void EnemyManager::Activate() {
  for (EnemyMove* move : gameObject()->GetComponentsInChildren<EnemyMove>())
    move->Activate(lostWall.Get());
  for (Enemy* enemy : gameObject()->GetComponentsInChildren<Enemy>()) enemy->Activate();
}

void EnemyManager::DelayedCheckWin(float platformInstanceID) {
  if (switchingPlatform || won) return;
  StartCoroutine(DelayedCheckWinCoroutine(platformInstanceID));
}

Routine EnemyManager::DelayedCheckWinCoroutine(float platformInstanceID) {
  if (Transform* parent = transform()->parent();
      parent && parent->gameObject()->name.find("BossPlatform") != std::string::npos) {
    // The boss platform judges its spawners' enemies itself.
    if (auto* boss = parent->gameObject()->GetComponent<Platform>())
      boss->DelayedCheckWin(platformInstanceID);
    co_return;
  }
  co_await WaitForSeconds(1.0f);
  if (switchingPlatform) co_return;
  if (!CheckWin(platformInstanceID)) co_return;
  if (switchingPlatform) co_return;
  won = true;
  if (auto* gm = world().FindObjectOfType<GameManager>()) gm->CheckWin();
}

bool EnemyManager::CheckWin(float platformInstanceID) {
  if (platformInstanceID != 0.0f && platformInstanceID != gameObject()->GetInstanceIDFloat())
    return false;
  const float now = world().time().time();
  // Both stamps are 32-bit floats: a second of frames late in a level can read
  // as 0.999998 s, and a kill asked for in the frame of a scan would be dropped
  // with no scan to come. Events fall on frames, so a millisecond is no loss.
  if (now - lastCheckTime < 1.0f - 1e-3f) return false;
  const bool cleared = AllEnemiesDown();
  lastCheckTime = now;
  return cleared;
}

bool EnemyManager::AllEnemiesDown() const {
  bool down = true;
  for (Enemy* enemy : gameObject()->GetComponentsInChildren<Enemy>())
    if (enemy->active) down = false;
  return down;
}

void EnemyManager::Lost() {
  for (Enemy* enemy : gameObject()->GetComponentsInChildren<Enemy>()) enemy->DropDead();
}

void EnemyManager::Lost(GameObject* enemy) {
  const int32_t culprit = enemy ? enemy->GetInstanceID() : 0;
  for (Enemy* other : gameObject()->GetComponentsInChildren<Enemy>())
    if (other->gameObject()->GetInstanceID() != culprit) other->StayPut();
}

void RegisterEnemyPlatformComponents(ComponentRegistry& registry) {
  registry.Add<EnemyManager>("EnemyManager")
      .Field("wall", &EnemyManager::wall)
      .Field("wall2", &EnemyManager::wall2)
      .Field("forward", &EnemyManager::forward)
      .Field("lostWall", &EnemyManager::lostWall)
      .Field("routeCurve", &EnemyManager::routeCurve);
  registry.Add<LostWall>("LostWall");
}

}  // namespace sk
