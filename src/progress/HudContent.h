#pragma once

namespace sk {

class ComponentRegistry;

/// UIManager: "winPanel", "lostPanel", "healthBar", "transitionImage" (refs to
/// CanvasGroups), "healthFill" (Image), "tutorialPanel" (object), "progressBar"
/// (ProgressBar), "coinsOwned", "rewardText" (Texts), "score".
/// ProgressBar: five colours, "fillImage", "levelSlots" (5 Images),
/// "levelNumbers" (4 Texts), "bossLevelText".
/// CoinsUI: "coinPrefab" (template), "coinsNumber", "coinsText" (Text).
void RegisterHudComponents(ComponentRegistry& registry);

}  // namespace sk
