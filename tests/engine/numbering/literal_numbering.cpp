/*
 * Numbers the nodes and branches of a reduced circuit in eight steps, taking the links from PR and
 * writing Gest, Indice, l and Branches. Marking comes first, because the later steps start from
 * marked elements; node 0 then spreads from the ground points before other pins get new numbers.
 * Branches must be known before nodes are dropped, as a node stays when a branch touches it. A
 * failed check stores its text in s1 and ends the run at once, leaving what the earlier steps
 * wrote.
 */
#include "tests/engine/numbering/literal_numbering.h"

#include <cstring>

#include "module/texts.h"

namespace {

// J is the index of the last element, not a count, so the loops run to J inclusive.
class Literal {
 public:
  Literal(RunState& run, bool drop) : run_(run), J(run.Var().JNbrComposant), drop_(drop) {}

  PhaseEnd Run() {
    TVarDll& var = run_.Var();
    // 1
    run_.Gest.SetLength(int64_t{J} + 1);
    for (int32_t i = 0; i <= J; ++i) {
      // Clears the whole record, padding included, because results are compared byte by byte.
      std::memset(static_cast<void*>(&G(i)), 0, sizeof(TGest));
      G(i).ZeroPot = true;
      G(i).Circuit = 0;
      // Entries beyond the pin count stay 0, which steps 6 and PropageSommet rely on. Pins also
      // throws here for a bad pin count, even on an element outside the circuit.
      for (int p = 0; p < Pins(i); ++p) Sommet(i, p) = kUnnumbered;
    }
    // 2
    MarqueCircuit(run_.AiRi[var.IPosDroit]);
    // 3
    int grounds = 0;
    for (int32_t i = 0; i <= J; ++i) {
      if (G(i).Circuit != 1) continue;
      // Checked in the same pass as the grounds, so an unresolved link is reported ahead of a
      // missing ground.
      if (PR(i).LienCompo == kUnresolvedLink) return End(LoadText(2));
      if (IsGroundPoint(i)) {
        PropageSommet(i, 0, 0);
        ++grounds;
      }
    }
    // 4
    if (grounds == 0) return End(LoadText(4));
    // 5
    var.l = 0;
    // Numbers rise in element order, then pin order. In a loop of two branches, element 1 has pin
    // 0 on node 0 and its pin 1 starts node 1, which spreads to element 2; l ends at 1.
    for (int32_t i = 0; i <= J; ++i) {
      if (G(i).Circuit != 1) continue;
      for (int p = 0; p < Pins(i); ++p) {
        if (Sommet(i, p) == kUnnumbered) {
          var.l = var.l + 1;
          PropageSommet(i, p, var.l);
        }
      }
    }
    // 6
    int32_t last = -1;
    for (int32_t i = 0; i <= J; ++i) {
      G(i).ZeroPot = true;
      PR(i).Indice = -1;
      if (G(i).Circuit != 1) continue;
      if (!IsGroundPoint(i)) {
        for (int p = 0; p < Pins(i); ++p) {
          // Looks at the pin's own link, so a pin that is merely named by another one still fails.
          if (PR(i).RBorne[p].LComposant == 0) return End(LoadText(5));
        }
      }
      // A one-pin component compares its node with the 0 in its unused entry, so on node 3 it
      // counts as a branch and on node 0 it does not.
      if (Sommet(i, 0) != Sommet(i, 1)) {
        G(i).ZeroPot = false;
        last = last + 1;
        // Indice is a signed 16-bit field: 32767 is the last number that fits, which allows 32768
        // branches.
        if (last > 32767) throw RangeError("Indice");
        PR(i).Indice = static_cast<int16_t>(last);
      }
    }
    // 7
    for (int32_t i = 0; drop_ && i <= J; ++i) {
      if (G(i).Circuit != 1 || !G(i).ZeroPot || Sommet(i, 0) == 0) continue;
      // Copied because the entry is set to 0 before the scan below compares against it.
      const uint16_t n = Sommet(i, 0);
      bool touched = false;
      for (int32_t k = 0; k <= J; ++k) {
        if (k != i && !G(k).ZeroPot && (Sommet(k, 0) == n || Sommet(k, 1) == n)) touched = true;
      }
      if (touched) continue;
      var.l = var.l - 1;
      Sommet(i, 0) = 0;
      Sommet(i, 1) = 0;
      for (int32_t k = 0; k <= J; ++k) {
        for (int p = 0; p < Pins(k); ++p) {
          // Closes the gap in the numbers: when node 2 of 0 to 3 goes, pins on 3 move to 2 and l
          // falls from 3 to 2. Pins outside the circuit are lowered too, so two drops turn their
          // 9999 into 9997.
          if (Sommet(k, p) > n) {
            Sommet(k, p) = Sommet(k, p) - 1;
          } else if (Sommet(k, p) == n) {
            Sommet(k, p) = 0;
          }
        }
      }
    }
    // 8
    run_.Branches = last + 1;
    return PhaseEnd::kGoOn;
  }

