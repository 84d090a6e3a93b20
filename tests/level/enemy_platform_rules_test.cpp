// The enemy platform's own rules in a bare world: which win checks it
// accepts and when it scans, the relay to a boss platform, the look-at
// choice, activation and loss, and what the lost wall lets through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMove.h"
#include "level/EnemyManager.h"
#include "level/LostWall.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace sk;

namespace {

// Frames of a quarter second keep game time exact in binary.
constexpr float kQuarter = 0.25f;

// The controller is built once, by a lambda called on the spot, and shared by all enemies; it is
// const, so no test can change it for another.
std::shared_ptr<const AnimatorController> Controller() {
  static auto c = [] {
    auto ctl = std::make_shared<AnimatorController>();
    for (const char* t : {"idle", "walk", "attack"})
      ctl->parameters.push_back({t, ParameterType::Trigger, 0});
    // The single state has no clip and no transitions are added, so an attack trigger that was set
    // can still be read seconds later.
    ctl->states.push_back({"idle", nullptr, 1.0f});
    return ctl;
  }();
  return c;
}

// A bone with a kinematic body, a box and a Bodypart: it follows the walking root.
GameObject* AddBone(World& w, Transform* parent, const char* name, const char* tag, Vector3 local) {
  GameObject* bone = w.CreateGameObject(name, parent);
  bone->tag = tag;
  bone->transform()->SetLocalPosition(local);
  bone->AddComponent<Rigidbody>()->isKinematic = true;
  bone->AddComponent<BoxCollider>()->size = Vector3(0.3f);
  bone->AddComponent<Bodypart>();
  return bone;
}

struct Bare {
  World world;
  Bare() { PhysicsWorld::Of(world); }

  // The wall is a trigger, so enemies walk into it instead of being stopped by it. It is 0.5 deep
  // around z = 2, which makes it span 1.75 to 2.25, and 10 wide, so enemies arriving side by side
  // all meet it.
  EnemyManager* AddPlatform(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    auto* p = go->AddComponent<EnemyManager>();
    GameObject* wall = world.CreateGameObject("LostWall", go->transform());
    wall->transform()->SetPosition(Vector3(0, 1, 2));
    auto* box = wall->AddComponent<BoxCollider>();
    box->size = Vector3(10, 3, 0.5f);
    box->isTrigger = true;
    wall->AddComponent<LostWall>();
    p->lostWall = wall->transform();
    return p;
  }
  // An enemy of the template's shape: hips (child 1, 0) with the bones asked for.
  Enemy* AddEnemy(EnemyManager* platform, float z,
                  std::vector<const char*> bones = {"Chest", "UpperLeg.L"}) {
    // The order of the children matters: Shadow is child 0, the ragdoll child 1 and the hips its
    // first child. BoneOf walks exactly that path.
    GameObject* root = world.CreateGameObject("Enemy", platform->transform());
    root->tag = "Enemy";
    root->transform()->SetPosition(Vector3(0, 0, z));
    world.CreateGameObject("Shadow", root->transform());
    GameObject* hips = world.CreateGameObject(
        "Hips", world.CreateGameObject("Ragdoll", root->transform())->transform());
    hips->tag = "Hips";
    hips->transform()->SetLocalPosition(Vector3(0, 1, 0));
    for (const char* b : bones) {
      const std::string n = b;
      // Chest and Head are tagged with their own names, UpperLeg.L becomes Leg, and whatever else
      // is asked for, such as Arm.L, becomes Arm.
      const char* tag = n == "Chest" || n == "Head"   ? b
                        : n.rfind("UpperLeg", 0) == 0 ? "Leg"
                                                      : "Arm";
      // The hips are 1 above the root, so a chest sits at 1.3 and other bones at 0.7, both within
      // the lost wall's height of -0.5 to 2.5.
      AddBone(world, hips->transform(), b, tag, Vector3(0, n == "Chest" ? 0.3f : -0.3f, 0));
    }
    GameObject* character = world.CreateGameObject("Character", root->transform());
    auto* anim = character->AddComponent<Animator>();
    anim->controller = Controller();
    root->AddComponent<EnemyMove>()->speed = 3.0f;
    auto* e = root->AddComponent<Enemy>();
    e->anim = anim;
    return e;
  }
  void Seconds(float s) {
    // Runs whole quarter-second frames: 0.75 gives three, 2.0 gives eight. The small margin
    // prevents an extra frame from rounding, and a length that is no multiple of a quarter is
    // rounded up.
    for (float t = 0; t < s - 1e-4f; t += kQuarter) world.Frame(kQuarter);
  }
  float Now() const { return world.time().time(); }
};

Transform* BoneOf(Enemy* e, const char* name) {
  return e->transform()->GetChild(1)->GetChild(0)->Find(name);
}

// A boss platform as far as the relay cares: it records the checks it gets.
class RecordingBoss : public Platform {
 public:
  // Both lists grow in the same call, so entry i of one belongs to entry i of the other.
  std::vector<float> checks;
  std::vector<float> checkTimes;
  Transform* GetLookAtTarget() override { return nullptr; }
  Transform* GetLostWall() override { return nullptr; }
  void Activate() override {}
  PathCreator* GetRouteCurve() override { return nullptr; }
  void DelayedCheckWin(float id) override {
    checks.push_back(id);
    checkTimes.push_back(world().time().time());
  }
  void Lost() override {}
  void Lost(GameObject*) override {}
  GameObject* GetGameObject() override { return gameObject(); }
  void StartSwitchingPlatform() override {}
  void StopSwitchingPlatform() override {}
  Transform* GetForward() override { return nullptr; }
};

}  // namespace

