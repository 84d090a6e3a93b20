#pragma once

namespace sk {

class ComponentRegistry;

/// CrosshairMovement2: "speedRatio", "active", "uIManager" (ref), "trail" (ref to a Transform).
/// CrosshairRaycast: "lockedDurationThreshold" (s), "arrowsManager" (ref), "active", "explosive".
/// ArrowsManager: "impaleArrowPrefab", "explosiveArrowPrefab" (templates),
/// "arrowsPositions" (list of [x, y, z]), "particleSystemHead", "particleSystemBody",
/// "BAM" (templates), "explosive".
/// ImpaleArrow: "speed" (units/s), "trail" (ref), "maxTurnSpeed", "minTurnSpeed" (degrees/s).
/// ExplosiveArrow: the same, and "explosionPrefab" (template), "explosionRadius",
/// "explosionForce", "distanceThreshold".
void RegisterAimComponents(ComponentRegistry& registry);

}  // namespace sk
