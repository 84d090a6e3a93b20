#pragma once
// The outside service clients of one run (ads, analytics, attribution), as
// one world system so that game code reaches them through its world.
#include <memory>
#include <string>

#include "platform/clients/Analytics.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class World;

class Clients : public WorldSystem {
 public:
  explicit Clients(std::string dataFolder = "") : analytics(std::move(dataFolder)) {}
  AnalyticsClient analytics;

  /// The world's clients; a world without them gets a set that records nothing.
  static Clients& Of(World& world);
};

}  // namespace sk
