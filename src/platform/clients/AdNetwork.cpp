/*
 * Plays the ad network on game time. Loading, showing, tapping and closing an ad each queue a step
 * with a due time and a sequence number, and Update takes the due steps out one by one for
 * Deliver, which changes ad state, raises events and puts up cards. Full-screen ads and banner
 * pages share one slot, cardAd_, so one card is up at a time. After the steps, SyncStrips brings
 * the banner strips in line with the banners that are loaded and shown. Ads stay alive through
 * their callers, queued steps and the card; the client's own list is weak.
 */
#include "platform/clients/AdNetwork.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"

namespace sk {

namespace {

// Lets a step fire on the frame meant for it when rounding leaves the clock a hair short of its
// due time.
constexpr double kTimeEpsilon = 1e-9;
// Banner strips are laid out like the game's screen layer, in units of the
// 720x1280 reference screen scaled to the window: 320x50 becomes 640x100 units.
constexpr float kPixelsPerDp = 2.0f;
const Color kCardColor{0.06f, 0.06f, 0.09f, 0.97f};
const Color kStripColor{0.12f, 0.12f, 0.16f, 0.95f};
const Color kButtonColor{0.35f, 0.35f, 0.40f, 1.0f};

// Events live on the concrete ad types; this hands f the right one.
template <class F>
void WithType(Ad& ad, F&& f) {
  switch (ad.format()) {
    case AdFormat::Banner:
      f(static_cast<BannerView&>(ad));
      break;
    case AdFormat::Interstitial:
      f(static_cast<InterstitialAd&>(ad));
      break;
    case AdFormat::Rewarded:
      f(static_cast<RewardedAd&>(ad));
      break;
  }
}

void RaiseLoaded(Ad& ad) {
  WithType(ad, [&](auto& a) { a.onAdLoaded.Invoke(&ad, {}); });
}
void RaiseFailedToLoad(Ad& ad, const std::string& message) {
  WithType(ad, [&](auto& a) { a.onAdFailedToLoad.Invoke(&ad, {message}); });
}
void RaiseOpening(Ad& ad) {
  WithType(ad, [&](auto& a) { a.onAdOpening.Invoke(&ad, {}); });
}
void RaiseClosed(Ad& ad) {
  WithType(ad, [&](auto& a) { a.onAdClosed.Invoke(&ad, {}); });
}

RectTransform* AddRect(GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 position,
                       Vector2 size) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

Text* AddLabel(World& world, GameObject* parent, const std::string& text, float fontSize) {
  GameObject* go = world.CreateGameObject("Label", parent->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = {0.0f, 0.0f};
  rt->anchorMax = {1.0f, 1.0f};
  rt->sizeDelta = {0.0f, 0.0f};
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

}  // namespace

// link_ is the sole owning handle to this client's address. Ads and the close button keep weak
// copies, which expire with the client, so a late call finds nothing to call.
AdNetworkClient::AdNetworkClient(std::function<World*()> world)
    : world_(std::move(world)), link_(std::make_shared<AdNetworkClient*>(this)) {}

// The world frees its objects (cards, strips) before its systems, so nothing
// of the screen layer is touched here; ads that outlive us see no network.
AdNetworkClient::~AdNetworkClient() = default;

double AdNetworkClient::Now() const {
  World* w = world_ ? world_() : nullptr;
  return w ? w->time().timeDouble() : 0.0;
}

template <class T>
std::shared_ptr<T> AdNetworkClient::Register(T* raw) {
  // Taking ownership here also makes shared_from_this work on the ad, which Queue relies on. ads_
  // gets a weak reference, so listing an ad does not keep it alive.
  std::shared_ptr<T> ad(raw);
  ads_.push_back(ad);
  return ad;
}

std::shared_ptr<BannerView> AdNetworkClient::CreateBannerView(const std::string& unitId,
                                                              AdSize size, AdPosition position) {
  return Register(new BannerView(link_, unitId, size, position));
}

std::shared_ptr<InterstitialAd> AdNetworkClient::CreateInterstitialAd(const std::string& unitId) {
  return Register(new InterstitialAd(link_, unitId));
}

std::shared_ptr<RewardedAd> AdNetworkClient::CreateRewardedAd(const std::string& unitId) {
  return Register(new RewardedAd(link_, unitId));
}

// The failure is matched when a load completes, not when it starts, so a load already in flight
// can take it.
void AdNetworkClient::FailNextLoad(AdFormat format, std::string message) {
  forcedFailures_.emplace_back(format, std::move(message));
}

void AdNetworkClient::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  ++initializeCount_;
  Pending p;
  p.due = Now() + loadDelay;
  p.seq = nextSeq_++;
  p.step = Step::Init;
  p.onInit = std::move(onComplete);
  pending_.push_back(std::move(p));
}

void AdNetworkClient::Queue(Step step, Ad* ad, double delay) {
  Pending p;
  p.due = Now() + delay;
  p.seq = nextSeq_++;
  p.step = step;
  // A refresh may wait a minute, so it holds the ad weakly; the other steps own their ad until
  // they are delivered or removed.
  if (step == Step::Refresh)
    p.weakAd = ad->weak_from_this();
  else
    p.ad = ad->shared_from_this();
  pending_.push_back(std::move(p));
}

void AdNetworkClient::OnLoad(Ad& ad) {
  if (ad.loading_) return;  // one load in flight per ad
  // loaded_ is left alone, so a banner being refreshed keeps its strip until FinishLoad settles
  // the outcome.
  ad.loading_ = true;
  ++loadCounts_[static_cast<int>(ad.format())];
  Queue(Step::LoadDone, &ad, loadDelay);
}

void AdNetworkClient::OnShow(Ad& ad) {
  if (ad.isDestroyed()) return;
  if (!ad.IsLoaded()) {
    if (ad.format() == AdFormat::Rewarded)
      Queue(Step::FailShow, &ad, 0.0);
    else
      Log::Warning("Ads: an interstitial was shown before it loaded; nothing shows");
    return;
  }
  // Cleared now rather than in Present, so a second Show before the next update already takes the
  // not-loaded path above.
  ad.loaded_ = false;  // a full-screen ad shows once per load
  Queue(Step::Present, &ad, 0.0);
}

void AdNetworkClient::OnClick(BannerView& banner) {
  if (!banner.IsLoaded() || !banner.isShown()) return;
  Queue(Step::Click, &banner, 0.0);
}

// Removes all that the client still holds for the ad. Its queued steps go and its card drops
// without a closed event. A waiting refresh has no strong reference to match, so it stays queued
// and Deliver discards it.
void AdNetworkClient::OnDestroyed(Ad& ad) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const Pending& p) { return p.ad.get() == &ad; }),
                 pending_.end());
  if (cardAd_.get() == &ad) DropCard();
  for (auto it = strips_.begin(); it != strips_.end(); ++it)
    if (it->banner.lock().get() == &ad) {
      if (World* w = world_ ? world_() : nullptr) w->Destroy(it->object.Get());
      strips_.erase(it);
      break;
    }
}

