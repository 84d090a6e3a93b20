#pragma once
// Paints an enemy in its own colour (bosses and other variants built from the
// enemy template): every body slot of the character's skinned mesh takes
// `material` at start, and so does the enemy's unlocked look, so a lock that
// comes and goes leaves the colour as it was. The hips slot keeps its own.
#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace sk {

class ComponentRegistry;

class EnemySkin : public Component {
 public:
  /// The body colour (content); unset changes nothing.
  MaterialRef material;

  /// Slot without a bone (the hips band): never painted.
  static constexpr int kHipsSlot = 8;

  void Awake() override;
};

/// EnemySkin: "material".
void RegisterEnemySkin(ComponentRegistry& registry);

}  // namespace sk
