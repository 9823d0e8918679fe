// The last step of node numbering: nodes that no branch touches are dropped
// and the numbers above them move down. What it needs is gathered while the
// branches are marked, so that Gest is passed over only when a node drops.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/run_state.h"
#include "module/dyn_array.h"

class NodeDrops {
 public:
  // Over nodes 0 to `highest`, TVarDll.l once every pin is numbered.
  explicit NodeDrops(int32_t highest);

  // A branch, whose pins' nodes stay.
  void Branch(const TGest& g) {
    touched_[g.Sommet[0]] = 1;
    touched_[g.Sommet[1]] = 1;
  }
  // A component of the circuit that is no branch: its node may drop.
  void NoBranch(const TGest& g) {
    if (g.Sommet[0] != 0) candidates_.push_back(g.Sommet[0]);
  }

  // [measuring thread] Over Gest and PR elements 0 to `last`, once every
  // component has been told; lowers TVarDll.l by the number of dropped nodes.
  void Apply(RunState& run, int32_t last);

 private:
  int32_t nodes_;
  DynArray<uint8_t> touched_;
  std::vector<uint16_t> candidates_;
};