void AdNetworkClient::Update() {
  const double now = Now();
  // If nextSeq_ is 8 on entry, a step numbered 8 that a handler queues with no delay is skipped
  // below, though it is already due. This also keeps handlers that queue more work from holding
  // the loop forever.
  const uint64_t horizon = nextSeq_;  // what handlers raise now waits for the next update
  // Each pass searches from the start again, because a delivered handler may have added or removed
  // steps.
  for (;;) {
    size_t best = pending_.size();
    for (size_t i = 0; i < pending_.size(); ++i) {
      const Pending& p = pending_[i];
      if (p.seq >= horizon || p.due > now + kTimeEpsilon) continue;
      // Earliest due time wins and the sequence number breaks ties. At time 1.6, step 5 due at 1.4
      // goes before step 4 due at 1.5.
      if (best == pending_.size() || p.due < pending_[best].due ||
          (p.due == pending_[best].due && p.seq < pending_[best].seq))
        best = i;
    }
    if (best == pending_.size()) break;
    // The step is moved out and erased before delivery, since handlers can change pending_ and
    // would invalidate a reference into it.
    Pending p = std::move(pending_[best]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(best));
    Deliver(p);
  }
  SyncStrips();
}

void AdNetworkClient::Deliver(Pending& p) {
  if (p.step == Step::Init) {
    InitializationStatus::AdapterMap map;
    for (auto& [name, state] : adapters) {
      AdapterStatus s;
      s.initializationState = mode == AdNetworkMode::Offline ? AdapterState::NotReady : state;
      s.description = s.initializationState == AdapterState::Ready ? "Ready" : "Not ready";
      map.emplace_back(name, s);
    }
    if (p.onInit) p.onInit(InitializationStatus(std::move(map)));
    return;
  }
  if (p.step == Step::Refresh) {
    std::shared_ptr<Ad> ad = p.weakAd.lock();
    // Goes through OnLoad like a caller's own load, so a refresh that falls while one is in flight
    // does nothing.
    if (ad && !ad->isDestroyed()) OnLoad(*ad);
    return;
  }
  std::shared_ptr<Ad> ad = p.ad;  // handlers may drop every other reference
  if (!ad || ad->isDestroyed()) return;
  switch (p.step) {
    case Step::LoadDone:
      FinishLoad(*ad);
      break;
    case Step::Present:
      Present(ad);
      break;
    case Step::FailShow:
      static_cast<RewardedAd&>(*ad).onAdFailedToShow.Invoke(ad.get(), {kNotLoadedMessage});
      break;
    case Step::Closed:
      // The reward comes before the closed event, and its handler may destroy the ad, hence the
      // second check.
      if (ad->format() == AdFormat::Rewarded)
        static_cast<RewardedAd&>(*ad).onUserEarnedReward.Invoke(ad.get(), reward);
      if (!ad->isDestroyed()) RaiseClosed(*ad);
      break;
    case Step::Click:
      OpenPage(ad);
      break;
    case Step::PageTimeout:
      if (cardAd_ == ad) Close();
      break;
    default:
      break;
  }
}

