// The HUD as shipped: the cover and panels, the payout of a win, the panel
// buttons' reload, the boss bar and the tutorial hint.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "hud_fixture.h"
#include "platform/camera/Screen.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "progress/CoinsUI.h"
#include "progress/SaveFile.h"
#include "services/Admob.h"

using namespace sk;
using namespace hudtest;

namespace {

// Runs the shipped HUD template with real frames and simulated pointer presses, and checks what
// the player sees against what reaches the save file. StartHud spawns the HUD and puts level and
// coins into the shared static record before the first frame; tests then call the UIManager
// directly or click a panel's button. Fades are sampled just before and at their expected end, so
// both a shorter and a longer one fail. Loops that reuse the world destroy their HUD and run a
// frame before the next case.
class Panels : public HudTest {
 protected:
  UIManager* StartHud(int level, int coins) {
    GameObject* hud = Spawn("templates/ui/hud.json");
    // The record is filled after spawning but before the frame, because the HUD reads level and
    // coins when it starts in that frame.
    SaveData::data.currentLevel = level;
    SaveData::data.coins = coins;
    world.Frame(kFrame);
    return hud ? hud->GetComponent<UIManager>() : nullptr;
  }
  PlayerData SavedRecord() {
    // Goes through the bytes on disk instead of SaveData::data, so a value changed in memory but
    // not written is noticed.
    std::ifstream in(SaveData::savePath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    PlayerData record;
    std::string error;
    EXPECT_TRUE(SaveFile::Decode(bytes, record, error)) << error;
    return record;
  }
  // The text of a label below the HUD root, by a path of names.
  static std::string Label(UIManager* ui, const std::string& path) {
    Transform* t = ui->transform();
    // Walks one name per turn. For "Win Panel/Card" the first slash is at 9, so "Win Panel" is
    // looked up and start becomes 10; the last name ends at path.size(), which moves start past
    // the end and stops the loop.
    for (size_t start = 0; t && start <= path.size();) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      t = t->Find(path.substr(start, slash - start));
      start = slash + 1;
    }
    Text* text = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    // A missing label returns its path as text, so the comparison fails with a readable message
    // instead of a null access.
    return text ? text->text : "<no label at " + path + ">";
  }
  // Presses and lets go over the button of a panel.
  void Click(CanvasGroup* panel) {
    auto* rect =
        panel->gameObject()->GetComponentInChildren<Button>()->GetComponent<RectTransform>();
    Vector4 r = rect->ScreenRect(Vector2(Screen::width(), Screen::height()));
    Vector3 centre(r.x + r.z / 2, r.y + r.w / 2, 0);
    input->Press(centre);
    // Press and release get a frame apiece, so the event system sees the pointer down before it
    // sees it up.
    world.Frame(kFrame);
    input->Release();
    world.Frame(kFrame);
  }
};

TEST_F(Panels, SceneStartFadesTheCoverOutHidesThePanelsAndPicksTheHint) {
  struct Case {
    int level;
    bool bossHint;
  };
  // Levels on both sides of each edge: 3 and 4 where the boss hint begins, 9 and 10 where it ends.
  for (const Case& c : {Case{3, false}, Case{4, true}, Case{9, true}, Case{10, false}}) {
    SCOPED_TRACE(c.level);
    GameObject* hud = Spawn("templates/ui/hud.json");
    UIManager* ui = hud->GetComponent<UIManager>();
    CanvasGroup* cover = ui->transitionImage.Get();
    EXPECT_TRUE(cover->gameObject()->activeSelf());
    EXPECT_EQ(cover->alpha, 1.0f);
    SaveData::data.currentLevel = c.level;
    SaveData::data.coins = 35;
    world.Frame(kFrame);
    EXPECT_EQ(ui->coinsOwned->text, "35");
    EXPECT_EQ(ui->winPanel->alpha, 0.0f);
    EXPECT_EQ(ui->lostPanel->alpha, 0.0f);
    EXPECT_EQ(ui->Score(), 0);
    Transform* hint = ui->tutorialPanel->transform();
    EXPECT_EQ(hint->GetChild(0)->gameObject()->activeSelf(), !c.bossHint);
    EXPECT_EQ(hint->GetChild(1)->gameObject()->activeSelf(), c.bossHint);
    Seconds(0.2f);
    EXPECT_LT(cover->alpha, 1.0f);
    Seconds(0.2f);
    EXPECT_GT(cover->alpha, 0.0f);  // half a second, not less
    Seconds(0.1f);
    EXPECT_EQ(cover->alpha, 0.0f);
    world.Destroy(hud);
    world.Frame(kFrame);
  }
}

TEST_F(Panels, AWinPaysTheScoreIntoTheSaveFileBeforeThePanelHasFadedIn) {
  struct Case {
    const char* name;
    bool adComponent;
    float secondsBeforeWin;  // the interstitial loads about 1 s after the ads start
    bool adShown;
  };
  // The middle case wins 0.2 s after the start, too early for the one-second load, so the win must
  // go through without an ad.
  for (const Case& c : {Case{"no ad component", false, 2.0f, false},
                        Case{"interstitial still loading", true, 0.2f, false},
                        Case{"interstitial loaded", true, 2.0f, true}}) {
    SCOPED_TRACE(c.name);
    GameObject* ads = nullptr;
    if (c.adComponent) (ads = world.CreateGameObject("Admob"))->AddComponent<Admob>();
    UIManager* ui = StartHud(3, 120);
    Seconds(c.secondsBeforeWin);
    ui->AddScore(50);
    ui->AddScore(7);
    // Before a win the reward reads -1, which keeps "not paid yet" apart from a payout of 0.
    EXPECT_EQ(ui->Reward(), -1);
    ui->Win();
    EXPECT_EQ(Label(ui, "Win Panel/Card/Reward/Amount"), "57");
    // 120 owned plus 50 + 7 scored. The label is read with no frame in between, so Win itself has
    // to update it.
    EXPECT_EQ(ui->coinsOwned->text, "177");
    // A part cut after the win counts in the score, not in what was paid.
    ui->AddScore(9);
    EXPECT_EQ(ui->Score(), 66);
    EXPECT_EQ(ui->Reward(), 57);
    // Read before another frame runs, so the write must have finished inside Win and cannot wait
    // for the panel's fade.
    PlayerData saved = SavedRecord();
    EXPECT_EQ(saved.currentLevel, 4);
    EXPECT_EQ(saved.coins, 177);
    EXPECT_EQ(saved.GetRestartedInRow(), 0);
    EXPECT_EQ(saved.totalLevels, 0);
    EXPECT_FALSE(saved.restarted);
    CanvasGroup* panel = ui->winPanel.Get();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(ui->lostPanel->gameObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(clients->ads.cardShowing(), c.adShown);
    EXPECT_GT(panel->alpha, 0.0f);
    Seconds(0.2f);
    EXPECT_LT(panel->alpha, 1.0f);
    Seconds(0.1f);
    EXPECT_EQ(panel->alpha, 1.0f);
    clients->ads.Close();
    world.Destroy(ui->gameObject());
    if (ads) world.Destroy(ads);
    world.Frame(kFrame);
    // StartHud sets just level and coins; the other fields of the static record would carry over
    // into the next case.
    SaveData::data = PlayerData{};
  }
}

TEST_F(Panels, TheWinPanelsCoinShowerLandsAndCountsUpToItsTotal) {
  struct Case {
    const char* name;
    bool adUp;  // an interstitial over the panel: the shower waits for it
  };
  for (const Case& c : {Case{"no ad", false}, Case{"ad closed after 1 s", true}}) {
    SCOPED_TRACE(c.name);
    GameObject* ads = nullptr;
    if (c.adUp) (ads = world.CreateGameObject("Admob"))->AddComponent<Admob>();
    UIManager* ui = StartHud(2, 0);
    Seconds(2.0f);  // the interstitial has loaded
    ui->AddScore(40);
    CoinsUI* shower = ui->winPanel->gameObject()->GetComponentInChildren<CoinsUI>(true);
    ASSERT_NE(shower, nullptr);
    Text* counter = shower->coinsText.Get();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text, "0");
    Transform* coins = shower->transform();
    // Baseline for counting coins: whatever the shower's object holds beyond this number was added
    // by the shower.
    const int own = coins->childCount();  // the counter and its icon
    ui->Win();
    // Nothing else draws from the generator in this scene: a twin of it,
    // taken before the shower, gives every coin's value (its eighth draw).
    Random twin = world.random();
    if (c.adUp) {
      Seconds(0.2f);
      ASSERT_TRUE(clients->ads.cardShowing());
      Seconds(0.8f);
      EXPECT_EQ(coins->childCount(), own) << "no coins under the ad";
      clients->ads.Close();
      // Taken again once the ad is gone, so the twin starts from the state the shower will draw
      // from, whatever happened during the wait.
      twin = world.random();
    }
    int total = 0;
    for (int i = 0; i < shower->coinsNumber; ++i) {
      // Skips the seven draws that shape the coin's flight, leaving the eighth for its value.
      for (int k = 0; k < 7; ++k) twin.value();
      total += static_cast<int>(twin.Range(10.0f, 90.0f));
    }
    int most = 0, shown = 0;
    Vector2 rest{0.0f};
    bool restSeen = false;
    // 180 frames are 3 s, well beyond the slowest landing at about 1.67 s.
    for (int f = 0; f < 180; ++f) {
      world.Frame(kFrame);
      most = std::max(most, coins->childCount() - own);
      const int now = std::stoi(counter->text);
      EXPECT_GE(now, shown);
      shown = now;
      // A coin in its last third rests where the template puts it.
      for (int i = own; i < coins->childCount() && !restSeen; ++i) {
        auto* rt = coins->GetChild(i)->gameObject()->GetComponent<RectTransform>();
        // Height alone is not enough, since a burst can lift a coin up to 200 units while it
        // starts 150 below its rest. A first landing comes no earlier than about 1.17 s, and by
        // then even the slowest coin has been in its last third since about 1.11 s, so a counter
        // above 0 rules the burst out.
        if (rt && rt->anchoredPosition.y > -1.0f && shown > 0) {
          rest = rt->anchoredPosition;
          restSeen = true;
        }
      }
    }
    EXPECT_EQ(most, shower->coinsNumber) << "all coins fly at once";
    EXPECT_EQ(coins->childCount(), own) << "every coin landed";
    EXPECT_EQ(shown, total);
    EXPECT_TRUE(restSeen);
    EXPECT_NEAR(rest.x, -90.0f, 0.5f);  // the counter's coin icon
    EXPECT_EQ(ui->coinsOwned->text, "40") << "the shower does not touch the saved coins";
    clients->ads.Close();
    world.Destroy(ui->gameObject());
    if (ads) world.Destroy(ads);
    world.Frame(kFrame);
    SaveData::data = PlayerData{};
  }
}

TEST_F(Panels, AWinsCoinsAndLevelReachTheDiskInOneWrite) {
  UIManager* ui = StartHud(3, 120);
  std::vector<PlayerData> written;
  // Runs before the finished file replaces the old one, and copies the record at each write to the
  // save path. Returning true lets the write go ahead, which the read from disk below depends on.
  SetAtomicWriteBeforeRenameHook([&](const std::string& target) {
    if (target == SaveData::savePath) written.push_back(SaveData::data);
    return true;
  });
  ui->AddScore(57);
  ui->Win();
  // The hook holds references to this test's locals and must be removed before they go out of
  // scope.
  SetAtomicWriteBeforeRenameHook({});
  // Two writes would let a crash between them keep the coins and replay the level.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].coins, 177);
  EXPECT_EQ(written[0].currentLevel, 4);
  EXPECT_EQ(SavedRecord(), written[0]);
  SaveData::data = PlayerData{};
}

TEST_F(Panels, ALossShowsItsPanelAndPaysNothing) {
  UIManager* ui = StartHud(6, 40);
  ui->AddScore(90);
  ui->Lost();
  EXPECT_TRUE(ui->lostPanel->gameObject()->activeSelf());
  Seconds(0.2f);
  EXPECT_GT(ui->lostPanel->alpha, 0.0f);
  Seconds(0.2f);
  EXPECT_LT(ui->lostPanel->alpha, 1.0f);  // half a second, as the win panel's
  Seconds(0.1f);
  EXPECT_EQ(ui->lostPanel->alpha, 1.0f);
  EXPECT_FALSE(ui->winPanel->gameObject()->activeSelf());
  EXPECT_EQ(SaveData::data.currentLevel, 6);
  EXPECT_EQ(SaveData::data.coins, 40);
  // No file at all, not merely unchanged values: nothing before the loss has saved in this test,
  // so a write of any kind would show here.
  EXPECT_FALSE(std::filesystem::exists(SaveData::savePath));
  EXPECT_EQ(ui->coinsOwned->text, "40");
}

TEST_F(Panels, APanelButtonReloadsTheSceneOnceEvenWhenPressedTwice) {
  struct Case {
    const char* name;
    bool won;
  };
  for (const Case& c : {Case{"next level", true}, Case{"try again", false}}) {
    SCOPED_TRACE(c.name);
    int loads = 0;
    // Counts reloads and builds nothing, so the scene stays empty afterwards and leftovers from
    // the old one would stand out.
    world.SetSceneBuilder([&](World&, int index) {
      ++loads;
      EXPECT_EQ(index, 0);
    });
    UIManager* ui = StartHud(2, 0);
    // Held as a Ref because the reload destroys the cover, and the check below needs to see it
    // turn null.
    Ref<CanvasGroup> cover = ui->transitionImage;
    // A tween still running at the reload ends there, neither finished nor called back.
    GameObject* mover = world.CreateGameObject("Mover");
    int finished = 0;
    // At 100 s the tween cannot end by itself during the test, so its disappearance must come from
    // the reload.
    tweens->Move(mover->transform(), Vector3(10, 0, 0), 100.0f).OnComplete([&] { ++finished; });
    c.won ? ui->Win() : ui->Lost();
    // Lets the panel's half-second fade finish before its button is pressed.
    Seconds(0.6f);
    CanvasGroup* panel = c.won ? ui->winPanel.Get() : ui->lostPanel.Get();
    Click(panel);
    EXPECT_EQ(loads, 0);
    EXPECT_GT(cover->alpha, 0.0f);
    Seconds(0.15f);
    // Second press while the cover is still fading in. It must neither start another reload nor
    // restart the fade.
    Click(panel);
    Seconds(0.15f);
    // Two clicks of two frames plus two waits of 0.15 s make about 0.37 s since the first press,
    // short of the cover's half second.
    EXPECT_EQ(loads, 0);  // still fading in
    EXPECT_LT(cover->alpha, 1.0f);
    Seconds(1.0f);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(cover);  // the scene's objects went with the reload
    EXPECT_EQ(tweens->ActiveCount(), 0);
    EXPECT_EQ(finished, 0);
  }
}

TEST_F(Panels, BossBarFadesAndFillsAndTheHintHides) {
  UIManager* ui = StartHud(4, 0);
  CanvasGroup* bar = ui->healthBar.Get();
  EXPECT_FALSE(bar->gameObject()->activeSelf());
  ui->EnableHealthBar();
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  Seconds(0.5f);
  EXPECT_GT(bar->alpha, 0.0f);
  EXPECT_LT(bar->alpha, 1.0f);
  Seconds(0.5f);
  EXPECT_EQ(bar->alpha, 1.0f);

  ui->UpdateBossHealth(3, 5);
  Seconds(0.1f);
  // 3 of 5 is 0.6, approached from a fuller bar: halfway through the 0.2 s slide the fill is still
  // above it.
  EXPECT_GT(ui->healthFill->fillAmount, 0.6f);
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(ui->healthFill->fillAmount, 0.6f);
  // 0 / 0 in floating point is NaN, which would fail the comparison with 0 below.
  ui->UpdateBossHealth(0, 0);  // a broken max must not poison the bar
  Seconds(0.2f);
  EXPECT_EQ(ui->healthFill->fillAmount, 0.0f);

  ui->DisableHealthBar();
  Seconds(1.0f);
  EXPECT_EQ(bar->alpha, 0.0f);
  // Disabling fades the bar out but leaves its object active, unlike the state it starts in.
  EXPECT_TRUE(bar->gameObject()->activeSelf());

  ui->HideTutorial();
  EXPECT_FALSE(ui->tutorialPanel->activeSelf());
  // Hiding twice must be harmless: the second call leaves the panel hidden and does not toggle it
  // back.
  ui->HideTutorial();
  EXPECT_FALSE(ui->tutorialPanel->activeSelf());
}

}  // namespace
