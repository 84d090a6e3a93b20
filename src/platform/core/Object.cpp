/*
 * Hands each Object an identity and a table slot on construction and takes the slot back on
 * destruction, bumping its generation so that an old Ref no longer matches when the slot is
 * reused.
 */
#include "platform/core/Object.h"

namespace sk {

namespace {
int32_t g_nextInstanceId = 1;
size_t g_live = 0;
}  // namespace

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never handed out
  return slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
  static std::vector<uint32_t> freeList;
  return freeList;
}

uint32_t ObjectTable::Add(Object* obj) {
  auto& slots = Slots();
  auto& freeList = FreeList();
  ++g_live;
  if (!freeList.empty()) {
    uint32_t idx = freeList.back();
    freeList.pop_back();
    slots[idx].ptr = obj;
    return idx;
  }
  // Growing may move the storage, so table_ is fetched again after the push; reusing a freed slot
  // leaves it valid.
  slots.push_back(Slot{obj, 1});
  table_ = slots.data();
  return static_cast<uint32_t>(slots.size() - 1);
}

void ObjectTable::Remove(uint32_t slot) {
  Slot& s = table_[slot];
  s.ptr = nullptr;
  // Bumped on removal, not on reuse.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 means "never set" in Ref
  FreeList().push_back(slot);
  --g_live;
}

size_t ObjectTable::LiveCount() { return g_live; }

Object::Object() : instanceId_(g_nextInstanceId++) {
  if (g_nextInstanceId <= 0) g_nextInstanceId = 1;  // wrap, skipping 0 and negatives
  slot_ = ObjectTable::Add(this);
  generation_ = ObjectTable::Generation(slot_);
}

Object::~Object() { ObjectTable::Remove(slot_); }

}  // namespace sk
