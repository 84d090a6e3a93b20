/*
 * Sends each line through one logger to two sinks: stderr, and a memory list that callers can
 * search. The logger's level decides what reaches either sink, while quiet mode and capturing each
 * affect only one.
 */
#include "platform/core/Log.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace sk {

namespace {

// The null mutex means no locking, so logging and reading the captured lines must not overlap
// between threads.
class CaptureSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  std::vector<std::string> lines;
  bool capturing = false;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!capturing) return;
    std::string level(spdlog::level::to_string_view(msg.level).data(),
                      spdlog::level::to_string_view(msg.level).size());
    // Built by hand to match the stderr pattern "[%l] %v": a warning "low" is stored as "[warning]
    // low", the form Contains compares with.
    lines.push_back("[" + level + "] " + std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

struct State {
  std::shared_ptr<spdlog::sinks::stderr_sink_st> err = std::make_shared<spdlog::sinks::stderr_sink_st>();
  std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
  std::shared_ptr<spdlog::logger> logger;
  State() {
    err->set_pattern("[%l] %v");
    logger = std::make_shared<spdlog::logger>("skewer", spdlog::sinks_init_list{err, capture});
    logger->set_level(spdlog::level::info);
  }
};

State& S() {
  // Created on first use, so logging works even from another static's initializer.
  static State s;
  return s;
}

}  // namespace

// The text is passed as an argument, not as the format, so braces in it print unchanged.
void Log::Debug(const std::string& text) { S().logger->debug(fmt::runtime("{}"), text); }
void Log::Info(const std::string& text) { S().logger->info(fmt::runtime("{}"), text); }
void Log::Warning(const std::string& text) { S().logger->warn(fmt::runtime("{}"), text); }
void Log::Error(const std::string& text) { S().logger->error(fmt::runtime("{}"), text); }
// Only the stderr sink is switched, so capturing goes on while quiet.
void Log::SetQuiet(bool quiet) { S().err->set_level(quiet ? spdlog::level::off : spdlog::level::trace); }
void Log::SetVerbose(bool verbose) {
  S().logger->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
}
void Log::StartCapture() {
  S().capture->lines.clear();
  S().capture->capturing = true;
}
// Lines collected so far stay readable until the next StartCapture or ClearCaptured.
void Log::StopCapture() { S().capture->capturing = false; }
// A reference to the live list: later logging or clearing changes what the caller sees.
const std::vector<std::string>& Log::Captured() { return S().capture->lines; }
void Log::ClearCaptured() { S().capture->lines.clear(); }
bool Log::Contains(const std::string& line) {
  for (auto& l : S().capture->lines)
    if (l == line) return true;
  return false;
}
int Log::CountContaining(const std::string& text) {
  int n = 0;
  for (auto& l : S().capture->lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace sk
