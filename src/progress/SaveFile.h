#pragma once
// The save file's bytes: one PlayerData record as a binary record stream
// (serialization header, library, class with member names and types, the
// values, message end), little-endian, 201 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "progress/PlayerData.h"

namespace sk {

class SaveFile {
 public:
  /// Size of every stream Encode writes, whatever the values.
  static constexpr size_t kSize = 201;

  /// The record as a complete stream of kSize bytes.
  static std::vector<uint8_t> Encode(const PlayerData& data);

  /// Reads a stream whose root object is a PlayerData. Members are matched by
  /// name: any order is fine, unknown primitive members are skipped, missing
  /// ones keep their initial values. On success sets out and returns true;
  /// otherwise leaves out untouched and sets error to what was wrong and where.
  /// Bytes after the message end are not part of the stream: they are ignored
  /// and, when warning is given, described there (else it is cleared). Any
  /// non-zero Boolean byte reads as true. Linear in the stream's size.
  static bool Decode(std::span<const uint8_t> bytes, PlayerData& out, std::string& error,
                     std::string* warning = nullptr);
};

}  // namespace sk
