#include "tests/engine/reduction/random_circuit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "host/kinds.h"

namespace {

// The picks a random circuit is made of, over the kit's generator.
class Dice {
 public:
  explicit Dice(SeededRng& rng) : rng_(rng) {}
  int Int(int lo, int hi) { return rng_.Int(lo, hi); }
  bool Chance(double p) { return rng_.Chance(p); }
  // The vector must not be empty: the range would then be 0 to -1. The result refers into the
  // vector.
  template <class T>
  const T& Pick(const std::vector<T>& v) { return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))]; }
  uint8_t Byte() { return static_cast<uint8_t>(Int(0, 255)); }
  template <class T>
  void Shuffle(std::vector<T>& v) { rng_.Shuffle(v); }

 private:
  // The caller's generator, not a copy: draws made here move it on, and it must outlive the Dice.
  SeededRng& rng_;
};

// The lists are short on purpose of collision: with up to 60 components and five kinds, equal
// kinds, types and ranks are frequent.
const std::vector<uint32_t> kKinds = {kind::kGround, kind::kSource, kind::kResistor,
                                      kind::kThermometer, 1004};
// X and x differ only in case, X is the start of XY, and 12 consists of digits like a rank.
const std::vector<std::wstring> kTypes = {L"R", L"X", L"x", L"XY", L"C", L"Rr", L"12",
                                          L"ABCDEFGHIJ"};
const std::vector<uint16_t> kRanks = {0, 1, 2, 3, 4, 12, 65535};

// Needs a schematic that already holds its components, since the target is drawn from all of them
// and may be self. Rolls 9 to 11 fall to the default, so a quarter of the names are the target's
// own, unchanged.
std::wstring DependentNameFor(Dice& d, const Schematic& sch, int self) {
  const int k = d.Int(0, static_cast<int>(sch.Length()) - 1);
  const std::wstring target = sch.Name(k);
  switch (d.Int(0, 11)) {
    case 0: return sch.Name(self);
    case 1: {  // another letter case
      std::wstring t = target;
      for (wchar_t& c : t) c = iswupper(c) ? towlower(c) : towupper(c);
      return t;
    }
    case 2: return d.Pick(kTypes);  // no digits
    case 3: return std::to_wstring(d.Pick(kRanks));  // digits only
    // Cut to 16 bits, 70000 would read as 4464 and the 65536 below as 0, a rank that kRanks
    // contains.
    case 4: return d.Pick(kTypes) + L"70000";  // above 65535
    // Leading zeros: type R with rank 12 gives R0012.
    case 5: return d.Pick(kTypes) + L"00" + std::to_wstring(d.Pick(kRanks));
    case 6: return L"ABCDEFGHIJK1";  // longer than any type name
    case 7: return d.Pick(kTypes) + L"65536";
    case 8: return L"0000000000000012";  // 16 units, all digits
    default: return target;
  }
}

RComposant RandomElement(Dice& d, const AComposant& c, int s, int n, bool named) {
  RComposant e;
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  // The noise has to come first, as the assignments below overwrite parts of it. RABorn is not
  // assigned here and is left to RandomPlan.
  for (size_t k = 0; k < sizeof e; ++k) bytes[k] = d.Byte();  // carried untouched
  e.RComposant = d.Chance(0.8) ? c.RComposant : d.Pick(kKinds);
  e.RNumCompo = static_cast<uint16_t>(d.Int(0, 2));
  // Valid indexes are 0 to n - 1, so the rare second draw can give -1, n or n + 1, but also a
  // valid index of another component.
  e.AffiCompo = d.Chance(0.995) ? s : d.Int(-1, n + 1);
  if (named) e.LienCompo = d.Chance(0.9) ? kUnresolvedLink : kNoLink;
  else e.LienCompo = d.Chance(0.97) ? kNoLink : (d.Chance(0.6) ? kUnresolvedLink : d.Int(-3, 3));
  e.RangCompo = d.Chance(0.8) ? c.RangCompo : d.Pick(kRanks);
  const int pins = d.Int(0, 99);
  // Sound plans replace this count with 1 or 2, so 0 and 3 survive only in fillers and unsound
  // plans.
  e.RNbBorn = static_cast<uint16_t>(pins < 45 ? 1 : pins < 95 ? 2 : pins < 98 ? 0 : 3);
  for (TBorne& b : e.RBorne) {
    // In the remaining tenth of the cases the link fields keep their random bytes.
    if (d.Chance(0.9)) {  // the module links nothing itself
      b.LComposant = 0;
      b.LRangCompo = 0;
      b.LBorne = 0;
    }
  }
  return e;
}

