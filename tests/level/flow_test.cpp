// The level controller in the real game scene: template choice, aiming mode,
// travel between platforms, win and loss, the loss camera.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aim/ArrowsManager.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "audio/AudioManager.h"
#include "game_scene.h"
#include "level/GameManager.h"
#include "level/PlatformManager.h"
#include "level/Player.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/path/PathCreator.h"
#include "platform/ui/Ui.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"
#include "services/Admob.h"

using namespace sk;
using namespace leveltest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class LevelFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    Log::StartCapture();
  }
  void TearDown() override {
    Log::StopCapture();
    Log::SetQuiet(false);
  }
  // The three names differ so that a test can tell from the created object which index was picked.
  static std::vector<TemplateRef> ThreeLevels() {
    return {GameScene::TestLevel("Level A"), GameScene::TestLevel("Level B"),
            GameScene::TestLevel("Level C")};
  }
  // Counts over everything captured so far, so tests that build several scenes clear the capture
  // at the start of each case.
  static int Warnings() { return Log::CountContaining("[warning]"); }
};

// RunUntil looks at its condition after whole frames, so a measured time can be off by about a
// frame. One and a half frames at 60 per second is 0.025 s: an expected 1.0 accepts 0.975 to
// 1.025.
constexpr double kFrameSlack = 1.5 / 60.0;

TEST_F(LevelFlow, SavedLevelPicksTheTemplateAndNamesItInTheStartEvent_NegativeOnesToo) {
  struct Case {
    int level;
    const char* created;
    const char* event;
  };
  // The template index is the saved level modulo 3, brought into 0..2. 4 gives 1 and 8 gives 2. In
  // C++ -1 % 3 is -1, so 3 is added to reach 2. INT32_MIN leaves -2, which becomes 1, and must not
  // be negated on the way because that overflows. The event carries the index, not the saved
  // level: 4 is reported as LEVEL_START_1.
  for (const Case& c :
       {Case{0, "Level A (Clone)", "LEVEL_START_0"}, Case{4, "Level B (Clone)", "LEVEL_START_1"},
        Case{8, "Level C (Clone)", "LEVEL_START_2"},
        // A damaged save's negative level still plays, counted round from the last template.
        Case{-1, "Level C (Clone)", "LEVEL_START_2"}, Case{-3, "Level A (Clone)", "LEVEL_START_0"},
        Case{INT32_MIN, "Level B (Clone)", "LEVEL_START_1"}}) {
    SCOPED_TRACE(c.level);
    Log::ClearCaptured();
    GameScene s(ThreeLevels(), c.level);
    s.Frames(1);
    GameObject* level = s.world.Find(c.created);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->transform()->position(), Vector3(0.0f));
    EXPECT_EQ(s.pm()->gameObject(), level);
    EXPECT_EQ(s.gm()->PlatformManager.Get(), s.pm());
    // Exactly one event is expected, which holds because every GameScene writes to its own new
    // folder and sees nothing from the case before.
    EXPECT_THAT(s.Events(), ElementsAre(c.event));
    EXPECT_TRUE(Log::Contains("[info] EventRecorded"));
    EXPECT_EQ(Warnings(), 0);
  }
}

TEST_F(LevelFlow, OnlyACapitalBossInTheNameSwitchesToExplosiveArrowsBeforeTheQuiverStarts) {
  struct Case {
    const char* name;
    bool explosive;
  };
  // These two empty levels are never played. They serve as two distinct templates, so that
  // comparing arrowPrefab shows which one was taken.
  auto impale = CodeLevel("impaling arrow", {});
  auto boom = CodeLevel("explosive arrow", {});
  // The match is a case-sensitive search for "Boss" anywhere in the name: "The BossPlatform Run"
  // counts, while "boss level" and "BOSS" do not.
  for (const Case& c : {Case{"Boss Level", true}, Case{"The BossPlatform Run", true},
                        Case{"boss level", false}, Case{"BOSS", false}, Case{"Level", false}}) {
    SCOPED_TRACE(c.name);
    Log::ClearCaptured();
    GameScene s({GameScene::TestLevel(c.name)});
    // The prefabs have to be set before the first frame, because that is when the level starts and
    // the quiver picks its arrow.
    s.arrows()->impaleArrowPrefab = impale;
    s.arrows()->explosiveArrowPrefab = boom;
    s.Frames(1);
    EXPECT_EQ(s.raycast()->explosive, c.explosive);
    EXPECT_EQ(s.arrows()->explosive, c.explosive);
    // The quiver chose its arrow after the switch.
    EXPECT_EQ(s.arrows()->arrowPrefab, c.explosive ? boom : impale);
    EXPECT_EQ(Log::CountContaining("[info] NON EXPLOSIVE"), c.explosive ? 0 : 1);
  }
}

