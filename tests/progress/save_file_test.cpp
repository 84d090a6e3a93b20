/*
 * Checks the byte format of the save record in memory, without touching the disk. Reference
 * streams come from two builders: Expected201 gives the standard 201-byte layout, and BuildStream
 * varies the members and the StreamShape around them. Encode must match the reference byte for
 * byte, while Decode must also take other valid member lists and refuse damaged streams. A refusal
 * comes with an error text and leaves the target PlayerData as it was, which the refusal tests
 * check by field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "progress/SaveFile.h"
#include "save_stream_builder.h"

using namespace savetest;
using sk::PlayerData;
using sk::SaveFile;

namespace {

// Uses EXPECT because gtest's ASSERT macros return from the function without a value. After a
// failed decode the caller gets d as Decode left it, and the test is already marked failed.
PlayerData Decoded(const Bytes& b) {
  PlayerData d;
  std::string error;
  EXPECT_TRUE(SaveFile::Decode(b, d, error)) << error;
  return d;
}

std::vector<Member> StandardMembers(const Fields& f) {
  return {Int32Member("restartedInRow", f.restartedInRow),
          Int32Member("currentLevel", f.currentLevel), Int32Member("coins", f.coins),
          BoolMember("restarted", f.restarted), Int32Member("totalLevels", f.totalLevels)};
}

}  // namespace

TEST(SaveFileTest, EncodesTheKnownLayoutByteForByte) {
  PlayerData d;
  d.currentLevel = 4;
  d.coins = 177;
  Bytes expected = Expected201(0, 4, 177, false, 0);
  ASSERT_EQ(expected.size(), 201u);
  // Spot checks written out in hex, in case the reference builder itself drifts.
  EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 18),
            (Bytes{0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x0C}));
  // The last 14 bytes, least significant byte first: level 4 at 187, coins 177 (0xB1) at 191, the
  // Boolean at 195, totalLevels at 196 and the end record 0x0B at 200.
  EXPECT_EQ(Bytes(expected.begin() + 187, expected.end()),
            (Bytes{0x04, 0, 0, 0, 0xB1, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x0B}));

  Bytes got = SaveFile::Encode(d);
  // Must stop here on a wrong size, since the loop indexes got by the length of expected.
  ASSERT_EQ(got.size(), SaveFile::kSize);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(int{got[i]}, int{expected[i]}) << "byte " << i;
}

TEST(SaveFileTest, RoundTripsEveryFieldAtItsExtremes) {
  // The extremes use all four bytes of an integer and its sign, so a dropped byte or a wrong byte
  // order shows.
  const Fields cases[] = {
      {0, 0, 0, false, 0},
      {7, 3, 120, true, 12},
      {INT_MAX, INT_MIN, -1, true, INT_MAX},
      {INT_MIN, INT_MAX, INT_MIN, false, -5},
  };
  for (const Fields& f : cases) {
    Bytes reference =
        Expected201(f.restartedInRow, f.currentLevel, f.coins, f.restarted, f.totalLevels);
    PlayerData d = Decoded(reference);
    EXPECT_EQ(FieldsOf(d), f);
    EXPECT_EQ(SaveFile::Encode(d), reference) << f;
    EXPECT_EQ(FieldsOf(Decoded(SaveFile::Encode(d))), f);
  }
}

TEST(SaveFileTest, AssignsMembersByNameWhateverTheirOrderOrCompany) {
  // Five values that differ from the defaults and from one another, so a swapped or skipped member
  // shows.
  const Fields full{2, 9, 350, true, 40};
  std::vector<Member> reversed = StandardMembers(full);
  std::reverse(reversed.begin(), reversed.end());

  // Unknown members of every primitive type, interleaved with the known ones.
  std::vector<Member> mixed = {
      PrimMember("aByte", 2, {0xEE}),
      Int32Member("coins", 350),
      PrimMember("aChar", 3, {'z'}),
      PrimMember("aWideChar", 3, {0xE2, 0x82, 0xAC}),  // a 3-byte character
      PrimMember("aDecimal", 5, StreamBytes().Str("12.50").b),
      PrimMember("aDouble", 6, Bytes(8, 0x40)),
      Int32Member("restartedInRow", 2),
      PrimMember("anInt16", 7, {1, 2}),
      PrimMember("anInt64", 9, Bytes(8, 0xFF)),
      PrimMember("anSByte", 10, {0x80}),
      BoolMember("restarted", 1),
      PrimMember("aSingle", 11, {0, 0, 0x80, 0x3F}),
      PrimMember("aTimeSpan", 12, Bytes(8, 1)),
      PrimMember("aDateTime", 13, Bytes(8, 2)),
      Int32Member("currentLevel", 9),
      PrimMember("aUInt16", 14, {3, 4}),
      PrimMember("aUInt32", 15, {5, 6, 7, 8}),
      PrimMember("aUInt64", 16, Bytes(8, 9)),
      BoolMember("anUnknownFlag", 7),         // not ours: skipped unchecked
      Int32Member(std::string(200, 'n'), 1),  // a name whose length takes two bytes
      Int32Member("totalLevels", 40),
  };

  StreamShape twoLibraries;
  twoLibraries.libraries = {5, 2};

  // A member the stream leaves out keeps its default: with coins 33 alone, the other four fields
  // stay zero.
  struct Case {
    const char* what;
    Bytes stream;
    Fields expected;
  } cases[] = {
      {"reversed order", BuildStream(reversed), full},
      {"extra members of every primitive type", BuildStream(mixed), full},
      {"only coins", BuildStream({Int32Member("coins", 33)}), Fields{0, 0, 33, false, 0}},
      {"level and flag only",
       BuildStream({BoolMember("restarted", 1), Int32Member("currentLevel", 6)}),
       Fields{0, 6, 0, true, 0}},
      {"no members at all", BuildStream({}), Fields{}},
      {"a second library declared", BuildStream(StandardMembers(full), twoLibraries), full},
  };
  for (auto& c : cases) {
    PlayerData d;
    std::string error;
    ASSERT_TRUE(SaveFile::Decode(c.stream, d, error)) << c.what << ": " << error;
    EXPECT_EQ(FieldsOf(d), c.expected) << c.what;
  }
}

// Cuts the valid stream at each length from 0 to 200 bytes. Each cut must fail for running out of
// bytes, not for some other fault, and leave d at its defaults.
TEST(SaveFileTest, RefusesEveryPrefixOfAValidStream) {
  const Bytes valid = Expected201(1, 2, 3, true, 4);
  for (size_t n = 0; n < valid.size(); ++n) {
    PlayerData d;
    std::string error;
    EXPECT_FALSE(SaveFile::Decode(Bytes(valid.begin(), valid.begin() + n), d, error)) << n;
    EXPECT_NE(error.find("past the end"), std::string::npos) << n << ": " << error;
    EXPECT_EQ(FieldsOf(d), Fields{}) << n;
  }
}

TEST(SaveFileTest, RefusesMalformedStreamsNamingTheFault) {
  const Fields f{1, 2, 3, false, 4};
  // Changes one byte of the standard stream, so the offsets in the cases refer to its fixed
  // layout.
  auto patched = [&](size_t offset, uint8_t v) {
    Bytes b = Expected201(1, 2, 3, false, 4);
    b[offset] = v;
    return b;
  };
  auto shaped = [&](auto change) {
    StreamShape s;
    change(s);
    return BuildStream(StandardMembers(f), s);
  };
  // Adds a sixth member before position "at"; 5 puts it after totalLevels.
  auto withMember = [&](size_t at, Member m) {
    auto ms = StandardMembers(f);
    ms.insert(ms.begin() + at, std::move(m));
    return BuildStream(ms);
  };
  // Keeps the bytes up to the class record type at 93 and puts the case's own in place of the
  // rest: an id at 94, then the name length at 98. The length holds 7 bits a byte, lowest first,
  // so FF FF 03 is 127 + 127 * 128 + 3 * 16384 = 65535. FF FF FF FF 0F sets 32 bits, one too many.
  auto classHeader = [&](Bytes afterRecordType) {
    Bytes b = Expected201(1, 2, 3, false, 4);
    b.resize(94);
    b.insert(b.end(), afterRecordType.begin(), afterRecordType.end());
    return b;
  };
  // In the standard stream the member count is at 109 to 112, the kinds start at 169 and the
  // primitive types at 174. Patching 112 changes the top byte of the count 5, so 0x7F gives
  // 0x7F000005, or 2130706437, and 0x80 sets the sign bit. Byte 171 is the kind of the third
  // member, coins, and 176 is its type.
  struct Case {
    const char* what;
    Bytes stream;
    const char* says;
  } cases[] = {
      {"empty", {}, "past the end"},
      {"not a header", patched(0, 0x01), "not a serialization header"},
      {"unknown version", shaped([](StreamShape& s) { s.majorVersion = 2; }), "version 2.0"},
      {"array where the class belongs", patched(17, 0x07), "type 7 at byte 17"},
      {"class without member types", shaped([](StreamShape& s) { s.classRecord = 0x03; }),
       "without member types"},
      {"class by id only", shaped([](StreamShape& s) { s.classRecord = 0x01; }), "never declared"},
      {"another class", shaped([](StreamShape& s) { s.className = "PlayerDatX"; }),
       "'PlayerDatX', not a PlayerData"},
      {"a system class", shaped([](StreamShape& s) { s.classRecord = 0x04; }),
       "the system class 'PlayerData', not a PlayerData"},
      {"root is another object", shaped([](StreamShape& s) { s.rootId = 2; }),
       "not the root object"},
      {"undeclared library", shaped([](StreamShape& s) { s.classLibrary = 3; }),
       "refers to library 3"},
      {"library declared twice", shaped([](StreamShape& s) {
         s.libraries = {2, 2};
       }),
       "declared twice"},
      {"absurd member count", patched(112, 0x7F), "member count 2130706437"},
      {"negative member count", patched(112, 0x80), "negative member count"},
      {"absurd name length", classHeader({1, 0, 0, 0, 0xFF, 0xFF, 0x03, 'P'}),
       "length 65535 of the class name at byte 98"},
      {"length over 31 bits", classHeader({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       "more than 31 bits"},
      {"unknown member kind", patched(171, 9), "'coins' has unknown kind 9"},
      {"unknown primitive type 4", patched(174, 4), "unknown primitive type 4"},
      {"string is not a member type", patched(178, 18), "unknown primitive type 18"},
      {"known member with another type", patched(176, 9), "'coins' is Int64, expected Int32"},
      {"duplicate member", withMember(5, Int32Member("coins", 9)), "'coins' appears twice"},
      {"non-primitive member",
       withMember(0, Member{"name", 1, {}, StreamBytes().U8(6).I32(3).Str("x").b}),
       "holds a String"},
      {"bad UTF-8 character", withMember(0, PrimMember("c", 3, {0xFF})), "invalid UTF-8"},
      {"no message end", patched(200, 0x0A), "message end record (11) at byte 200"},
  };
  for (auto& c : cases) {
    PlayerData d;
    d.coins = 999;  // must come back untouched
    std::string error;
    EXPECT_FALSE(SaveFile::Decode(c.stream, d, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(FieldsOf(d), (Fields{0, 0, 999, false, 0})) << c.what;
  }
}

TEST(SaveFileTest, ReadsWhatOtherReadersOfTheFormatAccept) {
  // The stream stops at its end record, and a Boolean is true when non-zero:
  // refusing either would throw a player's progress away.
  auto withTail = [](Bytes b, Bytes tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  auto withBool = [](uint8_t v) {
    Bytes b = Expected201(1, 12, 3, false, 4);
    b[195] = v;
    return b;
  };
  struct Case {
    const char* what;
    Bytes stream;
    Fields expected;
    const char* warns;  // empty: no warning
  } cases[] = {
      {"one trailing byte", withTail(Expected201(1, 12, 3, false, 4), {0x00}),
       Fields{1, 12, 3, false, 4}, "1 byte after the message end at byte 200 ignored"},
      {"a second stream after it",
       withTail(Expected201(1, 12, 3, true, 4), Expected201(0, 0, 0, false, 0)),
       Fields{1, 12, 3, true, 4}, "201 bytes after the message end"},
      {"Boolean 2", withBool(2), Fields{1, 12, 3, true, 4}, ""},
      {"Boolean 0xFF", withBool(0xFF), Fields{1, 12, 3, true, 4}, ""},
      {"Boolean 0", withBool(0), Fields{1, 12, 3, false, 4}, ""},
  };
  for (auto& c : cases) {
    PlayerData d;
    // The warning starts with old text, so a stream with nothing to warn about must have it
    // cleared, not just left alone.
    std::string error, warning = "stale";
    ASSERT_TRUE(SaveFile::Decode(c.stream, d, error, &warning)) << c.what << ": " << error;
    EXPECT_EQ(FieldsOf(d), c.expected) << c.what;
    if (*c.warns)
      EXPECT_NE(warning.find(c.warns), std::string::npos) << c.what << ": " << warning;
    else
      EXPECT_EQ(warning, "") << c.what;
  }
}

// Damages a valid stream 20000 times. Some damage still decodes, such as a change in a value byte;
// the rest must give a reason and leave d untouched.
TEST(SaveFileTest, RandomCorruptionIsEitherReadOrRefusedWithAReason) {
  // Run under the sanitizers this also shows the reader never reads out of bounds.
  const Bytes valid = Expected201(1, 2, 3, true, 4);
  // A fixed seed repeats the same trials on every run, so the trial number in a failure leads back
  // to its bytes.
  std::mt19937 rng(12345);
  int refused = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    Bytes b = valid;
    int flips = 1 + static_cast<int>(rng() % 4);
    // A draw may hit the same position twice or the value already there, so a trial can leave
    // fewer changes than flips, or none.
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<uint8_t>(rng());
    // About one trial in eight is also cut, to between 0 and 200 bytes.
    if (rng() % 8 == 0) b.resize(rng() % b.size());
    PlayerData d;
    d.coins = 999;
    std::string error;
    if (SaveFile::Decode(b, d, error)) continue;
    ++refused;
    ASSERT_FALSE(error.empty()) << trial;
    ASSERT_EQ(FieldsOf(d), (Fields{0, 0, 999, false, 0})) << trial;
  }
  // More than half must be refused, so a reader that accepts nearly anything fails here too.
  EXPECT_GT(refused, 10000);
}
