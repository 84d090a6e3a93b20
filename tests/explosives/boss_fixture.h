#pragma once
// The shipped game scene in a real world (every system a headless run has)
// playing an arena built in code: one platform with a floor, a lost wall far
// behind the player and whatever the test puts on it from the shipped
// templates (enemies, the boss, barrels, bricks, explosive arrows).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/World.h"
#include "support/game_data_sandbox.h"
#include "support/code_template.h"

namespace sk {
class BossEnemyInstantiator;
class BossPlatform;
class Enemy;
class GameManager;
class UIManager;
}  // namespace sk

namespace bosstest {

constexpr float kFrame = 1.0f / 60.0f;

class BossTest : public ::testing::Test {
 protected:

  /// Builds the platform's contents below the platform object.
  using Arena = std::function<void(sk::World&, sk::GameObject* platform)>;
  /// Loads the game scene playing one level: a root with PlatformManager and
  /// one platform object named platformName at the origin, with a 30x30
  /// floor whose top is y = 0 (unless floor is false), a "Forward" marker
  /// and a "LostWall" 40 units behind the player; then runs one frame.
  void Load(const Arena& arena, const std::string& platformName = "Arena", bool floor = true,
            const std::string& levelName = "Test Boss Arena");

  void Frames(int n);
  /// Runs frames until pred holds; the seconds taken, or -1 past limit.
  double RunUntil(const std::function<bool()>& pred, double limit);
  float Now() const;

  /// A shipped template, built below parent at a world position.
  sk::GameObject* Spawn(const std::string& path, const sk::Vector3& pos, sk::Transform* parent,
                        const sk::Vector3& euler = sk::Vector3(0.0f));
  /// A static box (its own object) with a tag, centred at pos, size in world units.
  static sk::GameObject* Box(sk::World& w, sk::Transform* parent, const std::string& name,
                             const std::string& tag, const sk::Vector3& pos,
                             const sk::Vector3& size);
  /// The enemy of a root made from a template.
  static sk::Enemy* EnemyOf(sk::GameObject* root);
  /// A spawner object below parent.
  static sk::BossEnemyInstantiator* Spawner(sk::World& w, sk::Transform* parent,
                                            const std::string& name, const sk::Vector3& pos,
                                            bool producing, float interval = 3.0f);

  sk::GameManager* gm() const;
  sk::UIManager* ui() const;
  sk::GameObject* platform() const;
  /// Objects of the world whose name starts with prefix (active ones).
  int CountNamed(const std::string& prefix) const;

  static sk::ContentLibrary& Content();
  static sk::TemplateRef Template(const std::string& path);

  testsupport::GameDataSandbox sandbox{"skewer-boss"};  // before the world: it goes last
  const std::string dir = sandbox.path();

 public:
  sk::World world;
};

}  // namespace bosstest
