#include "app/Availability.h"

namespace sk {

// Remove a row when its feature lands.
std::string UnavailableFeature(const Options& /*options*/) {
  return "";
}

}  // namespace sk
