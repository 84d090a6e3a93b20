/*
 * Checks atomic writing, existence tests, whole-file reading and renaming on real files in a
 * temporary folder. Contents are set up with Put and read back with Get, which use plain streams
 * and so do not depend on the functions under test. The write tests also list the folder's names,
 * to show that no temporary file stays behind. Failures are checked for their message as well as
 * for what they leave on disk.
 */
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Owns a fresh folder and deletes it with all its contents when it goes out of scope. A copy would
// delete the same folder, so keep one object per folder.
struct TempFolder {
  std::string path;
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "skewer-files-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes the list comparable. Subfolders
    // appear by name only; their contents are not listed.
    std::sort(out.begin(), out.end());
    return out;
  }
};

void Put(const std::string& path, const Bytes& b) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // Put returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class AtomicWriteTest : public ::testing::Test {
 protected:
  // The hook outlives the test and may capture the test's locals by reference. Clearing it here
  // works even when an ASSERT ends the test early.
  void TearDown() override { sk::SetAtomicWriteBeforeRenameHook({}); }
  TempFolder dir;
};

}  // namespace

TEST_F(AtomicWriteTest, CreatesThenReplacesWithoutLeavingTemporaryFiles) {
  const std::string target = dir / "player.dat";
  ASSERT_TRUE(sk::AtomicWrite(target, Bytes{1, 2, 3}));
  EXPECT_EQ(Get(target), (Bytes{1, 2, 3}));
  ASSERT_TRUE(sk::AtomicWrite(target, Bytes{9}));  // shorter: no stale tail
  // Braces make this one byte of value 9, not nine bytes.
  EXPECT_EQ(Get(target), Bytes{9});
  ASSERT_TRUE(sk::AtomicWrite(target, Bytes{}));
  EXPECT_EQ(Get(target), Bytes{});
  // Also proves the empty file exists, which the Get above cannot tell from a missing one.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"player.dat"});
}

TEST_F(AtomicWriteTest, InterruptedBeforeRenameKeepsTheOldFile) {
  const std::string target = dir / "player.dat";
  Put(target, Bytes{7, 7, 7});
  std::string seenTarget;
  bool tempComplete = false;
  // Runs after the temporary file is written and before the rename. Returning false makes
  // AtomicWrite give up there.
  sk::SetAtomicWriteBeforeRenameHook([&](const std::string& t) {
    seenTarget = t;
    // The new bytes are already on disk beside the target when the "crash" hits.
    for (auto& name : dir.Names())
      if (name != "player.dat") tempComplete = Get(dir / name) == Bytes{1, 2, 3, 4};
    return false;
  });
  sk::FileResult r = sk::AtomicWrite(target, Bytes{1, 2, 3, 4});
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("interrupted"), std::string::npos) << r.error;
  EXPECT_EQ(seenTarget, target);
  EXPECT_TRUE(tempComplete);
  EXPECT_EQ(Get(target), (Bytes{7, 7, 7}));
  // The temporary file seen by the hook has been removed again.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"player.dat"});
}

TEST_F(AtomicWriteTest, FailuresAreReportedAndLeaveTheTargetAlone) {
  // A folder where the file should be: the rename fails after the temp file is written.
  fs::create_directory(dir / "player.dat");
  Put(dir / "player.dat/inside", Bytes{5});
  sk::FileResult r = sk::AtomicWrite(dir / "player.dat", Bytes{1});
  EXPECT_FALSE(r);
  // The message names the target the caller asked for, so it is useful without knowing the
  // temporary name.
  EXPECT_NE(r.error.find(dir / "player.dat"), std::string::npos) << r.error;
  EXPECT_EQ(Get(dir / "player.dat/inside"), Bytes{5});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"player.dat"});

  // A folder that does not exist: no temporary file can be made.
  r = sk::AtomicWrite(dir / "missing/player.dat", Bytes{1});
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("missing/player.dat"), std::string::npos) << r.error;
}

TEST(FilesTest, FileExistsOnlyForRegularFiles) {
  TempFolder dir;
  Put(dir / "f", Bytes{1});
  fs::create_directory(dir / "d");
  EXPECT_TRUE(sk::FileExists(dir / "f"));
  EXPECT_FALSE(sk::FileExists(dir / "d"));
  EXPECT_FALSE(sk::FileExists(dir / "nothing"));
  EXPECT_FALSE(sk::FileExists(""));
}

TEST(FilesTest, ReadWholeFileReadsAllBytesAndRefusesWhatItCannotRead) {
  TempFolder dir;
  Bytes big(100000);
  // The cast keeps the low eight bits: i = 9 gives 279, stored as 23. Neighbouring bytes differ,
  // so a read that slips by one shows up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
  Put(dir / "big", big);
  Put(dir / "empty", Bytes{});
  fs::create_directory(dir / "d");

  sk::FileBytes r = sk::ReadWholeFile(dir / "big");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.bytes, big);
  r = sk::ReadWholeFile(dir / "empty");
  // An empty file is a success with no bytes, so callers must test the result and not the size.
  ASSERT_TRUE(r) << r.error;
  EXPECT_TRUE(r.bytes.empty());

  // The last cap is one below the file's 100000 bytes, to test the limit at its edge.
  struct Case {
    std::string path;
    size_t cap;
    const char* says;
  } cases[] = {
      {dir / "nothing", 1000, "cannot open"},
      {dir / "d", 1000, "not a regular file"},
      {dir / "big", 99999, "more than the 99999"},
  };
  for (auto& c : cases) {
    r = sk::ReadWholeFile(c.path, c.cap);
    EXPECT_FALSE(r) << c.path;
    // r held a successful read before the loop; a refused one must carry no bytes, not even part
    // of the file.
    EXPECT_TRUE(r.bytes.empty()) << c.path;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
  }
}

TEST(FilesTest, RenameFileNeverReplacesAnExistingFile) {
  TempFolder dir;
  Put(dir / "a", Bytes{1});
  Put(dir / "b", Bytes{2});
  // A plain POSIX rename would replace b here, so the refusal has to come from RenameFile itself.
  EXPECT_FALSE(sk::RenameFile(dir / "a", dir / "b"));
  EXPECT_EQ(Get(dir / "a"), Bytes{1});
  EXPECT_EQ(Get(dir / "b"), Bytes{2});
  ASSERT_TRUE(sk::RenameFile(dir / "a", dir / "c"));
  EXPECT_EQ(Get(dir / "c"), Bytes{1});
  EXPECT_FALSE(sk::FileExists(dir / "a"));
  EXPECT_FALSE(sk::RenameFile(dir / "a", dir / "d"));  // gone already
}