TEST_F(LevelFlow, ThreePlatformsTravelTravelThenWin) {
  GameScene s({GameScene::TestLevel()}, 3, 120);
  s.Frames(1);
  GameManager* gm = s.gm();
  Player* player = s.player();
  ASSERT_EQ(s.pm()->Platforms().size(), 3u);
  TestPlatform* p[3] = {s.platform(0), s.platform(1), s.platform(2)};
  EXPECT_EQ(p[0]->activations, 1);
  EXPECT_EQ(p[1]->activations + p[2]->activations, 0);
  EXPECT_EQ(s.vcam()->LookAt.Get(), p[0]->GetForward());
  EXPECT_EQ(s.vcam()->composer().deadZoneWidth, 0.0f);
  // While playing, every frame puts the dead zone back to nothing.
  s.vcam()->composer().deadZoneWidth = 0.4f;
  s.vcam()->composer().deadZoneHeight = 0.3f;
  s.Frames(1);
  EXPECT_EQ(s.vcam()->composer().deadZoneWidth, 0.0f);
  EXPECT_EQ(s.vcam()->composer().deadZoneHeight, 0.0f);
  EXPECT_TRUE(s.crosshair()->active);

  int children[3];
  // The counts are taken before any ride, to show later that arrival empties the platform left
  // behind and leaves the new one whole.
  for (int i = 0; i < 3; ++i) children[i] = p[i]->transform()->childCount();
  EXPECT_THAT(children, ::testing::Each(::testing::Gt(0)));

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    s.ClearCurrent();
    // ClearCurrent starts the test platform's own 1 s wait. When that ends, CheckWin switches the
    // level controller off, and the player sets off 0.1 s later, about 1.1 s after the clearing.
    EXPECT_NEAR(s.RunUntil([&] { return !gm->active; }, 2.0), 1.0, kFrameSlack);
    EXPECT_FALSE(player->active);
    EXPECT_NEAR(s.RunUntil([&] { return player->active; }, 1.0), 0.1, kFrameSlack);
    ASSERT_NE(p[k]->GetRouteCurve(), nullptr);
    EXPECT_EQ(player->routeCurve.Get(), p[k]->GetRouteCurve());
    const Vector3 end = p[k]->GetRouteCurve()->path().vertices().back();
    EXPECT_EQ(s.pm()->currentIndex, k + 1);
    EXPECT_EQ(p[k + 1]->activations, 1);
    EXPECT_FALSE(s.crosshair()->active);
    for (TestPlatform* q : p) EXPECT_TRUE(q->switchingPlatform);

    // A win check asked for during the ride is refused, and not repeated after arrival.
    p[k + 1]->cleared = true;
    p[k + 1]->DelayedCheckWin(0.0f);
    p[k + 1]->cleared = false;
    EXPECT_EQ(p[k + 1]->checksIgnored, 1);

    ASSERT_GT(s.RunUntil([&] { return !player->active; }, 10.0), 0.0);
    EXPECT_EQ(player->transform()->position(), end);
    EXPECT_NEAR(end.z, p[k + 1]->transform()->position().z, 1e-4f);
    EXPECT_TRUE(s.crosshair()->active);
    for (TestPlatform* q : p) EXPECT_FALSE(q->switchingPlatform);
    // Only the platform just left is cleared away, and only its children.
    EXPECT_EQ(p[k]->transform()->childCount(), 0);
    EXPECT_TRUE(s.world.Find(p[k]->gameObject()->name));
    EXPECT_EQ(p[k + 1]->transform()->childCount(), children[k + 1]);
    EXPECT_FALSE(gm->active);
    // The controller comes back 0.3 s after arrival, later than the crosshair, and from then on
    // the camera looks at the new platform's Forward again.
    EXPECT_NEAR(s.RunUntil([&] { return gm->active; }, 1.0), 0.3, kFrameSlack);
    EXPECT_EQ(s.vcam()->LookAt.Get(), p[k + 1]->GetForward());
  }
  // RunUntil returns -1 when its condition never came true, so for 2 s the last platform is
  // neither left nor won without being cleared.
  EXPECT_EQ(s.RunUntil([&] { return s.pm()->currentIndex != 2 || gm->IsWon(); }, 2.0), -1.0);

  s.ClearCurrent();
  EXPECT_NEAR(s.RunUntil([&] { return gm->IsWon(); }, 2.0), 1.0, kFrameSlack);
  EXPECT_FALSE(s.crosshair()->active);
  EXPECT_TRUE(s.world.Find("Win FX Left"));
  EXPECT_TRUE(s.world.Find("Win FX Right"));
  EXPECT_FALSE(s.ui()->winPanel->gameObject()->activeSelf());
  // The panel opens a second after the win itself, so it is still closed in the check just before.
  EXPECT_NEAR(s.RunUntil([&] { return s.ui()->winPanel->gameObject()->activeSelf(); }, 2.0), 1.0,
              kFrameSlack);
  // The scene began with level 3, and the win moves the save on by one.
  EXPECT_EQ(SaveData::data.currentLevel, 4);
  EXPECT_EQ(s.pm()->currentIndex, 2);
  EXPECT_FALSE(gm->IsLost());
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(LevelFlow, LossDuringTheRideEndsTheLevelButTheRideStillArrives) {
  // Saved level 4 with three templates plays index 1, hence the suffix _1 on both events below.
  GameScene s(ThreeLevels(), 4);
  s.Frames(1);
  GameManager* gm = s.gm();
  s.ClearCurrent();
  ASSERT_GT(s.RunUntil([&] { return s.player()->active; }, 2.0), 0.0);
  // Ten frames put the player well into the ride, with currentIndex already at 1.
  s.Frames(10);
  GameObject* enemy = s.MakeEnemy(Vector3(1, 1, 20));
  gm->Lost(enemy);
  EXPECT_TRUE(gm->IsLost());
  EXPECT_THAT(s.Events(), ElementsAre("LEVEL_START_1", "LEVEL_LOST_1"));
  EXPECT_TRUE(s.ui()->lostPanel->gameObject()->activeSelf());
  EXPECT_FALSE(s.crosshair()->active);
  // All three platforms hear of the loss, not just the current one, and once each.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.platform(i)->lostCalls, 1);
    EXPECT_EQ(s.platform(i)->lostEnemy, enemy);
  }
  Transform* target = s.world.Find("LostCameraTarget")->transform();
  EXPECT_EQ(s.vcam()->LookAt.Get(), target);

  // Once the level is lost, neither call may win it or move currentIndex on.
  gm->CheckWin();
  gm->Win();
  EXPECT_FALSE(gm->IsWon());
  EXPECT_EQ(s.pm()->currentIndex, 1);

  ASSERT_GT(s.RunUntil([&] { return !s.player()->active; }, 10.0), 0.0);
  EXPECT_TRUE(s.crosshair()->active);  // arrival turns aiming back on regardless
  // Half a second of frames gives the lost panel time to fade in fully and would let a per-frame
  // aim take the camera back.
  s.Frames(30);
  EXPECT_EQ(s.vcam()->LookAt.Get(), target);  // the per-frame aim has stopped
  EXPECT_NEAR(s.ui()->lostPanel->alpha, 1.0f, 1e-6f);
  EXPECT_FALSE(s.ui()->winPanel->gameObject()->activeSelf());
}

