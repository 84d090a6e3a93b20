#include "app/Availability.h"

namespace sk {

// Remove a row when its feature lands.
std::string UnavailableFeature(const Options& options) {
  if (!options.screenshot.empty()) return "--screenshot";
  if (!options.headless) return "the window run";
  return "";
}

}  // namespace sk
