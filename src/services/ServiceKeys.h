#pragma once
// The outside clients' keys. They come from the build (the CMake cache
// variables SKEWER_ANALYTICS_KEY and SKEWER_ATTRIBUTION_KEY), never from
// content and never logged; the start-up components read them when they are
// created. Tests put fixed keys in to see them reach the clients.
#include <string>

namespace sk {

struct ServiceKeys {
  static inline std::string analytics = SKEWER_ANALYTICS_KEY;
  static inline std::string attribution = SKEWER_ATTRIBUTION_KEY;
};

}  // namespace sk
