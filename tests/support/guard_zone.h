// A host array copied into a block with guard bytes on both sides, so that a
// test can tell whether anything wrote outside it. The variable points into
// the copy until the zone goes, then at its own array again; the copy is kept
// for the process's life, since a stopped run may still read it on its way
// out. Made once the array is complete, and gone before the array's owner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "module/dyn_array_header.h"

template <class T>
class GuardZone {
 public:
  static constexpr size_t kGuardBytes = 256;
  static constexpr unsigned char kGuard = 0xA5;

  explicit GuardZone(T** var) : var_(var), original_(*var) {
    const auto n = static_cast<size_t>(DynLength(*var));
    if (n == 0) return;
    bytes_ = n * sizeof(T);
    block_ =
        static_cast<unsigned char*>(std::malloc(2 * kGuardBytes + sizeof(DynArrayHeader) + bytes_));
    if (!block_) return;
    std::fill_n(block_, kGuardBytes, kGuard);
    auto* h = reinterpret_cast<DynArrayHeader*>(block_ + kGuardBytes);
    *h = *HeaderOf(*var);
    unsigned char* elements = block_ + kGuardBytes + sizeof(DynArrayHeader);
    std::memcpy(elements, *var, bytes_);
    std::fill_n(elements + bytes_, kGuardBytes, kGuard);
    header_ = *h;
    *var = reinterpret_cast<T*>(elements);
  }

  ~GuardZone() {
    if (block_) *var_ = original_;
  }
  GuardZone(const GuardZone&) = delete;
  GuardZone& operator=(const GuardZone&) = delete;

  // Guards, and the header in front of the elements, as they were made.
  bool Intact() const {
    if (!block_) return true;
    const unsigned char* after = block_ + kGuardBytes + sizeof(DynArrayHeader) + bytes_;
    auto clean = [](const unsigned char* p) {
      return std::all_of(p, p + kGuardBytes, [](unsigned char c) { return c == kGuard; });
    };
    return clean(block_) && clean(after) &&
           std::memcmp(block_ + kGuardBytes, &header_, sizeof header_) == 0;
  }

 private:
  T** var_;
  T* original_;
  unsigned char* block_ = nullptr;
  size_t bytes_ = 0;
  DynArrayHeader header_{};
};
