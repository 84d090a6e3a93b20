/*
 * Turns the touch of a living enemy's body part into a lost level: the GameManager is told, that
 * enemy's speed drops to zero and its attack animation is triggered. The done flag latches on the
 * first accepted touch, so later ones are ignored.
 */
#include "level/LostWall.h"

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace sk {

void LostWall::OnTriggerEnter(Collider* col) {
  if (done || !col) return;
  GameObject* obj = col->gameObject();
  if (obj->tag != "Leg" && obj->tag != "Arm" && obj->tag != "Chest") return;
  Bodypart* part = obj->GetComponent<Bodypart>();
  if (!part || part->taken || !part->IsEnemyActive()) return;
  Enemy* enemy = part->GetEnemy();
  // The level controller ignores this once the level has ended; the wall still acts.
  if (auto* gm = world().FindObjectOfType<GameManager>()) gm->Lost(enemy->gameObject());
  if (auto* move = enemy->GetComponent<EnemyMove>()) move->speed = 0.0f;
  Transform* root = enemy->transform();
  // The Animator is sought under the third child, so an enemy with fewer children gets no attack
  // animation.
  if (root->childCount() > 2)
    if (auto* anim = root->GetChild(2)->gameObject()->GetComponentInChildren<Animator>())
      anim->SetTrigger("attack");
  done = true;
}

}  // namespace sk
