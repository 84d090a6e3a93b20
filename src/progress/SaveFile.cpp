/*
 * Turns a PlayerData into a self-describing binary record stream and back. Encode writes a fixed
 * sequence: header, one library, the class description, the values, the end record. Decode walks
 * the same sequence with one Reader through ReadHeader, ReadLibraries, ReadClassRecord, ReadValues
 * and ReadEnd, each starting at the byte where the one before stopped. Values are matched by
 * member name through kKnown, so members may be missing, reordered or added. The first failure
 * stops the chain, and its message is what the caller gets.
 */
#include "progress/SaveFile.h"

#include <array>
#include <optional>

namespace sk {

namespace {

// Record types of the stream.
enum Record : uint8_t {
  kSerializedStreamHeader = 0,
  // Types 1 to 3 are not supported as the root's class record; ReadLibraries knows them only to
  // give a clearer error.
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
};

// Member kinds (the "binary type" of each member).
enum Kind : uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  // Must stay the highest kind: ReadClassRecord takes anything above it as unknown, and KindName's
  // table ends here.
  kPrimitiveArray = 7,
};

// Primitive types.
enum Prim : uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
};

// The library the record's class has always been written with; older files
// carry it, so new ones must too.
constexpr const char* kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Encode writes this id in the library record and again after the member types. The two must
// agree, because ReadClassRecord looks the second up among the declared ones.
constexpr int32_t kLibraryId = 2;
constexpr int32_t kRootId = 1;

const char* KindName(uint8_t k) {
  static const char* names[] = {"Primitive", "String",      "Object",      "SystemClass",
                                "Class",     "ObjectArray", "StringArray", "PrimitiveArray"};
  return k < 8 ? names[k] : "unknown";
}

const char* PrimName(uint8_t p) {
  // Indexed by the Prim code, so the order must follow the enum; codes 0 and 4 have no type and
  // hold "?".
  static const char* names[] = {"?",        "Boolean",  "Byte",   "Char",   "?",     "Decimal",
                                "Double",   "Int16",    "Int32",  "Int64",  "SByte", "Single",
                                "TimeSpan", "DateTime", "UInt16", "UInt32", "UInt64"};
  return p < 17 ? names[p] : "?";
}

// Fixed size of a primitive value; 0 for the variable-size ones, nullopt for
// codes that are not primitive member types.
std::optional<size_t> PrimSize(uint8_t p) {
  switch (p) {
    case kBoolean:
    case kByte:
    case kSByte:
      return 1;
    case kInt16:
    case kUInt16:
      return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
      return 4;
    case kDouble:
    case kInt64:
    case kUInt64:
    case kTimeSpan:
    case kDateTime:
      return 8;
    case kChar:
    case kDecimal:
      return 0;
    default:
      return std::nullopt;
  }
}

