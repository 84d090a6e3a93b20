// The boss platform's win check in the game scene: the time gate and stamp,
// bricks in the win box, the rear spawner's wake-up, the "WIN" report.
#include "boss_fixture.h"
#include "enemies/BossEnemyInstantiator.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/BossPlatform.h"
#include "level/EnemyManager.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

using namespace sk;

namespace bosstest {
namespace {

// Drives a boss platform inside the loaded game scene and reads the outcome from the log, the game
// manager and the spawners' active state. Each test calls LoadBoss before anything else, since
// that call builds the level and fills the pointers the test uses. A check is then asked for
// through DelayedCheckWin, which runs about a second later, or made on the spot with CheckWin.
// Either way it passes a gate of one second since LastCheckTime, so tests let 60 or more frames go
// by before a check that has to get through.
class BossPlatformTest : public BossTest {
 protected:
  // The platform "BossPlatform" with a win box at (0, 1, 10) of size 2, a
  // front spawner holding one enemy, a rear producing spawner and the given bricks.
  void LoadBoss(bool spawners, std::vector<Vector3> bricks = {}) {
    Load(
        [this, spawners, bricks](World& w, GameObject* p) {
          boss = p->AddComponent<BossPlatform>();
          boss->forward = p->transform()->Find("Forward");
          boss->lostWall = p->transform()->Find("LostWall");
          GameObject* box = w.CreateGameObject("Win Box", p->transform());
          box->transform()->SetPosition(Vector3(0, 1, 10));
          // Centre (0, 1, 10) and size 2 make the box reach from 9 to 11 in z and from -1 to 1 in
          // x: a brick at (0, 0.25, 10) lies inside, one at (5, 0.25, 10) outside.
          box->transform()->SetLocalScale(Vector3(2, 2, 2));
          boss->winCollider = box->transform();
          // The captured parameter hides the member of the same name, hence this->bricks; the
          // member keeps the order of the positions passed in.
          for (const Vector3& at : bricks)
            this->bricks.push_back(Spawn("templates/props/brick.json", at, p->transform()));
          // Without spawners, BEI and BEIBehind stay unset and front, rear and guard stay null, so
          // such a test must not touch them.
          if (!spawners) return;
          front = Spawner(w, p->transform(), "Front", Vector3(0, 0, 20), false);
          guard = EnemyOf(Spawn("templates/enemy.json", Vector3(0, 0, 20), front->transform(),
                                Vector3(0, 180, 0)));
          rear = Spawner(w, p->transform(), "Rear", Vector3(0, 0, 24), true, 30.0f);
          boss->BEI = front;
          boss->BEIBehind = rear;
        },
        "BossPlatform");
  }
  int Wins() const { return Log::CountContaining("[info] WIN"); }

