/*
 * Keeps the ads going as a loop of requests and events. Awake settles which component is the
 * instance, and Start makes the first requests; each request creates an ad, binds the handlers and
 * loads it. The events then drive what follows: a failure or a close leads to new requests, while
 * a load resets the failure count. The banner and the interstitial share their handlers, and so
 * share consecutiveFailures_ and retryWaiting_ as well.
 */
#include "services/Admob.h"

#include <algorithm>
#include <charconv>

#include "platform/clients/Clients.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sk {

namespace {
// Shortest text that reads back as the same double ("10", "2.5", "1e+20").
std::string FormatAmount(double amount) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so 32 are enough. to_chars writes no terminating zero, which is why the string is built from
  // the range buf to end.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(amount);
}
}  // namespace

void Admob::Awake() {
  // The reference reads null once its object is destroyed, so a later component can become the
  // instance again.
  if (!instance) {
    instance = this;
    world().DontDestroyOnLoad(gameObject());
  } else if (instance.Get() != this) {
    // The copy that a scene reload brings along.
    world().Destroy(gameObject());
  }
}

void Admob::Start() {
  // Keeps a duplicate that reaches Start from initialising the network and requesting ads a second
  // time.
  if (instance.Get() != this) return;
  // The requests below do not wait for this callback, which only logs.
  Network().Initialize(&Admob::HandleInitializationComplete);
  RequestBanner();
  RequestInterstitial();
}

AdNetworkClient& Admob::Network() { return Clients::Of(world()).ads; }

template <class Args>
typename AdEvent<Args>::Handler Admob::Bind(void (Admob::*handler)(Ad*, const Args&)) {
  // The ad holds this handler and may outlive the component, so it captures a Ref and tests it on
  // each event; a captured raw pointer would dangle.
  return [self = Ref<Admob>(this), handler](Ad* sender, const Args& args) {
    if (Admob* a = self.Get()) (a->*handler)(sender, args);
  };
}

std::string Admob::BannerAdUnitId() {
  std::string id = SKEWER_AD_BANNER_ID;
  return id.empty() ? AdNetworkClient::kTestBannerUnitId : id;
}

std::string Admob::InterstitialAdUnitId() {
  std::string id = SKEWER_AD_INTERSTITIAL_ID;
  return id.empty() ? AdNetworkClient::kTestInterstitialUnitId : id;
}

void Admob::RequestBanner() {
  bannerView = Network().CreateBannerView(BannerAdUnitId(), AdSize::Banner(), AdPosition::Bottom);
  // Handlers are bound before LoadAd, so that no event raised by the load can be missed.
  bannerView->onAdLoaded += Bind(&Admob::HandleOnAdLoaded);
  bannerView->onAdFailedToLoad += Bind(&Admob::HandleOnAdFailedToLoad);
  bannerView->onAdOpening += Bind(&Admob::HandleOnAdOpened);
  bannerView->onAdClosed += Bind(&Admob::HandleOnAdClosed);
  bannerView->onAdLeavingApplication += Bind(&Admob::HandleOnAdLeavingApplication);
  bannerView->LoadAd(AdRequest::Builder().Build());
  bannerView->Show();
}

// Besides the start and the retries, this runs after each close event of either ad, since the
// banner binds HandleOnAdClosed too.
void Admob::RequestInterstitial() {
  // The previous interstitial is dropped, not destroyed.
  interstitial = Network().CreateInterstitialAd(InterstitialAdUnitId());
  interstitial->onAdLoaded += Bind(&Admob::HandleOnAdLoaded);
  interstitial->onAdFailedToLoad += Bind(&Admob::HandleOnAdFailedToLoad);
  interstitial->onAdOpening += Bind(&Admob::HandleOnAdOpened);
  interstitial->onAdClosed += Bind(&Admob::HandleOnAdClosed);
  interstitial->onAdLeavingApplication += Bind(&Admob::HandleOnAdLeavingApplication);
  interstitial->LoadAd(AdRequest::Builder().Build());
}

void Admob::RequestRewarded() {
  rewardedAd = Network().CreateRewardedAd(InterstitialAdUnitId());
  rewardedAd->onAdLoaded += Bind(&Admob::HandleRewardedAdLoaded);
  rewardedAd->onAdFailedToLoad += Bind(&Admob::HandleRewardedAdFailedToLoad);
  rewardedAd->onAdOpening += Bind(&Admob::HandleRewardedAdOpening);
  rewardedAd->onAdFailedToShow += Bind(&Admob::HandleRewardedAdFailedToShow);
  rewardedAd->onUserEarnedReward += Bind(&Admob::HandleUserEarnedReward);
  rewardedAd->onAdClosed += Bind(&Admob::HandleRewardedAdClosed);
  rewardedAd->LoadAd(AdRequest::Builder().Build());
}

