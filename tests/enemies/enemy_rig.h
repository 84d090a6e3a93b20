#pragma once
// A real world with physics holding a platform (EnemyManager) and enemies
// built in code with the shape of the enemy template: root "Enemy" with
// Enemy and EnemyMove; child 0 a shadow; child 1 the ragdoll (hips, chest
// with head and arms, two legs; rigid bodies, joints, colliders, muscle
// links, a puppet); child 2 the character (animator, armature, skinned mesh
// with 15 slots). Every removable part cut leaves 7 objects under the root.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Material.h"

namespace sk {
class Animator;
class AnimatorController;
class Bodypart;
class Enemy;
class EnemyManager;
class EnemyMove;
class Puppet;
class SkinnedMeshRenderer;
class UIManager;
}  // namespace sk

namespace enemytest {

constexpr float kFrame = 1.0f / 60.0f;

/// One enemy of the rig and the parts tests reach for.
struct EnemyHandle {
  sk::GameObject* root = nullptr;
  sk::Enemy* enemy = nullptr;
  sk::EnemyMove* move = nullptr;
  sk::Animator* anim = nullptr;
  sk::SkinnedMeshRenderer* smr = nullptr;
  sk::Puppet* puppet = nullptr;
  /// The physics bones by name, wherever cuts have taken them.
  std::map<std::string, sk::Ref<sk::GameObject>> bones;
  /// The physics bone of that name, or null.
  sk::GameObject* Bone(const std::string& name) const;
  sk::Bodypart* Part(const std::string& name) const;
};

class EnemyRig {
 public:
  EnemyRig();
  ~EnemyRig();

  /// An enemy below the platform at pos; without a chest its arms and head
  /// hang from the hips. Started and on the ground after one frame.
  EnemyHandle AddEnemy(const sk::Vector3& pos, bool withChest = true);
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }

  /// "locked", "unlocked" or "base" for each material slot of the enemy's mesh.
  std::vector<std::string> Slots(const EnemyHandle& e) const;

  sk::World world;
  sk::UIManager* ui = nullptr;
  sk::EnemyManager* platform = nullptr;
  sk::MaterialRef base, locked, unlocked;
  std::shared_ptr<const sk::AnimatorController> controller;
};

/// Bone names of the template, chain by chain.
extern const std::vector<std::string> kBoneNames;

}  // namespace enemytest
