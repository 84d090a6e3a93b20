// Boss health through the real drop-dead gate, with the HUD's bar, and the
// spawners' activation, production and win checks, in the game scene.
#include <cmath>

#include "boss_fixture.h"
#include "enemies/BossEnemy.h"
#include "enemies/BossEnemyInstantiator.h"
#include "enemies/Enemy.h"
#include "platform/math/Rotation.h"
#include "platform/ui/Ui.h"
#include "progress/UIManager.h"

using namespace sk;

namespace bosstest {
namespace {

// Load runs the arena callback before it returns, which fills front and boss, so both are null
// until LoadBoss has been called.
class BossHealthTest : public BossTest {
 protected:
  // A front spawner at z 20 holding the shipped boss with the given health.
  void LoadBoss(int health) {
    Load([this, health](World& w, GameObject* p) {
      front = Spawner(w, p->transform(), "Front", Vector3(0, 0, 20), false);
      GameObject* b = Spawn("templates/boss_enemy.json", Vector3(0, 0, 20), front->transform(),
                            Vector3(0, 180, 0));
      // Set while the level is being built, before the boss has had a frame, so the whole fight
      // runs on this number.
      b->GetComponent<BossEnemy>()->totalHealth = health;
      boss = EnemyOf(b);
    });
    // Activation waits until Load is done, because the wall is found through the finished
    // platform.
    front->Activate(platform()->transform()->Find("LostWall"));
    Frames(70);  // the bar fades in over 1 s
  }
  float Fill() const { return ui()->healthFill->fillAmount; }
  float BarAlpha() const { return ui()->healthBar->alpha; }

