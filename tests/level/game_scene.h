#pragma once
// The real game scene (content/scenes/game.json) in a real world, with the
// level templates swapped for ones whose platforms carry TestPlatform.
#include "support/code_template.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/Platform.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/path/PathCreator.h"

namespace sk {
class CrosshairMovement2;
class CrosshairRaycast;
class ArrowsManager;
class GameManager;
class PlatformManager;
class Player;
class UIManager;
class VirtualCamera;
}  // namespace sk

namespace leveltest {

constexpr float kFrame = 1.0f / 60.0f;

/// A platform with no enemies: the test says when it is cleared. Its win
/// check waits 1 s like an enemy platform's and counts what it did.
class TestPlatform : public sk::Platform {
 public:
  sk::Ref<sk::Transform> forward, lostWall, wall, wall2;
  sk::Ref<sk::PathCreator> routeCurve;
  bool switchingPlatform = false;
  bool cleared = false;
  int activations = 0;
  int switchStarts = 0, switchStops = 0;
  int lostCalls = 0, lostWithoutCulprit = 0;
  sk::GameObject* lostEnemy = nullptr;
  int checksIgnored = 0, checksDropped = 0, checksPassed = 0;

  sk::Transform* GetLookAtTarget() override { return forward.Get(); }
  sk::Transform* GetLostWall() override { return lostWall.Get(); }
  void Activate() override { ++activations; }
  sk::PathCreator* GetRouteCurve() override { return routeCurve.Get(); }
  void DelayedCheckWin(float platformInstanceID) override;
  void Lost() override { ++lostWithoutCulprit; }
  void Lost(sk::GameObject* enemy) override {
    ++lostCalls;
    lostEnemy = enemy;
  }
  sk::GameObject* GetGameObject() override { return gameObject(); }
  void StartSwitchingPlatform() override {
    switchingPlatform = true;
    ++switchStarts;
  }
  void StopSwitchingPlatform() override {
    switchingPlatform = false;
    ++switchStops;
  }
  sk::Transform* GetForward() override { return forward.Get(); }

 private:
  sk::Routine Check();
};

/// Puts a TestPlatform on obj, wired to its children "Forward", "LostWall",
/// "Wall", "Wall2" and "Route" (a PathCreator) where they exist.
TestPlatform* MakeTestPlatform(sk::GameObject* obj);

using testsupport::CodeTemplate;

/// A level of straight platforms along z, built in code: the names given are
/// the platforms (direct children); "C/D" makes D a platform nested in C.
/// Each platform but the last has a 6-unit straight route to the next.
sk::TemplateRef CodeLevel(const std::string& name, const std::vector<std::string>& platforms);

class GameScene {
 public:
  /// The shipped test level, under another name when given, with a
  /// TestPlatform on each of its platforms.
  static sk::TemplateRef TestLevel(const std::string& name = "");

  /// Loads the game scene, sets the saved progress and the levels to play
  /// (none: the scene's own); nothing has started until the first frame.
  GameScene(std::vector<sk::TemplateRef> levels, int currentLevel = 0, int coins = 0);
  ~GameScene();

  void Frames(int n, float dt = kFrame);
  /// Runs 1/60 s frames until pred holds after a frame; returns the game
  /// seconds that took, or -1 when it did not hold within limit seconds.
  double RunUntil(const std::function<bool()>& pred, double limit);

  sk::GameManager* gm() const;
  sk::UIManager* ui() const;
  sk::Player* player() const;
  sk::CrosshairMovement2* crosshair() const;
  sk::CrosshairRaycast* raycast() const;
  sk::ArrowsManager* arrows() const;
  sk::VirtualCamera* vcam() const;
  sk::PlatformManager* pm() const;
  TestPlatform* platform(int index) const;
  TestPlatform* current() const;
  /// Marks the current platform cleared and asks it for a win check (identity 0).
  void ClearCurrent();
  /// An enemy root whose hips bone (child 1, 0, 0) has a child at bonePos.
  sk::GameObject* MakeEnemy(const sk::Vector3& bonePos);

  /// Event names in the analytics file, in order.
  std::vector<std::string> Events() const;
  const std::string& dataDir() const { return dir_.path; }

 private:
  /// A fresh folder, removed after the world has gone.
  struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
  };
  TempDir dir_;

 public:
  sk::World world;
};

/// The shipped content, registered once for the whole test program.
sk::ContentLibrary& Content();

}  // namespace leveltest