// Mostly what a sound module writes: the component's pins shared out over
// its elements, one or two each; sometimes anything at all.
StandInComponent RandomPlan(Dice& d, const AComposant& c, int s, int n) {
  StandInComponent p;
  // Reads the dependent name, so names must be set before plans are drawn.
  const bool named = c.ADonne[1][0] != 0;
  const bool sound = d.Chance(0.97);
  std::vector<int16_t> pins;
  // At most eight pins are shared out, also for a component of 62 pins.
  for (int k = 0; k < std::min<int>(c.RNbBorn, 8); ++k) pins.push_back(static_cast<int16_t>(k));
  d.Shuffle(pins);
  size_t next = 0;
  // Now and then a component of many elements whose pins come last, so that
  // the searches for its pins are long.
  const int fillers = d.Chance(0.03) ? d.Int(9, 30) : 0;
  for (int k = 0; k < fillers; ++k) {
    RComposant e = RandomElement(d, c, s, n, named);
    e.AffiCompo = s;
    e.RABorn[0] = e.RABorn[1] = -1;
    p.elements.push_back(e);
  }
  const int extra = fillers + (d.Chance(0.7) ? 0 : d.Int(1, 3));
  // extra is a minimum for the whole list, fillers included, not a number to add. A component
  // without pins still gets one element beyond it.
  while (next < pins.size() || static_cast<int>(p.elements.size()) < extra + (pins.empty() ? 1 : 0)) {
    RComposant e = RandomElement(d, c, s, n, named);
    if (sound) {
      // Two pins are taken only if two are left. Pins 2, 0, 1 may become (2, 0) and (1, -1) or (1,
      // 1). Once the pins are used up, further elements repeat pin 0 or 1.
      const bool two = next + 1 < pins.size() && d.Chance(0.6);
      e.RNbBorn = two ? 2 : 1;
      e.RABorn[0] = next < pins.size() ? pins[next++] : static_cast<int16_t>(d.Int(0, 1));
      e.RABorn[1] = two ? pins[next++] : static_cast<int16_t>(d.Chance(0.5) ? -1 : e.RABorn[0]);
    } else {
      for (int16_t& ra : e.RABorn) {
        ra = next < pins.size() && d.Chance(0.9) ? pins[next++] : static_cast<int16_t>(d.Int(-1, 4));
      }
      // Sometimes skips a pin, which then belongs to no element.
      next += d.Int(0, 1);
    }
    p.elements.push_back(e);
    // Bounds the unsound plans, whose progress is random. A sound plan ends earlier: 30 fillers
    // and eight one-pin elements make 38.
    if (p.elements.size() >= 40) break;
  }
  const int count = static_cast<int>(p.elements.size());
  p.rin = count;
  // The later draws override the earlier ones. The lower bound of 1 keeps this off-by-one answer
  // positive; zero and negative answers come from the next line.
  if (d.Chance(0.01)) p.rin = std::max(1, count + d.Int(-1, 1));
  if (d.Chance(0.003)) p.rin = d.Chance(0.5) ? 0 : -5;
  if (d.Chance(0.0005)) p.rin = std::numeric_limits<int32_t>::max();
  p.initResult = !d.Chance(0.003);
  // Out of 1000, four rolls go to each of the three odd settings; the rest keep kLast.
  const int mode = d.Int(0, 999);
  if (mode < 4) p.jnbr = StandInComponent::Jnbr::kUnchanged;
  else if (mode < 8) p.jnbr = StandInComponent::Jnbr::kOneTooFar;
  else if (mode < 12) {
    p.jnbr = StandInComponent::Jnbr::kSet;
    p.jnbrValue = d.Chance(0.1) ? 65535 : static_cast<uint16_t>(d.Int(0, n));
  }
  if (d.Chance(0.1)) p.work = d.Chance(0.8) ? d.Pick(kRanks) : static_cast<uint16_t>(d.Int(0, 9));
  return p;
}

