/*
 * Binds the explosive props' component and field names to C++ types and members, so that content
 * can create and configure them.
 */
#include "props/ExplosivesContent.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/render/Light.h"
#include "props/Bomb.h"
#include "props/ExplosionScript.h"
#include "props/ExplosiveBarrelScript.h"

namespace sk {

// The strings are the names content uses, so renaming a member leaves content valid while changing
// a string does not.
void RegisterExplosiveComponents(ComponentRegistry& registry) {
  using B = ExplosiveBarrelScript;
  // Because explode is a field, content can set it to make a barrel go off by itself soon after
  // its first Update; locked is not a field and changes through Lock.
  registry.Add<B>("ExplosiveBarrelScript")
      .Field("explosionPrefab", &B::explosionPrefab)
      .Field("minTime", &B::minTime)
      .Field("maxTime", &B::maxTime)
      .Field("explosionRadius", &B::explosionRadius)
      .Field("explosionForce", &B::explosionForce)
      .Field("lockedMaterial", &B::lockedMaterial)
      .Field("explode", &B::explode);
  registry.Add<Bomb>("Bomb")
      .Field("explosionPrefab", &Bomb::explosionPrefab)
      .Field("explosionRadius", &Bomb::explosionRadius)
      .Field("explosionForce", &Bomb::explosionForce);
  using E = ExplosionScript;
  registry.Add<E>("ExplosionScript")
      .Field("despawnTime", &E::despawnTime)
      .Field("lightDuration", &E::lightDuration)
      .Field("lightFlash", &E::lightFlash)
      .Field("explosionSounds", &E::explosionSounds)
      .Field("audioSource", &E::audioSource);
}

}  // namespace sk
