#pragma once

namespace sk {

class ComponentRegistry;

/// ExplosiveBarrelScript: "explosionPrefab" (template), "minTime", "maxTime" (s),
/// "explosionRadius", "explosionForce", "lockedMaterial", "explode".
/// Bomb: "explosionPrefab", "explosionRadius", "explosionForce".
/// ExplosionScript: "despawnTime", "lightDuration" (s), "lightFlash" (ref to a
/// Light), "explosionSounds" (list of WAV paths), "audioSource" (ref).
void RegisterExplosiveComponents(ComponentRegistry& registry);

}  // namespace sk
