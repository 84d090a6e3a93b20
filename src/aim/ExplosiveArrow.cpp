/*
 * Flies an arrow to one world point in physics steps and ends the flight in a blast. Shoot stores
 * the target and raises the shooting flag, without which neither the flight step nor the trigger
 * does anything. Whichever of the two ends the flight first calls Explode, which lowers the flag,
 * so there is one blast for a shot.
 */
#include "aim/ExplosiveArrow.h"

#include "audio/AudioManager.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenSystem.h"
#include "props/Blast.h"

namespace sk {

void ExplosiveArrow::Shoot(const std::vector<Ref<Transform>>& /*enemiesTransforms*/) {
  throw std::logic_error(
      "ExplosiveArrow: the list form of Shoot is not implemented (ordinary levels use the "
      "impaling arrow)");
}

void ExplosiveArrow::Shoot(const Vector3& point) {
  // A glide still running on the transform would move the arrow against its flight steps.
  TweenSystem::Of(world()).Kill(transform());
  // As for the impaling arrow: the hover must not outlive the shot.
  StopAllCoroutines();
  // The platform is noted at the shot, so the win check after the blast goes to the one fired
  // from. A gap anywhere in this chain gives 0.
  GameManager* gm = world().FindObjectOfType<GameManager>();
  sk::PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  Platform* platform = pm ? pm->CurrentPlatform() : nullptr;
  GameObject* platformObject = platform ? platform->GetGameObject() : nullptr;
  currentPlatformInstanceID = platformObject ? platformObject->GetInstanceIDFloat() : 0.0f;
  if (AudioManager* audio = AudioManager::instance.Get()) audio->Play("ArrowGo");
  if (GameObject* t = trail.Get()) t->SetActive(true);
  shooting = true;
  StartCoroutine(IncreaseTurnSpeed());
  explosivePosition = point;
}

void ExplosiveArrow::FixedUpdate() {
  if (!shooting) return;
  MoveTo(explosivePosition);
  if (Distance(transform()->position(), explosivePosition) < distanceThreshold) {
    Log::Info("DISTANCE REACHED");
    Explode();
  }
}

void ExplosiveArrow::OnTriggerEnter(Collider* other) {
  if (!shooting || !other || other->gameObject()->CompareTag("Arrow")) return;
  Explode();
}

void ExplosiveArrow::Explode() {
  if (!shooting) return;
  // Lowered before the blast, so a trigger event raised during it or before the arrow is gone
  // stops at the guard.
  shooting = false;
  World& w = world();
  const Vector3 c = transform()->position();
  Blast::At(w, c, explosionRadius, explosionForce, Blast::Enemies::ActiveOnly);
  Blast::GroundEffect(w, explosionPrefab, c, &c);
  Blast::CheckCurrentPlatform(w, currentPlatformInstanceID);
  w.Destroy(gameObject());
}

}  // namespace sk
