/*
 * Hands the component's three fields to the world's attribution client when it starts.
 */
#include "services/AttributionStart.h"

#include "platform/clients/Clients.h"
#include "platform/core/World.h"

namespace sk {

void AttributionStart::Start() {
  Clients::Of(world()).attribution.Start(debug, developerKey, appId);
}

}  // namespace sk
