// Ad placements in a real world loaded from scene content: the one instance
// across reloads, the request cycle after failures and closes, the log lines.
#include "services/Admob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "services_fixture.h"

namespace sk {

// Reaches the request that no game code makes.
class AdmobTestPeer {
 public:
  static void RequestRewarded(Admob& admob) { admob.RequestRewarded(); }
};

namespace {

using servicestest::kFrame;
using servicestest::ServicesScene;
using ::testing::ElementsAre;

// Ends in a space because tests append the message and compare the whole line.
const std::string kFailedLine = "[info] HandleFailedToReceiveAd event received with message: ";
const std::string kLoadedLine = "[info] HandleAdLoaded event received";
const std::string kOpenedLine = "[info] HandleAdOpened event received";
const std::string kClosedLine = "[info] HandleAdClosed event received";

// Counts lines equal to the whole text, prefix included; a line that merely contains it does not
// count.
int CountLines(const std::string& line) {
  int n = 0;
  for (auto& l : Log::Captured()) n += l == line;
  return n;
}

class AdmobTest : public ServicesScene {};

TEST_F(AdmobTest, ReloadsKeepOneInstanceOneInitialisationAndOneBanner) {
  LoadFirstScene();
  world.Run(1.0f);
  Admob* first = Admob::instance.Get();
  ASSERT_NE(first, nullptr);
  // Kept as plain addresses to show later that the reloads replaced neither ad.
  BannerView* banner = first->bannerView.get();
  InterstitialAd* inter = first->interstitial.get();
  ASSERT_TRUE(Admob::IsInterstitialLoaded());

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    world.LoadScene(0);
    world.Run(1.0f);
    // The first load made the count 1, so the reloads bring it to 2, 3 and 4.
    EXPECT_EQ(world.sceneLoadCount(), i + 2);
    EXPECT_EQ(Admob::instance.Get(), first);
    EXPECT_EQ(world.FindObjectsOfType<Admob>().size(), 1u) << "the copy removed its object";
  }
  EXPECT_EQ(ads().initializeCount(), 1);
  EXPECT_EQ(ads().LoadCount(AdFormat::Banner), 1);
  EXPECT_EQ(ads().LoadCount(AdFormat::Interstitial), 1);
  EXPECT_EQ(ads().LiveBannerCount(), 1);
  EXPECT_EQ(first->bannerView.get(), banner);
  EXPECT_EQ(first->interstitial.get(), inter);
  EXPECT_TRUE(Admob::IsInterstitialLoaded()) << "the loaded interstitial waits for a win";
  EXPECT_EQ(CountLines("[info] Adapter: sk.LocalAdAdapter is initialized."), 1);
  // The banner and the interstitial share this handler, so one load of each gives two lines.
  EXPECT_EQ(CountLines(kLoadedLine), 2);
  EXPECT_NE(ads().BannerStrip(*banner), nullptr) << "the banner stays on screen";
}

TEST_F(AdmobTest, ClosingTheShownInterstitialRequestsTheOneTheNextWinShows) {
  LoadFirstScene();
  world.Run(1.0f);
  // Holding a share keeps the old ad alive after it is replaced, so it can still be asked whether
  // it was destroyed, and a new ad cannot reuse its address.
  std::shared_ptr<InterstitialAd> shown = Admob::instance->interstitial;
  ASSERT_TRUE(Admob::IsInterstitialLoaded());
  Admob::ShowInterstitial();
  // The opened event reaches the handler in a frame, so the log is read only after one has run.
  world.Frame(kFrame);
  EXPECT_TRUE(ads().cardShowing());
  EXPECT_TRUE(Log::Contains(kOpenedLine));
  EXPECT_FALSE(Admob::IsInterstitialLoaded()) << "shown ads are used up";
  EXPECT_EQ(Admob::instance->interstitial, shown) << "replaced only once closed";

  ASSERT_TRUE(ads().Close());
  world.Frame(kFrame);
  EXPECT_TRUE(Log::Contains(kClosedLine));
  std::shared_ptr<InterstitialAd> next = Admob::instance->interstitial;
  EXPECT_NE(next, shown);
  EXPECT_FALSE(shown->isDestroyed()) << "the old one is dropped, not destroyed";
  // The replacement has only been requested; a load takes 0.5 s, hence the run of one second.
  EXPECT_FALSE(Admob::IsInterstitialLoaded());
  world.Run(1.0f);
  ASSERT_TRUE(Admob::IsInterstitialLoaded());

  Admob::ShowInterstitial();  // the next win
  world.Frame(kFrame);
  EXPECT_EQ(ads().cardAd(), next.get());
  EXPECT_EQ(ads().LoadCount(AdFormat::Banner), 1) << "a close leaves the banner alone";
}

TEST_F(AdmobTest, WinBeforeTheInterstitialLoadsShowsNothingAndKeepsIt) {
  // No scene is loaded yet, so both static calls have to cope without an instance.
  EXPECT_FALSE(Admob::IsInterstitialLoaded()) << "safe with no instance";
  Admob::ShowInterstitial();
  LoadFirstScene();
  world.Frame(kFrame);
  std::shared_ptr<InterstitialAd> loading = Admob::instance->interstitial;
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(Admob::IsInterstitialLoaded());
  // Asking for an ad that is still loading must neither show it nor queue it for later.
  Admob::ShowInterstitial();
  world.Frame(kFrame);
  EXPECT_FALSE(ads().cardShowing());
  EXPECT_EQ(Log::CountContaining("HandleAdOpened"), 0);
  world.Run(1.0f);
  // The same object finishes loading, so the early call did not trigger a new request.
  EXPECT_EQ(Admob::instance->interstitial, loading);
  EXPECT_TRUE(Admob::IsInterstitialLoaded());
}

TEST_F(AdmobTest, FailedBannerLoadAlsoReplacesTheLoadedInterstitial) {
  // Set before the scene loads, so that the first banner already uses it.
  ads().bannerRefreshInterval = 3.0f;
  LoadFirstScene();
  world.Run(1.0f);
  std::shared_ptr<BannerView> oldBanner = Admob::instance->bannerView;
  std::shared_ptr<InterstitialAd> oldInter = Admob::instance->interstitial;
  ASSERT_TRUE(oldInter->IsLoaded());
  // Applies to one banner load only, so the refresh fails and the replacement requested afterwards
  // can succeed.
  ads().FailNextLoad(AdFormat::Banner, "No fill");
  // The banner loads at 0.5 s, refreshes at 3.5 s and fails at about 4 s, inside this run, which
  // ends at 4.5 s. As a first failure it is followed by new requests at once.
  world.Run(3.5f);  // the banner refreshes 3 s after its load, and fails
  EXPECT_EQ(CountLines(kFailedLine + "No fill"), 1);
  EXPECT_TRUE(oldBanner->isDestroyed());
  EXPECT_TRUE(oldInter->isDestroyed());
  EXPECT_NE(Admob::instance->bannerView, oldBanner);
  EXPECT_NE(Admob::instance->interstitial, oldInter);
  EXPECT_EQ(ads().LiveBannerCount(), 1);
  EXPECT_EQ(ads().BannerStrip(*oldBanner), nullptr);
  world.Run(1.0f);
  EXPECT_TRUE(Admob::IsInterstitialLoaded());
  EXPECT_TRUE(Admob::instance->bannerView->IsLoaded());
  // Two lines from the first pair and two from its replacements; the failed refresh adds none. The
  // run ends at 5.5 s, before the new banner is due for a refresh.
  EXPECT_EQ(CountLines(kLoadedLine), 4);
  EXPECT_EQ(ads().LoadCount(AdFormat::Interstitial), 2);
}

// From the second failure on the wait is 2 to the power of failures - 2: 7 failures give 32 s, and
// 8 would give 64 s but are capped at 60. The case of 1000 checks that the doubling stays capped
// for huge counts.
TEST(AdmobRetry, DelayDoublesFromOneSecondUpToAMinute) {
  const std::pair<int, float> cases[] = {{0, 0.0f}, {1, 0.0f},  {2, 1.0f},  {3, 2.0f},
                                         {4, 4.0f}, {7, 32.0f}, {8, 60.0f}, {1000, 60.0f}};
  for (auto [failures, wait] : cases) EXPECT_EQ(Admob::RetryDelay(failures), wait) << failures;
}

// While the network is down the requests keep coming, but ever more slowly;
// once it is back both ads load and a later failure is re-requested at once.
TEST_F(AdmobTest, OfflineRequestsBackOffAndRecoverWhenTheNetworkReturns) {
  // Set before the scene loads, so that the very first request already fails.
  ads().mode = AdNetworkMode::Offline;
  LoadFirstScene();
  const std::string offline = kFailedLine + AdNetworkClient::kOfflineMessage;
  // Loads take 0.5 s: failures at 0.5, 1.0 (then waits of 1, 2, 4 s) 2.5, 5.0, 9.5.
  world.Run(10.0f);
  // The five lines match the five banner requests; the interstitials requested along with them add
  // no failure line of their own.
  EXPECT_EQ(CountLines(offline), 5);
  EXPECT_EQ(ads().LoadCount(AdFormat::Banner), 5);
  EXPECT_EQ(CountLines("[info] Adapter: sk.LocalAdAdapter not ready."), 1);
  EXPECT_TRUE(Log::Contains("[info] Ads: 5 failed loads in a row; requesting again in 8 s"));
  world.Run(290.0f);
  const int loads = ads().LoadCount(AdFormat::Banner);
  // After the failure at 9.5 s, requests follow at about 17.5, 34, 66.5, 127, 187.5 and 248 s,
  // which makes 11 in 300 s, between the bounds of 9 and 12.
  EXPECT_LE(loads, 5 + 2 + 300 / 60) << "at most one request a minute once backed off";
  EXPECT_GE(loads, 5 + 4);
  EXPECT_EQ(ads().LoadCount(AdFormat::Interstitial), loads) << "both go together";
  EXPECT_EQ(CountLines(kLoadedLine), 0);
  EXPECT_EQ(ads().LiveBannerCount(), 0) << "failed banners are destroyed while waiting";
  EXPECT_FALSE(Admob::IsInterstitialLoaded());

  ads().mode = AdNetworkMode::Normal;
  // The longest wait of 60 s and a load of 0.5 s fit into 61 s, wherever in the wait the network
  // returns.
  world.Run(61.0f);
  EXPECT_EQ(CountLines(kLoadedLine), 2);
  EXPECT_TRUE(Admob::IsInterstitialLoaded());
  const int failures = CountLines(offline);
  world.Run(5.0f);
  EXPECT_EQ(CountLines(offline), failures) << "the cycle stops once loads succeed";

  // A success resets the count: the next failure is re-requested at once.
  const int before = ads().LoadCount(AdFormat::Banner);
  ads().FailNextLoad(AdFormat::Interstitial, "No fill");
  // Loads the current ad again directly, so the failure comes from outside the retry cycle and
  // counts as the first one.
  Admob::instance->interstitial->LoadAd(AdRequest::Builder().Build());
  // Enough for the 0.5 s load to fail and the new request to go out. Had the earlier failures
  // still counted, that request would wait a minute.
  world.Run(0.6f);
  EXPECT_EQ(ads().LoadCount(AdFormat::Banner), before + 1);
  world.Run(1.0f);
  // Two lines from the recovery and two from this last pair.
  EXPECT_EQ(CountLines(kLoadedLine), 4);
  for (const char* id :
       {AdNetworkClient::kTestBannerUnitId, AdNetworkClient::kTestInterstitialUnitId})
    EXPECT_EQ(Log::CountContaining(id), 0) << "unit ids are never logged";
}

// Lines follow the order in which the adapters were listed, not their names. A state that is
// neither ready nor not ready, such as the cast 2, writes no line.
TEST_F(AdmobTest, InitialisationLogsAdaptersInTheMapsOrder) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, AdapterState>> adapters;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty map", {}, {}},
      {"states in order",
       {{"z.Second", AdapterState::Ready},
        {"a.First", AdapterState::NotReady},
        {"m.Odd", static_cast<AdapterState>(2)},
        {"b.Last", AdapterState::Ready}},
       {"[info] Adapter: z.Second is initialized.", "[info] Adapter: a.First not ready.",
        "[info] Adapter: b.Last is initialized."}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own world, since one world initialises the ads only once.
    servicestest::SceneWorld scene;
    // Has to be in place before the scene loads, because initialisation reads it.
    Clients::Of(scene.world).ads.adapters = c.adapters;
    scene.LoadFirstScene();
    Log::ClearCaptured();
    scene.world.Run(1.0f);
    std::vector<std::string> adapterLines;
    // The same run also loads the ads, so their lines are filtered out before the comparison.
    for (auto& l : Log::Captured())
      if (l.find("Adapter") != std::string::npos) adapterLines.push_back(l);
    EXPECT_EQ(adapterLines, c.lines);
  }
}