// The returned value and the stamp are checked apart, because a false result has two meanings: the
// check was turned away and left the stamp alone, or it scanned, stamped the time and found an
// enemy up.
TEST(EnemyPlatformRules, CheckWinScansAtMostOnceASecondForItsOwnIdentity) {
  enum Id { Zero, Own, Other };
  struct Case {
    const char* name;
    Id id;
    float sinceLastScan;
    int activeEnemies;  // of two
    bool result;
    bool scanned;
  };
  const Case cases[] = {
      {"own identity, all down", Own, 2.0f, 0, true, true},
      {"identity 0 means whoever receives it", Zero, 2.0f, 0, true, true},
      {"another platform's identity", Other, 2.0f, 0, false, false},
      {"within a second of the last scan", Own, 0.75f, 0, false, false},
      {"exactly a second after it", Own, 1.0f, 0, true, true},
      {"one enemy still up", Own, 2.0f, 1, false, true},
      {"both up", Zero, 2.0f, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bare b;
    EnemyManager* p = b.AddPlatform("Platform 0");
    EnemyManager* other = b.AddPlatform("Platform 1");
    Enemy* e1 = b.AddEnemy(p, 10);
    Enemy* e2 = b.AddEnemy(p, 12);
    b.Seconds(kQuarter);
    // Starting the platform already sets the stamp, so the one second gate counts from there
    // although no check has been made.
    const float started = p->LastCheckTime();  // set when the platform started
    // A count of 1 leaves the first enemy up, 2 leaves both.
    e1->active = c.activeEnemies > 0;
    e2->active = c.activeEnemies > 1;
    b.Seconds(c.sinceLastScan);
    // Exact equality is possible because quarter-second steps add up without rounding; the case at
    // exactly one second depends on it.
    ASSERT_EQ(b.Now() - started, c.sinceLastScan);
    const float id = c.id == Zero  ? 0.0f
                     : c.id == Own ? p->gameObject()->GetInstanceIDFloat()
                                   : other->gameObject()->GetInstanceIDFloat();
    const float before = p->LastCheckTime();
    EXPECT_EQ(p->CheckWin(id), c.result);
    EXPECT_EQ(p->LastCheckTime(), c.scanned ? b.Now() : before);
  }
}

TEST(EnemyPlatformRules, ASecondOfFramesAfterAScanAlwaysScansAgainHoweverTheClockRounds) {
  // A kill asked for in the very frame of a scan that saw its enemy still up
  // is checked a second later; dropping that check left levels that never end.
  Bare b;
  EnemyManager* p = b.AddPlatform("Platform 0");
  b.AddEnemy(p, 10);
  b.Seconds(1.5f);
  p->CheckWin(0.0f);
  std::vector<float> dropped;
  for (int second = 0; second < 60; ++second) {
    // A sixtieth of a second has no exact binary form, so 60 such frames may add up to slightly
    // less than 1. A gate comparing with a bare 1.0 could then drop a check that is due, and 60
    // rounds at growing clock values try many such sums.
    for (int frame = 0; frame < 60; ++frame) b.world.Frame(1.0f / 60.0f);
    const float last = p->LastCheckTime();
    p->CheckWin(0.0f);
    // An unchanged stamp means that the check was turned away.
    if (p->LastCheckTime() == last) dropped.push_back(b.Now());
  }
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(dropped.empty()) << dropped.size()
                               << " scans dropped, the first at t = " << dropped.front();
}

TEST(EnemyPlatformRules, AnEmptyPlatformIsClear) {
  Bare b;
  EnemyManager* p = b.AddPlatform("Platform 0");
  // The wait gets past the gate that opened with the platform's start; without it the check would
  // be refused rather than answered.
  b.Seconds(1.5f);
  EXPECT_TRUE(p->CheckWin(0.0f));
}

TEST(EnemyPlatformRules, TwoKillsHalfASecondApartGiveOneScanThatClearsThePlatform) {
  Bare b;
  EnemyManager* p = b.AddPlatform("Platform 0");
  Enemy* first = b.AddEnemy(p, 10);
  Enemy* last = b.AddEnemy(p, 12);
  b.Seconds(kQuarter);
  p->Activate();
  b.Seconds(4.0f);  // started long before
  const float t0 = b.Now();
  first->DropDead();
  p->DelayedCheckWin(0.0f);
  b.Seconds(0.5f);
  last->DropDead();
  p->DelayedCheckWin(0.0f);
  b.Seconds(0.25f);
  // At t0 + 0.75 both enemies are down, yet nothing is won: a kill alone does not clear the
  // platform, only the scan that follows does.
  EXPECT_FALSE(p->IsWon());
  b.Seconds(0.25f);  // t0 + 1: the first request's scan sees both down
  EXPECT_TRUE(p->IsWon());
  EXPECT_EQ(p->LastCheckTime(), t0 + 1.0f);
  b.Seconds(1.0f);  // the second request's scan at t0 + 1.5 fell within the second
  EXPECT_EQ(p->LastCheckTime(), t0 + 1.0f);
  // Won: further requests start nothing.
  p->DelayedCheckWin(0.0f);
  b.Seconds(1.5f);
  EXPECT_EQ(p->LastCheckTime(), t0 + 1.0f);
}

// A check lost to travel is not kept for later. The platform stays unwon, even with its one enemy
// down, until a new request arrives.
TEST(EnemyPlatformRules, AChecksDroppedDuringTravelIsNotRepeated) {
  struct Case {
    const char* name;
    bool switchBeforeRequest;  // else during the request's wait
  };
  for (const Case& c :
       {Case{"refused while travelling", true}, Case{"dropped after its wait", false}}) {
    SCOPED_TRACE(c.name);
    Bare b;
    EnemyManager* p = b.AddPlatform("Platform 0");
    Enemy* e = b.AddEnemy(p, 10);
    b.Seconds(2.0f);
    e->DropDead();
    // In this case travel has begun when the request comes in; in the other it begins halfway
    // through the request's one second wait.
    if (c.switchBeforeRequest) p->StartSwitchingPlatform();
    p->DelayedCheckWin(0.0f);
    if (!c.switchBeforeRequest) {
      b.Seconds(0.5f);
      p->StartSwitchingPlatform();
    }
    // This second carries the clock past the moment the waiting check was due, while the platform
    // is still travelling.
    b.Seconds(1.0f);
    p->StopSwitchingPlatform();
    // Read after travel has ended, so the comparison holds whatever the stop itself does to the
    // stamp.
    const float lastScan = p->LastCheckTime();
    b.Seconds(3.0f);
    EXPECT_FALSE(p->IsWon());
    EXPECT_EQ(p->LastCheckTime(), lastScan);  // no scan ran for the dropped check
    p->DelayedCheckWin(0.0f);                 // the next kill's request
    b.Seconds(1.0f);
    EXPECT_TRUE(p->IsWon());
  }
}

// Every parent here carries the same recording component, so the name alone decides: it must
// contain BossPlatform, in that spelling and case, at any place.
TEST(EnemyPlatformRules, BelowABossPlatformEveryCheckIsRelayedAtOnce) {
  struct Case {
    const char* parent;
    bool relayed;
  };
  const Case cases[] = {{"BossPlatform", true},
                        {"BossPlatform 2", true},
                        {"The BossPlatform(1)", true},
                        {"Boss Platform", false},
                        {"bossplatform", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent);
    Bare b;
    GameObject* boss = b.world.CreateGameObject(c.parent);
    auto* rec = boss->AddComponent<RecordingBoss>();
    EnemyManager* spawner = b.AddPlatform("Spawner", boss->transform());
    Enemy* e = b.AddEnemy(spawner, 10);
    b.Seconds(2.0f);
    e->DropDead();
    const float t = b.Now();
    // 42 stands for an identity the relay does not own; it must be passed on unjudged. Where
    // nothing is relayed, the spawner turns it away and wins by the request with 0 that follows.
    spawner->DelayedCheckWin(42.0f);
    spawner->DelayedCheckWin(0.0f);
    b.Seconds(1.5f);
    if (c.relayed) {
      EXPECT_EQ(rec->checks, (std::vector<float>{42.0f, 0.0f}));
      // Both calls arrive at time t itself, so the relay adds no delay of its own and leaves the
      // waiting to the boss.
      EXPECT_EQ(rec->checkTimes, (std::vector<float>{t, t}));
      EXPECT_FALSE(spawner->IsWon());
    } else {
      EXPECT_TRUE(rec->checks.empty());
      EXPECT_TRUE(spawner->IsWon());  // judged itself with identity 0
    }
  }
}

// Nearness is decided before the bone: the nearer enemy is chosen even if it has no chest and
// offers its left upper leg, while the farther one does have a chest.
TEST(EnemyPlatformRules, LookAtTargetIsTheNearestActiveEnemysChestOrLeftUpperLeg) {
  struct Spec {
    float z;
    bool active;
    std::vector<const char*> bones;
  };
  struct Case {
    const char* name;
    std::vector<Spec> enemies;
    int expectedEnemy;  // -1: none
    const char* expectedBone;
  };
  const std::vector<const char*> full = {"Chest", "UpperLeg.L"};
  const Case cases[] = {
      {"nearer second", {{10, true, full}, {5, true, full}}, 1, "Chest"},
      {"nearer first", {{5, true, full}, {10, true, full}}, 0, "Chest"},
      {"a tie keeps the first", {{5, true, full}, {5, true, full}}, 0, "Chest"},
      {"the nearer one is down", {{10, true, full}, {5, false, full}}, 0, "Chest"},
      {"no chest", {{10, true, full}, {5, true, {"UpperLeg.L"}}}, 1, "UpperLeg.L"},
      {"none active", {{10, false, full}, {5, false, full}}, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bare b;
    EnemyManager* p = b.AddPlatform("Platform 0");
    std::vector<Enemy*> enemies;
    for (const Spec& s : c.enemies) enemies.push_back(b.AddEnemy(p, s.z, s.bones));
    b.Seconds(kQuarter);
    // The flag is set directly instead of through the platform's Activate, so no enemy is sent
    // towards the wall and the distances stay as listed.
    for (size_t i = 0; i < enemies.size(); ++i) enemies[i]->active = c.enemies[i].active;
    Transform* expected =
        c.expectedEnemy < 0 ? nullptr : BoneOf(enemies[c.expectedEnemy], c.expectedBone);
    EXPECT_EQ(p->GetLookAtTarget(), expected);
  }
}

TEST(EnemyPlatformRules, ActivationWakesEveryEnemyBelowAndLossSettlesThem) {
  Bare b;
  EnemyManager* p = b.AddPlatform("Platform 0");
  Enemy* a = b.AddEnemy(p, 10);
  Enemy* c = b.AddEnemy(p, 12);
  // An enemy deeper below the platform is below it too.
  GameObject* group = b.world.CreateGameObject("Group", p->transform());
  Enemy* nested = b.AddEnemy(p, 14);
  // Moves the enemy one level down, which catches an activation that looks at direct children
  // alone.
  nested->transform()->SetParent(group->transform());
  b.Seconds(kQuarter);
  p->Activate();
  for (Enemy* e : {a, c, nested}) {
    EXPECT_TRUE(e->active);
    EXPECT_EQ(e->GetComponent<EnemyMove>()->target(), p->lostWall.Get());
  }
  b.Seconds(0.5f);
  p->Lost(c->gameObject());
  EXPECT_FALSE(a->GetComponent<EnemyMove>()->active);
  EXPECT_FALSE(nested->GetComponent<EnemyMove>()->active);
  // Losing with a culprit stops the movement of the others but keeps every enemy active; losing
  // without one, further down, deactivates them all, the culprit included.
  EXPECT_TRUE(c->GetComponent<EnemyMove>()->active);  // the culprit walks on
  for (Enemy* e : {a, c, nested}) EXPECT_TRUE(e->active);
  p->Lost();
  for (Enemy* e : {a, c, nested}) EXPECT_FALSE(e->active);
}

TEST(EnemyPlatformRules, TheLostWallTakesOnlyLivingArmsLegsAndChests) {
  struct Case {
    const char* name;
    const char* bone;  // the only bone the enemy has
    bool taken;
    bool enemyActive;
    bool loses;
  };
  const Case cases[] = {
      {"a walking enemy's chest", "Chest", false, true, true},
      {"a walking enemy's leg", "UpperLeg.L", false, true, true},
      {"an arm", "Arm.L", false, true, true},
      {"a cut-off arm", "Arm.L", true, true, false},
      {"a fallen enemy's chest", "Chest", false, false, false},
      {"a walking enemy's head", "Head", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bare b;
    EnemyManager* p = b.AddPlatform("Platform 0");
    Enemy* e = b.AddEnemy(p, 5, {c.bone});
    b.Seconds(kQuarter);
    p->Activate();
    // Set after Activate, which would otherwise switch the enemy on again. Only the Enemy flag
    // changes and EnemyMove keeps going, so even the fallen enemy's chest reaches the wall and is
    // turned away there.
    e->active = c.enemyActive;
    BoneOf(e, c.bone)->gameObject()->GetComponent<Bodypart>()->taken = c.taken;
    auto* anim = e->anim.Get();
    // At 3 units per second a quarter-second frame covers 0.75, so the enemy goes from 5 through
    // 4.25, 3.5 and 2.75 to 2.0 in four frames; two seconds leave four more for the wall to react.
    b.Seconds(2.0f);  // walks 3 units/s into the wall at z = 2
    auto* wall = p->lostWall->gameObject()->GetComponent<LostWall>();
    EXPECT_EQ(wall->IsDone(), c.loses);
    // Speed 0 is the mark of an enemy stopped by the wall; one the wall ignores keeps the 3 it was
    // given.
    EXPECT_EQ(e->GetComponent<EnemyMove>()->speed, c.loses ? 0.0f : 3.0f);
    EXPECT_EQ(anim->IsTriggerSet("attack"), c.loses);
    // Whether stopped or not, it went into the wall (it keeps walking into its target).
    EXPECT_NEAR(e->transform()->position().z, 2.0f, 0.25f);
  }
}

TEST(EnemyPlatformRules, TheLostWallActsOnce) {
  Bare b;
  EnemyManager* p = b.AddPlatform("Platform 0");
  Enemy* first = b.AddEnemy(p, 4, {"Chest"});
  Enemy* second = b.AddEnemy(p, 6, {"Chest"});
  // Three units to the side, the second enemy has about 5 units to go (3 across, 4 along) and
  // arrives after the first, which has 2. Three seconds at speed 3 are enough for both.
  second->transform()->SetPosition(Vector3(3, 0, 6));
  b.Seconds(kQuarter);
  p->Activate();
  b.Seconds(3.0f);
  EXPECT_EQ(first->GetComponent<EnemyMove>()->speed, 0.0f);
  // The second enemy also reaches the wall, but the wall has already acted, so its speed and its
  // attack trigger stay untouched.
  EXPECT_EQ(second->GetComponent<EnemyMove>()->speed, 3.0f);
  EXPECT_FALSE(second->anim->IsTriggerSet("attack"));
}
