/*
 * Applies an explosion in two independent halves, the sphere query in At and the downward ray in
 * GroundEffect, with CheckCurrentPlatform as a separate last request. At handles each collider by
 * the tag of its object, so one object can be both pushed and triggered. Callers choose the order
 * of the three calls and remove their own object afterwards.
 */
#include "props/Blast.h"

#include <vector>

#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "progress/UIManager.h"
#include "props/ExplosiveBarrelScript.h"

namespace sk {

namespace {

// Climbs two parents, from the hips through the ragdoll to the root that carries Enemy; a shorter
// hierarchy yields null.
Enemy* EnemyOfHips(GameObject* hips) {
  Transform* ragdoll = hips->transform()->parent();
  Transform* root = ragdoll ? ragdoll->parent() : nullptr;
  return root ? root->gameObject()->GetComponent<Enemy>() : nullptr;
}

}  // namespace

void Blast::At(World& world, const Vector3& centre, float radius, float force, Enemies enemies) {
  // Reused by every call on the thread to keep its capacity, so nothing inside the loop may call
  // At again.
  static thread_local std::vector<Collider*> found;
  PhysicsWorld::Of(world).OverlapSphere(centre, radius, found, Layers::kAll);
  UIManager* ui = nullptr;
  bool uiLooked = false;
  for (Collider* col : found) {
    GameObject* go = col->gameObject();
    if (go->CompareTag("Arrow")) continue;
    if (auto* rb = go->GetComponent<Rigidbody>())
      rb->AddExplosionForce(force * kForceScale, centre, radius, 0.0f, ForceMode::Force);
    // Only raises the flag. The barrel explodes later from its own Update and routine, which keeps
    // a chain of barrels from nesting blasts inside this loop.
    if (go->CompareTag("Barrel"))
      if (auto* barrel = go->GetComponent<ExplosiveBarrelScript>()) barrel->explode = true;
    if (go->CompareTag("Hips")) {
      Enemy* enemy = EnemyOfHips(go);
      if (!enemy || (enemies == Enemies::ActiveOnly && !enemy->active)) continue;
      enemy->DropDead();
      // The scene search runs at most once per blast, on the first enemy knocked down, and a
      // failed search is not repeated either.
      if (!uiLooked) {
        ui = world.FindObjectOfType<UIManager>();
        uiLooked = true;
      }
      const int score = world.random().Range(20, 25);
      if (ui) ui->AddScore(score);
    }
  }
}

GameObject* Blast::GroundEffect(World& world, const TemplateRef& effect, const Vector3& from,
                                const Vector3* at) {
  RaycastHit hit;
  if (!PhysicsWorld::Of(world).Raycast(from, Vector3(0.0f, -1.0f, 0.0f), kGroundSearch, hit,
                                       Layers::kDefaultRaycastMask))
    return nullptr;
  const ObjectTemplate* tmpl = effect.get();
  if (!tmpl) return nullptr;
  // A given position replaces only the place; the rotation still follows the surface that the ray
  // hit.
  return world.Instantiate(*tmpl, at ? *at : hit.point,
                           FromToRotation(Vector3(0.0f, 0.0f, 1.0f), hit.normal));
}

void Blast::CheckCurrentPlatform(World& world, float platformInstanceID) {
  GameManager* gm = world.FindObjectOfType<GameManager>();
  sk::PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  if (Platform* current = pm ? pm->CurrentPlatform() : nullptr)
    current->DelayedCheckWin(platformInstanceID);
}

}  // namespace sk