TEST_F(AdmobTest, EveryHandlerWritesItsLine) {
  ads().reward = {2.5, "gems"};
  LoadFirstScene();
  world.Run(1.0f);
  Admob& admob = *Admob::instance;
  // Clears the log, acts, runs one frame so that events arrive, and returns the lines written.
  // ElementsAre then demands exactly these lines in this order, so an unexpected extra line fails
  // too.
  auto step = [&](auto action) {
    Log::ClearCaptured();
    action();
    world.Frame(kFrame);
    return Log::Captured();
  };

  // The banner's closed event shares the interstitial's handler.
  int interstitials = ads().LoadCount(AdFormat::Interstitial);
  EXPECT_THAT(step([&] { admob.bannerView->Click(); }),
              ElementsAre(kOpenedLine, "[info] HandleAdLeavingApplication event received"));
  EXPECT_THAT(step([&] { ads().Close(); }), ElementsAre(kClosedLine));
  // Closing what the banner opened therefore requests a new interstitial, although none was shown.
  EXPECT_EQ(ads().LoadCount(AdFormat::Interstitial), interstitials + 1);
  // Lets that interstitial finish now, so that its loaded line does not turn up in a later step.
  world.Run(1.0f);

  // The ad is shown right after the request, before its load can finish, which gives the
  // failed-to-show line. The same ad still loads and can be shown afterwards.
  AdmobTestPeer::RequestRewarded(admob);
  EXPECT_THAT(step([&] { admob.rewardedAd->Show(); }),
              ElementsAre(std::string("[info] HandleRewardedAdFailedToShow event received with "
                                      "message: ") +
                          AdNetworkClient::kNotLoadedMessage));
  world.Run(1.0f);
  EXPECT_TRUE(Log::Contains("[info] HandleRewardedAdLoaded event received"));
  EXPECT_THAT(step([&] { admob.rewardedAd->Show(); }),
              ElementsAre("[info] HandleRewardedAdOpening event received"));
  // The reward has to be reported before the close.
  EXPECT_THAT(step([&] { ads().Close(); }),
              ElementsAre("[info] HandleRewardedAdRewarded event received for 2.5 gems",
                          "[info] HandleRewardedAdClosed event received"));

  ads().FailNextLoad(AdFormat::Rewarded, "No fill");
  AdmobTestPeer::RequestRewarded(admob);
  Log::ClearCaptured();
  // Taken after the rewarded request, to show that its failure, unlike that of a banner, requests
  // no other ad.
  int banners = ads().LoadCount(AdFormat::Banner);
  interstitials = ads().LoadCount(AdFormat::Interstitial);
  world.Run(1.0f);
  EXPECT_THAT(
      Log::Captured(),
      ElementsAre("[info] HandleRewardedAdFailedToLoad event received with message: No fill"));
  EXPECT_EQ(ads().LoadCount(AdFormat::Banner), banners) << "rewarded handlers only log";
  EXPECT_EQ(ads().LoadCount(AdFormat::Interstitial), interstitials);
}

TEST_F(AdmobTest, RewardAmountUsesShortestNumberText) {
  LoadFirstScene();
  struct Case {
    double amount;
    const char* text;
  } cases[] = {{10.0, "10"}, {2.5, "2.5"}, {0.1, "0.1"}, {-3.0, "-3"}};
  for (auto& c : cases) {
    Log::ClearCaptured();
    // The handler is called directly and logs within the call, so no scene time has to pass. It
    // must accept a null sender.
    Admob::instance->HandleUserEarnedReward(nullptr, Reward{c.amount, "coins"});
    EXPECT_THAT(Log::Captured(),
                ElementsAre(std::string("[info] HandleRewardedAdRewarded event received for ") +
                            c.text + " coins"));
  }
}

}  // namespace
}  // namespace sk
