#include "progress/PlayerData.h"

#include "progress/SaveData.h"

namespace sk {

namespace {
// Signed overflow is undefined in C++; the record wraps like 32-bit hardware.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
}  // namespace

void PlayerData::CompleteLevel() {
  currentLevel = Wrap(int64_t{currentLevel} + 1);
  SaveData::Save();
}

void PlayerData::Restarted() {
  restartedInRow = Wrap(int64_t{restartedInRow} + 1);
  SaveData::Save();
}

void PlayerData::GeneratedNewLevel() {
  restartedInRow = 0;
  SaveData::Save();
}

void PlayerData::AddCoins(int32_t ammount) {
  coins = Wrap(int64_t{coins} + ammount);
  SaveData::Save();
}

void PlayerData::SpendCoins(int32_t ammount) {
  coins = Wrap(int64_t{coins} - ammount);
  SaveData::Save();
}

}  // namespace sk
