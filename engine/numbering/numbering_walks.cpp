#include "engine/numbering/numbering_walks.h"

NumberingWalks::NumberingWalks(RunState& r, int32_t last)
    : run(r),
      index(r.PR, last),
      numbered(int64_t{index.Count()} * 2),
      marked(index.Count()),
      sameMarked(index.SameGroups()),
      namingSeen(index.NamingSlots()) {
  if (run.Gest.Length() < index.Count()) throw RangeError("Gest shorter than PR");
  // A walk is at most as deep as there are pins; the room is only address
  // space until a deep walk touches it, and it never moves.
  markStack.reserve(static_cast<size_t>(index.Count()));
  numberStack.reserve(static_cast<size_t>(index.Count()) * 2);
  for (int32_t k = 0; k < index.Count(); ++k) {
    for (int p = 0; p < kReducedPins; ++p) numbered[PinId(k, p)] = p >= index.Pins(k);
  }
}
