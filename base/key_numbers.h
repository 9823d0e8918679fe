// 64-bit keys numbered 0, 1, 2 ... in the order they are first met, for
// lookups built once over a known number of keys: one block of slots, linear
// probing, never more than half full, each number keeping its key.
#pragma once

#include <cstdint>
#include <vector>

#include "base/range_error.h"

class KeyNumbers {
 public:
  explicit KeyNumbers(int64_t maxKeys) {
    if (maxKeys < 0 || maxKeys > INT32_MAX / 2) throw RangeError("key table too large");
    keys_.resize(static_cast<size_t>(maxKeys));
    int32_t bits = 4;
    while ((int64_t{1} << bits) < maxKeys * 2) ++bits;
    shift_ = 64 - bits;
    mask_ = (size_t{1} << bits) - 1;
    slots_.resize(mask_ + 1);
  }
  void Clear() {
    slots_.assign(slots_.size(), 0);
    count_ = 0;
  }
  int32_t Count() const { return count_; }

  // The number of `key`, given now (the count before) when it is new.
  int32_t Add(uint64_t key) {
    for (size_t s = Home(key);; s = (s + 1) & mask_) {
      uint32_t& slot = slots_[s];
      if (slot == 0) {
        if (static_cast<size_t>(count_) >= keys_.size()) {
          throw RangeError("more keys than announced");
        }
        keys_[static_cast<size_t>(count_)] = key;
        slot = static_cast<uint32_t>(++count_);
        return count_ - 1;
      }
      if (KeyOf(slot) == key) return static_cast<int32_t>(slot - 1);
    }
  }
  // The number of `key`, or -1 when it was never added.
  int32_t Find(uint64_t key) const {
    for (size_t s = Home(key);; s = (s + 1) & mask_) {
      const uint32_t slot = slots_[s];
      if (slot == 0) return -1;
      if (KeyOf(slot) == key) return static_cast<int32_t>(slot - 1);
    }
  }

 private:
  // Multiplied and the high bits taken, so that every bit of the key counts;
  // the mask keeps it among the slots.
  size_t Home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  // The key of a used slot, which holds its number + 1.
  uint64_t KeyOf(uint32_t slot) const {
    if (slot == 0 || slot > static_cast<uint32_t>(count_)) throw RangeError("key slot corrupt");
    return keys_[slot - 1];
  }
  // Indexed through the mask and KeyOf only.
  std::vector<uint32_t> slots_;
  std::vector<uint64_t> keys_;
  size_t mask_ = 0;
  int32_t count_ = 0;
  int32_t shift_ = 60;
};
