// The enemy's life: idle at start, walking after activation, limb loss told
// to the animator, standing still, dropping dead, and a boss's health gate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyHealth.h"
#include "enemies/EnemyMove.h"
#include "enemy_rig.h"
#include "level/EnemyManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"

using namespace sk;
using namespace enemytest;
using ::testing::ElementsAreArray;

namespace {

// SetTriggers reports in this order, so expected lists must follow it too, whatever the order of
// firing. Both "lostOther" names stand after their left and right ones.
const char* const kTriggers[] = {"idle",        "walk",         "attack",
                                 "lostLeftLeg", "lostRightLeg", "lostOtherLeg",
                                 "lostLeftArm", "lostRightArm", "lostOtherArm"};

// Reads the triggers that are set at this moment, so one that was reset before the call is missing
// from the list.
std::vector<std::string> SetTriggers(const Animator& anim) {
  std::vector<std::string> out;
  for (const char* t : kTriggers)
    if (anim.IsTriggerSet(t)) out.push_back(t);
  return out;
}

// A boss's health: so many blows before it may drop.
class CountedHealth : public EnemyHealth {
 public:
  // With 2, the first blow leaves 1 and returns false, the second leaves 0 and returns true. A
  // third would leave -1 and return false again, since only the blow that lands exactly on zero
  // lets the enemy drop.
  int blowsLeft = 2;
  int blows = 0;
  bool DecreaseHealth() override {
    ++blows;
    return --blowsLeft == 0;
  }
};

}  // namespace

TEST(EnemyState, StartsIdleFromARandomPointAndHoldsItsCharacter) {
  EnemyRig rig;
  EnemyHandle a = rig.AddEnemy(Vector3(-1, 0, 5));
  EnemyHandle b = rig.AddEnemy(Vector3(1, 0, 5));
  rig.Frames(1);
  for (const EnemyHandle* e : {&a, &b}) {
    EXPECT_THAT(SetTriggers(*e->anim), ElementsAreArray({"idle"}));
    EXPECT_EQ(e->enemy->meshObj.Get(), e->root->transform()->GetChild(2)->gameObject());
    EXPECT_FALSE(e->enemy->active);
  }
  // Same frames since, different start points: the restart drew each one's time.
  EXPECT_NE(a.anim->normalizedTime(), b.anim->normalizedTime());
}

TEST(EnemyState, ActivationFiresWalkWithinASecondWhateverHappensMeanwhile) {
  EnemyRig rig;
  std::vector<EnemyHandle> enemies;
  for (int i = 0; i < 6; ++i) enemies.push_back(rig.AddEnemy(Vector3(i * 1.5f, 0, 5)));
  rig.Frames(1);
  rig.platform->Activate();
  // Down at once: the walk trigger still comes.
  enemies[0].enemy->DropDead();
  // -1 marks an enemy whose walk trigger has not been seen yet; world time is never negative, so
  // it cannot be mistaken for a real time.
  std::vector<double> firedAt(enemies.size(), -1.0);
  // 70 frames are about 1.17 s, enough to cover the longest wait of one second. Looking after
  // every frame dates each trigger to the frame in which it first shows.
  for (int frame = 0; frame < 70; ++frame) {
    rig.Frames(1);
    for (size_t i = 0; i < enemies.size(); ++i)
      if (firedAt[i] < 0 && enemies[i].anim->IsTriggerSet("walk"))
        firedAt[i] = rig.world.time().timeDouble();
  }
  // One frame had run when the platform was activated, so the world's clock stood at 1/60 s.
  const double activatedAt = 1.0 / 60.0;
  for (size_t i = 0; i < enemies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(firedAt[i], activatedAt);
    // A full second's wait ends at 61/60 s. The extra 1.5 frames accept a trigger seen at 62/60 s
    // but not one at 63/60 s, and the half frame keeps rounding from deciding.
    EXPECT_LE(firedAt[i], activatedAt + 1.0 + 1.5 / 60.0);
  }
  EXPECT_TRUE(enemies[1].enemy->active);
  EXPECT_FALSE(enemies[0].enemy->active);
  // Six draws from 0..1 s do not all land in one frame.
  std::sort(firedAt.begin(), firedAt.end());
  // After the sort the front is the earliest time and the back the latest, so this is the whole
  // spread; the link between index and enemy is gone by now.
  EXPECT_GT(firedAt.back() - firedAt.front(), 2.0 / 60.0);
}

