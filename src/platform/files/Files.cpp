/*
 * Reads, replaces and moves whole files through POSIX calls, reporting failures in the returned
 * values. AtomicWrite completes a temporary file before renaming it over the target, so a failure
 * before the rename leaves the target untouched. RemoveStaleTemporaryFiles recognises leftovers by
 * the name pattern AtomicWrite passes to mkstemp, so the two must change together. The only state
 * kept between calls is the hook that runs before the rename.
 */
#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sk {

namespace {

// Built on first use, so the hook can be set even during static initialisation.
std::function<bool(const std::string&)>& BeforeRenameHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// "save.dat" gives ".", "/save.dat" gives "/" and "/a/save.dat" gives "/a".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A write may accept fewer bytes than asked, so the loop advances by what was taken. Empty input
// succeeds without a write.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A rename is only durable once the folder entry itself reaches the disk.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the rename has already happened, so callers still report success.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileBytes ReadWholeFile(const std::string& path, size_t maxBytes) {
  FileBytes out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = "cannot open " + path + ": " + ErrnoText(errno);
    return out;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = path + " is not a regular file";
    ::close(fd);
    return out;
  }
  // Checked before the reserve below, so an oversized file costs no allocation.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    out.error = path + " is " + std::to_string(st.st_size) + " bytes, more than the " +
                std::to_string(maxBytes) + " allowed";
    ::close(fd);
    return out;
  }
  out.bytes.reserve(static_cast<size_t>(st.st_size));
  // Read to the end rather than trusting the stat: the file may change meanwhile.
  uint8_t chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Tested before appending, so bytes never exceeds maxBytes: with a limit of 10 and 8 held, a
    // chunk of 3 fails. A negative n short-circuits before the cast to size_t.
    if (n < 0 || out.bytes.size() + static_cast<size_t>(n) > maxBytes) {
      out.error = n < 0 ? "cannot read " + path + ": " + ErrnoText(errno)
                        : path + " grew past the " + std::to_string(maxBytes) + " bytes allowed";
      out.bytes.clear();
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    out.bytes.insert(out.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  out.ok = true;
  return out;
}

FileResult AtomicWrite(const std::string& path, std::span<const uint8_t> bytes) {
  // The temporary file sits in the target's folder: rename is only atomic
  // within one file system.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return FileResult::Fail("cannot create a temporary file beside " + path + ": " +
                            ErrnoText(errno));
  // The caller passes errno in because close and unlink here may overwrite it.
  auto fail = [&](const std::string& what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return FileResult::Fail(what + " " + path + ": " + ErrnoText(err));
  };
  // mkstemp creates the file for its owner only, and the rename carries that mode to the target.
  if (::fchmod(fd, 0644) != 0) return fail("cannot set permissions for", errno);
  if (!WriteAll(fd, bytes.data(), bytes.size())) return fail("cannot write", errno);
  if (::fsync(fd) != 0) return fail("cannot flush", errno);
  int closed = ::close(fd);
  // Cleared before the result is checked, so fail cannot close a descriptor number that may
  // already be reused.
  fd = -1;
  if (closed != 0) return fail("cannot close", errno);
  auto& hook = BeforeRenameHook();
  if (hook && !hook(path)) {
    ::unlink(temp.c_str());
    return FileResult::Fail("write of " + path + " was interrupted before the rename");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", errno);
  SyncFolder(FolderOf(path));
  return FileResult::Ok();
}

static bool IsTemporaryName(const std::string& name) {
  const std::string mark = ".tmp-";
  // For "save.tmp-a1B2c3", 15 characters long, the mark is compared at 15 - 6 - 5 = 4. The length
  // test keeps that subtraction from wrapping and rejects names with nothing before the mark.
  return name.size() > mark.size() + 6 &&
         name.compare(name.size() - 6 - mark.size(), mark.size(), mark) == 0;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!IsTemporaryName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat does not follow links, so a symbolic link with a matching name stays. A file that
    // cannot be removed is skipped and not counted.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
}

FileResult RenameFile(const std::string& from, const std::string& to) {
  struct stat st;
  // rename would silently replace an existing file. lstat also catches a symbolic link whose own
  // target is gone.
  if (::lstat(to.c_str(), &st) == 0)
    return FileResult::Fail("cannot move " + from + " to " + to + ": the target exists");
  if (::rename(from.c_str(), to.c_str()) != 0)
    return FileResult::Fail("cannot move " + from + " to " + to + ": " + ErrnoText(errno));
  SyncFolder(FolderOf(to));
  return FileResult::Ok();
}

void SetAtomicWriteBeforeRenameHook(std::function<bool(const std::string& target)> hook) {
  BeforeRenameHook() = std::move(hook);
}

}  // namespace sk
