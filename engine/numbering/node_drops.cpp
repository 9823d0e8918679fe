#include "engine/numbering/node_drops.h"

NodeDrops::NodeDrops(int32_t highest)
    : nodes_(CheckedAdd<int32_t>(highest, 1)), touched_(nodes_) {}

// Dropping one node at a time, and lowering every pin after each drop, gives
// the same numbers as a single pass: inside the circuit a non-branch has both
// pins on one node, and whether a node is dropped does not change as the
// numbers move down. So a pin's final number is its number less the dropped
// nodes below it, 0 on a dropped node; the 9999 of pins outside the circuit
// goes through the same drops like a number of its own.
void NodeDrops::Apply(RunState& run, int32_t last) {
  DynArray<uint8_t> dropped(nodes_);
  int32_t drops = 0;
  for (const uint16_t n : candidates_) {
    if (touched_[n] || dropped[n]) continue;
    dropped[n] = 1;
    ++drops;
  }
  if (drops == 0) return;

  DynArray<uint16_t> lowered(nodes_);
  int32_t below = 0;
  for (int32_t n = 0; n < nodes_; ++n) {
    if (dropped[n]) {
      ++below;
    } else {
      lowered[n] = static_cast<uint16_t>(n - below);
    }
  }
  for (int32_t k = 0; k <= last; ++k) {
    TGest& g = run.Gest[k];
    for (int p = 0; p < run.PR[k].RNbBorn; ++p) {
      const uint16_t s = g.Sommet[p];
      // Above every node only the 9999 of the pins outside the circuit.
      g.Sommet[p] = s < nodes_ ? lowered[s] : static_cast<uint16_t>(s - drops);
    }
  }
  run.Var().l -= drops;
}
