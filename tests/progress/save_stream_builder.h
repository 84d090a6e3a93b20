#pragma once
// Test-side record streams built from the save file's layout table, written
// without the game's writer so that they can judge it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "progress/PlayerData.h"

namespace savetest {

using Bytes = std::vector<uint8_t>;

struct StreamBytes {
  Bytes b;
  StreamBytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  StreamBytes& I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  StreamBytes& Raw(const Bytes& r) {
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  // Length in 7-bit groups, low first; one byte below 128.
  StreamBytes& Str(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      b.push_back(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  size_t size() const { return b.size(); }
};

inline const std::string kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The 201 bytes of one record, row by row from the layout table.
inline Bytes Expected201(int32_t restartedInRow, int32_t currentLevel, int32_t coins,
                         bool restarted, int32_t totalLevels) {
  StreamBytes s;
  auto at = [&](size_t offset) { EXPECT_EQ(s.size(), offset) << "layout drifted"; };
  s.U8(0x00).I32(1).I32(-1).I32(1).I32(0);
  at(17);
  s.U8(0x0C).I32(2).U8(70);
  at(23);
  s.Raw(Bytes(kLibrary.begin(), kLibrary.end()));
  at(93);
  s.U8(0x05).I32(1).U8(10).Raw(Bytes{'P', 'l', 'a', 'y', 'e', 'r', 'D', 'a', 't', 'a'});
  at(109);
  s.I32(5);
  s.Str("restartedInRow");
  at(128);
  s.Str("currentLevel");
  at(141);
  s.Str("coins");
  at(147);
  s.Str("restarted");
  at(157);
  s.Str("totalLevels");
  at(169);
  s.Raw({0, 0, 0, 0, 0});
  s.Raw({8, 8, 8, 1, 8});
  s.I32(2);
  at(183);
  s.I32(restartedInRow).I32(currentLevel).I32(coins).U8(restarted ? 1 : 0).I32(totalLevels);
  at(200);
  s.U8(0x0B);
  return s.b;
}

/// One member of a hand-made class record: its kind, the extra type bytes
/// that follow the kinds, and its value bytes.
struct Member {
  std::string name;
  uint8_t kind = 0;
  Bytes info;
  Bytes value;
};

inline Member Int32Member(const std::string& name, int32_t v) {
  return {name, 0, {8}, StreamBytes().I32(v).b};
}
inline Member BoolMember(const std::string& name, uint8_t v) { return {name, 0, {1}, {v}}; }
inline Member PrimMember(const std::string& name, uint8_t type, Bytes value) {
  return {name, 0, {type}, std::move(value)};
}

/// Knobs of a hand-made stream; the defaults give a well-formed one.
struct StreamShape {
  int32_t rootId = 1;
  int32_t majorVersion = 1;
  uint8_t classRecord = 0x05;
  int32_t objectId = 1;
  std::string className = "PlayerData";
  std::vector<int32_t> libraries = {2};
  int32_t classLibrary = 2;
  Bytes tail = {0x0B};
};

inline Bytes BuildStream(const std::vector<Member>& members, const StreamShape& shape = {}) {
  StreamBytes s;
  s.U8(0x00).I32(shape.rootId).I32(-1).I32(shape.majorVersion).I32(0);
  for (int32_t id : shape.libraries) s.U8(0x0C).I32(id).Str(kLibrary);
  s.U8(shape.classRecord).I32(shape.objectId).Str(shape.className);
  s.I32(static_cast<int32_t>(members.size()));
  for (auto& m : members) s.Str(m.name);
  for (auto& m : members) s.U8(m.kind);
  for (auto& m : members) s.Raw(m.info);
  s.I32(shape.classLibrary);
  for (auto& m : members) s.Raw(m.value);
  s.Raw(shape.tail);
  return s.b;
}

/// The five fields as one comparable value.
struct Fields {
  int32_t restartedInRow = 0, currentLevel = 0, coins = 0;
  bool restarted = false;
  int32_t totalLevels = 0;
  bool operator==(const Fields&) const = default;
};
inline Fields FieldsOf(const sk::PlayerData& d) {
  return {d.GetRestartedInRow(), d.currentLevel, d.coins, d.restarted, d.totalLevels};
}
inline std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << "{" << f.restartedInRow << ", " << f.currentLevel << ", " << f.coins << ", "
            << f.restarted << ", " << f.totalLevels << "}";
}

}  // namespace savetest
