// Locking targets with the aiming ray: the hold time on body parts, props at
// first touch, the climb to the limb's root, the shot's filter, explosive mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairRaycast.h"
#include "aim_fixture.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

using namespace sk;
using namespace aimtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Scene for the aiming ray: a quiver with two places, a crosshair that casts, and an active enemy
// at z 8. The hold threshold is 0.1 s, which the tests reach on the sixth physics step on a part.
class TargetLocking : public AimTest {
 protected:
  TargetLocking() {
    GameObject* rig = world.CreateGameObject("Player");
    quiver = rig->AddComponent<ArrowsManager>();
    quiver->impaleArrowPrefab = TestArrowTemplate();
    // With two places each shot is followed by a refill, so there is a front arrow to look at
    // before and after a release.
    quiver->arrowsPositions = {Vector3(0.5f, 1, 1), Vector3(0.8f, 1, 1)};
    quiver->ControledStart();
    GameObject* cross = world.CreateGameObject("Crosshair");
    ray = cross->AddComponent<CrosshairRaycast>();
    ray->arrowsManager = quiver;
    ray->lockedDurationThreshold = 0.1f;
    enemy = MakeEnemy(world, Vector3(0, 0, 8));
    enemy.enemy->active = true;
    // This step runs while the ray is still inactive, so the setup cannot begin a hold that a test
    // would then inherit.
    Step();
    ray->active = true;
  }

  /// One frame holding exactly one physics step.
  void Step(int n = 1) {
    // The hold is counted in physics steps, so tying each frame to one step makes the step counts
    // in the tests exact.
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }
  // The crosshair's position is a screen point, so a world target has to be projected before the
  // ray can be put on it.
  void AimAt(const Vector3& worldPoint) { ray->transform()->SetPosition(ScreenOf(worldPoint)); }
  void AimAt(const std::string& bone) { AimAt(enemy.Centre(bone)); }
  void AimAtSky() { ray->transform()->SetPosition(Vector3(360, 1270, 0)); }
  std::vector<Transform*> Listed() const {
    std::vector<Transform*> out;
    for (auto& r : ray->bodypartsTransforms) out.push_back(r.Get());
    return out;
  }
  /// What the quiver's front arrow is fired with at the release.
  std::vector<Transform*> Release() {
    // The front arrow has to be fetched before the shot, because firing takes it out of the queue.
    // If nothing is fired its record stays empty and so does the result.
    auto* front = static_cast<TestArrow*>(quiver->Arrows().front().Get());
    ray->Shoot();
    ray->active = false;
    std::vector<Transform*> out;
    if (!front->listShots.empty())
      for (auto& r : front->listShots.back()) out.push_back(r.Get());
    return out;
  }
  // The tag serves as the object's name too; the tag is what makes the ray treat the box as a
  // prop.
  TestProp* Prop(const std::string& tag, const Vector3& pos) {
    GameObject* go = Box(tag, pos, Vector3(0.4f), tag);
    return go->AddComponent<TestProp>();
  }
  Transform* T(const std::string& bone) const { return enemy.Bone(bone)->transform(); }

  ArrowsManager* quiver = nullptr;
  CrosshairRaycast* ray = nullptr;
  TestEnemy enemy;
};

