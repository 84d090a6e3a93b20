#pragma once
// The process-wide keeper of the progress record and its save file.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "progress/PlayerData.h"

namespace sk {

class ComponentRegistry;

/// One keeper survives scene reloads; the copy every reload brings destroys its
/// own object as it wakes. The first keeper loads the save file once.
/// All state is class-wide.
class SaveData : public Component {
 public:
  /// The record in use; other code reads it and changes it through its operations.
  static inline PlayerData data;
  /// The save file: the data folder followed by "/player.dat". Empty while no
  /// data folder is available (then nothing is written).
  static inline std::string savePath;

  /// Writes data to savePath as the 201-byte stream. Failures are logged and
  /// not retried; data keeps its values. Cost: one atomic write (two fsyncs).
  static void Save();
  /// Reads savePath into data, or logs the missing file and writes a new one.
  /// An unreadable file leaves data new and is moved aside, never overwritten.
  static void Load();
  /// Makes data a new record and saves it.
  static void Reset();
  /// Whether the save file in folder can be kept: absent, or a regular file
  /// that can be read. False with error naming the file and the reason.
  static bool CheckSaveFile(const std::string& folder, std::string& error);

  /// While one is alive, Save() only notes that a write is due; the last one
  /// to go writes once. Changes made together (a win's coins and level) then
  /// reach the disk as one atomic write: a crash leaves the old record or the
  /// new one, never half of the change.
  class Together {
   public:
    Together() { ++depth_; }
    ~Together();
    Together(const Together&) = delete;
    Together& operator=(const Together&) = delete;
  };
  /// A preview run (--level, --gallery): from now on data is a new record at
  /// this level number, and Load and Save leave the save file alone, so a
  /// preview never changes the player's progress. Lasts for the process.
  static void StartPreview(int32_t level);
  static bool previewing() { return preview; }

  void Awake() override;
  void Update() override;

  /// Back to the state before the first scene: new record, no keeper, no
  /// path, reset key not pressed (tests).
  static void ResetClassStateForTest();

 private:
  static inline Ref<SaveData> instance;
  static inline int depth_ = 0;
  static inline bool due_ = false;
  static inline bool preview = false;
};

/// Makes SaveData loadable from content (it has no content fields).
void RegisterProgressSaveComponents(ComponentRegistry& registry);

}  // namespace sk
