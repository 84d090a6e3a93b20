#pragma once
// Identity and safe references for everything the scene owns.
//
// Every GameObject and Component registers in one process-wide slot table.
// A Ref<T> holds a slot index and the generation it saw; once the scene frees
// the object the slot's generation moves on and every Ref to it reads null.
#include <cstdint>
#include <string>
#include <vector>

namespace sk {

class Object;

/// Process-wide slot table behind Ref<T>. Single-threaded, like the engine loop.
class ObjectTable {
 public:
  struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
  };
  /// Registers an object; O(1) amortised. Returns the slot index.
  static uint32_t Add(Object* obj);
  /// Frees a slot: every Ref to it reads null from now on.
  static void Remove(uint32_t slot);
  /// slot must have been handed out by Add.
  static Object* Get(uint32_t slot, uint32_t generation) {
    const Slot& s = table_[slot];
    return s.generation == generation ? s.ptr : nullptr;
  }
  static uint32_t Generation(uint32_t slot) { return table_[slot].generation; }
  /// Live objects in the table (for leak checks in tests).
  static size_t LiveCount();

 private:
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
  // Slots().data(), kept by Add: every Ref reads through it, and a plain
  // pointer (zero before the first Add) costs no call or start-up guard.
  static inline Slot* table_ = nullptr;
};

/// Base of GameObject and Component: a name-free identity with a slot.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique, never 0, signed 32-bit; stable for the object's life.
  int32_t GetInstanceID() const { return instanceId_; }
  /// The identity as a 32-bit float (platform identities travel in this form).
  float GetInstanceIDFloat() const { return static_cast<float>(instanceId_); }
  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }

 private:
  int32_t instanceId_;
  uint32_t slot_;
  uint32_t generation_;
};

/// A reference that reads null once its object has been destroyed. 8 bytes.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) {  // NOLINT: implicit on purpose, refs are made from pointers everywhere
    if (obj) {
      slot_ = obj->Slot();
      generation_ = obj->Generation();
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(ObjectTable::Get(slot_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }
  void Reset() { slot_ = 0, generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0: never set
};

}  // namespace sk