TEST_F(TargetLocking, AHoldOfExactlyTheThresholdLocksOnThatStep) {
  struct Case {
    float threshold;
    int steps;  // physics steps resting on the part, the first one included
  };
  // The first step on a part starts the hold at zero and each later one adds 0.02 s, so the lock
  // needs threshold / 0.02 + 1 steps: 0.1 gives 6, 0.5 gives 26. Reaching the threshold exactly
  // counts, so rounding in the time must not delay the lock by a step.
  for (const Case& c : {Case{0.1f, 6}, Case{0.5f, 26}, Case{0.02f, 2}}) {
    SCOPED_TRACE(c.threshold);
    ray->lockedDurationThreshold = c.threshold;
    ray->currentLockedPart.Reset();
    ray->active = true;
    AimAt("Chest");
    Step(c.steps - 1);
    EXPECT_FALSE(enemy.Part("Chest")->locked);
    EXPECT_THAT(Listed(), IsEmpty());
    Step();
    EXPECT_TRUE(enemy.Part("Chest")->locked);
    EXPECT_THAT(Listed(), ElementsAre(T("Chest")));
    EXPECT_FALSE(ray->currentLockedPart) << "emptied after a lock";
    EXPECT_THAT(Release(), ElementsAre(T("Chest")));
    EXPECT_THAT(Listed(), IsEmpty());
    // The release empties the ray's list but leaves the part locked and the enemy remembering it.
    // Both are undone here so the next case can lock the chest afresh.
    enemy.Part("Chest")->Unlock();
    enemy.enemy->currentLocked = nullptr;
  }
}

TEST_F(TargetLocking, TheHandClimbsToTheRootOfItsArm) {
  AimAt("Hand.L");
  Step(6);
  // The ray hits the hand, but the limb's root is what gets listed, and locking it locks the bones
  // below as well. The chest has another tag, so the climb stops short of it.
  EXPECT_THAT(Listed(), ElementsAre(T("Arm.L")));
  for (const char* bone : {"Arm.L", "ForeArm.L", "Hand.L"})
    EXPECT_TRUE(enemy.Part(bone)->locked) << bone;
  EXPECT_FALSE(enemy.Part("Chest")->locked);
}

TEST_F(TargetLocking, ALookAwayKeepsTheTimerAndTheReturnLocksAtOnce) {
  ray->lockedDurationThreshold = 0.5f;
  AimAt("Chest");
  Step(16);  // 0.3 s on the chest
  AimAtSky();
  Step(100);  // 2 s on nothing
  EXPECT_FALSE(enemy.Part("Chest")->locked);
  AimAt("Chest");
  // The hold is the time since the first touch, not the time spent on the part: 0.3 s plus one
  // step would fall short of 0.5, but the 2 s away count too. They take effect only when the ray
  // meets the part again.
  Step();
  EXPECT_TRUE(enemy.Part("Chest")->locked);
  EXPECT_THAT(Listed(), ElementsAre(T("Chest")));
}

TEST_F(TargetLocking, AnotherBoneOfTheSameLimbRestartsTheTimer) {
  AimAt("Hand.L");
  Step(5);
  AimAt("ForeArm.L");
  // The timer belongs to the bone that is hit, not to its limb. Five steps on each bone make 0.08
  // s twice, so neither reaches 0.1; counted per limb, ten steps would have locked.
  Step(5);
  EXPECT_THAT(Listed(), IsEmpty());
  EXPECT_EQ(ray->currentLockedPart.Get(), enemy.Bone("ForeArm.L"));
  Step();
  EXPECT_THAT(Listed(), ElementsAre(T("Arm.L")));
}

TEST_F(TargetLocking, PropsLockAtFirstTouchAndAreListedOncePerShot) {
  TestProp* barrel = Prop("Barrel", Vector3(-1.5f, 1.0f, 6));
  TestProp* link = Prop("Link", Vector3(1.5f, 1.0f, 6));
  link->refuseLock = true;  // its chain is locked through another link
  // The second sweep touches both props again. Being listed already is what stops a second Lock
  // call, not the lock itself: the link refused its lock and is still asked only once.
  for (int sweep = 0; sweep < 2; ++sweep) {
    AimAt(barrel->transform()->position());
    Step();
    AimAtSky();
    Step();
    AimAt(link->transform()->position());
    Step();
  }
  EXPECT_THAT(Listed(), ElementsAre(barrel->transform(), link->transform()));
  EXPECT_EQ(barrel->lockCalls, 1);
  EXPECT_TRUE(barrel->locked);
  EXPECT_EQ(link->lockCalls, 1);
  EXPECT_FALSE(link->locked);
  // Props pass the release's filter whether or not they hold a lock.
  EXPECT_THAT(Release(), ElementsAre(barrel->transform(), link->transform()));
}

