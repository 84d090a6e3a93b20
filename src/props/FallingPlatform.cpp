/*
 * Turns a physics contact into an enemy death by climbing the transform tree: from the touched
 * object up to the hips, then on to the root that holds the Enemy. The win check then goes through
 * GameManager and PlatformManager, and a missing link on either route skips just that step.
 */
#include "props/FallingPlatform.h"

#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

Transform* FallingPlatform::GetParentWithTag(Transform* t, const std::string& s) {
  // Starts at the parent, so a contact on the hips object itself finds no "Hips" ancestor and is
  // ignored.
  for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
    if (p->gameObject()->CompareTag(s)) return p;
  return nullptr;
}

void FallingPlatform::OnCollisionEnter(const Collision& collision) {
  // The body's object is preferred because a collider may sit on a child of the bone that owns the
  // body.
  GameObject* other =
      collision.rigidbody ? collision.rigidbody->gameObject() : collision.gameObject;
  if (!other) return;
  Transform* hips = GetParentWithTag(other->transform(), "Hips");
  if (!hips) return;
  // The hips bone sits two levels below the enemy root.
  Transform* container = hips->parent();
  Transform* root = container ? container->parent() : nullptr;
  if (Enemy* enemy = root ? root->gameObject()->GetComponent<Enemy>() : nullptr) enemy->DropDead();
  auto* gm = world().FindObjectOfType<GameManager>();
  sk::PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  // Requested for each bone contact that has a hips ancestor, even if no Enemy was found on the
  // root.
  if (Platform* current = pm ? pm->CurrentPlatform() : nullptr) current->DelayedCheckWin(0.0f);
}

}  // namespace sk
