#include "engine/reduction/schematic_index.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/prefetch.h"
#include "module/host_array.h"
#include "module/module_name.h"

void PrefetchHead(PPTa schematic, int64_t t) {
  const AComposant* a = LoadHostArray(schematic);
  if (t < 0 || t >= DynLength(a)) return;
  const char* head = reinterpret_cast<const char*>(a + t);
  PrefetchForRead(head);
  PrefetchForRead(head + 64);
}

bool MakeTwoPinKey(std::wstring_view type, uint16_t rank, TwoPinKey* key) {
  if (type.size() > kTypeNameUnits) return false;
  std::memset(key, 0, sizeof *key);
  std::copy(type.begin(), type.end(), key->units);
  key->rank = rank;
  return true;
}

size_t SchematicIndex::TwoPinHash::operator()(const TwoPinKey& k) const {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto mix = [&h](uint64_t unit) { h = (h ^ unit) * 1099511628211ull; };
  for (const wchar_t c : k.units) mix(static_cast<uint16_t>(c));
  mix(k.rank);
  return static_cast<size_t>(h);
}

int64_t SchematicIndex::Home(uint64_t key) const {
  // Multiplied and the high bits taken, so that every bit of the key counts.
  return static_cast<int64_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

// A kind and a rank make the key whole: 32 and 16 bits.
static_assert(std::is_same_v<decltype(AComposant::RComposant), uint32_t>);
static_assert(std::is_same_v<decltype(AComposant::RangCompo), uint16_t>);

SchematicIndex::SchematicIndex(PPTa schematic, int32_t last, std::span<const TwoPinKey> asked)
    : keys_(std::max<int64_t>(int64_t{last} + 1, 0)), asked_(asked.size()) {
  if (!asked.empty()) askedRanks_.SetLength((UINT16_MAX + 1) / 64);
  for (const TwoPinKey& key : asked) {
    asked_[key];
    askedRanks_[key.rank / 64] |= uint64_t{1} << (key.rank % 64);
  }
  int32_t bits = 4;
  while ((int64_t{1} << bits) < (int64_t{last} + 1) * 2) ++bits;
  shift_ = 64 - bits;
  slots_.SetLength(int64_t{1} << bits);
  const int64_t mask = slots_.Length() - 1;

  for (int32_t t = 0; t <= last; ++t) {
    PrefetchHead(schematic, int64_t{t} + kComponentsAhead);
    const AComposant& c = HostAt(schematic, t);
    const uint64_t key = KeyOf(c.RComposant, c.RangCompo);
    keys_[t] = key;
    for (int64_t s = Home(key);; s = (s + 1) & mask) {
      uint32_t& slot = slots_[s];
      if (slot == 0) {
        slot = static_cast<uint32_t>(t) + 1;
        break;
      }
      if (keys_[slot - 1] == key) break;  // the first one stays
    }
    if (asked.empty() || c.RNbBorn != 2) continue;
    if ((askedRanks_[c.RangCompo / 64] >> (c.RangCompo % 64) & 1) == 0) continue;
    TwoPinKey name{};
    MakeTwoPinKey(FixedText(c.RTypCompo, kTypeNameUnits), c.RangCompo, &name);
    if (LastTwo* seen = asked_.Find(name)) {
      seen->before = seen->last;
      seen->last = t;
    }
  }
}

int32_t SchematicIndex::First(uint32_t kind, uint16_t rank) const {
  const uint64_t key = KeyOf(kind, rank);
  const int64_t mask = slots_.Length() - 1;
  for (int64_t s = Home(key);; s = (s + 1) & mask) {
    const uint32_t slot = slots_[s];
    if (slot == 0) return -1;
    if (keys_[slot - 1] == key) return static_cast<int32_t>(slot - 1);
  }
}

int32_t SchematicIndex::LastOtherThan(const TwoPinKey& key, int32_t self) const {
  const LastTwo* seen = asked_.Find(key);
  if (!seen) return -1;
  return seen->last != self ? seen->last : seen->before;
}
