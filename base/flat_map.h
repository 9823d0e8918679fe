// A hash map in one block of slots (open addressing, linear probing), for
// lookups built once over a known number of keys: no allocation per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/range_error.h"

template <class Key, class Value, class Hash>
class FlatMap {
 public:
  // Room for `expected` keys at most half full.
  explicit FlatMap(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) {
      if (capacity > SIZE_MAX / 4) throw RangeError("flat map too large");
      capacity *= 2;
    }
    slots_.resize(capacity);
  }

  // The value of `key`, value-initialized when the key is new.
  Value& operator[](const Key& key) {
    Slot& s = slots_[SlotOf(key)];
    if (!s.used) {
      if ((size_ + 1) * 2 > slots_.size()) throw RangeError("flat map over its room");
      s.used = true;
      s.key = key;
      s.value = Value{};
      ++size_;
    }
    return s.value;
  }

  const Value* Find(const Key& key) const {
    const Slot& s = slots_[SlotOf(key)];
    return s.used ? &s.value : nullptr;
  }
  Value* Find(const Key& key) {
    Slot& s = slots_[SlotOf(key)];
    return s.used ? &s.value : nullptr;
  }

 private:
  struct Slot {
    bool used = false;
    Key key{};
    Value value{};
  };
  // The key's slot, or the free slot where it would go. Never more than
  // half full, so a free slot is always met.
  size_t SlotOf(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash{}(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used || s.key == key) return i;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};
