/*
 * Checks how DataFolder settles on a folder, creates it, and reports why it could not. Each test
 * names a path or changes the environment, calls Prepare, then reads path and error. DataFolder is
 * reached through static calls, so the fixture resets it around each test and gives the test a
 * temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/DataFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts it back after.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty optional means the variable was not set at all, so it is removed again and not set to
  // an empty string.
  ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skewer-data-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable buffer.
    root = mkdtemp(tmpl.data());
    sk::DataFolder::Reset();
  }
  void TearDown() override {
    sk::DataFolder::Reset();
    fs::remove_all(root);
  }
  std::string root;
};

}  // namespace

TEST_F(DataFolderTest, SetPathIsUsedAndCreatedWithoutTrailingSeparator) {
  sk::DataFolder::SetPath(root + "/a/b/");
  ASSERT_TRUE(sk::DataFolder::Prepare()) << sk::DataFolder::error();
  EXPECT_EQ(sk::DataFolder::path(), root + "/a/b");
  EXPECT_TRUE(fs::is_directory(root + "/a/b"));
  EXPECT_EQ(sk::DataFolder::error(), "");
}

TEST_F(DataFolderTest, SetPathThatCannotBeAFolderIsRefused) {
  std::ofstream(root + "/file") << "x";
  // The first path is a file itself; the second would need a folder inside that file. The second
  // error must name the longer path, so a message left from the first would not pass.
  for (std::string bad : {root + "/file", root + "/file/below"}) {
    sk::DataFolder::SetPath(bad);
    EXPECT_FALSE(sk::DataFolder::Prepare()) << bad;
    EXPECT_EQ(sk::DataFolder::path(), "");
    EXPECT_NE(sk::DataFolder::error().find(bad), std::string::npos) << sk::DataFolder::error();
  }
}

TEST_F(DataFolderTest, DefaultFollowsTheUsersDataHome) {
  EnvOverride xdg("XDG_DATA_HOME", root.c_str());
  ASSERT_TRUE(sk::DataFolder::Prepare()) << sk::DataFolder::error();
  EXPECT_EQ(sk::DataFolder::path(), root + "/skewer");
  EXPECT_TRUE(fs::is_directory(root + "/skewer"));
}

TEST_F(DataFolderTest, NoDataHomeAsksForDataDir) {
  EnvOverride xdg("XDG_DATA_HOME", nullptr);
  // HOME is cleared too, so that no default folder can be derived from it.
  EnvOverride home("HOME", nullptr);
  EXPECT_FALSE(sk::DataFolder::Prepare());
  EXPECT_EQ(sk::DataFolder::path(), "");
  EXPECT_NE(sk::DataFolder::error().find("--data-dir"), std::string::npos)
      << sk::DataFolder::error();

  // Naming a folder afterwards recovers.
  sk::DataFolder::SetPath(root);
  // A failed Prepare is not final: it tries again with the new path, without a Reset.
  EXPECT_TRUE(sk::DataFolder::Prepare());
  EXPECT_EQ(sk::DataFolder::path(), root);
}
