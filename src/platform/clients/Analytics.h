#pragma once
// Local stand-in for the analytics client: one JSON line per event in
// <data dir>/analytics.jsonl. No network exists here.
#include <string>

namespace sk {

/// What a logged event came to.
enum class RecordStatus { EventRecorded, NotStarted, WriteFailed, InvalidName };
const char* ToString(RecordStatus status);

/// Detail levels, most to least detailed; the numbers are the client's own.
enum class AnalyticsLogLevel { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Assert = 7 };

class AnalyticsClient {
 public:
  /// Events go to folder + "/analytics.jsonl"; an empty folder records nothing.
  explicit AnalyticsClient(std::string folder = "") : folder_(std::move(folder)) {}

  /// Configuration, then Build(key) starts the client.
  class Builder {
   public:
    explicit Builder(AnalyticsClient& client) : client_(client) {}
    Builder& WithCrashReporting(bool on) { crash_ = on; return *this; }
    Builder& WithLogEnabled(bool on) { log_ = on; return *this; }
    Builder& WithLogLevel(AnalyticsLogLevel level) { level_ = level; return *this; }
    /// Starts (or restarts) the client. The key is kept, never logged.
    void Build(const std::string& apiKey);

   private:
    AnalyticsClient& client_;
    bool crash_ = false;
    bool log_ = false;
    AnalyticsLogLevel level_ = AnalyticsLogLevel::Warn;
  };

  /// Appends {"event": name, "time": ISO 8601 UTC} to the events file.
  RecordStatus LogEvent(const std::string& name);

  bool started() const { return started_; }
  int startCount() const { return startCount_; }
  bool crashReporting() const { return crashReporting_; }
  bool logEnabled() const { return logEnabled_; }
  AnalyticsLogLevel logLevel() const { return logLevel_; }
  bool hasKey() const { return !apiKey_.empty(); }
  /// Whether the client was started with exactly this key (which it never shows).
  bool KeyIs(const std::string& key) const { return apiKey_ == key; }
  const std::string& folder() const { return folder_; }
  void SetFolder(std::string folder) { folder_ = std::move(folder); }

 private:
  std::string folder_;
  std::string apiKey_;
  bool started_ = false;
  int startCount_ = 0;
  bool crashReporting_ = false;
  bool logEnabled_ = false;
  AnalyticsLogLevel logLevel_ = AnalyticsLogLevel::Warn;
};

}  // namespace sk
