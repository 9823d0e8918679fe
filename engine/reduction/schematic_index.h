// Lookups over the host's schematic that circuit reduction would otherwise
// make by scanning the whole schematic for every link, built in one pass
// once the modules have been called. Each answers exactly as the scan from
// index 0 would: both assume that the host does not change the schematic
// while the phase runs, which is what the scans themselves rely on between
// two links.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/flat_map.h"
#include "base/key_numbers.h"
#include "module/dyn_array.h"
#include "module/host_records.h"

// A type name, zero-filled behind it, and a rank: what a dependent name
// asks for.
struct TwoPinKey {
  wchar_t units[kTypeNameUnits];
  uint16_t rank;
  bool operator==(const TwoPinKey&) const = default;
};

// False when `type` is longer than any type name: no component has it.
bool MakeTwoPinKey(std::wstring_view type, uint16_t rank, TwoPinKey* key);

class SchematicIndex {
 public:
  // A linked schematic pin, as its component's RBorne holds it.
  struct PinLink {
    uint32_t kind;   // LComposant, never 0
    uint16_t rank;   // LRangCompo
    uint8_t pin;     // the pin of the component it belongs to
    uint8_t farPin;  // LBorne
  };
  static constexpr int32_t kNone = -1;

  // Over components 0 to `last`, which must all be in the schematic: the
  // first of each kind and rank, for each `asked` key the two-pin
  // components of that type name and rank, and the linked pins.
  SchematicIndex(PPTa schematic, int32_t last, std::span<const TwoPinKey> asked);

  // The first component, in index order, of that kind and rank; -1 if none.
  int32_t First(uint32_t kind, uint16_t rank) const;
  // The last two-pin component, in index order, of an asked key other than
  // `self`; -1 when there is none.
  int32_t LastOtherThan(const TwoPinKey& key, int32_t self) const;

  // The linked pins of every component, component after component, each
  // component's in pin order; LinkCount tells how many are whose. Copied in
  // the same pass, so that the pin links need not read the schematic again.
  std::span<const PinLink> Links() const { return links_; }
  int LinkCount(int32_t t) const { return linkCount_[t]; }
  // The first component with a pin beyond RBorne, or kNone: its links stop
  // there, where a pin loop over it meets a range error.
  int32_t PinsBeyondRBorne() const { return beyondRBorne_; }

 private:
  struct TwoPinHash {
    size_t operator()(const TwoPinKey& k) const;
  };
  // The last two are enough to skip the asking component itself.
  struct LastTwo {
    int32_t last = -1;
    int32_t before = -1;
  };
  static uint64_t KeyOf(uint32_t kind, uint16_t rank) { return uint64_t{kind} << 16 | rank; }
  void TakeLinks(int32_t t, const AComposant& c);

  // Kind and rank, numbered as first met in index order, and the component
  // where each number was first met.
  KeyNumbers kinds_;
  DynArray<int32_t> firstOf_;
  FlatMap<TwoPinKey, LastTwo, TwoPinHash> asked_;
  // The ranks of the asked keys, one bit each: most components are passed
  // over without their type name read.
  DynArray<uint64_t> askedRanks_;
  std::vector<PinLink> links_;
  DynArray<uint8_t> linkCount_;
  int32_t beyondRBorne_ = kNone;
};