TEST_F(TargetLocking, OnlyTheStillLockedPartOfAnEnemyGoesToTheShot) {
  AimAt("Arm.R");
  Step(6);
  AimAt("Head");
  Step(6);
  // The head outranks the arm: the enemy lets the arm go.
  EXPECT_FALSE(enemy.Part("Arm.R")->locked);
  EXPECT_TRUE(enemy.Part("Head")->locked);
  // The list is not tidied when the enemy lets a part go, so it can hold parts that are no longer
  // locked. The filter at the release takes them out.
  EXPECT_THAT(Listed(), ElementsAre(T("Arm.R"), T("Head")));
  EXPECT_THAT(Release(), ElementsAre(T("Head")));
}

TEST_F(TargetLocking, AReleaseWithNothingLockedFiresNoArrow) {
  auto* front = static_cast<TestArrow*>(quiver->Arrows().front().Get());
  AimAt("Chest");
  Step(3);
  // Called directly, not through Release, because that helper also switches the ray off and the
  // hold has to go on afterwards.
  ray->Shoot();
  EXPECT_TRUE(front->listShots.empty());
  EXPECT_EQ(quiver->Arrows().size(), 2u);
  EXPECT_THAT(Listed(), IsEmpty());
  // The hold survives the shot and carries into the next drag.
  EXPECT_EQ(ray->currentLockedPart.Get(), enemy.Bone("Chest"));
  // Three steps before the shot and three after make the six that 0.1 s needs; a hold that started
  // over would still be at 0.04 s.
  Step(3);
  EXPECT_THAT(Listed(), ElementsAre(T("Chest")));
}

TEST_F(TargetLocking, DestroyedTargetsDropOutOfTheShot) {
  TestProp* barrel = Prop("Barrel", Vector3(-1.5f, 1.0f, 6));
  AimAt(barrel->transform()->position());
  Step();
  AimAt("Head");
  Step(6);
  // The barrel is listed by now, so its entry outlives the object. The release has to skip it, or
  // the arrow would be handed an empty target.
  world.Destroy(barrel->gameObject());
  Step();
  EXPECT_THAT(Release(), ElementsAre(T("Head")));
  EXPECT_THAT(Listed(), IsEmpty());
}

TEST_F(TargetLocking, ARefusedLockIsTriedAgainEveryStep) {
  enemy.enemy->active = false;
  AimAt("Chest");
  // Ten steps are 0.18 s, well past the threshold, so it is the inactive enemy that refuses the
  // lock and not a hold that is too short.
  Step(10);
  AimAtSky();
  Step(3);
  EXPECT_FALSE(enemy.Part("Chest")->locked);
  enemy.enemy->active = true;
  // A hold that has reached its threshold no longer needs the ray on the part. This differs from a
  // look away before the threshold, where nothing locks until the ray returns.
  Step();  // looking at nothing: the held part is still offered
  EXPECT_TRUE(enemy.Part("Chest")->locked);
  EXPECT_THAT(Listed(), ElementsAre(T("Chest")));
}

TEST_F(TargetLocking, PartsMarkedForAnArrowInFlightAreNotLockedAgain) {
  // The mark is set on the arm's root while the ray rests on the hand, so the refusal has to work
  // through the climb to the root.
  enemy.Part("Arm.L")->WillBeTaken();
  AimAt("Hand.L");
  Step(10);
  EXPECT_THAT(Listed(), IsEmpty());
  EXPECT_FALSE(enemy.Part("Arm.L")->locked);
}