TEST_F(LevelFlow, LossDuringTheWaitBeforeTheRideDoesNotCancelIt) {
  GameScene s({GameScene::TestLevel()});
  s.Frames(1);
  s.ClearCurrent();
  // The controller switches off when the check passes, which is the start of the 0.1 s wait before
  // the ride. Lost lands inside that wait.
  ASSERT_GT(s.RunUntil([&] { return !s.gm()->active; }, 2.0), 0.0);
  s.gm()->Lost(s.MakeEnemy(Vector3(0, 1, 10)));
  EXPECT_FALSE(s.player()->active);
  // Lost itself takes no frame, so the full 0.1 s is still to run and the ride begins on time.
  EXPECT_NEAR(s.RunUntil([&] { return s.player()->active; }, 1.0), 0.1, kFrameSlack);
  EXPECT_EQ(s.pm()->currentIndex, 1);
  EXPECT_EQ(s.platform(1)->activations, 1);
  EXPECT_EQ(s.player()->routeCurve.Get(), s.platform(0)->GetRouteCurve());
}

TEST_F(LevelFlow, AWinIsKeptWhenAnEnemyTouchesTheLostWallAfterIt) {
  // With a single platform, the first clearing wins the level at once and no ride comes in
  // between.
  GameScene s({CodeLevel("One", {"Only"})});
  s.Frames(1);
  s.ClearCurrent();
  ASSERT_GT(s.RunUntil([&] { return s.gm()->IsWon(); }, 2.0), 0.0);
  Transform* aim = s.vcam()->LookAt.Get();
  s.gm()->Lost(s.MakeEnemy(Vector3(0.0f)));
  EXPECT_FALSE(s.gm()->IsLost());
  EXPECT_THAT(s.Events(), ElementsAre("LEVEL_START_0"));
  EXPECT_EQ(s.platform(0)->lostCalls, 0);
  EXPECT_EQ(s.world.Find("LostCameraTarget"), nullptr);
  // Waiting until the win panel is fully shown gives a wrongly started loss time to appear before
  // the last two checks.
  ASSERT_GT(s.RunUntil([&] { return s.ui()->winPanel->alpha >= 1.0f; }, 3.0), 0.0);
  EXPECT_FALSE(s.ui()->lostPanel->gameObject()->activeSelf());
  EXPECT_EQ(s.vcam()->LookAt.Get(), aim);
}

