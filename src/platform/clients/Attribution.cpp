#include "platform/clients/Attribution.h"

#include "platform/core/Log.h"

namespace sk {

void AttributionClient::Start(bool debug, const std::string& developerKey,
                              const std::string& appId) {
  debug_ = debug;
  developerKey_ = developerKey;
  appId_ = appId;
  // Every scene start restarts the client; the log says so once per run.
  if (startCount_++ > 0) return;
  std::string line = "Attribution: started";
  if (debug) line += " in debug mode";
  if (developerKey.empty()) line += " without a developer key";
  if (appId.empty()) line += " without an app id";
  Log::Info(line);
}

}  // namespace sk
