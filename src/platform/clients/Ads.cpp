/*
 * Forwards ad calls to the client through a weak link, so once the client is gone they reach
 * nothing.
 */
#include "platform/clients/Ads.h"

#include "platform/clients/AdNetwork.h"

namespace sk {

AdNetworkClient* Ad::network() const {
  auto link = network_.lock();
  return link ? *link : nullptr;
}

void Ad::StartLoad() {
  if (destroyed_) return;
  if (AdNetworkClient* n = network()) n->OnLoad(*this);
}

void Ad::Destroy() {
  if (destroyed_) return;
  // Set before the client is told, so a repeated Destroy returns early and undelivered steps see
  // the ad as gone.
  destroyed_ = true;
  loaded_ = false;
  loading_ = false;
  if (AdNetworkClient* n = network()) n->OnDestroyed(*this);
}

void BannerView::LoadAd(const AdRequest& /*request*/) { StartLoad(); }

// Only sets a flag; the strip appears at a client update, once loaded.
void BannerView::Show() { shown_ = true; }

void BannerView::Hide() { shown_ = false; }

void BannerView::Click() {
  if (AdNetworkClient* n = network()) n->OnClick(*this);
}

void InterstitialAd::LoadAd(const AdRequest& /*request*/) { StartLoad(); }

void InterstitialAd::Show() {
  if (AdNetworkClient* n = network()) n->OnShow(*this);
}

void RewardedAd::LoadAd(const AdRequest& /*request*/) { StartLoad(); }

void RewardedAd::Show() {
  if (AdNetworkClient* n = network()) n->OnShow(*this);
}

}  // namespace sk