TEST_F(LevelFlow, LossCameraLooksAtTheCulpritJoltsThenSwingsAway) {
  struct Case {
    const char* name;
    bool skeleton;
  };
  for (const Case& c : {Case{"an enemy with its bones", true}, Case{"a bare enemy root", false}}) {
    SCOPED_TRACE(c.name);
    Log::ClearCaptured();
    GameScene s({GameScene::TestLevel()});
    s.Frames(1);
    const Vector3 bone(1.5f, 1.2f, 9.0f);
    GameObject* enemy = s.MakeEnemy(bone);
    // The second case uses a root with no children. The camera then falls back to the root's own
    // position, and one warning is logged.
    if (!c.skeleton) {
      enemy = s.world.CreateGameObject("Stray");
      enemy->transform()->SetPosition(Vector3(-2, 0, 7));
    }
    const Vector3 expected = c.skeleton ? bone : Vector3(-2, 0, 7);
    // Both values are moved off zero first, so that the checks after Lost prove they were reset.
    s.vcam()->composer().trackedObjectOffset = Vector3(0, 3, 0);
    s.vcam()->composer().deadZoneWidth = 0.4f;
    // The end point is worked out before Lost is called, because the camera may move once it has a
    // new target.
    const Vector3 away = Camera::main(s.world)->transform()->position() + Vector3(5, 5, -5);
    s.gm()->Lost(enemy);
    EXPECT_EQ(Warnings(), c.skeleton ? 0 : 1);

    Transform* target = s.world.Find("LostCameraTarget")->transform();
    EXPECT_EQ(target->position(), expected);
    EXPECT_EQ(s.vcam()->LookAt.Get(), target);
    EXPECT_EQ(s.vcam()->composer().trackedObjectOffset, Vector3(0.0f));
    EXPECT_EQ(s.vcam()->composer().deadZoneWidth, 0.0f);

    // Times add up from the loss: still at 1.25 s, displaced by more than 0.05 at about 1.4 s, and
    // resting at the far point by about 3.1 s.
    s.RunUntil([] { return false; }, 1.25);
    EXPECT_EQ(target->position(), expected);  // still before the punch
    s.RunUntil([] { return false; }, 0.15);
    EXPECT_GT(glm::distance(target->position(), expected), 0.05f);
    s.RunUntil([] { return false; }, 1.7);
    EXPECT_LT(glm::distance(target->position(), away), 1e-4f);
    EXPECT_EQ(s.vcam()->LookAt.Get(), target);
  }
}

