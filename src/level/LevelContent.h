#pragma once

namespace sk {

class ComponentRegistry;

/// GameManager: "levels" (at least one template path), "uiManager" (ref to a
/// UIManager), "CameraLookAt" (ref to a Transform), "player" (ref to a Player),
/// "ps_winL", "ps_winR" (refs to objects), "active".
/// PlatformManager: "currentIndex" (>= 0).
/// Player: "active", "speed" (units per second, >= 0), "end" ("Loop", "Reverse", "Stop").
void RegisterLevelComponents(ComponentRegistry& registry);

}  // namespace sk
