#pragma once
// Ad objects of the local ad network stand-in: banner views, interstitial and
// rewarded ads, the request they load and the events they raise. They only
// record what was asked; AdNetworkClient decides outcomes and delivers events.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sk {

class AdNetworkClient;
class Ad;

/// What a load asks for. The game adds nothing to it.
struct AdRequest {
  /// Builds a request; kept as a builder so callers read like the client's API.
  class Builder {
   public:
    AdRequest Build() const { return AdRequest{}; }
  };
};

/// Size of a banner in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  /// The network's standard banner.
  static AdSize Banner() { return AdSize{320, 50}; }
};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

/// The three kinds of ad, for the stand-in's failure scripting.
enum class AdFormat { Banner, Interstitial, Rewarded };

/// Arguments of events that carry nothing.
struct AdEventArgs {};
/// Arguments of a failed load or show.
struct AdErrorEventArgs {
  std::string message;
};
/// What a rewarded ad pays when watched to the end.
struct Reward {
  double amount = 0.0;
  std::string type;
};

/// A list of handlers called with the sender and the event's arguments, in
/// the order they were attached. Handlers may destroy or replace the sender.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(Ad* sender, const Args& args)>;
  AdEvent& operator+=(Handler handler) {
    handlers_.push_back(std::move(handler));
    return *this;
  }
  void Invoke(Ad* sender, const Args& args) const {
    auto handlers = handlers_;  // a handler may attach more
    for (auto& h : handlers) h(sender, args);
  }
  size_t handlerCount() const { return handlers_.size(); }

 private:
  std::vector<Handler> handlers_;
};

/// What every ad shares: its unit id, its load state and its network.
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  /// True once a load succeeded (an interstitial or rewarded ad stops being
  /// loaded when shown).
  bool IsLoaded() const { return loaded_ && !destroyed_; }
  bool isLoading() const { return loading_; }
  /// Frees the ad: pending events are dropped, its card or strip goes.
  void Destroy();
  bool isDestroyed() const { return destroyed_; }

 protected:
  using NetworkLink = std::weak_ptr<AdNetworkClient*>;
  Ad(NetworkLink network, AdFormat format, std::string unitId)
      : network_(std::move(network)), format_(format), unitId_(std::move(unitId)) {}
  /// The network that made this ad, or null once it is gone.
  AdNetworkClient* network() const;
  /// Starts a load; the outcome arrives later from the network's update.
  void StartLoad();

 private:
  friend class AdNetworkClient;
  NetworkLink network_;
  AdFormat format_;
  std::string unitId_;
  bool loaded_ = false;
  bool loading_ = false;
  bool destroyed_ = false;
};

/// A strip ad that stays on screen while the game runs.
class BannerView : public Ad {
 public:
  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdEventArgs> onAdClosed;
  AdEvent<AdEventArgs> onAdLeavingApplication;

  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  void LoadAd(const AdRequest& request);
  /// Asks for the strip to show; it appears once an ad has loaded.
  void Show();
  void Hide();
  bool isShown() const { return shown_; }
  /// The player taps the strip (its button calls this): at the next update
  /// the advertiser's page card opens (opening, leaving application); closed
  /// follows when the page is closed, by the player or after the network's
  /// pageSeconds. Needs a loaded, shown ad and no other card up.
  void Click();

 private:
  friend class AdNetworkClient;
  BannerView(NetworkLink network, std::string unitId, AdSize size, AdPosition position)
      : Ad(std::move(network), AdFormat::Banner, std::move(unitId)),
        size_(size),
        position_(position) {}
  AdSize size_;
  AdPosition position_;
  bool shown_ = false;
};

/// A full-screen ad shown between levels, once per load.
class InterstitialAd : public Ad {
 public:
  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdEventArgs> onAdClosed;
  AdEvent<AdEventArgs> onAdLeavingApplication;

  void LoadAd(const AdRequest& request);
  /// Puts up the full-screen card at the next update (opening); the player's
  /// close gives closed. Does nothing unless loaded.
  void Show();

 private:
  friend class AdNetworkClient;
  InterstitialAd(NetworkLink network, std::string unitId)
      : Ad(std::move(network), AdFormat::Interstitial, std::move(unitId)) {}
};

/// A full-screen ad that pays a reward when the player watches it to the end.
class RewardedAd : public Ad {
 public:
  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdErrorEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdErrorEventArgs> onAdFailedToShow;
  AdEvent<Reward> onUserEarnedReward;
  AdEvent<AdEventArgs> onAdClosed;

  void LoadAd(const AdRequest& request);
  /// As an interstitial; an ad that has not loaded raises failed to show.
  /// Closing the card raises user earned reward, then closed.
  void Show();

 private:
  friend class AdNetworkClient;
  RewardedAd(NetworkLink network, std::string unitId)
      : Ad(std::move(network), AdFormat::Rewarded, std::move(unitId)) {}
};

}  // namespace sk
