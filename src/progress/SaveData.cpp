#include "progress/SaveData.h"

#include <filesystem>
#include <system_error>

#include "platform/input/Input.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/files/DataFolder.h"
#include "platform/files/Files.h"
#include "progress/SaveFile.h"

namespace sk {

namespace {

// Far above the 201 bytes of a save file; a bigger file is not ours.
constexpr size_t kMaxSaveFileBytes = 64 * 1024;

// A file we cannot read may still hold someone's progress (a newer build, a
// damaged disk sector): keep it under the first free name before the next
// save replaces it, so nothing is lost silently.
void KeepUnreadable(const std::string& path) {
  std::string kept = path + ".bad";
  for (int i = 1; FileExists(kept) && i < 1000; ++i) kept = path + ".bad." + std::to_string(i);
  FileResult moved = RenameFile(path, kept);
  if (moved)
    Log::Info("The unreadable save file was kept as " + kept);
  else
    Log::Warning("Could not keep the unreadable save file: " + moved.error);
}

}  // namespace

void SaveData::Save() {
  if (preview) return;
  if (depth_ > 0) {
    due_ = true;
    return;
  }
  if (savePath.empty()) {
    Log::Warning("Progress not saved: " + DataFolder::error());
    return;
  }
  std::vector<uint8_t> bytes = SaveFile::Encode(data);
  // Through a temporary file renamed over the old one: a crash or a full disk
  // mid-write must never leave a half-written save behind.
  FileResult written = AtomicWrite(savePath, bytes);
  if (!written) Log::Warning("Progress not saved: " + written.error);
}

void SaveData::Load() {
  if (preview) {
    Log::Info("Preview of level " + std::to_string(data.currentLevel) +
              ": the save file is neither read nor written");
    return;
  }
  if (savePath.empty()) {
    data = PlayerData{};
    Log::Warning("No save file: " + DataFolder::error());
    return;
  }
  if (!FileExists(savePath)) {
    Log::Info("Save file not found in " + savePath);
    data = PlayerData{};
    Save();
    return;
  }
  FileBytes file = ReadWholeFile(savePath, kMaxSaveFileBytes);
  std::string error = file.error;
  PlayerData loaded;
  std::string warning;
  if (file && SaveFile::Decode(file.bytes, loaded, error, &warning)) {
    if (!warning.empty()) Log::Warning("Save file " + savePath + ": " + warning);
    data = loaded;
    return;
  }
  data = PlayerData{};
  Log::Warning("Save file " + savePath + " cannot be read: " + error +
               ". Starting from a new record");
  KeepUnreadable(savePath);
}

bool SaveData::CheckSaveFile(const std::string& folder, std::string& error) {
  const std::string path = folder + "/player.dat";
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (!std::filesystem::exists(status)) return true;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec))) {
    error = "save file " + path + " is not a regular file; move it away to start afresh";
    return false;
  }
  FileBytes file = ReadWholeFile(path, kMaxSaveFileBytes);
  // Too large is a content problem of the file, handled (and kept) by Load.
  if (!file && file.error.rfind("cannot", 0) == 0) {
    error = "cannot read the save file: " + file.error;
    return false;
  }
  return true;
}

SaveData::Together::~Together() {
  if (--depth_ > 0 || !due_) return;
  due_ = false;
  Save();
}

void SaveData::Reset() {
  data = PlayerData{};
  Save();
}

void SaveData::StartPreview(int32_t level) {
  preview = true;
  data = PlayerData{};
  data.currentLevel = level;
}

void SaveData::Awake() {
  savePath = DataFolder::Prepare() ? DataFolder::path() + "/player.dat" : std::string();
  if (instance.Get() != nullptr) {
    if (instance.Get() != this) world().Destroy(gameObject());
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(gameObject());
  Load();
}

void SaveData::Update() {
  const Input* input = world().GetSystem<Input>();
  if (input && input->GetKeyDown(Key::R)) {
    Reset();
    Log::Info("DATA RESET");
  }
}

void SaveData::ResetClassStateForTest() {
  data = PlayerData{};
  savePath.clear();
  instance.Reset();
  depth_ = 0;
  due_ = false;
  preview = false;
}

void RegisterProgressSaveComponents(ComponentRegistry& registry) {
  registry.Add<SaveData>("SaveData");
}

}  // namespace sk
