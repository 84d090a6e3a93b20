#pragma once
// A bare world with every engine system a headless run has (real physics,
// tweens, routines, scripted pointer), a main camera looking down +z, and
// templates built in code for arrows and targets.
#include "support/code_template.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aim/Arrow.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/tween/TweenSystem.h"
#include "props/Interactable.h"

namespace sk {
class Bodypart;
class Camera;
class Collider;
class Enemy;
}  // namespace sk

namespace aimtest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;

using testsupport::CodeTemplate;

/// A concrete arrow that records its shots; steers at steerAt while steering.
class TestArrow : public sk::Arrow {
 public:
  std::vector<std::vector<sk::Ref<sk::Transform>>> listShots;
  std::vector<sk::Vector3> pointShots;
  bool steering = false;
  sk::Vector3 steerAt{0.0f};

  void Shoot(const std::vector<sk::Ref<sk::Transform>>& targets) override {
    listShots.push_back(targets);
    shooting = true;
  }
  void Shoot(const sk::Vector3& point) override {
    pointShots.push_back(point);
    shooting = true;
  }
  void FixedUpdate() override {
    if (steering) MoveTo(steerAt);
  }
  /// Flies as a fired arrow does: hover ended, turn limit raised 0.2 s from now.
  void Fly(const sk::Vector3& at) {
    sk::TweenSystem::Of(world()).Kill(transform());
    steering = true;
    steerAt = at;
    shooting = true;
    StartCoroutine(IncreaseTurnSpeed());
  }
};

/// A prop that locks and counts how often it was set off.
class TestProp : public sk::Component, public sk::Interactable {
 public:
  bool locked = false;
  /// Another prop of the same chain already holds the lock: Lock() does nothing.
  bool refuseLock = false;
  int lockCalls = 0;
  int interactions = 0;
  void Lock() override {
    ++lockCalls;
    if (!refuseLock) locked = true;
  }
  bool IsLocked() override { return locked; }
  void Interact() override { ++interactions; }
};

/// The arrow body every arrow template has: kinematic body, trigger box
/// tagged "Arrow" on layer 2.
sk::GameObject* BuildArrowBody(sk::World& w, sk::Transform* parent, const std::string& name);
/// A template of a TestArrow with that name.
sk::TemplateRef TestArrowTemplate(const std::string& name = "Test Arrow");

/// An enemy built in code in the shape of the enemy template: root tagged
/// "Enemy" (child 1 the ragdoll, its child 0 the hips), tagged bones with
/// colliders and rigid bodies, Bodypart on every tagged bone but the hips.
struct TestEnemy {
  sk::GameObject* root = nullptr;
  sk::Enemy* enemy = nullptr;
  sk::GameObject* Bone(const std::string& name) const;
  sk::Bodypart* Part(const std::string& name) const;
  /// World centre of a bone's collider.
  sk::Vector3 Centre(const std::string& name) const;
};
/// Standing at pos (feet on y = pos.y), facing the camera (-z); kinematic
/// bones stay where they are built.
TestEnemy MakeEnemy(sk::World& world, const sk::Vector3& pos, bool kinematic = true);

class AimTest : public ::testing::Test {
 protected:
  AimTest();
  ~AimTest() override;

  void Frames(int n, float dt = kFrame);
  /// Runs 1/60 s frames until pred holds; the game seconds taken, or -1 past limit.
  double RunUntil(const std::function<bool()>& pred, double limit);
  /// A static box with that tag at a world position (its own object), size in world units.
  sk::GameObject* Box(const std::string& tag, const sk::Vector3& pos, const sk::Vector3& size,
                      const std::string& name = "Box");
  /// Screen pixel of a world point for the main camera.
  sk::Vector3 ScreenOf(const sk::Vector3& worldPoint) const;

  std::string dir;

 public:
  /// The shipped content, registered once for the test program.
  static sk::ContentLibrary& Content();
  static sk::TemplateRef LoadTemplate(const std::string& path);

  sk::World world;
  sk::ScriptedInput* input = nullptr;
  sk::Camera* camera = nullptr;
};

}  // namespace aimtest
