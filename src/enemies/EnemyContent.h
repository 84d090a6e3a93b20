#pragma once

namespace sk {

class ComponentRegistry;

/// Enemy: "anim" (ref to an Animator), "LeftArm", "RightArm", "LeftLeg",
/// "RightLeg" (refs to Bodyparts), "lockedMaterial", "unlockedMaterial"
/// (material paths), "smr" (ref to a SkinnedMeshRenderer), "active".
/// Bodypart: "targetPrefab" (template path or null). Also EnemyMove.
void RegisterEnemyComponents(ComponentRegistry& registry);

}  // namespace sk
