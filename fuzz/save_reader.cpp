// libFuzzer target: the save file reader on any bytes. It must refuse with a
// reason or read a record, never crash, and a record it reads must survive
// being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "progress/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sk::PlayerData read;
  std::string error, warning;
  if (!sk::SaveFile::Decode(std::span<const uint8_t>(data, size), read, error, &warning)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::vector<uint8_t> written = sk::SaveFile::Encode(read);
  sk::PlayerData again;
  if (written.size() != sk::SaveFile::kSize || !sk::SaveFile::Decode(written, again, error) ||
      !(again == read))
    std::abort();
  return 0;
}
