// The ad network stand-in in a real world: outcomes after the load delay,
// events only from the frame's update, full-screen cards and banner strips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"

namespace sk {
namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 60.0f;

// Everything an ad raises, as "event" or "event: detail".
struct Recorder {
  // In the order raised, so a test can check the sequence as well as the content.
  std::vector<std::string> events;
  template <class A>
  void Attach(A& ad) {
    // The handlers capture this, so a recorder has to stay alive and in place for as long as its
    // ad can raise events.
    ad.onAdLoaded += [this](Ad*, const AdEventArgs&) { events.push_back("loaded"); };
    ad.onAdFailedToLoad +=
        [this](Ad*, const AdErrorEventArgs& e) { events.push_back("failed: " + e.message); };
    ad.onAdOpening += [this](Ad*, const AdEventArgs&) { events.push_back("opening"); };
    ad.onAdClosed += [this](Ad*, const AdEventArgs&) { events.push_back("closed"); };
    // Not every ad type has this event. The branch is discarded for a type without it, so one
    // Attach serves all formats.
    if constexpr (requires { ad.onAdLeavingApplication; })
      ad.onAdLeavingApplication += [this](Ad*, const AdEventArgs&) { events.push_back("leaving"); };
    // The reward event marks a rewarded ad, and the failure to show is recorded under the same
    // condition.
    if constexpr (requires { ad.onUserEarnedReward; }) {
      ad.onAdFailedToShow += [this](Ad*, const AdErrorEventArgs& e) {
        events.push_back("failed to show: " + e.message);
      };
      ad.onUserEarnedReward += [this](Ad*, const Reward& r) {
        // The amount is cut to a whole number, so 25.0 gems read as "reward: 25 gems".
        events.push_back("reward: " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
      };
    }
  }
};

class AdNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::StartCapture();
    Log::SetQuiet(true);
  }
  void TearDown() override {
    Log::SetQuiet(false);
    Log::StopCapture();
  }
  World world;
  // Refers to the client that belongs to world, so world has to be declared first.
  AdNetworkClient& ads = Clients::Of(world).ads;
};

TEST_F(AdNetwork, LoadOutcomeArrivesAfterTheDelayAndDependsOnModeAndUnitId) {
  struct Case {
    const char* label;
    AdNetworkMode mode;
    std::string unitId;
    std::string outcome;
  } cases[] = {
      {"normal", AdNetworkMode::Normal, "unit", "loaded"},
      {"always fail", AdNetworkMode::AlwaysFail, "unit", "failed: No fill"},
      {"offline", AdNetworkMode::Offline, "unit",
       std::string("failed: ") + AdNetworkClient::kOfflineMessage},
      {"empty unit id", AdNetworkMode::Normal, "",
       std::string("failed: ") + AdNetworkClient::kEmptyUnitIdMessage},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new world for each case, so neither the mode nor a pending load carries over.
    World w;
    AdNetworkClient& net = Clients::Of(w).ads;
    net.mode = c.mode;
    w.Run(1.0f);  // a load starting late waits its own delay
    auto ad = net.CreateInterstitialAd(c.unitId);
    Recorder rec;
    rec.Attach(*ad);
    ad->LoadAd(AdRequest::Builder().Build());
    EXPECT_TRUE(rec.events.empty()) << "events come from the update, never from the call";
    // Stops two frames short of the delay. The three frames run afterwards end one frame past it,
    // so the outcome is pinned to the delay without relying on exact float sums.
    w.Run(net.loadDelay - 2 * kFrame);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(ad->isLoading());
    w.Run(3 * kFrame);
    // The list must match exactly: one outcome, with no second event beside it.
    EXPECT_THAT(rec.events, ElementsAre(c.outcome));
    EXPECT_EQ(ad->IsLoaded(), c.outcome == "loaded");
    EXPECT_FALSE(ad->isLoading());
  }
}

