#pragma once
// Starts the install-attribution client when its scene starts. Nothing in
// the game calls the client afterwards.
#include <string>

#include "platform/core/Component.h"
#include "services/ServiceKeys.h"

#ifndef SKEWER_ATTRIBUTION_APP_ID
#define SKEWER_ATTRIBUTION_APP_ID ""
#endif

namespace sk {

class AttributionStart : public Component {
 public:
  /// Extra diagnostics from the client.
  bool debug = false;
  /// Defaults to the build setting; content normally leaves it out.
  std::string developerKey = ServiceKeys::attribution;
  /// Defaults to the build setting; content normally leaves it out.
  std::string appId = SKEWER_ATTRIBUTION_APP_ID;

  void Start() override;
};

}  // namespace sk
