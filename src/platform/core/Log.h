#pragma once
// Log lines on stderr as "[info] text" / "[warning] text", through spdlog.
#include <string>
#include <vector>

namespace sk {

class Log {
 public:
  /// Detail for developers; shown (and captured) only after SetVerbose(true).
  static void Debug(const std::string& text);
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  /// Silences stderr (tests and benchmarks that only read the capture).
  static void SetQuiet(bool quiet);
  /// Lets debug lines through to stderr and the capture.
  static void SetVerbose(bool verbose);

  /// Collects every line from now on, formatted as on stderr ("[info] text").
  static void StartCapture();
  static void StopCapture();
  static const std::vector<std::string>& Captured();
  static void ClearCaptured();
  /// True when a captured line equals "[level] text" exactly.
  static bool Contains(const std::string& line);
  /// Number of captured lines containing the given text.
  static int CountContaining(const std::string& text);
};

}  // namespace sk
