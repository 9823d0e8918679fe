// The two walks of node numbering over the run's state: MarqueCircuit marks
// the circuit, PropageSommet gives a node number to the pins of one node.
// Both visit in the order of the recursive walks over linear scans of PR,
// with explicit work stacks instead of the thread's stack, so any depth fits.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/numbering/pin_index.h"
#include "engine/run_state.h"

// [measuring thread] The walks' working state for one phase over PR
// elements 0 to `last`; Gest must already have `last` + 1 elements.
struct NumberingWalks {
  NumberingWalks(RunState& run, int32_t last);

  // Whether pin p of k has been given a number. Kept apart from Sommet,
  // where 9999 means "not numbered yet" but is also a node once a circuit
  // has that many. Entries at or above RNbBorn are no pins: they count as
  // numbered, which is what their Sommet value 0 says.
  bool IsNumbered(int32_t k, int p) const { return numbered[PinId(k, p)] != 0; }
  // Gest[k].Circuit is 1, read from a copy of one byte per component that
  // MarqueCircuit keeps beside Gest, as the only one that sets it.
  bool InCircuit(int64_t k) const { return marked[k] != 0; }

  RunState& run;
  PinIndex index;
  DynArray<uint8_t> numbered;  // per pin id
  DynArray<uint8_t> marked;    // per component
  // Per list, how far the scans over it have got. Every element before the
  // cursor has been reached by some scan and is therefore marked (numbered):
  // a scan from index 0 would pass over them without effect, so a scan that
  // starts, or resumes after a nested one went through the same list, goes
  // on from the cursor. That keeps the order and makes each list cost once.
  // Forward scans need none: they end at their first marked match.
  DynArray<int32_t> sameMarked;  // per AffiCompo group
  // Per naming slot: MarqueCircuit's cursors, then, once the one marking
  // walk is over, PropageSommet's.
  DynArray<int32_t> namingSeen;

  struct MarkFrame {
    int32_t a;
    uint8_t step;
    uint8_t pin;
    int32_t cursor;  // into the forward list of `pin`
  };
  struct NumberFrame {
    int32_t a;
    uint8_t pin;
    uint8_t step;
  };
  std::vector<MarkFrame> markStack;
  std::vector<NumberFrame> numberStack;
};

// Gest[k].Circuit := 1 for i and every reduced component connected to it.
void MarqueCircuit(NumberingWalks& w, int32_t i);

// Gest[i].Sommet[b] := n, and n to every pin joined to that pin that has
// no number yet. b is 0 or 1.
void PropageSommet(NumberingWalks& w, int32_t i, int b, uint16_t n);
