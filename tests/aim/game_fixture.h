#pragma once
// The shipped game scene in a real world (every system a headless run has),
// with a fresh data folder and the level templates the test chooses; plus
// the gesture a player makes to lock a body part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aim_fixture.h"
#include "platform/core/World.h"
#include "support/game_data_sandbox.h"

namespace sk {
class ArrowsManager;
class Bodypart;
class CrosshairMovement2;
class Enemy;
class GameManager;
class ImpaleArrow;
class PlatformManager;
class Player;
class UIManager;
}  // namespace sk

namespace aimtest {

class GameTest : public ::testing::Test {
 protected:

  /// Loads the game scene with these levels (none: the scene's own) and the
  /// saved level number; nothing has started until the first frame.
  void Load(std::vector<sk::TemplateRef> levels = {}, int currentLevel = 0);
  /// A shipped level with at most keep enemies left on each platform.
  static sk::TemplateRef Trimmed(const std::string& path, int keep);

  void Frames(int n);
  double RunUntil(const std::function<bool()>& pred, double limit);

  sk::GameManager* gm() const;
  sk::UIManager* ui() const;
  sk::Player* player() const;
  sk::PlatformManager* pm() const;
  sk::ArrowsManager* quiver() const;
  sk::CrosshairMovement2* crosshair() const;
  /// The active enemies of the current platform.
  std::vector<sk::Enemy*> Enemies() const;
  static sk::Bodypart* Part(sk::Enemy* e, const std::string& bone);
  /// Screen pixel of the centre of a part's collider.
  sk::Vector3 ScreenOf(sk::Bodypart* part);

  /// Presses at pressAt, drags so that the crosshair (with its speedRatio)
  /// rests on part, and holds it there for holdSeconds.
  void PressAndHoldOn(sk::Bodypart* part, const sk::Vector3& pressAt, float holdSeconds);
  /// Drags on to another part and holds (the pointer stays down).
  void HoldOn(sk::Bodypart* part, float holdSeconds);
  void Release();

  testsupport::GameDataSandbox sandbox{"skewer-game"};  // before the world: it goes last
  const std::string dir = sandbox.path();
  sk::Vector3 pressPoint{0.0f};

 public:
  sk::World world;
  sk::ScriptedInput* input = nullptr;
};

}  // namespace aimtest
