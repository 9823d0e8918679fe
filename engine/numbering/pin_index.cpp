#include "engine/numbering/pin_index.h"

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

// Lays the members of each group out one group after the other, members in
// the order `each` gives them: start[g] to start[g + 1] are group g's.
template <class Item, class Each>
void LayOut(int32_t groups, int64_t members, DynArray<int32_t>& start, DynArray<Item>& items,
            Each each) {
  start.SetLength(int64_t{groups} + 1);
  items.SetLength(members);
  each([&](int32_t g, Item) { ++start[int64_t{g} + 1]; });
  for (int32_t g = 0; g < groups; ++g) start[int64_t{g} + 1] += start[g];
  // Filled through start[g] as a cursor, which then ends where g + 1 begins.
  each([&](int32_t g, Item item) { items[start[g]++] = item; });
  for (int32_t g = groups; g > 0; --g) start[g] = start[g - 1];
  start[0] = 0;
}

}  // namespace

PinIndex::PinIndex(const DynArray<RComposant>& pr, int32_t last)
    : count_(CheckedAdd<int32_t>(last, 1)) {
  if (last < 0) throw RangeError("negative highest index");
  if (count_ > 65536) throw RangeError("more reduced components than 16-bit indices");

  KeyNumbers numbers(count_);
  identity_.SetLength(count_);
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    if (r.RNbBorn > kReducedPins) throw RangeError("reduced component with more than two pins");
    identity_[k] = numbers.Add(IdentityKey(r.RComposant, r.RangCompo));
  }
  const int32_t identities = numbers.Count();
  LayOut<uint16_t>(identities, count_, namedStart_, named_, [&](auto put) {
    for (int32_t k = 0; k < count_; ++k) put(identity_[k], static_cast<uint16_t>(k));
  });

  // The backward scans compare the kind without excluding 0, so an unlinked
  // pin names a component of kind 0 that has its LRangCompo; kept as is.
  linkGroup_.SetLength(int64_t{count_} * 2);
  int64_t namings = 0;
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    for (int m = 0; m < kReducedPins; ++m) {
      const TBorne& link = r.RBorne[m];
      const int32_t g = numbers.Find(IdentityKey(link.LComposant, link.LRangCompo));
      linkGroup_[PinId(k, m)] = g < 0 ? kNoGroup : link.LComposant != 0 ? g : kUnlinkedBase - g;
      // Only LBorne 0 and 1 can equal a pin number that a walk asks about.
      if (g >= 0 && m < r.RNbBorn && link.LBorne <= 1) ++namings;
    }
  }
  LayOut<int32_t>(identities * 2, namings, namingStart_, naming_, [&](auto put) {
    for (int32_t k = 0; k < count_; ++k) {
      const RComposant& r = pr[k];
      for (int m = 0; m < r.RNbBorn; ++m) {
        const int32_t id = PinId(k, m);
        const int32_t stored = linkGroup_[id];
        const int32_t g = stored >= 0 ? stored : kUnlinkedBase - stored;
        if (stored != kNoGroup && r.RBorne[m].LBorne <= 1) put(g * 2 + r.RBorne[m].LBorne, id);
      }
    }
  });

  numbers.Clear();
  sameGroup_.SetLength(count_);
  for (int32_t k = 0; k < count_; ++k) {
    sameGroup_[k] = numbers.Add(static_cast<uint32_t>(pr[k].AffiCompo));
  }
  LayOut<uint16_t>(numbers.Count(), count_, sameStart_, same_, [&](auto put) {
    for (int32_t k = 0; k < count_; ++k) put(sameGroup_[k], static_cast<uint16_t>(k));
  });
}
