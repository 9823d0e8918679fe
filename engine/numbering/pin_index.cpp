#include "engine/numbering/pin_index.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

uint64_t IdentityKey(uint32_t kind, uint16_t rank) { return (uint64_t{kind} << 16) | rank; }

using KeyedIndex = std::pair<uint64_t, int32_t>;

// Sorts (key, index) pairs and lays the groups of equal keys out one after
// the other, indices ascending inside each group. `keys` (when given) gets
// the key of each group.
void Group(std::vector<KeyedIndex>& pairs, DynArray<int32_t>& start, DynArray<int32_t>& items,
           DynArray<int32_t>& groupOf, DynArray<uint64_t>* keys) {
  std::sort(pairs.begin(), pairs.end());
  int64_t groups = 0;
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    if (it == pairs.begin() || it->first != std::prev(it)->first) ++groups;
  }
  start.SetLength(groups + 1);
  items.SetLength(static_cast<int64_t>(pairs.size()));
  groupOf.SetLength(static_cast<int64_t>(pairs.size()));
  if (keys) keys->SetLength(groups);
  int32_t g = -1;
  int32_t at = 0;
  for (auto it = pairs.begin(); it != pairs.end(); ++it, ++at) {
    if (it == pairs.begin() || it->first != std::prev(it)->first) {
      ++g;
      start[g] = at;
      if (keys) (*keys)[g] = it->first;
    }
    items[at] = it->second;
    groupOf[it->second] = g;
  }
  start[groups] = at;
}

}  // namespace

PinIndex::PinIndex(const DynArray<RComposant>& pr, int32_t last)
    : count_(CheckedAdd<int32_t>(last, 1)) {
  if (last < 0) throw RangeError("negative highest index");
  std::vector<KeyedIndex> byIdentity;
  std::vector<KeyedIndex> byAffi;
  byIdentity.reserve(count_);
  byAffi.reserve(count_);
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    if (r.RNbBorn > kReducedPins) throw RangeError("reduced component with more than two pins");
    byIdentity.emplace_back(IdentityKey(r.RComposant, r.RangCompo), k);
    byAffi.emplace_back(static_cast<uint32_t>(r.AffiCompo), k);
  }
  Group(byIdentity, namedStart_, named_, identity_, &identityKey_);
  Group(byAffi, sameStart_, same_, sameGroup_, nullptr);

  linkTarget_.SetLength(int64_t{count_} * 2);
  for (int32_t k = 0; k < count_; ++k) {
    for (int p = 0; p < kReducedPins; ++p) {
      const TBorne& link = pr[k].RBorne[p];
      linkTarget_[PinId(k, p)] = link.LComposant == 0
                                     ? kNoGroup
                                     : FindIdentity(IdentityKey(link.LComposant, link.LRangCompo));
    }
  }

  // The backward scans compare the kind without excluding 0, so an unlinked
  // pin names a component of kind 0 that has its LRangCompo; kept as is.
  // Only LBorne 0 and 1 can equal a pin number that a walk asks about.
  const int32_t slots = static_cast<int32_t>(identityKey_.Length() * 2);
  namingStart_.SetLength(int64_t{slots} + 1);
  DynArray<int32_t> slotOf(int64_t{count_} * 2);
  int32_t entries = 0;
  for (int32_t k = 0; k < count_; ++k) {
    const RComposant& r = pr[k];
    for (int m = 0; m < kReducedPins; ++m) {
      slotOf[PinId(k, m)] = kNoGroup;
      if (m >= r.RNbBorn || r.RBorne[m].LBorne > 1) continue;
      const int32_t g = FindIdentity(IdentityKey(r.RBorne[m].LComposant, r.RBorne[m].LRangCompo));
      if (g == kNoGroup) continue;
      const int32_t slot = g * 2 + r.RBorne[m].LBorne;
      slotOf[PinId(k, m)] = slot;
      ++namingStart_[int64_t{slot} + 1];
      ++entries;
    }
  }
  for (int32_t s = 0; s < slots; ++s) namingStart_[int64_t{s} + 1] += namingStart_[s];
  naming_.SetLength(entries);
  DynArray<int32_t> fill(slots);
  for (int32_t id = 0; id < count_ * 2; ++id) {
    const int32_t slot = slotOf[id];
    if (slot == kNoGroup) continue;
    naming_[namingStart_[slot] + fill[slot]++] = id;
  }
}

int32_t PinIndex::FindIdentity(uint64_t key) const {
  const uint64_t* first = identityKey_.Data();
  const uint64_t* end = first + identityKey_.Length();
  const uint64_t* it = std::lower_bound(first, end, key);
  return it != end && *it == key ? static_cast<int32_t>(it - first) : kNoGroup;
}
