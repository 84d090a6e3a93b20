/*
 * Starts the removal timer and the light flash as separate coroutines, then plays a sound, so an
 * effect without sounds still flashes and despawns.
 */
#include "props/ExplosionScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"

namespace sk {

void ExplosionScript::Start() {
  StartCoroutine(DestroyTimer());
  StartCoroutine(LightFlash());
  if (explosionSounds.empty()) return;
  const int i = world().random().Range(0, static_cast<int>(explosionSounds.size()));
  if (AudioSource* source = audioSource.Get()) {
    source->clip = explosionSounds[static_cast<size_t>(i)];
    source->Play();
  }
}

Routine ExplosionScript::DestroyTimer() {
  co_await WaitForSeconds(despawnTime);
  world().Destroy(gameObject());
}

Routine ExplosionScript::LightFlash() {
  Light* light = lightFlash.Get();
  if (!light) co_return;
  light->enabled = true;
  co_await WaitForSeconds(lightDuration);
  // The light is looked up again because it may have been destroyed during the wait.
  if (Light* l = lightFlash.Get()) l->enabled = false;
}

}  // namespace sk