bool Admob::IsInterstitialLoaded() {
  Admob* a = instance.Get();
  return a && a->interstitial && a->interstitial->IsLoaded();
}

void Admob::ShowInterstitial() {
  // The check also establishes that the instance and its interstitial are not null, which the
  // dereference needs.
  if (IsInterstitialLoaded()) instance->interstitial->Show();
}

void Admob::HandleInitializationComplete(const InitializationStatus& status) {
  for (auto& [className, adapter] : status.GetAdapterStatusMap()) {
    if (adapter.initializationState == AdapterState::NotReady)
      Log::Info("Adapter: " + className + " not ready.");
    else if (adapter.initializationState == AdapterState::Ready)
      Log::Info("Adapter: " + className + " is initialized.");
  }
}

void Admob::HandleOnAdLoaded(Ad*, const AdEventArgs&) {
  Log::Info("HandleAdLoaded event received");
  // A load of either ad ends the run of failures, so the next failure is again retried at once.
  consecutiveFailures_ = 0;
}

float Admob::RetryDelay(int consecutiveFailures) {
  if (consecutiveFailures <= 1) return 0.0f;
  // 2^(n-2), capped before it can overflow.
  const int doublings = std::min(consecutiveFailures - 2, 16);
  return std::min(static_cast<float>(1 << doublings), kMaxRetryDelay);
}

void Admob::HandleOnAdFailedToLoad(Ad*, const AdErrorEventArgs& args) {
  Log::Info("HandleFailedToReceiveAd event received with message: " + args.message);
  // One failure takes down both ads, because the re-request creates both anew.
  if (bannerView) bannerView->Destroy();
  if (interstitial) interstitial->Destroy();
  // Failures during a wait are not counted, so if both ads of a delayed attempt fail, the delay
  // grows by one step and not two.
  if (retryWaiting_) return;  // the waiting re-request replaces both anyway
  // Re-requesting at once on every failure spins without end while the
  // network is down; only the first one goes at once.
  const float wait = RetryDelay(++consecutiveFailures_);
  if (wait <= 0.0f) {
    RequestBanner();
    RequestInterstitial();
    return;
  }
  Log::Info("Ads: " + std::to_string(consecutiveFailures_) +
            " failed loads in a row; requesting again in " + FormatAmount(wait) + " s");
  // Raised here and lowered in RetryAfter, so at most one retry is pending.
  retryWaiting_ = true;
  StartCoroutine(RetryAfter(wait));
}

Routine Admob::RetryAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  // Lowered before the requests: if one of them failed while the flag was still up, the handler
  // would return early and no further retry would be scheduled.
  retryWaiting_ = false;
  RequestBanner();
  RequestInterstitial();
}

void Admob::HandleOnAdOpened(Ad*, const AdEventArgs&) {
  Log::Info("HandleAdOpened event received");
}

void Admob::HandleOnAdClosed(Ad*, const AdEventArgs&) {
  Log::Info("HandleAdClosed event received");
  // An interstitial can be shown once, so its successor is loaded now to be ready for the next
  // showing.
  RequestInterstitial();
}

void Admob::HandleOnAdLeavingApplication(Ad*, const AdEventArgs&) {
  Log::Info("HandleAdLeavingApplication event received");
}

void Admob::HandleRewardedAdLoaded(Ad*, const AdEventArgs&) {
  Log::Info("HandleRewardedAdLoaded event received");
}

void Admob::HandleRewardedAdFailedToLoad(Ad*, const AdErrorEventArgs& args) {
  Log::Info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}

void Admob::HandleRewardedAdOpening(Ad*, const AdEventArgs&) {
  Log::Info("HandleRewardedAdOpening event received");
}

void Admob::HandleRewardedAdFailedToShow(Ad*, const AdErrorEventArgs& args) {
  Log::Info("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void Admob::HandleRewardedAdClosed(Ad*, const AdEventArgs&) {
  Log::Info("HandleRewardedAdClosed event received");
}

void Admob::HandleUserEarnedReward(Ad*, const Reward& args) {
  // FormatAmount keeps whole amounts short: 10 is logged as "10", where std::to_string would give
  // "10.000000".
  Log::Info("HandleRewardedAdRewarded event received for " + FormatAmount(args.amount) + " " +
            args.type);
}

}  // namespace sk
