// Which body parts an enemy lets hold its lock, which bones lock along, and
// how locking recolours the mesh's slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemy_rig.h"
#include "level/EnemyManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace sk;
using namespace enemytest;

namespace {

std::set<std::string> LockedBones(const EnemyHandle& e) {
  // The hips carry no Bodypart, so Part gives null for them and they can't appear in the result.
  std::set<std::string> out;
  for (const std::string& n : kBoneNames)
    if (Bodypart* bp = e.Part(n); bp && bp->locked) out.insert(n);
  return out;
}

// Slots the bones of a set are drawn with (the enemy's slot table).
std::set<int> SlotsOf(const Enemy& enemy, const std::set<std::string>& bones) {
  std::set<int> out;
  // A bone outside the table adds -1, which matches no real slot, so comparing with SlotsShowing
  // would then fail instead of hiding the mistake.
  for (const std::string& n : bones) out.insert(enemy.MaterialSlot(n));
  return out;
}

// Works from the renderer's side: it lists the slot numbers whose current material is the named
// one. Comparing it with SlotsOf ties what is drawn to which parts are locked, and catches extra
// slots as well as missing ones.
std::set<int> SlotsShowing(const EnemyRig& rig, const EnemyHandle& e, const std::string& what) {
  std::set<int> out;
  const auto slots = rig.Slots(e);
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == what) out.insert(static_cast<int>(i));
  return out;
}

const std::set<std::string> kLeftArm = {"Arm.L", "ForeArm.L", "Hand.L"};
const std::set<std::string> kRightArm = {"Arm.R", "ForeArm.R", "Hand.R"};
const std::set<std::string> kBothLegs = {"UpperLeg.L", "Leg.L", "Foot.L",
                                         "UpperLeg.R", "Leg.R", "Foot.R"};

// An enemy ready to take locks. rig must stay declared before e, since members are built in that
// order and e's initialiser calls into the rig. Activate comes after one frame has run on the new
// enemy.
struct Active {
  EnemyRig rig;
  EnemyHandle e;
  Active() : e(rig.AddEnemy(Vector3(0, 0, 5))) {
    rig.Frames(1);
    e.enemy->Activate();
  }
  // Goes through EnemyLock, which asks the enemy and can be refused; Bodypart::Lock, used further
  // down, is called on the part directly. The result says whether the offer was accepted.
  bool Offer(const std::string& part) { return e.Part(part)->EnemyLock(RaycastHit{}); }
};

}  // namespace

