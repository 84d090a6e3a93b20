// Falling pieces that knock enemies down, and blinking material slots.
#include <gtest/gtest.h>

#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "props/Blinker.h"
#include "props/FallingPlatform.h"
#include "props/props_fixture.h"

using namespace sk;
using namespace propstest;

namespace {

// The current platform, counting the win checks it is asked for.
class CountingPlatform : public Platform {
 public:
  int checks = 0;
  // Starts at a value the test does not expect, so that an identity of 0 proves a call was made.
  float lastIdentity = -1.0f;
  Transform* GetLookAtTarget() override { return nullptr; }
  Transform* GetLostWall() override { return nullptr; }
  void Activate() override {}
  PathCreator* GetRouteCurve() override { return nullptr; }
  void DelayedCheckWin(float id) override {
    ++checks;
    lastIdentity = id;
  }
  void Lost() override {}
  void Lost(GameObject*) override {}
  GameObject* GetGameObject() override { return gameObject(); }
  void StartSwitchingPlatform() override {}
  void StopSwitchingPlatform() override {}
  Transform* GetForward() override { return nullptr; }
};

// The position is set after parenting and in world space, so a bone's height does not depend on
// its parent. A null parent makes the ball a root.
GameObject* Ball(World& w, const std::string& name, Transform* parent, Vector3 pos,
                 bool kinematic) {
  GameObject* go = w.CreateGameObject(name, parent);
  go->transform()->SetPosition(pos);
  go->AddComponent<SphereCollider>()->radius = 0.15f;
  go->AddComponent<Rigidbody>()->isKinematic = kinematic;
  return go;
}

// A level with one platform, a lethal piece at the floor and an enemy whose
// hips hang far above it, with a leg bone below the hips.
struct FallScene {
  PropsWorld w;
  CountingPlatform* platform = nullptr;
  Enemy* enemy = nullptr;
  GameObject* hips = nullptr;
  GameObject* leg = nullptr;
  GameObject* crate = nullptr;  // a loose prop, no enemy above it

