#pragma once
// A fresh data folder for one test, removed afterwards, with the save keeper's
// class state reset and the log captured quietly: what a game world built in
// a test needs around it. Declare it before the world, so that the world goes first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "progress/SaveData.h"

namespace testsupport {

class GameDataSandbox {
 public:
  /// prefix names the folder in the system's temporary folder, e.g. "skewer-boss".
  explicit GameDataSandbox(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    EXPECT_FALSE(path_.empty()) << "no temporary folder " << tmpl;
    sk::Log::SetQuiet(true);
    sk::Log::StartCapture();
    sk::DataFolder::SetPath(path_);
    sk::SaveData::ResetClassStateForTest();
  }
  ~GameDataSandbox() {
    sk::Log::StopCapture();
    sk::Log::SetQuiet(false);
    sk::SaveData::ResetClassStateForTest();
    sk::DataFolder::Reset();
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  GameDataSandbox(const GameDataSandbox&) = delete;
  GameDataSandbox& operator=(const GameDataSandbox&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testsupport
