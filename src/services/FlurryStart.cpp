/*
 * Chains the options onto a builder for the world's analytics client and passes the key last, in
 * Build.
 */
#include "services/FlurryStart.h"

#include "platform/clients/Clients.h"
#include "platform/core/World.h"

namespace sk {

void FlurryStart::Start() {
  AnalyticsClient::Builder(Clients::Of(world()).analytics)
      .WithCrashReporting(true)
      .WithLogEnabled(true)
      .WithLogLevel(AnalyticsLogLevel::Verbose)
      .Build(FLURRY_API_KEY);
}

}  // namespace sk
