#pragma once

namespace sk {

class ComponentRegistry;

/// Enemy: "anim" (ref to an Animator), "LeftArm", "RightArm", "LeftLeg",
/// "RightLeg" (refs to Bodyparts), "lockedMaterial", "unlockedMaterial"
/// (material paths), "smr" (ref to a SkinnedMeshRenderer), "active". Left
/// out, "anim" and "smr" are taken from the character object (root child 2).
/// Bodypart: "targetPrefab" (template path or null). Also EnemyMove.
void RegisterEnemyComponents(ComponentRegistry& registry);

}  // namespace sk
