// An index from names to the things that hold them, for the configuration
// file's sections and keys.
//
// Open addressing with linear probing over slots of (hash, value): a lookup
// reads one slot and compares one name whatever the size, and no slot is
// allocated on its own. The table is a power of two in size and at most
// half full; an erase moves the later slots of its run back, so that no
// lookup stops early at an empty slot.
#ifndef VORLA_NAME_INDEX_H
#define VORLA_NAME_INDEX_H

#include <stdint.h>

#include <functional>
#include <string_view>
#include <vector>

namespace vorla::config {

// NameOf gives a value's name, which must not change while the value is in
// the index.
template <typename Value, typename NameOf>
class NameIndex {
 public:
  // The hash of a name as the index keeps it, for a lookup that may be
  // followed by an insert of the same name.
  static uint32_t hash_of(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>()(name)) | 0x80000000u;
  }

  Value *find(std::string_view name, uint32_t hash) {
    if (slots_.empty()) return nullptr;
    for (size_t i = hash & mask(); slots_[i].hash; i = (i + 1) & mask())
      if (slots_[i].hash == hash && NameOf()(slots_[i].value) == name) return &slots_[i].value;
    return nullptr;
  }
  Value *find(std::string_view name) { return find(name, hash_of(name)); }
  const Value *find(std::string_view name) const {
    return const_cast<NameIndex *>(this)->find(name);
  }

  // The value's name (whose hash is given) must not be in the index yet.
  void insert(const Value &value, uint32_t hash) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{hash, value});
    ++count_;
  }

  void erase(std::string_view name) {
    if (slots_.empty()) return;
    const uint32_t hash = hash_of(name);
    size_t i = hash & mask();
    for (; slots_[i].hash; i = (i + 1) & mask())
      if (slots_[i].hash == hash && NameOf()(slots_[i].value) == name) break;
    if (!slots_[i].hash) return;
    // Close the gap: move back every later slot of the run whose home is
    // not between the gap and it.
    for (size_t j = (i + 1) & mask(); slots_[j].hash; j = (j + 1) & mask()) {
      const size_t home = slots_[j].hash & mask();
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (!between) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot();
    --count_;
  }

 private:
  struct Slot {
    uint32_t hash = 0;  // 0: empty; else the name's hash with the top bit set
    Value value = Value();
  };

  size_t mask() const { return slots_.size() - 1; }

  void place(const Slot &s) {
    size_t i = s.hash & mask();
    while (slots_[i].hash) i = (i + 1) & mask();
    slots_[i] = s;
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 8 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot &s : old)
      if (s.hash) place(s);
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
};

}  // namespace vorla::config

#endif
