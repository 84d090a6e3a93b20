#include "app/Availability.h"

namespace sk {

// Remove a row when its feature lands.
std::string UnavailableFeature(const Options& options) {
  if (options.autoplay) return "--autoplay";
  return "";
}

}  // namespace sk