 private:
  RComposant& PR(int64_t k) { return run_.PR[k]; }
  TGest& G(int64_t k) { return run_.Gest[k]; }
  uint16_t& Sommet(int64_t k, int p) {
    if (p < 0 || p >= kGestPins) throw RangeError("Sommet");
    return G(k).Sommet[p];
  }
  int Pins(int64_t k) {
    if (PR(k).RNbBorn > 2) throw RangeError("RNbBorn");
    return PR(k).RNbBorn;
  }
  TBorne& Link(int64_t k, int p) {
    if (p < 0 || p >= 2) throw RangeError("RBorne");
    return PR(k).RBorne[p];
  }
  bool IsGroundPoint(int64_t i) {
    return PR(i).RComposant == kGroundKind && PR(i).RNumCompo == 0;
  }
  // A link names a kind and a rank, not an index, so several elements can match it.
  bool Names(const TBorne& l, const RComposant& a) {
    return l.LComposant == a.RComposant && l.LRangCompo == a.RangCompo;
  }
  PhaseEnd End(std::wstring text) {
    run_.s1 = std::move(text);
    return PhaseEnd::kWithMessage;
  }

  // Marks a before going on, which ends the recursion on loops. It spreads to elements of the same
  // schematic component, along the dependent link, and along pin links in both directions.
  void MarqueCircuit(int64_t a) {
    G(a).Circuit = 1;
    for (int32_t k = 0; k <= J; ++k) {
      if (PR(k).AffiCompo == PR(a).AffiCompo && G(k).Circuit != 1) MarqueCircuit(k);
    }
    const int32_t lien = PR(a).LienCompo;
    if (lien != 0 && lien != kUnresolvedLink) {
      // LienCompo is a distance from a, not an index.
      const int64_t k = a + lien;
      if (G(k).Circuit != 1) MarqueCircuit(k);
    }
    for (int j = 0; j < Pins(a); ++j) {
      for (int32_t k = 0; k <= J; ++k) {
        const TBorne& l = Link(a, j);
        if (l.LComposant != 0 && l.LComposant == PR(k).RComposant &&
            l.LRangCompo == PR(k).RangCompo) {
          // Matches are marked in index order until one is found already marked. With matches 3, 5
          // and 8 and 5 marked, this link marks 3, stops at 5 and does not try 8.
          if (G(k).Circuit == 1) break;
          MarqueCircuit(k);
        }
      }
      for (int32_t k = 0; k <= J; ++k) {
        for (int m = 0; m < Pins(k); ++m) {
          if (Names(Link(k, m), PR(a)) && Link(k, m).LBorne == j && G(k).Circuit != 1) {
            MarqueCircuit(k);
          }
        }
      }
    }
  }

  // Gives pin b of element a the number n and passes it on to unnumbered pins, first along its own
  // link, then to the pins whose links name it.
  void PropageSommet(int64_t a, int b, int32_t n) {
    if (n < 0 || n > 65535) throw RangeError("node number");
    Sommet(a, b) = static_cast<uint16_t>(n);
    for (int32_t k = 0; k <= J; ++k) {
      const TBorne& l = Link(a, b);
      if (l.LComposant == 0) break;
      if (PR(k).RComposant == l.LComposant && PR(k).RangCompo == l.LRangCompo) {
        const int e = l.LBorne;
        if (Sommet(k, e) == kUnnumbered) PropageSommet(k, e, n);
        // The first match alone counts, numbered or not, unlike in MarqueCircuit.
        break;
      }
    }
    for (int32_t k = 0; k <= J; ++k) {
      for (int m = 0; m < Pins(k); ++m) {
        if (Names(Link(k, m), PR(a)) && Link(k, m).LBorne == b && Sommet(k, m) == kUnnumbered) {
          PropageSommet(k, m, n);
        }
      }
    }
  }

  RunState& run_;
  const int32_t J;
  const bool drop_;
};

}  // namespace

PhaseEnd LiteralNumberNodes(RunState& run) { return Literal(run, true).Run(); }

PhaseEnd LiteralNumberNodesKeepingNodes(RunState& run) { return Literal(run, false).Run(); }
