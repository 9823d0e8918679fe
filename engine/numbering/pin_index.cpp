#include "engine/numbering/pin_index.h"

#include <type_traits>

namespace {

uint64_t IdentityKey(uint32_t kind, uint16_t rank) { return (uint64_t{kind} << 16) | rank; }

// Keys numbered 0, 1, 2 ... in the order they are first met: one block of
// slots, linear probing, never more than half full, each number keeping its
// key. Numbers fit 16 bits, as there are never more than 65,536 keys.
class KeyNumbers {
 public:
  explicit KeyNumbers(int32_t maxKeys) : keys_(maxKeys) {
    int32_t bits = 4;
    while ((int64_t{1} << bits) < int64_t{maxKeys} * 2) ++bits;
    shift_ = 64 - bits;
    slots_.SetLength(int64_t{1} << bits);
  }
  void Clear() {
    slots_.Zero();
    count_ = 0;
  }
  int32_t Count() const { return count_; }

  // The number of `key`, given now when it is new.
  uint16_t Add(uint64_t key) {
    for (int64_t s = Home(key);; s = (s + 1) & (slots_.Length() - 1)) {
      uint32_t& slot = slots_[s];
      if (slot == 0) {
        keys_[count_] = key;  // checked: no more keys than announced
        slot = static_cast<uint32_t>(++count_);
        return static_cast<uint16_t>(count_ - 1);
      }
      if (keys_[slot - 1] == key) return static_cast<uint16_t>(slot - 1);
    }
  }
  // The number of `key`, or -1 when it was never added.
  int32_t Find(uint64_t key) const {
    for (int64_t s = Home(key);; s = (s + 1) & (slots_.Length() - 1)) {
      const uint32_t slot = slots_[s];
      if (slot == 0) return -1;
      if (keys_[slot - 1] == key) return static_cast<int32_t>(slot - 1);
    }
  }

 private:
  // Multiplied and the high bits taken, so that every bit of the key counts.
  int64_t Home(uint64_t key) const {
    return static_cast<int64_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  DynArray<uint32_t> slots_;  // number + 1; 0 is a free slot
  DynArray<uint64_t> keys_;
  int32_t count_ = 0;
  int32_t shift_ = 60;
};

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
    identity_[k] = numbers.Add(IdentityKey(r.RComposant, r.RangCompo));
    pins_[k] = static_cast<uint8_t>(r.RNbBorn);
    linkedPin_[PinId(k, 0)] = r.RBorne[0].LBorne;
    linkedPin_[PinId(k, 1)] = r.RBorne[1].LBorne;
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
    sameGroup_[k] = numbers.Add(static_cast<uint32_t>(pr[k].AffiCompo));
  }
  LayOut(numbers.Count(), sameGroup_, sameStart_, same_);
}