  BossEnemyInstantiator* front = nullptr;
  Enemy* boss = nullptr;
};

TEST_F(BossHealthTest, OnePointDropsAtTheFirstBlowAndTheBarGoesWithoutAnUpdate) {
  LoadBoss(1);
  ASSERT_TRUE(boss->active);
  EXPECT_NEAR(BarAlpha(), 1.0f, 1e-3f);
  // Health goes from 1 to 0, so the first blow already passes the gate.
  boss->DropDead();
  EXPECT_FALSE(boss->active);
  Frames(70);
  EXPECT_NEAR(BarAlpha(), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Fill(), 1.0f) << "no health update comes between enable and disable";
}

TEST_F(BossHealthTest, FivePointsSurviveFourBlowsShowingTheRestAndDropOnTheFifth) {
  LoadBoss(5);
  // Each pass is one blow that is survived: health 5 becomes 4 and the bar shows 4/5 = 0.8, down
  // to 1 and 0.2 after the fourth.
  for (int left = 4; left >= 1; --left) {
    boss->DropDead();
    // 15 frames are 0.25 s, so the tween has ended and the fill can be compared closely.
    Frames(15);  // the fill tween takes 0.2 s
    EXPECT_TRUE(boss->active) << left;
    EXPECT_NEAR(Fill(), left / 5.0f, 1e-4f) << left;
    EXPECT_NEAR(BarAlpha(), 1.0f, 1e-3f);
  }
  boss->DropDead();
  EXPECT_FALSE(boss->active);
  Frames(70);
  EXPECT_NEAR(BarAlpha(), 0.0f, 1e-3f);
  // Below zero: only the health moves; the boss stays down.
  auto* health = boss->GetComponent<BossEnemy>();
  // Health goes from 0 to -1. Only reaching exactly zero reports a drop, so this returns false,
  // and the maximum stays at 5.
  EXPECT_FALSE(health->DecreaseHealth());
  EXPECT_EQ(health->totalHealth, -1);
  EXPECT_EQ(health->MaxHealth(), 5);
}

class SpawnerTest : public BossTest {};

TEST_F(SpawnerTest, ChecksAreGatedToOneASecondAndCountEveryEnemyBelow) {
  BossEnemyInstantiator* idle = nullptr;
  BossEnemyInstantiator* producer = nullptr;
  Load([&](World& w, GameObject* p) {
    idle = Spawner(w, p->transform(), "Idle", Vector3(-5, 0, 20), false);
    Spawn("templates/enemy.json", Vector3(-5, 0, 20), idle->transform(), Vector3(0, 180, 0));
    // With 30 s between spawns, the one made on activation stays the only one for the whole test.
    producer = Spawner(w, p->transform(), "Producer", Vector3(5, 0, 20), true, 30.0f);
  });
  // Just over a second, so the checks below are not held back by the one-second gate.
  Frames(61);
  // Not activated yet: the enemies below are inactive, and nothing was made.
  EXPECT_TRUE(idle->CheckWin());
  EXPECT_TRUE(producer->CheckWin());
  // Inside the second, false whatever the enemies, and the stamp stays.
  const float stamp = idle->LastCheckTime();
  // Half a second since the last check, still inside the gate.
  Frames(30);
  EXPECT_FALSE(idle->CheckWin());
  EXPECT_EQ(idle->LastCheckTime(), stamp);

  Transform* wall = platform()->transform()->Find("LostWall");
  producer->Activate(wall);
  ASSERT_EQ(producer->transform()->childCount(), 1) << "the first enemy comes at once";
  Enemy* made = EnemyOf(producer->transform()->GetChild(0)->gameObject());
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->active);
  // The producer was last checked 70 frames ago, 30 before activation and these 40. That is more
  // than a second, so the false below comes from the walking enemy and not from the gate.
  Frames(40);
  EXPECT_FALSE(producer->CheckWin()) << "a spawned enemy walking counts";
  made->DropDead();
  // The check above restarted the second, so another 61 frames are needed before the dropped enemy
  // can make a difference.
  Frames(61);
  EXPECT_TRUE(producer->CheckWin());
  producer->Activate(wall);  // running: nothing new
  EXPECT_EQ(producer->transform()->childCount(), 1);
}

TEST_F(SpawnerTest, ADeactivateDuringTheWaitEndsProduction) {
  BossEnemyInstantiator* producer = nullptr;
  Load([&](World& w, GameObject* p) {
    producer = Spawner(w, p->transform(), "Producer", Vector3(0, 0, 20), true, 2.0f);
  });
  producer->Activate(platform()->transform()->Find("LostWall"));
  EXPECT_EQ(producer->transform()->childCount(), 1);
  // Stops halfway through the 2 s wait, with the next spawn still pending.
  Frames(60);
  producer->Deactivate();
  // 5 s would have room for at least two more spawns if production had gone on.
  Frames(300);
  EXPECT_EQ(producer->transform()->childCount(), 1);
  // Starting again starts production again.
  producer->Activate(platform()->transform()->Find("LostWall"));
  // The enemy from the first run is still a child, and the new run adds its first one at once.
  EXPECT_EQ(producer->transform()->childCount(), 2);
}

TEST_F(SpawnerTest, SpawnsStayWithinFourOnWorldXWhateverTheSpawnersRotation) {
  BossEnemyInstantiator* spawners[3] = {};
  // An offset along the spawner's own x axis would show up in z after the 90 degree turn, and in y
  // as well after the mixed one. Only an offset along world x passes for all three.
  const Vector3 eulers[3] = {Vector3(0, 0, 0), Vector3(0, 90, 0), Vector3(30, 135, 20)};
  Load([&](World& w, GameObject* p) {
    for (int i = 0; i < 3; ++i) {
      spawners[i] =
          Spawner(w, p->transform(), "Spawner", Vector3(-8.0f + 8.0f * i, 1.0f, 25), true, 0.1f);
      spawners[i]->transform()->SetRotation(Euler(eulers[i]));
    }
  });
  Transform* wall = platform()->transform()->Find("LostWall");
  for (auto* s : spawners) s->Activate(wall);
  float minOffset = 0.0f, maxOffset = 0.0f;
  int seen[3] = {0, 0, 0};
  for (int frame = 0; frame < 60; ++frame) {
    for (int i = 0; i < 3; ++i) {
      Transform* st = spawners[i]->transform();
      // seen holds how many children were measured before, so each spawn is measured once, soon
      // after it appears and before it can walk off. This relies on new children being added at
      // the end.
      for (int c = seen[i]; c < st->childCount(); ++c) {
        const Vector3 at = st->GetChild(c)->position();
        const Vector3 from = st->position();
        EXPECT_NEAR(at.y, from.y, 0.05f);
        EXPECT_NEAR(at.z, from.z, 0.05f);
        EXPECT_LE(std::abs(at.x - from.x), BossEnemyInstantiator::kSpawnReach + 0.05f);
        minOffset = std::min(minOffset, at.x - from.x);
        maxOffset = std::max(maxOffset, at.x - from.x);
      }
      seen[i] = st->childCount();
    }
    Frames(1);
  }
  // A wait of 0.1 s is 6 frames, which gives about 10 spawns each and 30 in all; 24 leaves room
  // for waits that end a frame or two late.
  EXPECT_GE(seen[0] + seen[1] + seen[2], 24);
  // Both extremes start at 0, so spawns on one side only would leave the other at 0 and fail.
  EXPECT_LT(minOffset, -1.5f) << "the offsets spread to both sides";
  EXPECT_GT(maxOffset, 1.5f);
}

}  // namespace
}  // namespace bosstest
