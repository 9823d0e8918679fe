// Lookups over the reduced components for the numbering walks, built once
// per phase. Each stands for a scan of PR from index 0: a list holds its
// matches in index order (pins of one component in pin order), so the scan's
// first match is the list's front and its order is the list's order.
//
// The index assumes that nothing it was built from changes while it is in
// use: the length of PR and, in elements 0 to `last`, RComposant, RNumCompo,
// RangCompo, RNbBorn, AffiCompo, LienCompo and the pin links. Node numbering
// writes only Gest, Indice and TVarDll.l and calls no other module, so this
// holds for the phase.
#pragma once

#include <cstdint>
#include <span>

#include "module/dyn_array.h"
#include "module/engine_records.h"

// A pin of a reduced component as one number: component * 2 + pin.
inline int32_t PinId(int32_t k, int pin) { return k * 2 + pin; }
inline int32_t PinComponent(int32_t id) { return id / 2; }
inline int PinOfId(int32_t id) { return id % 2; }

class PinIndex {
 public:
  static constexpr int32_t kNoGroup = -1;

  // [measuring thread] Over PR elements 0 to `last`. A pin count above 2 is
  // a RangeError, as in any pin loop over such a component.
  PinIndex(const DynArray<RComposant>& pr, int32_t last);

  int32_t Count() const { return count_; }

  // RNbBorn of k, and LBorne of the link of pin `pin` of k, kept here so
  // that the walks do not go back to PR's large elements for them.
  int Pins(int32_t k) const { return pins_[k]; }
  int LinkedPin(int32_t k, int pin) const { return linkedPin_[PinId(k, pin)]; }
  // What LienCompo and RNumCompo say of k, so that the passes over every
  // component leave PR alone.
  bool IsGroundPoint(int32_t k) const { return (traits_[k] & kGroundPoint) != 0; }
  bool IsUnresolved(int32_t k) const { return (traits_[k] & kUnresolved) != 0; }
  bool IsControlled(int32_t k) const { return (traits_[k] & kControlled) != 0; }

  // The components with the AffiCompo of k, k itself included.
  int32_t SameGroup(int32_t k) const { return sameGroup_[k]; }
  int32_t SameGroups() const { return static_cast<int32_t>(sameStart_.Length() - 1); }
  std::span<const uint16_t> Same(int32_t group) const { return Span(same_, sameStart_, group); }

  // The components whose (RComposant, RangCompo) the link of pin `pin` of k
  // names; kNoGroup when the pin is not linked or names no component.
  int32_t LinkTarget(int32_t k, int pin) const { return linkTarget_[PinId(k, pin)]; }
  std::span<const uint16_t> Named(int32_t group) const {
    return Span(named_, namedStart_, group);
  }

  // The pins, as pin ids, whose link names the identity of k with LBorne
  // `pin` (0 or 1). Slots number these lists from 0 to NamingSlots() - 1.
  int32_t NamingSlot(int32_t k, int pin) const { return int32_t{identity_[k]} * 2 + pin; }
  int32_t NamingSlots() const { return static_cast<int32_t>(namingStart_.Length() - 1); }
  std::span<const int32_t> Naming(int32_t slot) const {
    return Span(naming_, namingStart_, slot);
  }

 private:
  template <class T>
  static std::span<const T> Span(const DynArray<T>& items, const DynArray<int32_t>& start,
                                 int32_t group) {
    const int32_t from = start[group];
    const int32_t to = start[int64_t{group} + 1];
    if (from == to) return {};
    return {&items[from], static_cast<size_t>(to - from)};
  }

  enum : uint8_t { kGroundPoint = 1, kUnresolved = 2, kControlled = 4 };

  // Components and group numbers fit 16 bits: there are never more groups
  // than components, nor more than 65,536 components.
  int32_t count_ = 0;
  DynArray<uint8_t> pins_;
  DynArray<uint8_t> linkedPin_;
  DynArray<uint8_t> traits_;  // per component: the flags above
  DynArray<uint16_t> identity_;  // per component: its identity group
  DynArray<int32_t> namedStart_;
  DynArray<uint16_t> named_;
  DynArray<uint16_t> sameGroup_;
  DynArray<int32_t> sameStart_;
  DynArray<uint16_t> same_;
  DynArray<int32_t> linkTarget_;  // per pin id
  DynArray<int32_t> namingStart_;
  DynArray<int32_t> naming_;
};
