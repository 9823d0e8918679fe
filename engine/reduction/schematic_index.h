// Lookups over the host's schematic that circuit reduction would otherwise
// make by scanning the whole schematic for every link. Each is built once,
// when the first link needs it, and answers exactly as the scan from index 0
// would: both assume that the host does not change the schematic while the
// phase runs, which is what the scans themselves rely on between two links.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/flat_map.h"
#include "module/host_records.h"

// Two-pin components 0 to `last` by type name and rank, for dependent names.
class TwoPinIndex {
 public:
  TwoPinIndex(PPTa schematic, int32_t last);
  // The last component, in index order, of that type name (compared exactly)
  // and rank other than `self`; -1 when there is none.
  int32_t LastOtherThan(std::wstring_view type, uint16_t rank, int32_t self) const;

 private:
  struct Key {
    wchar_t units[kTypeNameUnits];  // the name, zero-filled behind it
    uint16_t rank;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // The last two are enough to skip the asking component itself.
  struct LastTwo {
    int32_t last = -1;
    int32_t before = -1;
  };
  static bool MakeKey(std::wstring_view type, uint16_t rank, Key* key);

  FlatMap<Key, LastTwo, KeyHash> byName_;
};

// Components 0 to `last` by kind and rank, for pin links.
class KindRankIndex {
 public:
  KindRankIndex(PPTa schematic, int32_t last);
  // The first component, in index order, of that kind and rank; -1 if none.
  int32_t First(uint32_t kind, uint16_t rank) const;

 private:
  struct KeyHash {
    size_t operator()(uint64_t key) const;
  };
  static uint64_t KeyOf(uint32_t kind, uint16_t rank) { return uint64_t{kind} << 16 | rank; }
  FlatMap<uint64_t, int32_t, KeyHash> first_;
};
