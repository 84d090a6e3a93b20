/*
 * Binds the enemy components and their fields to the names content uses for them. Enemy and
 * Bodypart are registered here, while the move, boss and skin components are added by their own
 * functions.
 */
#include "enemies/EnemyContent.h"

#include "enemies/Bodypart.h"
#include "enemies/BossEnemyInstantiator.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "enemies/EnemySkin.h"
#include "platform/animation/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sk {

void RegisterEnemyComponents(ComponentRegistry& registry) {
  RegisterEnemyMove(registry);
  registry.Add<Enemy>("Enemy")
      .Field("anim", &Enemy::anim)
      .Field("LeftArm", &Enemy::LeftArm)
      .Field("RightArm", &Enemy::RightArm)
      .Field("LeftLeg", &Enemy::LeftLeg)
      .Field("RightLeg", &Enemy::RightLeg)
      .Field("lockedMaterial", &Enemy::lockedMaterial)
      .Field("unlockedMaterial", &Enemy::unlockedMaterial)
      .Field("smr", &Enemy::smr)
      .Field("active", &Enemy::active);
  // The lock and cut flags are left out: they are play state that starts false and changes through
  // Bodypart's methods.
  registry.Add<Bodypart>("Bodypart").Field("targetPrefab", &Bodypart::targetPrefab);
  RegisterBossComponents(registry);
  RegisterEnemySkin(registry);
}

}  // namespace sk
