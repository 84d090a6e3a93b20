#pragma once
// Starts the analytics client each time a scene holding this component
// starts: crash reporting and logging on, verbose detail, the build's key.
#include <string>

#include "platform/core/Component.h"
#include "services/ServiceKeys.h"

namespace sk {

class FlurryStart : public Component {
 public:
  void Start() override;

 private:
  /// The build's analytics key; never from content, never logged.
  std::string FLURRY_API_KEY = ServiceKeys::analytics;
};

}  // namespace sk