TEST_F(TargetLocking, TheRayLooksThroughLayerTwoAndInactiveCastingDoesNothing) {
  // The box stands between the camera and the chest and is wide enough to cover it, so without the
  // layer the ray would stop there and the chest would not be locked.
  GameObject* shield = Box("Barrel", enemy.Centre("Chest") + Vector3(0, 0, -2), Vector3(1.5f));
  shield->layer = Layers::kIgnoreRaycast;
  shield->AddComponent<TestProp>();
  AimAt("Chest");
  ray->active = false;
  Step(10);
  EXPECT_THAT(Listed(), IsEmpty());
  // An inactive ray does not even note the part it points at, so the ten steps give no head start
  // once it is switched on.
  EXPECT_FALSE(ray->currentLockedPart);
  ray->active = true;
  Step(6);
  EXPECT_THAT(Listed(), ElementsAre(T("Chest")));
}

TEST_F(TargetLocking, ExplosiveModeRecordsTheLastPointHit) {
  ray->explosive = true;
  auto* front = static_cast<TestArrow*>(quiver->Arrows().front().Get());
  // The point form fires without any target, so a release before the first hit sends the arrow to
  // the initial point, the origin.
  ray->Shoot();  // nothing hit yet in this scene
  EXPECT_THAT(front->pointShots, ElementsAre(Vector3(0.0f)));

  AimAt("Chest");
  Step();
  const Vector3 hit = ray->explosivePosition;
  EXPECT_NEAR(hit.z, enemy.Centre("Chest").z - 0.12f, 0.02f);  // the chest's front face
  EXPECT_FALSE(ray->currentLockedPart) << "no hold timing in explosive mode";
  AimAtSky();
  Step(3);
  // Fetched again because the first shot used up the earlier front arrow.
  auto* second = static_cast<TestArrow*>(quiver->Arrows().front().Get());
  // Looking at the sky does not clear the recorded point, so the shot goes to the last surface the
  // ray met.
  ray->Shoot();
  EXPECT_THAT(second->pointShots, ElementsAre(hit));
  EXPECT_FALSE(enemy.Part("Chest")->locked);
}

TEST_F(TargetLocking, TheLimbRootIsTheTopOfTheRunOfSameTaggedBones) {
  GameObject* chest = world.CreateGameObject("C");
  chest->tag = "Chest";
  GameObject* upper = world.CreateGameObject("A1", chest->transform());
  upper->tag = "Arm";
  GameObject* lower = world.CreateGameObject("A2", upper->transform());
  lower->tag = "Arm";
  // From A2 the climb goes to A1, which has the same tag, and stops there because the next parent
  // is tagged Chest.
  EXPECT_EQ(ray->GetParentBodypart(lower), upper->transform());
  EXPECT_EQ(ray->GetParentBodypart(upper), upper->transform());
  EXPECT_EQ(ray->GetParentBodypart(chest), chest->transform()) << "no parent: itself";
  EXPECT_EQ(Log::CountContaining("[warning]"), 0);

  chest->tag = "Arm";  // every ancestor up to the scene root carries the tag
  EXPECT_EQ(ray->GetParentBodypart(lower), chest->transform());
  // Running out of parents while the tag still matches is reported, since no bone with another tag
  // ended the limb. The root is returned all the same.
  EXPECT_EQ(Log::CountContaining("[warning] CrosshairRaycast on 'Crosshair'"), 1);

  // A cut limb lies loose at the scene root: found without a word.
  GameObject* loose = world.CreateGameObject("Arm.R");
  loose->tag = "Arm";
  GameObject* hand = world.CreateGameObject("Hand.R", loose->transform());
  hand->tag = "Arm";
  // The taken flag tells a cut limb from a badly tagged skeleton: both climbs end at the scene
  // root, but this one adds no warning and the count stays at one.
  loose->AddComponent<Bodypart>()->taken = true;
  EXPECT_EQ(ray->GetParentBodypart(hand), loose->transform());
  EXPECT_EQ(Log::CountContaining("[warning] CrosshairRaycast on 'Crosshair'"), 1);
}

}  // namespace
