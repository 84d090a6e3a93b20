// The shipped test level in the real game scene: real enemies from the enemy
// template on real enemy platforms, walking into real lost walls, cut by a
// stand-in arrow body and judged by their platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "game_scene.h"
#include "level/EnemyManager.h"
#include "level/GameManager.h"
#include "level/LostWall.h"
#include "level/PlatformManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "progress/UIManager.h"

using namespace sk;
using namespace leveltest;

namespace {

// Log settings are static and outlast a test. SetUp quiets the log and starts capturing it;
// TearDown undoes both in reverse order, so the next test starts from the usual state.
class EnemyPlatformScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    Log::StartCapture();
  }
  void TearDown() override {
    Log::StopCapture();
    Log::SetQuiet(false);
  }
};

// The shipped test level as it is, enemy platforms and all (the scene's own
// list holds the game's levels).
std::vector<TemplateRef> ShippedTestLevel() {
  // A failed load is recorded but does not stop the caller. The list then holds one null template,
  // and since it is not empty, GameScene still puts it in place of the scene's own levels.
  std::string error;
  TemplateRef t = Content().LoadTemplate("templates/levels/test_level.json", error);
  EXPECT_TRUE(t) << error;
  return {t};
}

// The cast gives null when the platform at i is of another type, and at() throws when i is past
// the end.
EnemyManager* PlatformAt(GameScene& s, int i) {
  return dynamic_cast<EnemyManager*>(s.pm()->Platforms().at(static_cast<size_t>(i)).Get());
}

std::vector<Enemy*> EnemiesOf(EnemyManager* p) {
  return p->gameObject()->GetComponentsInChildren<Enemy>();
}

// The physics bone of that name below the enemy's root, or null.
Bodypart* BoneOf(Enemy* e, const std::string& name) {
  // The search stops at the first match. The result is a plain pointer, so it must not be kept
  // past a cut that may destroy the enemy.
  for (Bodypart* bp : e->gameObject()->GetComponentsInChildren<Bodypart>())
    if (bp->gameObject()->name == name) return bp;
  return nullptr;
}

// What the impaling arrow hands a part it passes: its body, where it is now.
Rigidbody* ArrowAt(World& world, const Vector3& pos) {
  GameObject* arrow = world.CreateGameObject("Arrow");
  arrow->transform()->SetPosition(pos);
  auto* rb = arrow->AddComponent<Rigidbody>();
  // A kinematic body is not moved by forces, and a trigger collider pushes nothing, so the arrow
  // cannot shove the part aside before the cut.
  rb->isKinematic = true;
  auto* c = arrow->AddComponent<SphereCollider>();
  c->radius = 0.02f;
  c->isTrigger = true;
  return rb;
}

// Each call leaves a new arrow in the world at the part's present position. platformId is the
// float instance id of the platform's object, the same value the tests hand to DelayedCheckWin.
void Cut(World& world, Bodypart* part, float platformId) {
  Rigidbody* arrow = ArrowAt(world, part->transform()->position());
  part->Dismember(arrow, 0, arrow->transform(), platformId);
}

}  // namespace

TEST_F(EnemyPlatformScene, EachPlatformHoldsItsEnemiesAndOnlyTheCurrentOneWalks) {
  GameScene s(ShippedTestLevel());
  s.Frames(2);
  ASSERT_EQ(s.pm()->Platforms().size(), 3u);
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EnemyManager* p = PlatformAt(s, i);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->GetWall(), nullptr);
    EXPECT_NE(p->GetWall2(), nullptr);
    EXPECT_NE(p->GetForward(), nullptr);
    ASSERT_NE(p->GetLostWall(), nullptr);
    EXPECT_NE(p->GetLostWall()->gameObject()->GetComponent<LostWall>(), nullptr);
    // Platforms 0 and 1 have a route onwards; the last one, 2, has none, hence i < 2.
    EXPECT_EQ(p->GetRouteCurve() != nullptr, i < 2);
    const auto enemies = EnemiesOf(p);
    EXPECT_GE(enemies.size(), 2u);
    EXPECT_LE(enemies.size(), 5u);
    total += static_cast<int>(enemies.size());
    for (Enemy* e : enemies) {
      EXPECT_EQ(e->active, i == 0);
      auto* move = e->GetComponent<EnemyMove>();
      EXPECT_EQ(move->active, i == 0);
      if (i == 0) {
        EXPECT_EQ(move->target(), p->GetLostWall());
      }
    }
  }
  EXPECT_EQ(total, 12);
  // The camera's target on the first platform: the nearest enemy's chest.
  Transform* look = PlatformAt(s, 0)->GetLookAtTarget();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->gameObject()->name, "Chest");
}