TEST_F(AdNetwork, DestroyedAdsHearNothingWhileDroppedOnesStillComplete) {
  auto destroyed = ads.CreateInterstitialAd("unit");
  auto dropped = ads.CreateInterstitialAd("unit");
  Recorder a, b;
  a.Attach(*destroyed);
  b.Attach(*dropped);
  destroyed->LoadAd(AdRequest{});
  dropped->LoadAd(AdRequest{});
  // Watches the ad without keeping it alive, which shows when the network lets go of it.
  std::weak_ptr<InterstitialAd> droppedWeak = dropped;
  dropped.reset();  // the network holds a load in flight, as a real client does
  world.Frame(kFrame);
  // Destroyed while its load is in flight; the load must neither raise an event nor mark the ad as
  // loaded later.
  destroyed->Destroy();
  world.Run(1.0f);
  EXPECT_TRUE(a.events.empty());
  EXPECT_FALSE(destroyed->IsLoaded());
  EXPECT_THAT(b.events, ElementsAre("loaded"));
  EXPECT_TRUE(droppedWeak.expired()) << "released once its events are delivered";
}

TEST_F(AdNetwork, ShownInterstitialIsACardThatItsCloseButtonTakesDown) {
  auto ad = ads.CreateInterstitialAd("unit");
  Recorder rec;
  rec.Attach(*ad);
  ad->Show();  // before loading: nothing at all
  // Gives the network a frame in which it could wrongly put up a card.
  world.Frame(kFrame);
  EXPECT_FALSE(ads.cardShowing());
  EXPECT_TRUE(
      Log::Contains("[warning] Ads: an interstitial was shown before it loaded; nothing shows"));

  ad->LoadAd(AdRequest{});
  world.Run(1.0f);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  // The ad is used up by the call itself, one frame before its card appears.
  EXPECT_FALSE(ad->IsLoaded()) << "an interstitial shows once per load";
  EXPECT_FALSE(ads.cardShowing()) << "the card goes up at the next update";
  world.Frame(kFrame);
  ASSERT_TRUE(ads.cardShowing());
  EXPECT_EQ(ads.cardAd(), ad.get());
  EXPECT_THAT(rec.events, ElementsAre("loaded", "opening"));

  GameObject* card = ads.card();
  ASSERT_NE(card, nullptr);
  EXPECT_NE(card->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_NE(card->GetComponent<Image>(), nullptr);
  std::vector<std::string> texts;
  // Collects the texts of the whole card, so the label may sit anywhere below it.
  for (Text* t : card->GetComponentsInChildren<Text>()) texts.push_back(t->text);
  EXPECT_THAT(texts, ::testing::Contains("Advertisement"));
  auto* rect = card->GetComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  // The rectangle is x, y, width and height: the card covers the entire reference screen.
  EXPECT_EQ(rect->ScreenRect({720, 1280}), Vector4(0, 0, 720, 1280));
  Button* close = card->GetComponentInChildren<Button>();
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->onClick);

  // A Ref turns false once its object is destroyed, whereas a plain pointer could not be tested
  // after that.
  Ref<GameObject> cardRef = card;
  close->onClick();  // what the pointer's release over the button does
  EXPECT_FALSE(ads.cardShowing());
  // Close reports whether it took something down, and the button has already done so.
  EXPECT_FALSE(ads.Close()) << "nothing left to close";
  world.Frame(kFrame);
  // The card is gone right after the click, but the closed event is delivered with the next
  // update.
  EXPECT_THAT(rec.events, ElementsAre("loaded", "opening", "closed"));
  EXPECT_FALSE(cardRef) << "the card's objects go with it";

  ad->Show();  // used up
  world.Frame(kFrame);
  EXPECT_FALSE(ads.cardShowing());
  // Still the same three events: an interstitial that cannot show logs a warning and raises
  // nothing, unlike the rewarded ad, which reports a failure to show.
  EXPECT_EQ(rec.events.size(), 3u);
}