  // Exactly one of the two bones is dynamic and starts at height 1, while the other is kinematic
  // at height 6. The flag thus decides whether the hips or the leg touches the piece.
  explicit FallScene(bool hipsFalls) {
    World& world = w.world;
    GameObject* level = world.CreateGameObject("Level");
    auto* pm = level->AddComponent<PlatformManager>();
    platform =
        world.CreateGameObject("Platform 0", level->transform())->AddComponent<CountingPlatform>();
    // The win check travels from the GameManager to its PlatformManager and on to the platform
    // below it, so all three have to be in place.
    world.CreateGameObject("GameManager")->AddComponent<GameManager>()->PlatformManager = pm;

    GameObject* piece = world.CreateGameObject("Log");
    // Centred on the origin, the box has its top at 0.25, and a ball of radius 0.15 comes to rest
    // on it at about 0.4.
    piece->AddComponent<BoxCollider>()->size = Vector3(20.0f, 0.5f, 20.0f);
    piece->AddComponent<FallingPlatform>();

    GameObject* root = world.CreateGameObject("Enemy");
    root->tag = "Enemy";
    enemy = root->AddComponent<Enemy>();
    // Set by hand, so that a later false can be put down to the hit.
    enemy->active = true;
    world.CreateGameObject("Shadow", root->transform());
    GameObject* ragdoll = world.CreateGameObject("Ragdoll", root->transform());
    // The one that falls touches the piece; the other is held up.
    hips = Ball(world, "Hips", ragdoll->transform(), Vector3(0, hipsFalls ? 1.0f : 6.0f, 0),
                !hipsFalls);
    hips->tag = "Hips";
    // Two units to the side of the hips, and five from the crate, so that the balls meet the piece
    // and not one another.
    leg = Ball(world, "UpperLeg.L", hips->transform(), Vector3(2, hipsFalls ? 6.0f : 1.0f, 0),
               hipsFalls);
    leg->tag = "Leg";
    crate = Ball(world, "Crate", nullptr, Vector3(-3, 1.0f, 0), false);
  }
};

TEST(FallingPlatform, ABoneBelowTheHipsKnocksItsEnemyDownAndAsksForAWinCheck) {
  FallScene s(false);
  // A fall of 0.6 takes well under a second; 1.5 s leave time for the contact to be handled.
  s.w.Frames(90);
  EXPECT_FALSE(s.enemy->active);
  // Only a lower bound, since one landing may touch the piece more than once.
  EXPECT_GE(s.platform->checks, 1);
  EXPECT_EQ(s.platform->lastIdentity, 0.0f) << "no identity: the current platform checks itself";

  // Down already, touching again: down again, and another check.
  const int checks = s.platform->checks;
  s.enemy->active = true;
  // Lifting the leg ends the old contact and clearing its velocity gives a clean drop, so the
  // piece is touched anew.
  s.leg->transform()->SetPosition(Vector3(2, 1.5f, 0));
  s.leg->GetComponent<Rigidbody>()->SetVelocity(Vector3(0.0f));
  s.w.Frames(90);
  EXPECT_FALSE(s.enemy->active);
  EXPECT_GT(s.platform->checks, checks);
}

// From the hips the search begins at the ragdoll and finds no hips above it; the crate has no
// parent at all. Neither may knock the enemy down.
TEST(FallingPlatform, TheHipsThemselvesAndLooseProps) {
  FallScene s(true);
  s.w.Frames(90);
  // Without these two height checks the test would also pass if nothing had ever touched the
  // piece. The resting height of about 0.4 lies clearly below 0.6.
  EXPECT_LT(s.hips->transform()->position().y, 0.6f) << "the hips did land on the piece";
  EXPECT_LT(s.crate->transform()->position().y, 0.6f) << "so did the crate";
  EXPECT_TRUE(s.enemy->active) << "the search starts at the touching bone's parent";
  EXPECT_EQ(s.platform->checks, 0);
}

// Blinker: counts the changes of the blinking slot, frame by frame.
struct BlinkCase {
  const char* name;
  float blinkTime;
  float interval;
  float runSeconds;
  int changes;
  // Looked at only when changes are expected; otherwise the slot still holds its first material.
  bool endsOn;
};

class BlinkerRun : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(BlinkerRun, ChangesItsSlotForItsTotalTime) {
  const BlinkCase bc = GetParam();
  PropsWorld w;
  MaterialRef base = MakeMaterial("base"), on = MakeMaterial("on"), off = MakeMaterial("off");
  GameObject* go = w.world.CreateGameObject("Lamp");
  auto* mr = go->AddComponent<MeshRenderer>();
  // Three slots with the blinking one in the middle, so that a wrong index shows up on either
  // side.
  mr->SetMaterials({base, base, base});
  auto* blinker = go->AddComponent<Blinker>();
  blinker->indexOfToBeBlinkedMaterial = 1;
  blinker->blinkTime = bc.blinkTime;
  blinker->secondsBetweenBlinks = bc.interval;
  blinker->materialOn = on;
  blinker->materialOff = off;
  int changes = 0;
  // The slot starts with a third material, so the first switch to "on" counts as a change.
  MaterialRef last = base;
  // Adding one half rounds to the nearest frame, so a product slightly below a whole number does
  // not lose one.
  const int frames = static_cast<int>(bc.runSeconds * 60.0f + 0.5f);
  for (int i = 0; i < frames; ++i) {
    w.world.Frame(kFrame);
    // Sampled after each single frame; with larger steps two switches could cancel out and go
    // uncounted.
    const MaterialRef now = mr->GetMaterials()[1];
    if (now != last) ++changes;
    last = now;
    EXPECT_EQ(mr->GetMaterials()[0], base);
    EXPECT_EQ(mr->GetMaterials()[2], base);
  }
  EXPECT_EQ(changes, bc.changes);
  if (bc.changes > 0) {
    EXPECT_EQ(last, bc.endsOn ? on : off);
  }
}

// The interval is taken off the time after each wait. With 2.5 s the slot turns on at 0 s, off at
// 1 s with 1.5 left and on at 2 s with 0.5 left, then ends below zero: three changes, ending on.
// 60 s give changes at 0 to 59 s, the last one off. An interval of zero takes nothing off, so all
// 120 frames change the slot.
INSTANTIATE_TEST_SUITE_P(Blinks, BlinkerRun,
                         ::testing::Values(BlinkCase{"TimeZero", 0.0f, 1.0f, 3.0f, 0, false},
                                           BlinkCase{"TimeNegative", -1.0f, 1.0f, 3.0f, 0, false},
                                           BlinkCase{"TwoAndAHalfSeconds", 2.5f, 1.0f, 6.0f, 3,
                                                     true},
                                           BlinkCase{"Defaults", 60.0f, 1.0f, 62.0f, 60, false},
                                           // Every frame, for as long as it runs.
                                           BlinkCase{"IntervalZero", 1.0f, 0.0f, 2.0f, 120, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// If the total were copied at the start, the slot would go off at 1 s, on at 2 s and off at 3 s,
// and would be off at the end of these 3.5 s. Staying on shows that the shortened time was used.
TEST(Blinker, TheRemainingTimeIsReadBeforeEveryChange) {
  PropsWorld w;
  MaterialRef on = MakeMaterial("on"), off = MakeMaterial("off");
  GameObject* go = w.world.CreateGameObject("Lamp");
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->SetMaterials({off});
  auto* blinker = go->AddComponent<Blinker>();
  blinker->blinkTime = 10.0f;
  blinker->materialOn = on;
  blinker->materialOff = off;
  w.Frames(30);  // "on" at 0 s
  EXPECT_TRUE(blinker->isOn());
  blinker->blinkTime = 0.5f;  // after the wait: 0.5 - 1 <= 0, the end
  w.Frames(180);
  EXPECT_TRUE(blinker->isOn());
  EXPECT_EQ(mr->GetMaterials()[0], on);
}

}  // namespace
