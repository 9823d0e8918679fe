#include "engine/numbering/pin_index.h"

#include <type_traits>

#include "base/key_numbers.h"

namespace {

uint64_t IdentityKey(uint32_t kind, uint16_t rank) { return (uint64_t{kind} << 16) | rank; }

// Lays the members of each group out one group after the other, each
// group's members in ascending order: start[g] to start[g + 1] are the
// items whose groupOf is g; items whose groupOf is negative are left out.
template <class Item, class Group>
void LayOut(int32_t groups, const DynArray<Group>& groupOf, DynArray<int32_t>& start,
            DynArray<Item>& items) {
  start.SetLength(int64_t{groups} + 1);
  start.Zero();
  const int64_t n = groupOf.Length();
  auto kept = [](Group g) {
    if constexpr (std::is_signed_v<Group>) return g >= 0;
    return true;
  };
  for (int64_t k = 0; k < n; ++k) {
    if (kept(groupOf[k])) ++start[int64_t{groupOf[k]} + 1];
  }
  for (int32_t g = 0; g < groups; ++g) start[int64_t{g} + 1] += start[g];
  items.SetLength(start[groups]);
  // Filled through start[g] as a cursor, which then ends where g + 1 begins.
  for (int64_t k = 0; k < n; ++k) {
    if (kept(groupOf[k])) items[start[groupOf[k]]++] = static_cast<Item>(k);
  }
  for (int32_t g = groups; g > 0; --g) start[g] = start[g - 1];
  start[0] = 0;
}

}  // namespace

PinIndex::PinIndex(const DynArray<RComposant>& pr, int32_t last)
    : count_(CheckedAdd<int32_t>(last, 1)) {
  if (last < 0) throw RangeError("negative highest index");
  if (count_ > 65536) throw RangeError("more reduced components than 16-bit indices");

  // One pass for what each component is; the links need every identity
  // before they can be looked up, so they take a second.
  KeyNumbers numbers(count_);
  identity_.SetLength(count_);
  pins_.SetLength(count_);
  linkedPin_.SetLength(int64_t{count_} * 2);
  traits_.SetLength(count_);
  // Modules write the elements of one schematic component one after the
  // other, in schematic order: AffiCompo then only rises, each group is a
  // run and needs no table. Anything else goes through the table below.
  sameGroup_.SetLength(count_);
  sameStart_.SetLength(int64_t{count_} + 1);
  bool rising = true;
  int32_t runs = 0;
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    if (r.RNbBorn > kReducedPins) throw RangeError("reduced component with more than two pins");
    // Numbers fit 16 bits: there are never more than 65,536 keys.
    identity_[k] = static_cast<uint16_t>(numbers.Add(IdentityKey(r.RComposant, r.RangCompo)));
    pins_[k] = static_cast<uint8_t>(r.RNbBorn);
    linkedPin_[PinId(k, 0)] = r.RBorne[0].LBorne;
    linkedPin_[PinId(k, 1)] = r.RBorne[1].LBorne;
    const bool ground = r.RComposant == kGroundKind && r.RNumCompo == 0;
    const bool unresolved = r.LienCompo == kUnresolvedLink;
    const bool controlled = r.LienCompo != kNoLink && !unresolved;
    traits_[k] = static_cast<uint8_t>((ground ? kGroundPoint : 0) |
                                      (unresolved ? kUnresolved : 0) |
                                      (controlled ? kControlled : 0));
    if (rising && (k == 0 || r.AffiCompo != pr[k - 1].AffiCompo)) {
      rising = k == 0 || r.AffiCompo > pr[k - 1].AffiCompo;
      if (rising) sameStart_[runs++] = k;
    }
    if (rising) sameGroup_[k] = static_cast<uint16_t>(runs - 1);
  }
  const int32_t identities = numbers.Count();
  LayOut(identities, identity_, namedStart_, named_);

  // The backward scans compare the kind without excluding 0, so an unlinked
  // pin names a component of kind 0 that has its LRangCompo; kept as is.
  linkTarget_.SetLength(int64_t{count_} * 2);
  DynArray<int32_t> namingSlot(int64_t{count_} * 2);
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    for (int m = 0; m < kReducedPins; ++m) {
      const TBorne& link = r.RBorne[m];
      const int32_t id = PinId(k, m);
      const int32_t g = numbers.Find(IdentityKey(link.LComposant, link.LRangCompo));
      linkTarget_[id] = link.LComposant != 0 ? g : kNoGroup;
      // Only LBorne 0 and 1 can equal a pin number that a walk asks about.
      const bool names = g >= 0 && m < r.RNbBorn && link.LBorne <= 1;
      namingSlot[id] = names ? g * 2 + link.LBorne : kNoGroup;
    }
  }
  LayOut(identities * 2, namingSlot, namingStart_, naming_);

  if (rising) {
    sameStart_[runs] = count_;
    sameStart_.GrowTo(int64_t{runs} + 1);
    same_.SetLength(count_);
    for (int32_t k = 0; k < count_; ++k) same_[k] = static_cast<uint16_t>(k);
    return;
  }
  numbers.Clear();
  for (int32_t k = 0; k < count_; ++k) {
    sameGroup_[k] = static_cast<uint16_t>(numbers.Add(static_cast<uint32_t>(pr[k].AffiCompo)));
  }
  LayOut(numbers.Count(), sameGroup_, sameStart_, same_);
}
