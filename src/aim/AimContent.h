#pragma once

namespace sk {

class ComponentRegistry;

/// CrosshairMovement2: "speedRatio", "active", "uIManager" (ref), "trail" (ref to a Transform).
/// CrosshairRaycast: "lockedDurationThreshold" (s), "arrowsManager" (ref), "active", "explosive".
/// ArrowsManager: "impaleArrowPrefab", "explosiveArrowPrefab" (templates),
/// "arrowsPositions" (list of [x, y, z]), "explosive".
void RegisterAimComponents(ComponentRegistry& registry);

}  // namespace sk