TEST_F(LevelFlow, TheWinPanelsButtonReloadsTheSceneIntoTheNextLevel) {
  GameScene s({CodeLevel("One", {"Only"})}, 0, 5);
  s.Frames(1);
  s.ui()->AddScore(30);
  s.ClearCurrent();
  ASSERT_GT(s.RunUntil([&] { return s.ui()->winPanel->alpha >= 1.0f; }, 4.0), 0.0);
  // The count is taken before the click, so the wait below reacts to this reload and not to the
  // first load.
  const int loads = s.world.sceneLoadCount();

  auto* button = s.ui()->winPanel->gameObject()->GetComponentInChildren<Button>();
  const Vector4 r =
      button->GetComponent<RectTransform>()->ScreenRect(Vector2(Screen::width(), Screen::height()));
  auto* pointer = s.world.GetSystem<Input>()->backend<ScriptedInput>();
  // ScreenRect gives the corner in x and y and the size in z and w, so this is the button's
  // centre. The frame between Press and Release lets the input system see the button held down.
  pointer->Press(Vector3(r.x + r.z / 2, r.y + r.w / 2, 0));
  s.Frames(1);
  pointer->Release();
  ASSERT_GT(s.RunUntil([&] { return s.world.sceneLoadCount() > loads; }, 1.0), 0.0);

  // The new scene plays the level the win advanced to, from the scene's own templates.
  s.Frames(1);
  EXPECT_EQ(SaveData::data.currentLevel, 1);
  // The 5 coins the scene began with plus the score of 30 make 35.
  EXPECT_EQ(SaveData::data.coins, 35);
  // The list given to the constructor went into the first scene's GameManager alone; the reloaded
  // one has the scene's own list. The modulo keeps index 1 valid even if that list holds a single
  // level.
  const auto& shipped = s.gm()->levels;
  ASSERT_FALSE(shipped.empty());
  const size_t next = 1 % shipped.size();
  // Both events are in one file, since the reload happens inside the same GameScene and its
  // folder.
  EXPECT_THAT(s.Events(), ElementsAre("LEVEL_START_0", "LEVEL_START_" + std::to_string(next)));
  EXPECT_TRUE(s.world.Find(shipped[next]->name() + " (Clone)"));
  EXPECT_EQ(s.ui()->coinsOwned->text, "35");
  EXPECT_EQ(s.ui()->Score(), 0);
  EXPECT_FALSE(s.ui()->winPanel->gameObject()->activeSelf());
  EXPECT_GT(s.ui()->transitionImage->alpha, 0.5f);  // fading the new scene in
  // A reload must not leave a second copy of these objects beside the first.
  EXPECT_EQ(s.world.FindObjectsOfType<SaveData>().size(), 1u);
  EXPECT_EQ(s.world.FindObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_EQ(s.world.FindObjectsOfType<Admob>().size(), 1u);
  EXPECT_EQ(s.world.FindObjectsOfType<GameManager>().size(), 1u);
  EXPECT_EQ(Warnings(), 0);
}

}  // namespace