  BossPlatform* boss = nullptr;
  BossEnemyInstantiator* front = nullptr;
  BossEnemyInstantiator* rear = nullptr;
  Enemy* guard = nullptr;
  std::vector<GameObject*> bricks;
};

TEST_F(BossPlatformTest, ActivationWakesTheFrontSpawnerOnly) {
  LoadBoss(true);
  EXPECT_TRUE(front->IsActive());
  EXPECT_TRUE(guard->active);
  EXPECT_FALSE(rear->IsActive());
  EXPECT_EQ(rear->transform()->childCount(), 0);
}

TEST_F(BossPlatformTest, ThreeChecksAfterTheLastBrickWakeTheRearAndOnlyTheFirstRuns) {
  LoadBoss(true);
  guard->DropDead();
  Frames(60);
  const float requested = Now();
  for (int i = 0; i < 3; ++i) {
    boss->DelayedCheckWin(0.0f);
    // The requests go out at 0, 0.3 and 0.6 s and fall due at about 1.0, 1.3 and 1.6 s. The first
    // stamps the time, which leaves the others 0.3 and 0.6 s after a scan and so behind the gate.
    Frames(18);  // 0.3 s
  }
  RunUntil([&] { return rear->IsActive(); }, 2.0);
  EXPECT_NEAR(boss->LastCheckTime() - requested, 1.0f, 0.03f)
      << "the first ran 1 s after its request";
  EXPECT_EQ(rear->transform()->childCount(), 1);
  const float stamp = boss->LastCheckTime();
  // 90 frames are 1.5 s, enough for both remaining requests to fall due; a moved stamp would show
  // that one of them ran.
  Frames(90);
  EXPECT_EQ(boss->LastCheckTime(), stamp) << "the other two fell inside the second";
  EXPECT_EQ(Wins(), 0) << "the rear spawner's enemy is walking";
  EXPECT_FALSE(gm()->IsWon());

  // Once it is down too, a later check wins and stops the rear spawner.
  EnemyOf(rear->transform()->GetChild(0)->gameObject())->DropDead();
  boss->DelayedCheckWin(0.0f);
  RunUntil([&] { return Wins() > 0; }, 2.0);
  EXPECT_EQ(Wins(), 1);
  EXPECT_TRUE(gm()->IsWon());
  EXPECT_FALSE(rear->IsActive());
}

TEST_F(BossPlatformTest, ABrickInTheBoxBlocksAndStampsEvenWithEveryEnemyDown) {
  LoadBoss(false, {Vector3(0, 0.25f, 10)});
  Frames(61);
  boss->CheckWin(0.0f);
  EXPECT_EQ(Wins(), 0);
  const float stamp = boss->LastCheckTime();
  EXPECT_NEAR(stamp, Now(), 1e-4f);
  world.Destroy(bricks[0]);
  // Half a second after the blocked check the box is empty but the gate is still shut; the 31
  // frames further down bring the total to 61, just over a second.
  Frames(30);
  boss->CheckWin(0.0f);
  EXPECT_EQ(Wins(), 0) << "the brick's stamp makes this one wait";
  EXPECT_EQ(boss->LastCheckTime(), stamp);
  Frames(31);
  boss->CheckWin(0.0f);
  EXPECT_EQ(Wins(), 1);
  EXPECT_TRUE(gm()->IsWon());
}

TEST_F(BossPlatformTest, WithoutSpawnersTheFirstFreeCheckWinsAndAForeignIdentityDoesNothing) {
  LoadBoss(false, {Vector3(5, 0.25f, 10)});  // a brick outside the box does not count
  Frames(61);
  const float stamp = boss->LastCheckTime();
  boss->DelayedCheckWin(boss->GetGameObject()->GetInstanceIDFloat() + 1.0f);
  // 70 frames outlast the one second delay, so an accepted request would have moved the stamp by
  // now.
  Frames(70);
  EXPECT_EQ(boss->LastCheckTime(), stamp);
  EXPECT_EQ(Wins(), 0);
  boss->DelayedCheckWin(boss->GetGameObject()->GetInstanceIDFloat());
  RunUntil([&] { return gm()->IsWon(); }, 1.5);
  EXPECT_EQ(Wins(), 1);
}

TEST_F(BossPlatformTest, ARelayBelowTheBossPlatformHandsItsChecksOn) {
  LoadBoss(false);
  GameObject* spawner = world.CreateGameObject("Spawner", platform()->transform());
  auto* relay = spawner->AddComponent<EnemyManager>();
  Frames(61);
  relay->DelayedCheckWin(0.0f);
  // The lower bound shows that the boss still waits its own second, the 1.5 s limit that the relay
  // does not add another one in front of it.
  EXPECT_GE(RunUntil([&] { return gm()->IsWon(); }, 1.5), 0.9);
  EXPECT_EQ(Wins(), 1);
  EXPECT_FALSE(relay->IsWon()) << "the relay judged nothing itself";
}

TEST_F(BossPlatformTest, ALossStopsBothSpawnersAndFreezesTheOthers) {
  LoadBoss(true);
  // The guard has not been knocked down here, so the rear spawner has to wake while the front
  // enemy still stands.
  boss->DelayedCheckWin(0.0f);
  RunUntil([&] { return rear->IsActive(); }, 2.0);
  ASSERT_EQ(rear->transform()->childCount(), 1);
  GameObject* culprit = guard->gameObject();
  gm()->Lost(culprit);
  EXPECT_FALSE(front->IsActive());
  EXPECT_FALSE(rear->IsActive());
  EXPECT_FALSE(rear->transform()->GetChild(0)->gameObject()->GetComponent<EnemyMove>()->active)
      << "the other enemies stand still";
  // 35 s of frames outlast the 30.0f given to the rear spawner in LoadBoss, so a spawner that was
  // still producing would show in the child count.
  Frames(60 * 35);
  EXPECT_EQ(rear->transform()->childCount(), 1) << "no further enemies appear";
  // A boss platform takes a loss only together with its culprit; the overload without one throws.
  EXPECT_THROW(boss->Lost(), std::logic_error);
}

}  // namespace
}  // namespace bosstest