void AddModuleEntries(Dice& d, const ModuleHandles& m, RandomCircuit* c) {
  std::vector<std::pair<HMODULE, uint32_t>> entries;
  for (uint32_t k : kKinds) {
    const int roll = d.Int(0, 999);
    if (roll < 3) continue;  // no module serves the kind
    if (roll < 6) entries.push_back({m.noRInCompo, k});
    else if (roll < 9) entries.push_back({m.noInitParCompo, k});
    else if (roll < 25) {  // two entries: the first in table order counts
      entries.push_back({d.Chance(0.5) ? m.standIn : m.noRInCompo, k});
      entries.push_back({d.Chance(0.5) ? m.standIn : m.noInitParCompo, k});
    } else {
      entries.push_back({m.standIn, k});
    }
  }
  if (d.Chance(0.3)) entries.push_back({m.noRInCompo, 4242});  // serves no part
  // Shuffling also decides which of two entries for the same kind comes first.
  d.Shuffle(entries);
  for (auto [h, k] : entries) c->table.Add(L"fake_component.dll", h, k);
}

}  // namespace

void MakeRandomCircuit(SeededRng& rng, const ModuleHandles& modules, RandomCircuit* c) {
  Dice d(rng);
  const int n = d.Chance(0.9) ? d.Int(1, 24) : d.Int(25, 60);
  for (int s = 0; s < n; ++s) {
    const int roll = d.Int(0, 999);
    // Per thousand: 300 with one pin, 550 with two, 110 with three, 37 with none and 3 with 62.
    const uint16_t pins = roll < 300 ? 1 : roll < 850 ? 2 : roll < 960 ? 3 : roll < 997 ? 0 : 62;
    const uint16_t rank = d.Chance(0.3) ? d.Pick(kRanks) : static_cast<uint16_t>(d.Int(0, 300));
    c->schematic.Add(d.Pick(kKinds), d.Pick(kTypes), rank, pins,
                     static_cast<uint16_t>(d.Int(0, 1)));
  }
  for (int s = 0; s < n; ++s) {
    if (d.Chance(0.3)) c->schematic.DependsOn(s, DependentNameFor(d, c->schematic, s));
    const int pins = std::min<int>(c->schematic[s].RNbBorn, kSchematicPins);
    for (int p = 0; p < pins; ++p) {
      const int roll = d.Int(0, 999);
      // The offset runs from 1 to n - 1, so the sum never comes back to s: with n = 5 and s = 3,
      // an offset of 4 gives 2. A lone component can only choose itself.
      const int t = n > 1 ? (s + d.Int(1, n - 1)) % n : s;  // another component, mostly
      // At least 1, so that the pin range below stays valid for a target without pins.
      const int tPins = std::max<int>(1, std::min<int>(c->schematic[t].RNbBorn, 8));
      if (roll < 600) {
        c->schematic.Link(s, p, t, d.Chance(0.98) ? d.Int(0, tPins - 1) : d.Int(0, 3));
      } else if (roll < 660) {  // names no component
        c->schematic.LinkRaw(s, p, d.Chance(0.5) ? 1999 : d.Pick(kKinds), 77,
                             static_cast<uint8_t>(d.Int(0, 1)));
      } else if (roll < 663) {
        c->schematic.Link(s, p, s, p);
      } else if (roll < 700 && pins > 1) {  // another pin of the same component
        // The same wrap as above keeps the pin from linking to itself. Rolls from 700 on leave the
        // pin unlinked.
        c->schematic.Link(s, p, s, (p + d.Int(1, pins - 1)) % pins);
      }
    }
  }
  c->inbr = static_cast<uint16_t>(n - 1);
  if (d.Chance(0.02)) c->inbr = static_cast<uint16_t>(n);  // one beyond the schematic
  else if (n > 2 && d.Chance(0.05)) c->inbr = static_cast<uint16_t>(d.Int(0, n - 2));

  for (int s = 0; s < n; ++s) c->plan.push_back(RandomPlan(d, c->schematic[s], s, n));
  AddModuleEntries(d, modules, c);

  c->params[param::kAmbient] = d.Int(-20, 40) + 0.25;
  c->params[param::kDisplaySpan] = d.Int(1, 9) * 0.5;
  c->params[param::kNewtonMax] = d.Int(-300, 1000) / 100.0;
  if (d.Chance(0.005)) c->params[param::kNewtonMax] = std::nan("");
  // NaN equals nothing, not even itself, and 1.0000000001 differs from 1 only under an exact
  // comparison.
  const double journal[] = {1.0, 0.0, 1.0000000001, std::nan(""), 2.0};
  c->params[param::kJournal] = journal[d.Int(0, 4)];
  if (d.Chance(0.005)) c->params.Resize(9);
  if (d.Chance(0.02)) c->stopAtSafePoint = d.Int(0, 2 * n);
}
