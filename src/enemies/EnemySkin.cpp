/*
 * Repaints a character's mesh once at Awake, leaving the hips slot alone, and hands the same
 * colour to the Enemy beside it.
 */
#include "enemies/EnemySkin.h"

#include "enemies/Enemy.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sk {

void EnemySkin::Awake() {
  if (!material) return;
  Enemy* enemy = GetComponent<Enemy>();
  if (enemy) enemy->unlockedMaterial = material;
  SkinnedMeshRenderer* smr = enemy && enemy->smr ? enemy->smr.Get() : nullptr;
  // Reached when there is no Enemy or its smr is unset.
  if (!smr) smr = gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!smr) return;
  std::vector<MaterialRef> list = smr->GetMaterials();
  // Lists of eight slots or fewer have no slot 8, so every entry is replaced.
  for (size_t i = 0; i < list.size(); ++i)
    if (static_cast<int>(i) != kHipsSlot) list[i] = material;
  smr->SetMaterials(std::move(list));
}

void RegisterEnemySkin(ComponentRegistry& registry) {
  registry.Add<EnemySkin>("EnemySkin").Field("material", &EnemySkin::material);
}

}  // namespace sk