TEST(EnemyLock, APartLocksItsSameTagChainAndShowsItInItsSlots) {
  struct Case {
    const char* offered;
    std::set<std::string> locked;
  };
  const Case cases[] = {
      {"Arm.L", kLeftArm},
      {"Arm.R", kRightArm},
      // Head is the chest's child 0 but carries another tag.
      {"Chest", {"Chest"}},
      {"Head", {"Head"}},
      // An upper leg takes the free other leg along.
      {"UpperLeg.L", kBothLegs},
      {"UpperLeg.R", kBothLegs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    // A new rig for each row, so no lock or recoloured slot carries over from the row before.
    Active a;
    ASSERT_TRUE(a.Offer(c.offered));
    EXPECT_EQ(LockedBones(a.e), c.locked);
    EXPECT_EQ(a.e.enemy->currentLocked.Get(), a.e.Part(c.offered));
    EXPECT_EQ(SlotsShowing(a.rig, a.e, "locked"), SlotsOf(*a.e.enemy, c.locked));
    // Nothing held the lock before, so no slot may have passed through the unlocked material.
    EXPECT_EQ(SlotsShowing(a.rig, a.e, "unlocked"), std::set<int>{});
  }
}

TEST(EnemyLock, TagPriorityDecidesUnlessTheCurrentPartIsMarked) {
  struct Case {
    const char* name;
    const char* first;
    bool markFirst;  // the shot has marked it will-be-taken
    const char* second;
    bool accepted;
    std::set<std::string> locked;
    std::set<std::string> recoloured;  // shown as unlocked after losing the lock
  };
  // The rows fix these ranks: an arm yields to the chest but can't take over from the chest or a
  // leg, a leg can't take over from the head, and the chest yields to the head. Equal tags replace
  // each other, as the two arms do.
  const Case cases[] = {
      {"arm while the chest holds it", "Chest", false, "Arm.L", false, {"Chest"}, {}},
      {"leg while the head holds it", "Head", false, "UpperLeg.L", false, {"Head"}, {}},
      {"arm while a leg holds it", "UpperLeg.R", false, "Arm.R", false, kBothLegs, {}},
      {"the other arm replaces an arm", "Arm.L", false, "Arm.R", true, kRightArm, kLeftArm},
      {"the chest replaces an arm", "Arm.L", false, "Chest", true, {"Chest"}, kLeftArm},
      {"the head replaces the chest", "Chest", false, "Head", true, {"Head"}, {"Chest"}},
      {"any part once the current one is marked",
       "Chest",
       true,
       "Arm.L",
       true,
       {"Chest", "Arm.L", "ForeArm.L", "Hand.L"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Active a;
    ASSERT_TRUE(a.Offer(c.first));
    // Marking has to happen between the two offers. It lets a lower tag in, yet the marked part
    // keeps its own lock and material: with Chest marked, Arm.L adds its three bones to the locked
    // set and no slot turns unlocked.
    if (c.markFirst) a.e.Part(c.first)->WillBeTaken();
    EXPECT_EQ(a.Offer(c.second), c.accepted);
    EXPECT_EQ(LockedBones(a.e), c.locked);
    // A refused offer must leave the first part as the holder.
    EXPECT_EQ(a.e.enemy->currentLocked.Get(), a.e.Part(c.accepted ? c.second : c.first));
    EXPECT_EQ(SlotsShowing(a.rig, a.e, "locked"), SlotsOf(*a.e.enemy, c.locked));
    EXPECT_EQ(SlotsShowing(a.rig, a.e, "unlocked"), SlotsOf(*a.e.enemy, c.recoloured));
  }
}

TEST(EnemyLock, OnlyAnActiveEnemyTakesLocks) {
  EnemyRig rig;
  EnemyHandle waiting = rig.AddEnemy(Vector3(-2, 0, 5));
  EnemyHandle fallen = rig.AddEnemy(Vector3(0, 0, 5));
  EnemyHandle standing = rig.AddEnemy(Vector3(2, 0, 5));
  rig.Frames(1);
  // Activated before it drops, so its refusal comes from having fallen and not from never having
  // been active.
  fallen.enemy->Activate();
  fallen.enemy->DropDead();
  standing.enemy->Activate();
  // Staying put ends neither the active state nor the taking of locks, unlike dropping dead.
  standing.enemy->StayPut();

  EXPECT_FALSE(waiting.Part("Chest")->EnemyLock(RaycastHit{}));
  EXPECT_FALSE(fallen.Part("Chest")->EnemyLock(RaycastHit{}));
  EXPECT_TRUE(standing.Part("Chest")->EnemyLock(RaycastHit{}));
  for (const EnemyHandle* e : {&waiting, &fallen}) {
    EXPECT_TRUE(LockedBones(*e).empty());
    EXPECT_EQ(e->enemy->currentLocked.Get(), nullptr);
    // A refused offer must not touch the mesh either: each of the 15 slots still has its starting
    // material.
    EXPECT_EQ(rig.Slots(*e), std::vector<std::string>(15, "base"));
  }
}

TEST(EnemyLock, LegsLockInPairsAndUnlockByWhoLockedWhom) {
  const std::set<std::string> left = {"UpperLeg.L", "Leg.L", "Foot.L"};
  const std::set<std::string> right = {"UpperLeg.R", "Leg.R", "Foot.R"};
  struct Case {
    const char* name;
    bool leftAlreadyLocked;
    const char* unlocked;
    std::set<std::string> lockedAfterUnlock;
  };
  const Case cases[] = {
      {"the leg that locked both releases both", false, "UpperLeg.R", {}},
      {"the leg locked along releases only itself", false, "UpperLeg.L", right},
      {"a leg beside a locked leg locks alone", true, "UpperLeg.R", left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Active a;
    Bodypart* l = a.e.Part("UpperLeg.L");
    Bodypart* r = a.e.Part("UpperLeg.R");
    if (c.leftAlreadyLocked) {
      // Getting one leg locked alone takes two steps, because locking the left leg also locks the
      // free right one; the right leg is then released by itself.
      l->Lock(RaycastHit{});
      r->Unlock();  // locked along by the left one: releases only itself
      ASSERT_EQ(LockedBones(a.e), left);
    }
    r->Lock(RaycastHit{});
    EXPECT_EQ(LockedBones(a.e), kBothLegs);
    // OtherLeg holds the leg this one took along and is null if that leg was already locked. The
    // link runs one way only, which is why unlocking the leg that was taken along leaves the first
    // one locked.
    EXPECT_EQ(r->OtherLeg(), c.leftAlreadyLocked ? nullptr : l);
    if (!c.leftAlreadyLocked) {
      EXPECT_EQ(l->OtherLeg(), nullptr);
    }
    // In the last row the right leg took nobody along, so unlocking it leaves the left leg's three
    // bones locked.
    a.e.Part(c.unlocked)->Unlock();
    EXPECT_EQ(LockedBones(a.e), c.lockedAfterUnlock);
  }
}

TEST(EnemyLock, BonesOutsideTheSlotTableNeverRecolour) {
  Active a;
  // Every part locked and unlocked again through the enemy, the hips and a stray bone too.
  for (const char* part : {"Arm.L", "Arm.R", "UpperLeg.L", "Chest", "Head"}) a.Offer(part);
  for (const std::string& n : kBoneNames) {
    // Called on the enemy directly, past any lock rules, so each bone with a slot ends up unlocked
    // whatever the offers above left behind.
    a.e.enemy->LockedMaterial(a.e.Bone(n));
    a.e.enemy->UnlockedMaterial(a.e.Bone(n));
  }
  GameObject* stray = a.rig.world.CreateGameObject("Spine", a.e.Bone("Hips")->transform());
  // Left without a matching UnlockedMaterial, so a slot wrongly switched for this bone would show
  // as locked in the comparison.
  a.e.enemy->LockedMaterial(stray);
  std::vector<std::string> expected(15, "unlocked");
  expected[8] = "base";  // the hips' slot: no bone name maps to it
  EXPECT_EQ(a.rig.Slots(a.e), expected);
  EXPECT_EQ(a.e.enemy->MaterialSlot("Hips"), -1);
}