TEST_F(EnemyPlatformScene, AWalkingEnemyInTheLostWallLosesTheLevel) {
  GameScene s(ShippedTestLevel());
  EXPECT_GT(s.RunUntil([&] { return s.gm()->IsLost(); }, 30.0), 0.0);
  EnemyManager* p = PlatformAt(s, 0);
  Enemy* culprit = nullptr;
  for (Enemy* e : EnemiesOf(p)) {
    // Speed tells the enemy that hit the wall from the rest: its speed is 0, while the others are
    // halted through active and keep theirs.
    if (e->GetComponent<EnemyMove>()->speed == 0.0f) {
      EXPECT_EQ(culprit, nullptr) << "two enemies stopped at the wall";
      culprit = e;
    } else {
      EXPECT_FALSE(e->GetComponent<EnemyMove>()->active);  // the others stand still
      EXPECT_TRUE(e->active);
    }
  }
  ASSERT_NE(culprit, nullptr);
  EXPECT_NEAR(culprit->transform()->position().z, p->GetLostWall()->position().z, 1.5f);
  EXPECT_TRUE(p->GetLostWall()->gameObject()->GetComponent<LostWall>()->IsDone());
  // The animator sits on the enemy's third child, so this index depends on the child order in the
  // enemy template.
  auto* anim = culprit->transform()->GetChild(2)->gameObject()->GetComponent<Animator>();
  EXPECT_GT(s.RunUntil([&] { return anim->currentStateName() == "Attack"; }, 1.0), 0.0);
  EXPECT_THAT(s.Events(), ::testing::Contains("LEVEL_LOST_0"));
}

TEST_F(EnemyPlatformScene, AfterAWinTheWallStillStopsAnEnemyButTheLevelStaysWon) {
  GameScene s(ShippedTestLevel());
  s.Frames(1);
  // Win is called directly while the enemies are still alive, so they can go on walking and one
  // can reach the wall.
  s.gm()->Win();
  ASSERT_TRUE(s.gm()->IsWon());
  EnemyManager* p = PlatformAt(s, 0);
  auto* wall = p->GetLostWall()->gameObject()->GetComponent<LostWall>();
  EXPECT_GT(s.RunUntil([&] { return wall->IsDone(); }, 30.0), 0.0);
  Enemy* stopped = nullptr;
  for (Enemy* e : EnemiesOf(p))
    if (e->GetComponent<EnemyMove>()->speed == 0.0f) {
      EXPECT_EQ(stopped, nullptr) << "two enemies stopped at the wall";
      stopped = e;
    }
  ASSERT_NE(stopped, nullptr);
  auto* anim = stopped->transform()->GetChild(2)->gameObject()->GetComponent<Animator>();
  EXPECT_GT(s.RunUntil([&] { return anim->currentStateName() == "Attack"; }, 1.0), 0.0);
  EXPECT_TRUE(s.gm()->IsWon());
  EXPECT_FALSE(s.gm()->IsLost());
}

TEST_F(EnemyPlatformScene, KillRequestsHalfASecondApartClearThePlatformOnce) {
  GameScene s(ShippedTestLevel());
  s.Frames(60);
  EnemyManager* p = PlatformAt(s, 0);
  const float id = p->gameObject()->GetInstanceIDFloat();
  auto enemies = EnemiesOf(p);
  // The last enemy is left alive, so the first request is made while the platform is not yet
  // clear. Writing i + 1 < size keeps the bound from wrapping round when the list is empty.
  for (size_t i = 0; i + 1 < enemies.size(); ++i) enemies[i]->DropDead();
  p->DelayedCheckWin(id);
  s.Frames(30);
  enemies.back()->DropDead();
  p->DelayedCheckWin(id);
  // By now 57 frames have passed since the first request and 27 since the second. The win follows
  // within 0.1 s, so it comes from the first request's wait, which finds the last enemy dead too.
  s.Frames(27);
  EXPECT_FALSE(p->IsWon());
  EXPECT_GT(s.RunUntil([&] { return p->IsWon(); }, 0.1), 0.0);
  // The level controller heard of it once: one ride to platform 1.
  s.RunUntil([&] { return false; }, 3.0);
  EXPECT_EQ(s.pm()->currentIndex, 1);
  for (Enemy* e : EnemiesOf(PlatformAt(s, 1))) EXPECT_TRUE(e->active);
}

TEST_F(EnemyPlatformScene, ARealEnemyCutToPiecesLeavesItsCharacterAndClearsThePlatform) {
  GameScene s(ShippedTestLevel());
  s.Frames(30);
  EnemyManager* p = PlatformAt(s, 0);
  auto enemies = EnemiesOf(p);
  // With the others dead, cutting up enemy 0 is all that is left to clear the platform.
  for (size_t i = 1; i < enemies.size(); ++i) enemies[i]->DropDead();
  Enemy* e = enemies[0];
  // A Ref turns false once its object is destroyed, while the plain pointer e would dangle, so the
  // checks after the cuts go through these two.
  Ref<GameObject> root = e->gameObject();
  Ref<GameObject> character = e->meshObj;
  const float id = p->gameObject()->GetInstanceIDFloat();
  for (const char* part : {"Arm.L", "Arm.R", "Head", "Chest", "UpperLeg.L"}) {
    SCOPED_TRACE(part);
    // e is a component on root, so root must still be alive before e is used for the next part.
    ASSERT_TRUE(root);
    Bodypart* bp = BoneOf(e, part);
    ASSERT_NE(bp, nullptr);
    bp->Lock(RaycastHit{});
    Cut(s.world, bp, id);
    s.Frames(9);
  }
  EXPECT_FALSE(root);
  ASSERT_TRUE(character);
  EXPECT_EQ(character->transform()->parent(), nullptr);
  EXPECT_GT(s.ui()->Score(), 0);
  // This test never calls DelayedCheckWin itself; the win has to follow from the cuts, which were
  // given the platform's id.
  EXPECT_GT(s.RunUntil([&] { return p->IsWon(); }, 1.5), 0.0);
}
