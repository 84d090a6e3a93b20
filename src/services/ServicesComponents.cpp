/*
 * Makes the service components available to content by name. Each string here must match the
 * content that uses it, while the member pointers tie a field to its C++ type.
 */
#include "services/ServicesComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "services/Admob.h"
#include "services/AttributionStart.h"
#include "services/FlurryStart.h"

namespace sk {

void RegisterServicesComponents(ComponentRegistry& registry) {
  registry.Add<Admob>("Admob");
  registry.Add<FlurryStart>("FlurryStart");
  registry.Add<AttributionStart>("AttributionStart")
      .Field("debug", &AttributionStart::debug)
      .Field("developerKey", &AttributionStart::developerKey)
      .Field("appId", &AttributionStart::appId);
}

}  // namespace sk
