/*
 * Appends event names to a file as JSON lines once the client has been started. Build copies the
 * builder's settings into the client and marks it started. LogEvent reports each outcome as a
 * status, and it opens and closes the file on every call, so no handle is kept between events.
 */
#include "platform/clients/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace sk {

const char* ToString(RecordStatus s) {
  switch (s) {
    case RecordStatus::EventRecorded: return "EventRecorded";
    case RecordStatus::NotStarted: return "NotStarted";
    case RecordStatus::WriteFailed: return "WriteFailed";
    case RecordStatus::InvalidName: return "InvalidName";
  }
  return "Unknown";
}

void AnalyticsClient::Builder::Build(const std::string& apiKey) {
  client_.apiKey_ = apiKey;
  client_.crashReporting_ = crash_;
  client_.logEnabled_ = log_;
  client_.logLevel_ = level_;
  client_.started_ = true;
  // Every scene start restarts the client; the log says so once per run.
  if (log_ && client_.startCount_ == 0)
    Log::Info("Analytics: started" + std::string(apiKey.empty() ? " without a key" : ""));
  ++client_.startCount_;
}

RecordStatus AnalyticsClient::LogEvent(const std::string& name) {
  // The order of these checks decides the answer: an empty name on an unstarted client gives
  // NotStarted, not InvalidName.
  if (!started_) return RecordStatus::NotStarted;
  if (name.empty()) return RecordStatus::InvalidName;
  if (folder_.empty()) return RecordStatus::WriteFailed;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  nlohmann::json line = {{"event", name}, {"time", stamp}};
  std::string text = line.dump() + "\n";
  std::FILE* f = std::fopen((folder_ + "/analytics.jsonl").c_str(), "ab");
  if (!f) return RecordStatus::WriteFailed;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It stands before
  // ok so that the file is closed even after a short write.
  ok = std::fclose(f) == 0 && ok;
  return ok ? RecordStatus::EventRecorded : RecordStatus::WriteFailed;
}

}  // namespace sk