std::string CountBytes(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// ---- writing ---------------------------------------------------------------

class Writer {
 public:
  std::vector<uint8_t> out;
  void U8(uint8_t v) { out.push_back(v); }
  // Low byte first, whatever the machine's byte order. The shifts work on the unsigned form, so -1
  // becomes four 0xFF bytes.
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // Length in 7-bit groups, low group first, high bit set on all but the last.
  void String(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    // A do loop, because an empty string still needs its one zero length byte. A length of 300
    // gives 0xAC (low seven bits 44, plus the high bit) and then 0x02; the 70 characters of
    // kLibraryName need the single byte 70.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      out.push_back(n ? (b | 0x80) : b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
  }
};

// ---- reading ---------------------------------------------------------------

class Reader {
 public:
  // Keeps a view, not a copy: the bytes must outlive the Reader.
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}

  size_t pos() const { return pos_; }
  size_t left() const { return b_.size() - pos_; }
  const std::string& error() const { return error_; }

  // Only the first message is kept, as it is nearest the cause. The result is false each time, so
  // callers can fail and return in one statement.
  bool Fail(const std::string& msg) {
    if (error_.empty()) error_ = msg;
    return false;
  }
  // Compares with what is left instead of adding n to pos_, so a huge n cannot overflow. pos_
  // never passes the end, which keeps left() from wrapping.
  bool Need(size_t n, const std::string& what) {
    if (left() >= n) return true;
    return Fail("truncated: " + what + " at byte " + std::to_string(pos_) +
                " runs past the end of the stream");
  }
  bool U8(uint8_t& v, const std::string& what) {
    if (!Need(1, what)) return false;
    v = b_[pos_++];
    return true;
  }
  bool I32(int32_t& v, const std::string& what) {
    if (!Need(4, what)) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{b_[pos_ + i]} << (8 * i);
    pos_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Skip(size_t n, const std::string& what) {
    if (!Need(n, what)) return false;
    pos_ += n;
    return true;
  }
  bool String(std::string& s, const std::string& what) {
    size_t start = pos_;
    uint32_t n = 0;
    for (int i = 0;; ++i) {
      uint8_t b;
      if (!U8(b, "the length of " + what)) return false;
      // The fifth length byte is shifted by 28 and has room for three bits: 4 * 7 + 3 = 31. The
      // mask also refuses its continuation bit, so the loop ends here at the latest.
      if (i == 4 && (b & 0xF8))
        return Fail("malformed length of " + what + " at byte " + std::to_string(start) +
                    ": more than 31 bits");
      // The bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
      n |= uint32_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Checked before the string is assigned, so a damaged length cannot cause a large allocation.
    if (n > left())
      return Fail("length " + std::to_string(n) + " of " + what + " at byte " +
                  std::to_string(start) + " runs past the end of the stream (" +
                  CountBytes(left()) + " follow)");
    s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // One UTF-8 encoded character: its lead byte tells how many bytes follow.
  bool Char(const std::string& what) {
    uint8_t lead;
    if (!U8(lead, what)) return false;
    // A lead byte of 0xC3 asks for one more byte. 99 marks a byte that cannot start a character,
    // such as a continuation byte (0x80 to 0xBF).
    size_t more = lead < 0x80             ? 0
                  : (lead & 0xE0) == 0xC0 ? 1
                  : (lead & 0xF0) == 0xE0 ? 2
                  : (lead & 0xF8) == 0xF0 ? 3
                                          : 99;
    if (more == 99) return Fail("invalid UTF-8 character in " + what);
    if (!Need(more, what)) return false;
    for (size_t i = 0; i < more; ++i)
      if ((b_[pos_ + i] & 0xC0) != 0x80) return Fail("invalid UTF-8 character in " + what);
    pos_ += more;
    return true;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  std::string error_;
};

struct Member {
  std::string name;
  uint8_t kind = kPrimitive;
  // Stays 0 for kinds that carry no primitive type.
  uint8_t prim = 0;
};

struct ClassRecord {
  int32_t objectId = 0;
  std::string name;
  // Set by Decode before ReadClassRecord runs, since it decides whether a library id is expected
  // after the member types.
  bool systemClass = false;
  std::vector<Member> members;
};

// The members the record knows, with the type each must be written with.
struct Known {
  const char* name;
  uint8_t prim;
};
// The order is shared: Encode writes its values in it, and Decode picks them from KnownValues by
// the same index. A new member needs an entry here, a write in Encode and an assignment in Decode.
constexpr Known kKnown[] = {{"restartedInRow", kInt32},
                            {"currentLevel", kInt32},
                            {"coins", kInt32},
                            {"restarted", kBoolean},
                            {"totalLevels", kInt32}};
constexpr size_t kKnownCount = sizeof(kKnown) / sizeof(kKnown[0]);
using KnownValues = std::array<std::optional<int32_t>, kKnownCount>;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The serialization header; returns the root object's id in rootId.
bool ReadHeader(Reader& r, int32_t& rootId) {
  uint8_t type = 0;
  int32_t headerId = 0, major = 0, minor = 0;
  if (!r.U8(type, "the first record")) return false;
  if (type != kSerializedStreamHeader)
    return r.Fail("not a record stream: the first record is of type " + std::to_string(type) +
                  ", not a serialization header (0)");
  // headerId is read only to move past it; its value is not checked.
  if (!r.I32(rootId, "the header") || !r.I32(headerId, "the header") ||
      !r.I32(major, "the header") || !r.I32(minor, "the header"))
    return false;
  if (major != 1 || minor != 0)
    return r.Fail("unsupported stream version " + std::to_string(major) + "." +
                  std::to_string(minor) + " (only 1.0 is known)");
  return true;
}

// Library records up to the first class record; leaves the class's record
// type in type.
bool ReadLibraries(Reader& r, std::vector<int32_t>& libraries, uint8_t& type) {
  for (;;) {
    // Remembered before the read, so that the error names the record's own byte and not the one
    // after it.
    size_t at = r.pos();
    if (!r.U8(type, "a record type")) return false;
    if (type == kClassWithMembersAndTypes || type == kSystemClassWithMembersAndTypes) return true;
    if (type != kBinaryLibrary) {
      std::string why = type == kClassWithMembers || type == kSystemClassWithMembers
                            ? " (a class record without member types cannot be read)"
                        : type == kClassWithId ? " (it refers to a class that was never declared)"
                                               : "";
      return r.Fail("unexpected record of type " + std::to_string(type) + " at byte " +
                    std::to_string(at) + " where the root's class record was expected" + why);
    }
    int32_t id = 0;
    std::string name;
    if (!r.I32(id, "a library record") || !r.String(name, "a library name")) return false;
    for (int32_t seen : libraries)
      if (seen == id) return r.Fail("library id " + std::to_string(id) + " is declared twice");
    libraries.push_back(id);
  }
}

// A class record's metadata: id, name, member names, kinds and types, library.
bool ReadClassRecord(Reader& r, const std::vector<int32_t>& libraries, ClassRecord& c) {
  int32_t count = 0;
  if (!r.I32(c.objectId, "the class record") || !r.String(c.name, "the class name")) return false;
  size_t countAt = r.pos();
  if (!r.I32(count, "the member count")) return false;
  // Must come before the cast to size_t below, which would turn a negative count into a huge one.
  if (count < 0)
    return r.Fail("negative member count " + std::to_string(count) + " at byte " +
                  std::to_string(countAt));
  // Each member needs at least a name length, a kind and a value byte.
  if (static_cast<size_t>(count) > r.left() / 3)
    return r.Fail("member count " + std::to_string(count) + " at byte " + std::to_string(countAt) +
                  " runs past the end of the stream (" + CountBytes(r.left()) +
                  " follow, at least 3 per member)");
  // The bound above limits this allocation: with 30 bytes left, at most 10 members are accepted.
  c.members.resize(static_cast<size_t>(count));
  // The stream holds all names, then all kinds, then all type details, so three passes are needed.
  // Refusing repeated names means that ReadValues fills each known slot at most once.
  for (size_t i = 0; i < c.members.size(); ++i) {
    Member& m = c.members[i];
    if (!r.String(m.name, "the name of member " + std::to_string(i + 1))) return false;
    for (size_t j = 0; j < i; ++j)
      if (c.members[j].name == m.name) return r.Fail("member " + Quoted(m.name) + " appears twice");
  }
  for (Member& m : c.members) {
    if (!r.U8(m.kind, "the member kinds")) return false;
    if (m.kind > kPrimitiveArray)
      return r.Fail("member " + Quoted(m.name) + " has unknown kind " + std::to_string(m.kind));
  }
  for (Member& m : c.members) {
    const std::string what = "the type of member " + Quoted(m.name);
    std::string className;
    int32_t libraryRef = 0;
    // How many bytes follow depends on the kind. Class names and library references are read and
    // dropped just to keep the position right; a member of such a kind is accepted here and
    // refused later by ReadValues.
    switch (m.kind) {
      case kPrimitive:
      case kPrimitiveArray:
        if (!r.U8(m.prim, what)) return false;
        if (!PrimSize(m.prim))
          return r.Fail("member " + Quoted(m.name) + " has unknown primitive type " +
                        std::to_string(m.prim));
        break;
      case kSystemClass:
        if (!r.String(className, what)) return false;
        break;
      case kClass:
        if (!r.String(className, what) || !r.I32(libraryRef, what)) return false;
        break;
      default:
        break;
    }
  }
  if (c.systemClass) return true;  // system classes name no library
  int32_t libraryId = 0;
  if (!r.I32(libraryId, "the class's library id")) return false;
  for (int32_t id : libraries)
    if (id == libraryId) return true;
  return r.Fail("class " + Quoted(c.name) + " refers to library " + std::to_string(libraryId) +
                ", which the stream does not declare");
}

// The member values in member order: known ones are collected by name, unknown
// primitive ones are skipped by their declared type.
bool ReadValues(Reader& r, const std::vector<Member>& members, KnownValues& values) {
  for (const Member& m : members) {
    const std::string what = "the value of member " + Quoted(m.name);
    // Applies to unknown members too: only primitive values can be stepped over by their type.
    if (m.kind != kPrimitive)
      return r.Fail("member " + Quoted(m.name) + " holds a " + KindName(m.kind) +
                    ", not a primitive value");
    size_t known = 0;
    while (known < kKnownCount && m.name != kKnown[known].name) ++known;
    // An unknown member's bytes must still be consumed, or each value after it would be read from
    // the wrong place.
    if (known == kKnownCount) {
      std::string ignored;
      // Char and Decimal have no fixed size; a Decimal is stored as a length-prefixed string.
      // PrimSize has a value here because ReadClassRecord has refused unknown types.
      bool ok = m.prim == kChar      ? r.Char(what)
                : m.prim == kDecimal ? r.String(ignored, what)
                                     : r.Skip(*PrimSize(m.prim), what);
      if (!ok) return false;
      continue;
    }
    // The type must match exactly: a UInt32 "coins" is refused although it is as wide as an Int32.
    if (m.prim != kKnown[known].prim)
      return r.Fail("member " + Quoted(m.name) + " is " + PrimName(m.prim) + ", expected " +
                    PrimName(kKnown[known].prim));
    int32_t v = 0;
    if (m.prim == kBoolean) {
      uint8_t b = 0;
      if (!r.U8(b, what)) return false;
      v = b != 0;  // other writers may store true as any non-zero byte
    } else if (!r.I32(v, what)) {
      return false;
    }
    // Booleans are held as 0 or 1 in the same int32_t slots. A slot left empty tells Decode that
    // the member was missing.
    values[known] = v;
  }
  return true;
}

// The stream ends at its end record; whatever follows is not part of it.
bool ReadEnd(Reader& r, std::string* warning) {
  size_t at = r.pos();
  uint8_t type = 0;
  if (!r.U8(type, "the message end record")) return false;
  if (type != kMessageEnd)
    return r.Fail("expected the message end record (11) at byte " + std::to_string(at) +
                  ", found a record of type " + std::to_string(type));
  // Trailing bytes give a warning, not a failure, and the caller may pass null if it does not want
  // it.
  if (r.left() > 0 && warning)
    *warning =
        CountBytes(r.left()) + " after the message end at byte " + std::to_string(at) + " ignored";
  return true;
}

}  // namespace

// The sequence must mirror the Read functions. Its size is constant: 17 bytes of header, 76 of
// library, 90 of class description, 17 of values and 1 for the end make 201.
std::vector<uint8_t> SaveFile::Encode(const PlayerData& data) {
  Writer w;
  w.out.reserve(kSize);
  w.U8(kSerializedStreamHeader);
  w.I32(kRootId);
  w.I32(-1);  // no headers
  w.I32(1);   // major version
  w.I32(0);   // minor version
  w.U8(kBinaryLibrary);
  w.I32(kLibraryId);
  w.String(kLibraryName);
  w.U8(kClassWithMembersAndTypes);
  w.I32(kRootId);
  w.String("PlayerData");
  w.I32(static_cast<int32_t>(kKnownCount));
  for (const Known& k : kKnown) w.String(k.name);
  for (size_t i = 0; i < kKnownCount; ++i) w.U8(kPrimitive);
  for (const Known& k : kKnown) w.U8(k.prim);
  w.I32(kLibraryId);
  // From here the values must follow kKnown's order, as nothing in the value bytes says which
  // member they belong to.
  w.I32(data.restartedInRow);
  w.I32(data.currentLevel);
  w.I32(data.coins);
  w.U8(data.restarted ? 1 : 0);
  w.I32(data.totalLevels);
  w.U8(kMessageEnd);
  // out is a member of w, so a plain return would copy it.
  return std::move(w.out);
}

// On success out is replaced and error is left alone; on failure error is set and out keeps its
// old contents. warning may be null.
bool SaveFile::Decode(std::span<const uint8_t> bytes, PlayerData& out, std::string& error,
                      std::string* warning) {
  if (warning) warning->clear();
  Reader r(bytes);
  int32_t rootId = 0;
  uint8_t classType = 0;
  std::vector<int32_t> libraries;
  ClassRecord root;
  KnownValues values;
  // The && chain stops at the first failure, so no step reads from a position that an earlier one
  // left undefined.
  bool ok = ReadHeader(r, rootId) && ReadLibraries(r, libraries, classType);
  if (ok) {
    root.systemClass = classType == kSystemClassWithMembersAndTypes;
    ok = ReadClassRecord(r, libraries, root);
  }
  // ReadClassRecord checks only the form of the class; whether it is the object the header names,
  // and a PlayerData, is decided here before any value is read.
  if (ok && root.objectId != rootId)
    ok = r.Fail("the first object (id " + std::to_string(root.objectId) +
                ") is not the root object (id " + std::to_string(rootId) + ")");
  if (ok && (root.systemClass || root.name != "PlayerData"))
    ok = r.Fail(std::string("the root object is ") +
                (root.systemClass ? "the system class " : "a ") + Quoted(root.name) +
                ", not a PlayerData");
  ok = ok && ReadValues(r, root.members, values) && ReadEnd(r, warning);
  if (!ok) {
    error = r.error();
    return false;
  }
  // Filled in a local record, so out changes only once everything has been read. This happens in a
  // SaveFile member because restartedInRow is private and PlayerData makes SaveFile its friend.
  PlayerData data;  // missing members keep their initial values; indices follow kKnown
  if (values[0]) data.restartedInRow = *values[0];
  if (values[1]) data.currentLevel = *values[1];
  if (values[2]) data.coins = *values[2];
  if (values[3]) data.restarted = *values[3] != 0;
  if (values[4]) data.totalLevels = *values[4];
  out = data;
  return true;
}

}  // namespace sk
