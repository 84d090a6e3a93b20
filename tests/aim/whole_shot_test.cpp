// One whole shot in the shipped game scene, driven through the scripted
// pointer as a player would: press, drag onto a head, hold, release; the
// arrow cuts the head and pins it to the wall; the platform is cleared, the
// rig rides on, and clearing the last platform wins and pays out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "aim/ImpaleArrow.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "game_fixture.h"
#include "level/EnemyManager.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "progress/SaveData.h"
#include "progress/SaveFile.h"
#include "progress/UIManager.h"

using namespace sk;
using namespace aimtest;

namespace {

class WholeShot : public GameTest {
 protected:
  float Hold() const {
    return world.FindObjectOfType<CrosshairRaycast>()->lockedDurationThreshold + 0.1f;
  }
  EnemyManager* Current() const { return dynamic_cast<EnemyManager*>(pm()->CurrentPlatform()); }

  /// Shoots the one enemy of the current platform in the head; returns the arrow.
  ImpaleArrow* ShootTheHead() {
    auto enemies = Enemies();
    EXPECT_EQ(enemies.size(), 1u);
    if (enemies.empty()) return nullptr;
    Bodypart* head = Part(enemies[0], "Head");
    auto* arrow = static_cast<ImpaleArrow*>(quiver()->Arrows().front().Get());
    PressAndHoldOn(head, Vector3(360, 360, 0), Hold());
    EXPECT_TRUE(head->locked);
    const Vector3 aim = ScreenOf(head);
    EXPECT_LT(Distance(crosshair()->transform()->position(), Vector3(aim.x, aim.y, 0)), 6.0f);
    Release();
    EXPECT_TRUE(arrow->shooting);
    return arrow;
  }
};

TEST_F(WholeShot, AHeadShotPinsTheHeadClearsThePlatformAndTheLastOneWins) {
  Load({Trimmed("templates/levels/level_2.json", 1)});
  Frames(30);  // the enemies are awake and walking
  EnemyManager* first = Current();
  ASSERT_NE(first, nullptr);
  Enemy* enemy = Enemies().at(0);
  Bodypart* head = Part(enemy, "Head");
  ImpaleArrow* arrow = ShootTheHead();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(quiver()->Arrows().size(), 2u);

  // The flight: the head is cut on the way and the arrow sticks in a wall.
  float xAtCut = 0.0f;
  ASSERT_GT(RunUntil([&] { return arrow->impaledCount == 1; }, 2.0), 0.0);
  xAtCut = arrow->transform()->position().x;
  ASSERT_GT(RunUntil([&] { return !arrow->shooting; }, 3.0), 0.0);
  Transform* wall = first->GetWall();
  Transform* wall2 = first->GetWall2();
  Transform* nearer =
      std::abs(xAtCut - wall->position().x) <= std::abs(xAtCut - wall2->position().x) ? wall
                                                                                      : wall2;
  const Vector3 local = nearer->InverseTransformPoint(arrow->transform()->position());
  EXPECT_LT(std::abs(local.x), 0.6f) << "the arrow sticks in the nearer wall";
  EXPECT_LT(std::abs(local.y), 0.6f);
  EXPECT_LT(std::abs(local.z), 2.5f);

  // The head hangs from the arrow; its enemy is down.
  world.Run(1.0f);
  EXPECT_TRUE(head->taken);
  EXPECT_FALSE(enemy->active);
  EXPECT_LT(Distance(head->transform()->position(), arrow->transform()->position()), 1.0f);
  world.Run(2.0f);  // it may swing, but it does not fall off
  EXPECT_LT(Distance(head->transform()->position(), arrow->transform()->position()), 1.0f);

  // Cleared: the rig rides to the next platform and aims again there.
  ASSERT_GT(RunUntil([&] { return pm()->currentIndex == 1; }, 3.0), -0.5);
  ASSERT_GT(RunUntil([&] { return !player()->active && crosshair()->active; }, 15.0), 0.0);
  EnemyManager* second = Current();
  ASSERT_NE(second, first);
  EXPECT_LT(Distance(player()->transform()->position(), second->transform()->position()), 0.5f);
  EXPECT_EQ(quiver()->Arrows().size(), 3u) << "a fresh row at the new place";
  EXPECT_TRUE(arrow->GetComponent<Rigidbody>()) << "the fired arrow stays in the scene";

  // The last platform: win panel and payout.
  Frames(20);
  ImpaleArrow* last = ShootTheHead();
  ASSERT_NE(last, nullptr);
  ASSERT_GT(RunUntil([&] { return ui()->winPanel->alpha > 0.99f; }, 8.0), 0.0);
  EXPECT_TRUE(gm()->IsWon());
  const int score = ui()->Score();
  EXPECT_GE(score, 30) << "two heads";
  EXPECT_EQ(SaveData::data.coins, score);
  EXPECT_EQ(SaveData::data.currentLevel, 1);
  std::ifstream in(dir + "/player.dat", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  PlayerData saved;
  std::string error;
  ASSERT_TRUE(SaveFile::Decode(bytes, saved, error)) << error;
  EXPECT_EQ(saved.coins, score);
  EXPECT_EQ(saved.currentLevel, 1);

  EXPECT_EQ(Log::CountContaining("not found!"), 0) << "every sound the arrows ask for exists";
  EXPECT_EQ(Log::CountContaining("[warning]"), 0);
}

}  // namespace
