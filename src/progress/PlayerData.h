#pragma once
// The player's progress record: level reached, coins, restart counters.
#include <cstdint>

namespace sk {

/// Plain record kept by SaveData (SaveData::data). The fields are declared in
/// save-file order. Every operation that changes a field writes the save file
/// at once through SaveData::Save(). Arithmetic wraps as 32-bit two's
/// complement: there are no bounds.
class PlayerData {
  friend class SaveFile;
  int32_t restartedInRow = 0;  ///< raised by Restarted, cleared by GeneratedNewLevel

 public:
  int32_t currentLevel = 0;  ///< levels completed = 0-based number of the next level
  int32_t coins = 0;
  bool restarted = false;   ///< stored and restored only
  int32_t totalLevels = 0;  ///< stored and restored only

  /// currentLevel + 1, then saves.
  void CompleteLevel();
  int32_t GetCurrentLevel() const { return currentLevel; }
  /// restartedInRow + 1, then saves.
  void Restarted();
  int32_t GetRestartedInRow() const { return restartedInRow; }
  /// restartedInRow = 0, then saves.
  void GeneratedNewLevel();
  /// coins + ammount, then saves.
  void AddCoins(int32_t ammount);
  /// coins - ammount (may go below 0), then saves.
  void SpendCoins(int32_t ammount);
  int32_t GetTotalCoins() const { return coins; }

  bool operator==(const PlayerData&) const = default;
};

}  // namespace sk
