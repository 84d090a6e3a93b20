#pragma once
// Local stand-in for the ad network client. No network exists here: loads
// complete after a short delay of game time, and every event is delivered
// from Update(), which the world's Clients system calls once per frame, so a
// run is repeatable frame by frame. Showing a full-screen ad puts up a card
// of screen-layer objects that the player closes; a tap on a banner's strip
// opens a stand-in advertiser page card the same way.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clients/Ads.h"
#include "platform/core/Object.h"

namespace sk {

class GameObject;
class World;

/// State of one mediation adapter after initialisation.
enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  AdapterState initializationState = AdapterState::NotReady;
  std::string description;
};

/// What initialisation reports: adapter class name -> status, in the
/// network's own order (not sorted).
class InitializationStatus {
 public:
  using AdapterMap = std::vector<std::pair<std::string, AdapterStatus>>;
  explicit InitializationStatus(AdapterMap adapters) : adapters_(std::move(adapters)) {}
  const AdapterMap& GetAdapterStatusMap() const { return adapters_; }

 private:
  AdapterMap adapters_;
};

/// How the stand-in answers loads.
enum class AdNetworkMode {
  Normal,      ///< every load with a unit id succeeds
  AlwaysFail,  ///< every load fails with failMessage
  Offline,     ///< every load fails with kOfflineMessage; adapters report not ready
};

class AdNetworkClient {
 public:
  /// Unit ids that always serve the stand-in's own test ads. The game uses
  /// them when the build leaves its ad unit settings empty.
  static constexpr const char* kTestBannerUnitId = "test-ad-unit/banner";
  static constexpr const char* kTestInterstitialUnitId = "test-ad-unit/interstitial";
  static constexpr const char* kOfflineMessage =
      "Network error: the ad server could not be reached";
  static constexpr const char* kEmptyUnitIdMessage =
      "Invalid request: the ad unit id is empty (set it in the build settings)";
  static constexpr const char* kNotLoadedMessage = "The ad has not loaded yet";

  /// world gives the world whose game time drives loads and whose screen
  /// layer holds the cards; it may return null (then no cards are built).
  explicit AdNetworkClient(std::function<World*()> world);
  ~AdNetworkClient();
  AdNetworkClient(const AdNetworkClient&) = delete;
  AdNetworkClient& operator=(const AdNetworkClient&) = delete;

  // ---- behaviour of the stand-in (tests and the command line set these) ----
  AdNetworkMode mode = AdNetworkMode::Normal;
  /// Message of every failure in AlwaysFail mode.
  std::string failMessage = "No fill";
  /// Game seconds from a load (or Initialize) to its outcome; > 0.
  float loadDelay = 0.5f;
  /// Game seconds between a banner's successful load and its next load; 0: never.
  float bannerRefreshInterval = 60.0f;
  /// Game seconds a tapped banner's advertiser page stays up before it closes
  /// by itself; 0: until the player closes it.
  float pageSeconds = 3.0f;
  /// Adapters reported by initialisation, in order.
  std::vector<std::pair<std::string, AdapterState>> adapters = {
      {"sk.LocalAdAdapter", AdapterState::Ready}};
  /// What a rewarded ad pays.
  Reward reward{10.0, "coins"};
  /// The next load of that format to complete fails with message (one-shot, queued).
  void FailNextLoad(AdFormat format, std::string message);

  // ---- the client's operations ----
  /// Starts the network; onComplete gets the adapter states after loadDelay.
  void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                               AdPosition position);
  std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& unitId);
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId);

  /// Delivers every event due by the world's time, in the order they were
  /// raised, then updates the banner strips. Events raised meanwhile wait
  /// for the next call.
  void Update();
  /// The player closes the full-screen card (its close button calls this).
  /// Returns false when no card is up. The ad's closed event follows at the
  /// next update (a rewarded ad's reward first); for a banner's page, the
  /// banner's closed event.
  bool Close();

  // ---- what tests and the renderer look at ----
  bool cardShowing() const { return cardAd_ != nullptr; }
  /// Root of the full-screen card (CanvasGroup, Image, a Text and a close
  /// Button), or null.
  GameObject* card() const;
  /// The ad behind the card, or null.
  Ad* cardAd() const { return cardAd_.get(); }
  /// Root of the strip drawn for a shown, loaded banner, or null.
  GameObject* BannerStrip(const BannerView& banner) const;
  /// Banners created and not destroyed that someone still holds.
  int LiveBannerCount() const;
  int initializeCount() const { return initializeCount_; }
  /// Loads started, of one format.
  int LoadCount(AdFormat format) const { return loadCounts_[static_cast<int>(format)]; }

 private:
  friend class Ad;
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardedAd;

  enum class Step { Init, LoadDone, Present, FailShow, Closed, Click, PageTimeout, Refresh };
  struct Pending {
    double due = 0.0;
    uint64_t seq = 0;
    Step step = Step::LoadDone;
    std::shared_ptr<Ad> ad;    // kept alive until delivered, as the network holds it
    std::weak_ptr<Ad> weakAd;  // refreshes do not keep a dropped banner alive
    std::function<void(const InitializationStatus&)> onInit;
  };

  double Now() const;
  void Queue(Step step, Ad* ad, double delay);
  void Deliver(Pending& p);
  void FinishLoad(Ad& ad);
  void Present(const std::shared_ptr<Ad>& ad);
  void BuildCard(World& world, const std::string& title);
  void OpenPage(const std::shared_ptr<Ad>& banner);
  void DropCard();
  void SyncStrips();
  GameObject* BuildStrip(World& world, const std::shared_ptr<Ad>& banner);
  void OnLoad(Ad& ad);
  void OnShow(Ad& ad);
  void OnClick(BannerView& banner);
  void OnDestroyed(Ad& ad);
  template <class T>
  std::shared_ptr<T> Register(T* ad);

  std::function<World*()> world_;
  std::shared_ptr<AdNetworkClient*> link_;
  std::vector<std::weak_ptr<Ad>> ads_;
  std::vector<Pending> pending_;
  std::deque<std::pair<AdFormat, std::string>> forcedFailures_;
  struct Strip {
    std::weak_ptr<Ad> banner;
    Ref<GameObject> object;
  };
  std::vector<Strip> strips_;
  std::shared_ptr<Ad> cardAd_;
  Ref<GameObject> cardObject_;
  uint64_t nextSeq_ = 1;
  int initializeCount_ = 0;
  int loadCounts_[3] = {0, 0, 0};
};

}  // namespace sk
