#pragma once
// The outside service clients of one run (ads, analytics, attribution), as
// one world system so that game code reaches them through its world. The ad
// network delivers its events from this system's update, on the main thread.
#include <memory>
#include <string>

#include "platform/clients/AdNetwork.h"
#include "platform/clients/Analytics.h"
#include "platform/clients/Attribution.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class World;

class Clients : public WorldSystem {
 public:
  /// Analytics events go to dataFolder + "/analytics.jsonl"; "" records nothing.
  explicit Clients(std::string dataFolder = "")
      : analytics(std::move(dataFolder)), ads([this] { return world_; }) {}
  Clients(const Clients&) = delete;
  Clients& operator=(const Clients&) = delete;

  AnalyticsClient analytics;
  AdNetworkClient ads;
  AttributionClient attribution;

  /// Delivers the ad network's due events.
  void OnUpdate() override { ads.Update(); }

  /// The world's clients; a world without them gets a set whose analytics
  /// records nothing.
  static Clients& Of(World& world);
};

}  // namespace sk
