#include "engine/reduction/schematic_index.h"

#include <algorithm>
#include <cstring>

#include "module/host_array.h"
#include "module/module_name.h"

bool TwoPinIndex::MakeKey(std::wstring_view type, uint16_t rank, Key* key) {
  if (type.size() > kTypeNameUnits) return false;  // longer than any type name
  std::memset(key, 0, sizeof *key);
  std::copy(type.begin(), type.end(), key->units);
  key->rank = rank;
  return true;
}

size_t TwoPinIndex::KeyHash::operator()(const Key& k) const {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto mix = [&h](uint64_t unit) { h = (h ^ unit) * 1099511628211ull; };
  for (const wchar_t c : k.units) mix(static_cast<uint16_t>(c));
  mix(k.rank);
  return static_cast<size_t>(h);
}

TwoPinIndex::TwoPinIndex(PPTa schematic, int32_t last)
    : byName_(static_cast<size_t>(std::max(last + 1, 0))) {
  for (int32_t k = 0; k <= last; ++k) {
    const AComposant& c = HostAt(schematic, k);
    if (c.RNbBorn != 2) continue;
    Key key;
    MakeKey(FixedText(c.RTypCompo, kTypeNameUnits), c.RangCompo, &key);
    LastTwo& seen = byName_[key];
    seen.before = seen.last;
    seen.last = k;
  }
}

int32_t TwoPinIndex::LastOtherThan(std::wstring_view type, uint16_t rank, int32_t self) const {
  Key key;
  if (!MakeKey(type, rank, &key)) return -1;
  const LastTwo* seen = byName_.Find(key);
  if (!seen) return -1;
  return seen->last != self ? seen->last : seen->before;
}

size_t KindRankIndex::KeyHash::operator()(uint64_t key) const {
  // Multiplied and folded, so that the low bits that pick a slot depend on
  // every bit of kind and rank.
  key *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(key ^ key >> 29);
}

KindRankIndex::KindRankIndex(PPTa schematic, int32_t last)
    : first_(static_cast<size_t>(std::max(last + 1, 0))) {
  // Stored one past the index, so that 0 marks a key not seen yet.
  for (int32_t t = 0; t <= last; ++t) {
    const AComposant& c = HostAt(schematic, t);
    int32_t& first = first_[KeyOf(c.RComposant, c.RangCompo)];
    if (first == 0) first = t + 1;
  }
}

int32_t KindRankIndex::First(uint32_t kind, uint16_t rank) const {
  const int32_t* first = first_.Find(KeyOf(kind, rank));
  return first ? *first - 1 : -1;
}