// Settles a load, the first matching cause deciding: empty unit id, then a forced failure for this
// format, then the mode. A load with an empty id therefore leaves a forced failure queued for a
// later one. An empty error means success.
void AdNetworkClient::FinishLoad(Ad& ad) {
  // Cleared before any event is raised, so a failure handler can start the next load at once.
  ad.loading_ = false;
  std::string error;
  if (ad.unitId().empty()) {
    error = kEmptyUnitIdMessage;
  } else {
    auto forced = std::find_if(forcedFailures_.begin(), forcedFailures_.end(),
                               [&](const auto& f) { return f.first == ad.format(); });
    if (forced != forcedFailures_.end()) {
      error = forced->second;
      forcedFailures_.erase(forced);
    } else if (mode == AdNetworkMode::Offline) {
      error = kOfflineMessage;
    } else if (mode == AdNetworkMode::AlwaysFail) {
      error = failMessage;
    }
  }
  if (!error.empty()) {
    ad.loaded_ = false;
    RaiseFailedToLoad(ad, error);
    return;
  }
  // Set before the event, so a handler may call Show straight from onAdLoaded.
  ad.loaded_ = true;
  // Only success queues a refresh; after a failed load this code plans no further one.
  if (ad.format() == AdFormat::Banner && bannerRefreshInterval > 0.0f)
    Queue(Step::Refresh, &ad, bannerRefreshInterval);
  RaiseLoaded(ad);
}

void AdNetworkClient::Present(const std::shared_ptr<Ad>& ad) {
  if (cardAd_) {
    // One full-screen ad at a time; the second is used up.
    if (ad->format() == AdFormat::Rewarded)
      static_cast<RewardedAd&>(*ad).onAdFailedToShow.Invoke(ad.get(),
                                                            {"Another ad is already showing"});
    return;
  }
  // The slot is taken even when there is no world to build a card in, so cardShowing and Close
  // work without any screen objects.
  cardAd_ = ad;
  if (World* w = world_ ? world_() : nullptr) BuildCard(*w, "Advertisement");
  RaiseOpening(*ad);
}

// The tap takes the player to the advertiser's page and back: opening and
// leaving application now, closed when the page goes.
void AdNetworkClient::OpenPage(const std::shared_ptr<Ad>& ad) {
  if (cardAd_) return;  // a full-screen card covers the strip
  auto& banner = static_cast<BannerView&>(*ad);
  cardAd_ = ad;
  if (World* w = world_ ? world_() : nullptr) BuildCard(*w, "Advertiser page");
  banner.onAdOpening.Invoke(ad.get(), {});
  if (!ad->isDestroyed()) banner.onAdLeavingApplication.Invoke(ad.get(), {});
  // Either handler may have closed the page or destroyed the ad, so the timer starts only for a
  // page that is still up.
  if (!ad->isDestroyed() && cardAd_ == ad && pageSeconds > 0.0f)
    Queue(Step::PageTimeout, ad.get(), pageSeconds);
}

bool AdNetworkClient::Close() {
  if (!cardAd_) return false;
  // A leftover timer could cut short a later page of the same banner: opened at 10 s, closed at 11
  // and tapped again at 12, the page would go at 13 instead of 15.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const Pending& p) {
                                  return p.step == Step::PageTimeout && p.ad == cardAd_;
                                }),
                 pending_.end());
  // Must come before DropCard, which empties cardAd_. The queued step then keeps the ad alive
  // until its closed event.
  Queue(Step::Closed, cardAd_.get(), 0.0);
  DropCard();
  return true;
}

GameObject* AdNetworkClient::card() const { return cardObject_.Get(); }