TEST_F(AdNetwork, CardSurvivesASceneReloadAndDestroyingItsAdTakesItDown) {
  // The reload needs a builder to fill the scene again; the card is not part of what it builds.
  world.SetSceneBuilder([](World& w, int) { w.CreateGameObject("Hud"); });
  world.LoadSceneNow(0);
  auto ad = ads.CreateInterstitialAd("unit");
  ad->LoadAd(AdRequest{});
  world.Run(1.0f);
  ad->Show();
  world.Frame(kFrame);
  ASSERT_NE(ads.card(), nullptr);
  // Only asks for the reload, which takes place during the next frame.
  world.LoadScene(0);
  world.Frame(kFrame);
  ASSERT_NE(ads.card(), nullptr);
  // Taken after the reload, so it follows the card that is up when the ad is destroyed.
  Ref<GameObject> card = ads.card();
  // Takes the card down without anyone closing it.
  ad->Destroy();
  world.Frame(kFrame);
  EXPECT_FALSE(ads.cardShowing());
  EXPECT_FALSE(card);
}

TEST_F(AdNetwork, RewardedAdFailsToShowUnloadedAndPaysBeforeClosing) {
  // Set before loading; the amount and type come back in the reward event.
  ads.reward = {25.0, "gems"};
  auto ad = ads.CreateRewardedAd("unit");
  Recorder rec;
  rec.Attach(*ad);
  ad->Show();
  world.Frame(kFrame);
  EXPECT_THAT(rec.events,
              ElementsAre(std::string("failed to show: ") + AdNetworkClient::kNotLoadedMessage));
  // Drops the failure so that the final list covers the successful showing alone.
  rec.events.clear();
  ad->LoadAd(AdRequest{});
  world.Run(1.0f);
  ad->Show();
  world.Frame(kFrame);
  // Closing the card earns the reward here, and the reward must be delivered before the closed
  // event.
  EXPECT_TRUE(ads.Close());
  world.Frame(kFrame);
  EXPECT_THAT(rec.events, ElementsAre("loaded", "opening", "reward: 25 gems", "closed"));
}

