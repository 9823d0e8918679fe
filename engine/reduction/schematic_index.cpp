#include "engine/reduction/schematic_index.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/prefetch.h"
#include "module/host_array.h"
#include "module/module_name.h"

namespace {

// How far ahead a pass over the schematic asks for the components it reads.
constexpr int32_t kComponentsAhead = 12;

// Asks for the head of component `t` (kind, type name, rank, pin count and
// the links of its first pins), when the schematic has it.
void PrefetchHead(PPTa schematic, int64_t t) {
  const AComposant* a = LoadHostArray(schematic);
  if (t < 0 || t >= DynLength(a)) return;
  const char* head = reinterpret_cast<const char*>(a + t);
  PrefetchForRead(head);
  PrefetchForRead(head + 64);
}

}  // namespace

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

// A kind and a rank make the key whole: 32 and 16 bits.
static_assert(std::is_same_v<decltype(AComposant::RComposant), uint32_t>);
static_assert(std::is_same_v<decltype(AComposant::RangCompo), uint16_t>);
// A pin number and LBorne fit a link's bytes.
static_assert(std::is_same_v<decltype(TBorne::LBorne), uint8_t>);
static_assert(kSchematicPins <= UINT8_MAX);

SchematicIndex::SchematicIndex(PPTa schematic, int32_t last, std::span<const TwoPinKey> asked)
    : kinds_(std::max<int64_t>(int64_t{last} + 1, 0)),
      firstOf_(std::max<int64_t>(int64_t{last} + 1, 0)),
      asked_(asked.size()),
      linkCount_(std::max<int64_t>(int64_t{last} + 1, 0)) {
  // Two linked pins a component is the usual case: the room is only
  // address space until it is used.
  links_.reserve(static_cast<size_t>(linkCount_.Length()) * 2);
  if (!asked.empty()) askedRanks_.SetLength((UINT16_MAX + 1) / 64);
  for (const TwoPinKey& key : asked) {
    asked_[key];
    askedRanks_[key.rank / 64] |= uint64_t{1} << (key.rank % 64);
  }
  for (int32_t t = 0; t <= last; ++t) {
    PrefetchHead(schematic, int64_t{t} + kComponentsAhead);
    const AComposant& c = HostAt(schematic, t);
    const int32_t known = kinds_.Count();
    const int32_t number = kinds_.Add(KeyOf(c.RComposant, c.RangCompo));
    if (number == known) firstOf_[number] = t;  // new: later ones leave the first
    TakeLinks(t, c);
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

void SchematicIndex::TakeLinks(int32_t t, const AComposant& c) {
  const int pins = std::min<int>(c.RNbBorn, kSchematicPins);
  if (c.RNbBorn > kSchematicPins && beyondRBorne_ == kNone) beyondRBorne_ = t;
  int count = 0;
  for (int p = 0; p < pins; ++p) {
    const TBorne& link = c.RBorne[p];
    if (link.LComposant == 0) continue;
    links_.push_back({link.LComposant, link.LRangCompo, static_cast<uint8_t>(p), link.LBorne});
    ++count;
  }
  linkCount_[t] = static_cast<uint8_t>(count);
}

int32_t SchematicIndex::First(uint32_t kind, uint16_t rank) const {
  const int32_t number = kinds_.Find(KeyOf(kind, rank));
  return number < 0 ? -1 : firstOf_[number];
}

int32_t SchematicIndex::LastOtherThan(const TwoPinKey& key, int32_t self) const {
  const LastTwo* seen = asked_.Find(key);
  if (!seen) return -1;
  return seen->last != self ? seen->last : seen->before;
}