void AdNetworkClient::BuildCard(World& world, const std::string& heading) {
  GameObject* root = world.CreateGameObject("AdCard");
  world.DontDestroyOnLoad(root);
  auto* rt = root->AddComponent<RectTransform>();
  rt->anchorMin = {0.0f, 0.0f};
  rt->anchorMax = {1.0f, 1.0f};
  rt->sizeDelta = {0.0f, 0.0f};
  root->AddComponent<CanvasScaler>();  // the game's reference screen, 720x1280
  auto* group = root->AddComponent<CanvasGroup>();
  group->alpha = 1.0f;
  group->blocksRaycasts = true;  // the game under the card takes no presses
  root->AddComponent<Image>()->color = kCardColor;

  GameObject* title = world.CreateGameObject("Title", root->transform());
  AddRect(title, {0.5f, 0.55f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 120.0f});
  auto* text = title->AddComponent<Text>();
  text->text = heading;
  text->fontSize = 64.0f;

  GameObject* close = world.CreateGameObject("Close", root->transform());
  AddRect(close, {1.0f, 1.0f}, {1.0f, 1.0f}, {-32.0f, -32.0f}, {200.0f, 96.0f});
  auto* face = close->AddComponent<Image>();
  face->color = kButtonColor;
  face->cornerRadius = 16.0f;
  auto* button = close->AddComponent<Button>();
  button->onClick = [link = std::weak_ptr<AdNetworkClient*>(link_)] {
    if (auto l = link.lock()) (*l)->Close();
  };
  AddLabel(world, close, "Close", 40.0f);
  cardObject_ = root;
}

// Frees the slot without raising anything; Close queues the event itself. The object may be null
// when the card had no world to be built in.
void AdNetworkClient::DropCard() {
  if (GameObject* go = cardObject_.Get()) go->world().Destroy(go);
  cardObject_.Reset();
  cardAd_.reset();
}

GameObject* AdNetworkClient::BuildStrip(World& world, const std::shared_ptr<Ad>& ad) {
  const auto& banner = static_cast<const BannerView&>(*ad);
  GameObject* root = world.CreateGameObject("AdBanner");
  world.DontDestroyOnLoad(root);
  root->AddComponent<CanvasScaler>();
  bool top = banner.position() == AdPosition::Top;
  // Anchor and pivot sit on the same edge point, so the strip lies flush inside the top or bottom
  // of the screen.
  Vector2 edge(0.5f, top ? 1.0f : 0.0f);
  AddRect(root, edge, edge, {0.0f, 0.0f},
          {banner.size().width * kPixelsPerDp, banner.size().height * kPixelsPerDp});
  root->AddComponent<Image>()->color = kStripColor;
  auto* tap = root->AddComponent<Button>();
  // Held weakly, so a strip does not keep a banner alive that its owner has dropped.
  tap->onClick = [weak = std::weak_ptr<Ad>(ad)] {
    if (auto a = weak.lock()) static_cast<BannerView&>(*a).Click();
  };
  AddLabel(world, root, "Advertisement", 28.0f);
  return root;
}

GameObject* AdNetworkClient::BannerStrip(const BannerView& banner) const {
  for (auto& s : strips_)
    if (s.banner.lock().get() == &banner) return s.object.Get();
  return nullptr;
}

// Forgets ads nobody holds, removes strips that no longer apply, then builds the missing ones. A
// strip whose object has vanished is dropped in the first pass and rebuilt in the second if its
// banner still shows.
void AdNetworkClient::SyncStrips() {
  ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](auto& w) { return w.expired(); }),
             ads_.end());
  World* w = world_ ? world_() : nullptr;
  if (!w) return;
  for (auto it = strips_.begin(); it != strips_.end();) {
    auto banner = std::static_pointer_cast<BannerView>(it->banner.lock());
    if (!banner || !banner->IsLoaded() || !banner->isShown() || !it->object) {
      w->Destroy(it->object.Get());
      it = strips_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& weak : ads_) {
    auto ad = weak.lock();
    if (!ad || ad->format() != AdFormat::Banner) continue;
    auto& banner = static_cast<BannerView&>(*ad);
    if (banner.IsLoaded() && banner.isShown() && !BannerStrip(banner))
      strips_.push_back({ad, BuildStrip(*w, ad)});
  }
}

int AdNetworkClient::LiveBannerCount() const {
  int n = 0;
  for (auto& weak : ads_)
    if (auto ad = weak.lock(); ad && ad->format() == AdFormat::Banner && !ad->isDestroyed()) ++n;
  return n;
}

}  // namespace sk
