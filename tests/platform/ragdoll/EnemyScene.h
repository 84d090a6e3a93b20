#pragma once
// A real world with physics, animation and puppets, a static floor, and the
// enemy template loaded through the content library the game uses.
#include <gtest/gtest.h>

#include <string>

#include "app/ContentSetup.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/ragdoll/PuppetSystem.h"

namespace sk::test {

struct EnemyScene {
  ContentLibrary library{ContentLibrary::FindRoot()};
  World world;
  TemplateRef enemy;

  EnemyScene() {
    RegisterAllContent(library);
    std::string error;
    EXPECT_TRUE(library.LoadProject(error)) << error;
    enemy = library.LoadTemplate("templates/enemy.json", error);
    EXPECT_TRUE(enemy) << error;
    PhysicsWorld::Of(world);
    AnimationSystem::Of(world);
    PuppetSystem::Of(world);
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->size = Vector3(200, 1, 200);
  }

  GameObject* Spawn(const Vector3& at = Vector3(0.0f),
                    const Quaternion& facing = Quaternion(1, 0, 0, 0)) {
    return world.Instantiate(*enemy, at, facing);
  }

  static Puppet* PuppetOf(GameObject* root) { return root->GetComponentInChildren<Puppet>(); }
  static Animator* AnimatorOf(GameObject* root) { return root->GetComponentInChildren<Animator>(); }

  /// First object of that name below from, depth-first.
  static Transform* Find(Transform* from, const std::string& name) {
    if (from->gameObject()->name == name) return from;
    for (int i = 0; i < from->childCount(); ++i)
      if (Transform* t = Find(from->GetChild(i), name)) return t;
    return nullptr;
  }
  /// A physics bone (below the ragdoll container) and an animated bone (below the character).
  static Transform* Physics(GameObject* root, const std::string& name) {
    return Find(root->transform()->GetChild(1), name);
  }
  static Transform* Animated(GameObject* root, const std::string& name) {
    return Find(root->transform()->GetChild(2), name);
  }
  static int IndexOf(Puppet* p, const std::string& name) {
    for (size_t i = 0; i < p->muscles.size(); ++i)
      if (p->muscles[i].name == name) return static_cast<int>(i);
    return -1;
  }
  /// Cuts as the game does: the bone's joint is destroyed, then its muscles removed.
  static void Cut(Puppet* p, const std::string& name) {
    const Muscle& m = p->muscles[static_cast<size_t>(IndexOf(p, name))];
    ConfigurableJoint* joint = m.joint.Get();
    ASSERT_NE(joint, nullptr) << name;
    p->world().Destroy(joint);
    p->RemoveMuscleRecursive(joint, true, true, MuscleRemoveMode::Numb);
  }

  void Run(float seconds) { world.Run(seconds); }
};

}  // namespace sk::test
