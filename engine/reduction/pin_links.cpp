// Pin links: every linked pin of the schematic copied onto the reduced pin
// that stands for it, naming the reduced pin that stands for the far pin.
// Only the near side is written; the far pin gets its own link from its own
// schematic pin, if it has one.
#include <span>
#include <type_traits>
#include <unordered_map>

#include "engine/reduction/reduction_steps.h"
#include "engine/reduction/schematic_index.h"
#include "module/host_array.h"

namespace {

constexpr wchar_t kSameLink[] = L"Same link error";
constexpr wchar_t kNoNearPin[] = L"Link error";
constexpr wchar_t kNoFarPin[] = L"link error";

struct Carrier {
  bool found;
  int32_t at;     // the carrier, or where the search gave up
  int32_t steps;  // elements passed over
};

// The reduced component of schematic component `s` that carries its pin `p`:
// from s's first element on, while the elements are still s's own.
Carrier CarrierOf(RunState& run, int32_t s, int32_t p) {
  const int32_t last = run.Var().JNbrComposant;
  const int32_t first = run.AiRi[s];
  for (int32_t h = first;;) {
    const RComposant& e = run.PR[h];
    if (e.RABorn[0] == p || (e.RABorn[1] == p && e.RNbBorn != 1)) return {true, h, h - first};
    ++h;
    if (h > last || run.PR[h].AffiCompo != s) return {false, h, h - first};
  }
}

// Far pins are searched again for every pin linked to them. A search that
// had to pass over many elements is kept; it reads only what this step
// does not write.
class FarCarriers {
 public:
  // An LBorne in the eight bits below a schematic index: the key is whole
  // whatever the index.
  static_assert(std::is_same_v<decltype(TBorne::LBorne), uint8_t>);
  Carrier Of(RunState& run, int32_t t, uint8_t q) {
    const uint64_t key = uint64_t{static_cast<uint32_t>(t)} << 8 | q;
    if (!kept_.empty()) {
      const auto it = kept_.find(key);
      if (it != kept_.end()) return it->second;
    }
    const Carrier c = CarrierOf(run, t, q);
    if (c.steps > kWorthKeeping) kept_.emplace(key, c);
    return c;
  }

 private:
  static constexpr int32_t kWorthKeeping = 8;
  std::unordered_map<uint64_t, Carrier> kept_;
};

}  // namespace

PhaseEnd CopyPinLinks(RunState& run, const SchematicIndex& index) {
  TVarDll& v = run.Var();
  const int32_t last = v.INbrComposant;
  FarCarriers farCarriers;
  const std::span<const SchematicIndex::PinLink> links = index.Links();
  size_t at = 0;

  for (int32_t s = 0; s <= last; ++s) {
    for (int n = index.LinkCount(s); n > 0; --n) {
      if (at >= links.size()) throw RangeError("more pin links than were copied");
      const SchematicIndex::PinLink& link = links[at++];
      const int32_t t = index.First(link.kind, link.rank);
      if (t < 0) continue;  // numbering reports the unlinked pin if it matters
      const int32_t p = link.pin;
      const int32_t q = link.farPin;
      if (t == s && q == p) return EndWithMessage(run, kSameLink);

      const Carrier nearPin = CarrierOf(run, s, p);
      if (!nearPin.found) return EndWithMessage(run, kNoNearPin);
      const Carrier farPin = farCarriers.Of(run, t, link.farPin);
      v.l = farPin.at;
      if (!farPin.found) return EndWithMessage(run, kNoFarPin);

      const RComposant& g = run.PR[farPin.at];
      RComposant& h = run.PR[nearPin.at];
      TBorne& reduced = h.RBorne[h.RABorn[0] == p ? 0 : 1];
      reduced.LComposant = g.RComposant;
      reduced.LRangCompo = g.RangCompo;
      reduced.LBorne = g.RABorn[0] == q ? 0 : 1;
    }
    if (s == index.PinsBeyondRBorne()) throw RangeError("schematic pin outside RBorne");
  }
  return PhaseEnd::kGoOn;
}
