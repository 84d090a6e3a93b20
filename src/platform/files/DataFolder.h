#pragma once
// The persistent data folder: where the save file (and other per-user data) lives.
#include <string>

namespace sk {

class DataFolder {
 public:
  /// Uses dir from now on (the --data-dir option); it is created on first use
  /// if missing. An empty dir goes back to the per-user default.
  static void SetPath(const std::string& dir);
  /// Finds the folder once (the one set, else the per-user data folder),
  /// creates it if needed and proves it usable by listing it and writing and
  /// removing a probe file. Then removes the temporary files that writes of an
  /// earlier, killed run left behind. False, with error() saying why and how
  /// to fix it, when there is no usable folder. Later calls return the cached
  /// answer.
  static bool Prepare();
  /// The folder without a trailing separator; empty when Prepare fails.
  static const std::string& path();
  /// Why Prepare failed; empty when it succeeded or has not run.
  static const std::string& error();
  /// Forgets the resolved folder and any set path (tests, or a new --data-dir).
  static void Reset();
};

}  // namespace sk
