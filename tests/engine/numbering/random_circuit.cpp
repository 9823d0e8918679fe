#include "tests/engine/numbering/random_circuit.h"

#include <utility>
#include <vector>

namespace {

constexpr uint32_t kKinds[] = {kGroundKind, 101, 102, 103};

struct Pin {
  int k;
  int p;
};

bool Free(const ReducedCircuit& c, Pin x) { return c.parts[x.k].RBorne[x.p].LComposant == 0; }

}  // namespace

RandomCase MakeRandomCase(uint64_t seed) {
  SeededRng rng(seed);
  RandomCase out;
  ReducedCircuit& c = out.circuit;
  // Most cases are circuits a module could have made; the others carry
  // records no module should leave (range errors) and many failed checks.
  const bool clean = rng.Percent(60);
  const int schematic = 1 + rng.Below(rng.Percent(80) ? 30 : 120);
  const int ranks = 1 + rng.Below(schematic + 1);  // few ranks: many identities collide
  for (int s = 0; s < schematic; ++s) {
    const int count = rng.Percent(70) ? 1 : rng.Percent(65) ? 2 : 3;
    for (int r = 0; r < count; ++r) {
      uint32_t kind = kKinds[rng.Below(4)];
      if (rng.Percent(1)) kind = 0;
      uint16_t number = static_cast<uint16_t>(rng.Below(3));
      if (kind == kGroundKind) number = rng.Percent(85) ? 0 : 1;
      uint16_t pins = rng.Percent(65) ? 2 : rng.Percent(95) ? 1 : 0;
      if (!clean && rng.Percent(0.3)) pins = static_cast<uint16_t>(3 + rng.Below(60));
      int32_t affi = s;
      if (rng.Percent(0.5)) affi = rng.Below(schematic);
      c.Add(kind, static_cast<uint16_t>(1 + rng.Below(ranks)), pins, affi, number);
    }
  }
  const int n = static_cast<int>(c.parts.size());

  // Pins spread over intended nodes, each node's pins linked into a tree,
  // each link written one way or both.
  std::vector<Pin> pins;
  for (int k = 0; k < n; ++k) {
    for (int p = 0; p < c.parts[k].RNbBorn && p < 2; ++p) pins.push_back({k, p});
  }
  const int nodes = 1 + rng.Below(static_cast<int>(pins.size()) + 1);
  std::vector<std::vector<Pin>> node(nodes);
  for (int k = 0; k < n; ++k) {
    const int count = c.parts[k].RNbBorn;
    if (count == 2 && rng.Percent(6)) {
      node.push_back({{k, 0}, {k, 1}});  // a node of its own: no branch touches it
    } else if (count == 2 && rng.Percent(8)) {
      auto& members = node[rng.Below(nodes)];
      members.push_back({k, 0});
      members.push_back({k, 1});
    } else {
      for (int p = 0; p < count && p < 2; ++p) node[rng.Below(nodes)].push_back({k, p});
    }
  }
  for (auto& members : node) {
    rng.Shuffle(members);
    for (size_t m = 1; m < members.size(); ++m) {
      const Pin a = members[m];
      const Pin b = members[rng.Below(static_cast<int>(m))];
      const bool aFirst = rng.Percent(50);
      const Pin from = aFirst ? a : b;
      const Pin to = aFirst ? b : a;
      if (Free(c, from)) {
        c.Link(from.k, from.p, to.k, to.p);
      } else if (Free(c, to)) {
        c.Link(to.k, to.p, from.k, from.p);
      }
      if (rng.Percent(30) && Free(c, to)) c.Link(to.k, to.p, from.k, from.p);
    }
  }

  // A pin that the tree left without a link names another pin of its node,
  // or a component that does not exist.
  for (auto& members : node) {
    for (const Pin& x : members) {
      if (!Free(c, x) || !(clean ? rng.Percent(95) : rng.Percent(50))) continue;
      const Pin y = members[rng.Below(static_cast<int>(members.size()))];
      if (y.k != x.k || y.p != x.p) {
        c.Link(x.k, x.p, y.k, y.p);
      } else {
        c.LinkTo(x.k, x.p, kKinds[1], 65000, 0);
      }
    }
  }

  // Noise on single pins.
  for (const Pin& x : pins) {
    TBorne& b = c.parts[x.k].RBorne[x.p];
    const int roll = rng.Below(1000);
    if (roll < 30) {
      c.LinkTo(x.k, x.p, kKinds[rng.Below(4)], static_cast<uint16_t>(60000 + rng.Below(100)),
               static_cast<uint8_t>(rng.Below(2)));
    } else if (roll < 50) {
      c.Link(x.k, x.p, x.k, rng.Below(2));
    } else if (roll < 80) {
      b.LBorne = static_cast<uint8_t>(2 + rng.Below(59));
    } else if (roll < 90) {
      b.Reserve0[0] = 0x5A;  // carried, never read
    } else if (clean) {
      continue;
    } else if (roll < 140) {
      b = TBorne{};
    } else if (roll < 145) {
      b.LBorne = static_cast<uint8_t>(61 + rng.Below(195));
    }
  }

  // Links in the entries beyond a component's pin count: read only where a
  // ground point with no pins still gets node 0 on its entry 0.
  for (int k = 0; k < n; ++k) {
    for (int p = c.parts[k].RNbBorn; p < 2; ++p) {
      if (rng.Percent(8)) c.Link(k, p, rng.Below(n), rng.Below(2));
    }
  }

  // Dependent links: distances to a schematic component's first element.
  std::vector<int> first(schematic, -1);
  for (int k = n - 1; k >= 0; --k) {
    if (c.parts[k].AffiCompo >= 0 && c.parts[k].AffiCompo < schematic) first[c.parts[k].AffiCompo] = k;
  }
  for (int k = 0; k < n; ++k) {
    const int roll = rng.Below(1000);
    if (roll < (clean ? 3 : 50)) {
      c.parts[k].LienCompo = kUnresolvedLink;
    } else if (roll < 130) {
      const int t = first[rng.Below(schematic)];
      if (t >= 0 && t != k) c.parts[k].LienCompo = t - k;
    } else if (roll < 135 && !clean) {
      c.parts[k].LienCompo = rng.Percent(50) ? n + rng.Below(5) - k : -k - 1 - rng.Below(5);
    }
  }

  c.thermometer = rng.Below(schematic);
  if (!clean && rng.Percent(1)) c.thermometer = schematic + rng.Below(3);
  out.prLength = n;
  if (!clean && rng.Percent(1)) out.prLength = n - 1;  // PR shorter than JNbrComposant says
  if (rng.Percent(1)) out.prLength = n + 1;  // an element beyond it, never looked at
  return out;
}
