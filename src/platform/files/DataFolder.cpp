#include "platform/files/DataFolder.h"

#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/Files.h"

namespace sk {

namespace {

struct State {
  std::string requested;
  std::string path;
  std::string error;
  bool prepared = false;
};

State& S() {
  static State s;
  return s;
}

std::string WithoutTrailingSeparators(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool MakeFolder(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  if (fs::exists(dir, ec)) {
    error = "data folder " + dir + " exists but is not a folder";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create data folder " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

// A folder we can list, write a file in and remove it from; else why not.
bool ProbeFolder(const std::string& dir, std::string& error) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) {
    error = "data folder " + dir + " cannot be read: " + std::strerror(errno);
    return false;
  }
  ::closedir(listing);
  // Named like a temporary file, so a start after a kill right here removes it.
  std::string probe = dir + "/.probe.tmp-XXXXXX";
  int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    error = "data folder " + dir + " cannot be written: " + std::strerror(errno);
    return false;
  }
  const char byte = 0;
  const bool wrote = ::write(fd, &byte, 1) == 1;
  const int err = errno;
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) {
    error = "data folder " + dir + ": cannot remove the probe file " + probe + ": " +
            std::strerror(errno);
    return false;
  }
  if (!wrote) {
    error = "data folder " + dir + " cannot be written: " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

void DataFolder::SetPath(const std::string& dir) {
  Reset();
  S().requested = dir;
}

bool DataFolder::Prepare() {
  State& s = S();
  if (s.prepared) return s.error.empty();
  s.prepared = true;
  s.path.clear();
  s.error.clear();
  std::string dir;
  if (!s.requested.empty()) {
    dir = WithoutTrailingSeparators(s.requested);
  } else {
    // Empty organisation: the folder is <XDG_DATA_HOME or ~/.local/share>/skewer.
    char* pref = SDL_GetPrefPath("", "skewer");
    if (!pref) {
      s.error = std::string("no per-user data folder (") + SDL_GetError() +
                "); pass --data-dir DIR to choose one";
      return false;
    }
    dir = WithoutTrailingSeparators(pref);
    SDL_free(pref);
  }
  if (!MakeFolder(dir, s.error) || !ProbeFolder(dir, s.error)) return false;
  s.path = dir;
  // A run killed during a save leaves its temporary file; nothing else will remove it.
  RemoveStaleTemporaryFiles(dir);
  return true;
}

const std::string& DataFolder::path() {
  Prepare();
  return S().path;
}

const std::string& DataFolder::error() { return S().error; }

void DataFolder::Reset() { S() = State{}; }

}  // namespace sk
