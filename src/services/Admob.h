#pragma once
// The game's ad placements: a bottom banner for the whole run and one
// interstitial kept loaded for the win panel. One instance lives for the run:
// the first one becomes `instance` and survives scene reloads; the copy that
// each reload brings along removes its own object at once. Every ad event is
// logged; a failed load re-requests the banner and the interstitial, and a
// closed ad is followed by a new interstitial. While loads keep failing (no
// network) the re-requests back off: the first is immediate, then they wait
// 1 s, 2 s, 4 s ... up to a minute, until a load succeeds.
#include <memory>
#include <string>

#include "platform/clients/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sk {

class Admob : public Component {
 public:
  /// The one live instance; reads null once it is destroyed.
  static inline Ref<Admob> instance;
  /// The current interstitial; replaced by every interstitial request.
  std::shared_ptr<InterstitialAd> interstitial;
  /// The current banner; replaced after a failed load.
  std::shared_ptr<BannerView> bannerView;
  /// Only set by a rewarded request, which the game never makes.
  std::shared_ptr<RewardedAd> rewardedAd;

  void Awake() override;
  /// The instance initialises the network and requests a banner and an
  /// interstitial, once per run (it survives reloads, so it starts once).
  void Start() override;

  /// For the win panel: whether the instance's interstitial has loaded.
  /// False with no instance.
  static bool IsInterstitialLoaded();
  /// Shows the instance's interstitial if it has loaded; otherwise nothing.
  static void ShowInterstitial();

  /// The build's ad unit ids; an empty setting gives the network's test id,
  /// so a build without an ad account still shows (test) ads.
  static std::string BannerAdUnitId();
  static std::string InterstitialAdUnitId();

  /// Seconds before the re-request after the nth failed load in a row:
  /// 0 for the first, then 1, 2, 4 ... at most kMaxRetryDelay.
  static float RetryDelay(int consecutiveFailures);
  static constexpr float kMaxRetryDelay = 60.0f;

  /// Logs every adapter's state, in the map's order.
  static void HandleInitializationComplete(const InitializationStatus& status);
  void HandleOnAdLoaded(Ad* sender, const AdEventArgs& args);
  /// Logs, then destroys and re-requests both the banner and the interstitial
  /// (after the back-off wait once failures follow one another).
  void HandleOnAdFailedToLoad(Ad* sender, const AdErrorEventArgs& args);
  void HandleOnAdOpened(Ad* sender, const AdEventArgs& args);
  /// Logs, then requests a new interstitial.
  void HandleOnAdClosed(Ad* sender, const AdEventArgs& args);
  void HandleOnAdLeavingApplication(Ad* sender, const AdEventArgs& args);
  void HandleRewardedAdLoaded(Ad* sender, const AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(Ad* sender, const AdErrorEventArgs& args);
  void HandleRewardedAdOpening(Ad* sender, const AdEventArgs& args);
  void HandleRewardedAdFailedToShow(Ad* sender, const AdErrorEventArgs& args);
  void HandleRewardedAdClosed(Ad* sender, const AdEventArgs& args);
  /// Only logs: the game grants no reward.
  void HandleUserEarnedReward(Ad* sender, const Reward& args);

 private:
  friend class AdmobTestPeer;
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewarded();
  AdNetworkClient& Network();
  Routine RetryAfter(float seconds);
  int consecutiveFailures_ = 0;
  bool retryWaiting_ = false;
  /// A handler that calls this component while it lives, and nothing after.
  template <class Args>
  typename AdEvent<Args>::Handler Bind(void (Admob::*handler)(Ad*, const Args&));
};

}  // namespace sk