TEST(EnemyState, LimbLossFiresTriggersAndCountsArms) {
  using Loss = void (Enemy::*)();
  // The losses are called from first to last, while the triggers are listed in the order of
  // kTriggers. The second loss of the same kind of limb is expected to fire the "other" trigger
  // instead of its own side's.
  struct Case {
    const char* name;
    std::vector<Loss> losses;
    std::vector<std::string> triggers;
    int armCount;  // the controller's default is 2
  };
  const Case cases[] = {
      {"left arm", {&Enemy::LostLeftArm}, {"lostLeftArm"}, 1},
      {"right arm", {&Enemy::LostRightArm}, {"lostRightArm"}, 1},
      {"left then right arm",
       {&Enemy::LostLeftArm, &Enemy::LostRightArm},
       {"lostLeftArm", "lostOtherArm"},
       0},
      {"right then left arm",
       {&Enemy::LostRightArm, &Enemy::LostLeftArm},
       {"lostRightArm", "lostOtherArm"},
       0},
      {"left leg", {&Enemy::LostLeftLeg}, {"lostLeftLeg"}, 2},
      {"left then right leg",
       {&Enemy::LostLeftLeg, &Enemy::LostRightLeg},
       {"lostLeftLeg", "lostOtherLeg"},
       2},
      {"right then left leg",
       {&Enemy::LostRightLeg, &Enemy::LostLeftLeg},
       {"lostRightLeg", "lostOtherLeg"},
       2},
      {"a leg does not count as the other arm",
       {&Enemy::LostLeftLeg, &Enemy::LostRightArm},
       {"lostLeftLeg", "lostRightArm"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyRig rig;
    EnemyHandle e = rig.AddEnemy(Vector3(0, 0, 5));
    rig.Frames(1);
    // The start leaves "idle" set; without this reset it would head every list and no case would
    // match.
    e.anim->ResetTrigger("idle");
    // No frame runs between the losses and the checks, so the triggers of both losses are still
    // there to be read together.
    for (Loss loss : c.losses) (e.enemy->*loss)();
    EXPECT_EQ(SetTriggers(*e.anim), c.triggers);
    EXPECT_EQ(e.anim->GetInteger("armCount"), c.armCount);
  }
}

TEST(EnemyState, DropDeadMovesToDefaultStopsWalkingAndFreezesThePuppet) {
  EnemyRig rig;
  EnemyHandle e = rig.AddEnemy(Vector3(0, 0, 5));
  rig.Frames(1);
  rig.platform->Activate();
  rig.Frames(2);
  ASSERT_TRUE(e.move->active);
  ASSERT_TRUE(e.Part("Chest")->EnemyLock(RaycastHit{}));
  // Gathers the whole hierarchy breadth first: the list grows while it is walked, and each entry
  // appends its children. It must go by index, because push_back may move the storage and would
  // invalidate iterators. Gathering before the drop fixes which objects are checked afterwards.
  std::vector<Transform*> all{e.root->transform()};
  for (size_t i = 0; i < all.size(); ++i)
    for (int c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->GetChild(c));
  // Any layer other than 0 would do here; it makes the move to the default layer visible on every
  // object.
  for (Transform* t : all) t->gameObject()->layer = 9;

  e.enemy->DropDead();
  EXPECT_FALSE(e.enemy->active);
  EXPECT_FALSE(e.move->active);
  EXPECT_EQ(e.puppet->state(), PuppetState::Frozen);
  for (Transform* t : all) EXPECT_EQ(t->gameObject()->layer, 0) << t->gameObject()->name;
  // The lock is not its business.
  EXPECT_EQ(e.enemy->currentLocked.Get(), e.Part("Chest"));
  EXPECT_TRUE(e.Part("Chest")->locked);
  const Vector3 at = e.root->transform()->position();
  // Half a second in which an enemy that still walked would change its position.
  rig.Frames(30);
  EXPECT_EQ(e.root->transform()->position(), at);
}

TEST(EnemyState, WaitsParkedUntilItsPlatformActivatesOrItDrops) {
  EnemyRig rig;
  EnemyHandle waiting = rig.AddEnemy(Vector3(-1, 0, 5));
  EnemyHandle dropped = rig.AddEnemy(Vector3(1, 0, 5));
  // Nothing has activated the platform, so half a second of frames must leave both puppets parked.
  rig.Frames(30);
  for (const EnemyHandle* e : {&waiting, &dropped}) EXPECT_TRUE(e->puppet->parked());
  // Dropping has to unpark the puppet by itself, straight into Frozen, since this enemy is dropped
  // before its platform activates. No frame runs before the checks.
  dropped.enemy->DropDead();
  EXPECT_FALSE(dropped.puppet->parked());
  EXPECT_EQ(dropped.puppet->state(), PuppetState::Frozen);
  rig.platform->Activate();
  EXPECT_FALSE(waiting.puppet->parked());
  EXPECT_EQ(waiting.puppet->state(), PuppetState::Alive);
}

TEST(EnemyState, ABossDropsOnlyWhenItsHealthRunsOut) {
  EnemyRig rig;
  EnemyHandle e = rig.AddEnemy(Vector3(0, 0, 5));
  // Added before the first frame, so the health is already on the root when the enemy starts.
  auto* health = e.root->AddComponent<CountedHealth>();
  rig.Frames(1);
  rig.platform->Activate();
  // A marker for the drop: a blow that is survived must leave the layer at 9, the last one sets it
  // to 0.
  e.root->layer = 9;

  // blowsLeft goes from 2 to 1, DecreaseHealth returns false, and the drop must change nothing but
  // the health.
  e.enemy->DropDead();
  EXPECT_EQ(health->blows, 1);
  EXPECT_TRUE(e.enemy->active);
  EXPECT_TRUE(e.move->active);
  EXPECT_EQ(e.root->layer, 9);
  EXPECT_EQ(e.puppet->state(), PuppetState::Alive);

  // blowsLeft goes from 1 to 0, DecreaseHealth returns true, and the whole drop goes through.
  e.enemy->DropDead();
  EXPECT_EQ(health->blows, 2);
  EXPECT_FALSE(e.enemy->active);
  EXPECT_EQ(e.root->layer, 0);
  EXPECT_EQ(e.puppet->state(), PuppetState::Frozen);
}

TEST(EnemyState, StayPutStopsAndIdlesButStaysLockable) {
  EnemyRig rig;
  EnemyHandle e = rig.AddEnemy(Vector3(0, 0, 5));
  rig.Frames(1);
  rig.platform->Activate();
  rig.Frames(2);
  // Clears the "idle" of the start; otherwise the check below could pass without StayPut firing
  // anything.
  e.anim->ResetTrigger("idle");
  e.enemy->StayPut();
  EXPECT_FALSE(e.move->active);
  EXPECT_TRUE(e.anim->IsTriggerSet("idle"));
  EXPECT_TRUE(e.enemy->active);
  EXPECT_TRUE(e.Part("Arm.L")->EnemyLock(RaycastHit{}));
}

TEST(EnemyState, ABodyFallenFarBelowItsWalkerIsDown) {
  EnemyRig rig;
  // Beyond the floor's edge (it spans x -20..20): held up only by its puppet's pins.
  EnemyHandle fallen = rig.AddEnemy(Vector3(-25, 0, 5));
  EnemyHandle standing = rig.AddEnemy(Vector3(1, 0, 5));
  rig.Frames(1);
  rig.platform->Activate();
  rig.Frames(30);
  ASSERT_TRUE(fallen.enemy->active);
  ASSERT_TRUE(standing.enemy->active);

  // Gone limp, the ragdoll drops away while its walker stays up.
  fallen.puppet->pinWeight = 0.0f;
  const Transform* hips = fallen.root->transform()->GetChild(1)->GetChild(0);
  int frames = 0;
  // Stops at the first frame that finds the enemy down, so the depth below is measured right
  // there. The limit of 180 frames, 3 s, ends the loop if it never goes down.
  while (fallen.enemy->active && frames < 180) {
    rig.Frames(1);
    ++frames;
  }
  EXPECT_FALSE(fallen.enemy->active);
  // Together with the next check this puts the hips between kFallenDepth and kFallenDepth + 1
  // below the root, the extra unit allowing for what a falling body covers between two checks.
  EXPECT_LT(hips->position().y, fallen.root->transform()->position().y - Enemy::kFallenDepth);
  EXPECT_GT(hips->position().y, fallen.root->transform()->position().y - Enemy::kFallenDepth - 1.0f)
      << "down as soon as it has fallen that far";
  EXPECT_FALSE(fallen.move->active);
  EXPECT_EQ(fallen.puppet->state(), PuppetState::Frozen);
  EXPECT_TRUE(standing.enemy->active) << "a body on its feet walks on";
  rig.Frames(60);
  EXPECT_TRUE(standing.enemy->active);
}
