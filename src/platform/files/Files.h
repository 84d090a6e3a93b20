#pragma once
// Small, exception-free file operations for persistent data (save files).
// POSIX underneath, which both desktop and phone targets provide.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sk {

/// Outcome of a file operation: ok, or a message naming the file and what failed.
struct FileResult {
  bool ok = true;
  std::string error;  ///< empty when ok
  explicit operator bool() const { return ok; }
  static FileResult Ok() { return {}; }
  static FileResult Fail(std::string message) { return {false, std::move(message)}; }
};

/// Bytes of a whole file, or the reason they could not be read.
struct FileBytes {
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::string error;
  explicit operator bool() const { return ok; }
};

/// True when path names an existing regular file (a folder is not a file).
bool FileExists(const std::string& path);

/// Reads the whole file. Refuses files larger than maxBytes, so a stray huge file
/// is never pulled into memory. One open, one stat, reads until the end.
FileBytes ReadWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

/// Replaces path with bytes so that a reader sees either the old file or the new
/// one, never a mix: writes a temporary file beside it, flushes and fsyncs it,
/// renames it over path, then syncs the folder. On failure the old file is left
/// as it was, the temporary file is removed and the error names what failed.
/// Cost: one fsync of the file and one of the folder (milliseconds on flash).
FileResult AtomicWrite(const std::string& path, std::span<const uint8_t> bytes);

/// Removes the temporary files AtomicWrite leaves in folder when the process
/// dies mid-write (names ending in ".tmp-" and six characters). Call at start,
/// before any write of this run. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

/// Moves a file to a new name in the same file system; refuses to replace an
/// existing file at to.
FileResult RenameFile(const std::string& from, const std::string& to);

/// Test seam: called by AtomicWrite after the temporary file is complete and
/// synced, just before the rename. Returning false stops the write there, as a
/// crash would (the temporary file is then removed and the write reports failure).
/// Pass an empty function to clear it.
void SetAtomicWriteBeforeRenameHook(std::function<bool(const std::string& target)> hook);

}  // namespace sk
