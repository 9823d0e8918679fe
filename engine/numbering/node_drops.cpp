#include "engine/numbering/node_drops.h"

// Dropping one node at a time, and lowering every pin after each drop, gives
// the same numbers as a single pass: inside the circuit a non-branch has both
// pins on one node, and whether a node is dropped does not change as the
// numbers move down. So a pin's final number is its number less the dropped
// nodes below it, 0 on a dropped node; the 9999 of pins outside the circuit
// goes through the same drops like a number of its own.
void DropUntouchedNodes(RunState& run, int32_t last) {
  TVarDll& var = run.Var();
  const int32_t nodes = CheckedAdd<int32_t>(var.l, 1);
  DynArray<uint8_t> touched(nodes);
  for (int32_t k = 0; k <= last; ++k) {
    const TGest& g = run.Gest[k];
    if (g.ZeroPot) continue;
    touched[g.Sommet[0]] = 1;
    touched[g.Sommet[1]] = 1;
  }
  DynArray<uint8_t> dropped(nodes);
  int32_t drops = 0;
  for (int32_t i = 0; i <= last; ++i) {
    const TGest& g = run.Gest[i];
    const uint16_t n = g.Sommet[0];
    if (g.Circuit != 1 || !g.ZeroPot || n == 0 || touched[n] || dropped[n]) continue;
    dropped[n] = 1;
    ++drops;
  }
  if (drops == 0) return;

  DynArray<uint16_t> lowered(nodes);
  int32_t below = 0;
  for (int32_t n = 0; n < nodes; ++n) {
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
      g.Sommet[p] = s < nodes ? lowered[s] : static_cast<uint16_t>(s - drops);
    }
  }
  var.l -= drops;
}