TEST_F(AdNetwork, InitialisationReportsAdaptersInTheNetworksOrder) {
  // The numbers in expected are the adapter states: 1 for ready and 0 for not ready. Offline turns
  // a ready adapter into 0 but still lists it. The first case is deliberately not alphabetical, so
  // a sorted map would fail it.
  struct Case {
    const char* label;
    AdNetworkMode mode;
    std::vector<std::pair<std::string, AdapterState>> adapters;
    std::vector<std::string> expected;  // "name=state"
  } cases[] = {
      {"unsorted order kept",
       AdNetworkMode::Normal,
       {{"z.Mediation", AdapterState::Ready}, {"a.Local", AdapterState::NotReady}},
       {"z.Mediation=1", "a.Local=0"}},
      {"offline: nothing ready",
       AdNetworkMode::Offline,
       {{"z.Mediation", AdapterState::Ready}},
       {"z.Mediation=0"}},
      {"no adapters", AdNetworkMode::Normal, {}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w;
    AdNetworkClient& net = Clients::Of(w).ads;
    net.mode = c.mode;
    net.adapters = c.adapters;
    // The callback captures these by reference, so they have to outlive the frames run below.
    int calls = 0;
    std::vector<std::string> seen;
    net.Initialize([&](const InitializationStatus& status) {
      ++calls;
      for (auto& [name, s] : status.GetAdapterStatusMap())
        seen.push_back(name + "=" + std::to_string(static_cast<int>(s.initializationState)));
    });
    // Like a load, the report waits for the load delay, checked from two frames before it to one
    // frame after.
    w.Run(net.loadDelay - 2 * kFrame);
    EXPECT_EQ(calls, 0);
    w.Run(3 * kFrame);
    EXPECT_EQ(calls, 1);
    // Without adapters the callback still comes, with an empty list.
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(net.initializeCount(), 1);
  }
}

TEST_F(AdNetwork, BannerStripFollowsLoadShowAndDestroyAndRefreshes) {
  // Short enough to see several refreshes in a few seconds of game time.
  ads.bannerRefreshInterval = 2.0f;
  auto banner = ads.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
  Recorder rec;
  rec.Attach(*banner);
  banner->LoadAd(AdRequest{});
  // Showing before the load is allowed: the wish is remembered, and the strip appears once an ad
  // is there.
  banner->Show();
  world.Frame(kFrame);
  EXPECT_EQ(ads.BannerStrip(*banner), nullptr) << "nothing to show before the load";
  world.Run(1.0f);
  GameObject* strip = ads.BannerStrip(*banner);
  ASSERT_NE(strip, nullptr);
  auto* rect = strip->GetComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  Vector4 r = rect->ScreenRect({720, 1280});
  // A width of 640 on a 720 screen leaves 80, so 40 on each side.
  EXPECT_EQ(r, Vector4(40, 0, 640, 100)) << "standard size, centred on the bottom edge";
  EXPECT_EQ(ads.LiveBannerCount(), 1);

  // A tap on the strip opens the advertiser's page; closing it brings the
  // player back. Left alone, the page closes by itself.
  auto* tap = strip->GetComponent<Button>();
  ASSERT_NE(tap, nullptr);
  tap->onClick();
  world.Frame(kFrame);
  EXPECT_THAT(rec.events, ElementsAre("loaded", "opening", "leaving"));
  ASSERT_TRUE(ads.cardShowing());
  // The advertiser's page uses the same card as full-screen ads, with the banner as its owner.
  EXPECT_EQ(ads.cardAd(), banner.get());
  EXPECT_EQ(ads.card()->GetComponentInChildren<Text>()->text, "Advertiser page");
  ASSERT_TRUE(ads.Close());
  world.Frame(kFrame);
  EXPECT_THAT(rec.events, ElementsAre("loaded", "opening", "leaving", "closed"));
  rec.events.clear();
  // Shortened so that both sides of the limit can be checked: still up after 0.4 s, gone after 0.6
  // s.
  ads.pageSeconds = 0.5f;
  // Does the same as the tap on the strip, without going through the button.
  banner->Click();
  world.Run(ads.pageSeconds - 0.1f);
  EXPECT_TRUE(ads.cardShowing());
  world.Run(0.2f);
  EXPECT_FALSE(ads.cardShowing());
  EXPECT_THAT(rec.events, ElementsAre("opening", "leaving", "closed"));
  rec.events.clear();

  world.Run(2.0f);  // refresh
  EXPECT_THAT(rec.events, ElementsAre("loaded"));
  // The first load and one automatic refresh.
  EXPECT_EQ(ads.LoadCount(AdFormat::Banner), 2);
  // Affects the next refresh, since no other banner load comes before it.
  ads.FailNextLoad(AdFormat::Banner, "No fill");
  world.Run(2.5f);
  // The list was not cleared, so it starts with the loaded event of the earlier refresh.
  EXPECT_THAT(rec.events, ElementsAre("loaded", "failed: No fill"));
  EXPECT_EQ(ads.BannerStrip(*banner), nullptr) << "a banner without an ad shows nothing";

  // A load by hand brings the strip back after the failed refresh.
  banner->LoadAd(AdRequest{});
  world.Run(1.0f);
  ASSERT_NE(ads.BannerStrip(*banner), nullptr);
  Ref<GameObject> stripRef = ads.BannerStrip(*banner);
  banner->Hide();
  world.Frame(kFrame);
  // Hiding destroys the strip's objects instead of switching them off, so a reference to it has to
  // be fetched again after Show.
  EXPECT_FALSE(stripRef);
  banner->Show();
  // One frame is enough for the new strip: the ad is still loaded and needs no new request.
  world.Frame(kFrame);
  stripRef = ads.BannerStrip(*banner);
  ASSERT_TRUE(stripRef);
  banner->Destroy();
  world.Frame(kFrame);
  EXPECT_FALSE(stripRef);
  EXPECT_EQ(ads.LiveBannerCount(), 0);
  // Remembered after the destruction; the five seconds that follow would have room for two
  // refreshes.
  int loads = ads.LoadCount(AdFormat::Banner);
  world.Run(5.0f);
  EXPECT_EQ(ads.LoadCount(AdFormat::Banner), loads) << "a destroyed banner stops refreshing";
}

TEST_F(AdNetwork, ForcedFailureHitsOnlyTheNextLoadOfItsFormat) {
  // Asked for before any ad exists: the failure waits for its format, not for a particular ad.
  ads.FailNextLoad(AdFormat::Banner, "No fill");
  auto inter = ads.CreateInterstitialAd("unit");
  auto first = ads.CreateBannerView("unit", AdSize::Banner(), AdPosition::Top);
  auto second = ads.CreateBannerView("unit", AdSize::Banner(), AdPosition::Top);
  Recorder i, b1, b2;
  i.Attach(*inter);
  b1.Attach(*first);
  b2.Attach(*second);
  // Loaded first, to show that another format does not use up the banner's failure. The first
  // banner takes it and the second loads normally.
  inter->LoadAd(AdRequest{});
  first->LoadAd(AdRequest{});
  second->LoadAd(AdRequest{});
  world.Run(1.0f);
  EXPECT_THAT(i.events, ElementsAre("loaded"));
  EXPECT_THAT(b1.events, ElementsAre("failed: No fill"));
  EXPECT_THAT(b2.events, ElementsAre("loaded"));
}

// The strip and the card are laid out on the game's 720x1280 reference screen
// scaled to the window (geometric mean of the two ratios), so they keep their
// share of a tall, a wide and a dense screen and stay inside it.
TEST_F(AdNetwork, TheBannerAndTheCardScaleWithTheScreen) {
  auto banner = ads.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
  banner->LoadAd(AdRequest{});
  banner->Show();
  // Put up next to the banner, so that both are laid out for the same screens below.
  auto card = ads.CreateInterstitialAd("unit");
  card->LoadAd(AdRequest{});
  world.Run(1.0f);
  card->Show();
  world.Frame(kFrame);
  GameObject* strip = ads.BannerStrip(*banner);
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(ads.cardShowing());
  // The button's rectangle is enough, as its size and margins are measured on their own.
  auto* close = ads.card()->GetComponentInChildren<Button>()->GetComponent<RectTransform>();
  // The world is laid out once, and its rectangles are then asked for each size, so scaling must
  // not depend on when the objects were made.
  for (Vector2 screen : {Vector2(720, 1280), Vector2(591, 1280), Vector2(960, 1280),
                         Vector2(1440, 2560), Vector2(1080, 2340)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    // 1440x2560 gives sqrt(2 * 2) = 2. The narrow 591x1280 gives about 0.906, so the strip is
    // about 580 wide and still fits.
    const float s = std::sqrt(screen.x / 720.0f * (screen.y / 1280.0f));
    const Vector4 r = strip->GetComponent<RectTransform>()->ScreenRect(screen);
    EXPECT_NEAR(r.z, 640.0f * s, 0.01f);
    EXPECT_NEAR(r.w, 100.0f * s, 0.01f);
    // The middle of the strip, x plus half the width, against the middle of the screen.
    EXPECT_NEAR(r.x + r.z / 2, screen.x / 2, 0.01f) << "centred";
    EXPECT_NEAR(r.y, 0.0f, 0.01f) << "on the bottom edge";
    EXPECT_GE(r.x, 0.0f) << "inside the screen";
    EXPECT_EQ(ads.card()->GetComponent<RectTransform>()->ScreenRect(screen),
              Vector4(0, 0, screen.x, screen.y));
    // y grows upwards, so c.y + c.w is the button's top edge. The margins are measured from the
    // top right corner.
    const Vector4 c = close->ScreenRect(screen);
    EXPECT_NEAR(c.z, 200.0f * s, 0.01f);
    EXPECT_NEAR(screen.x - (c.x + c.z), 32.0f * s, 0.01f) << "its margin scales too";
    EXPECT_NEAR(screen.y - (c.y + c.w), 32.0f * s, 0.01f);
  }
}

}  // namespace
}  // namespace sk
