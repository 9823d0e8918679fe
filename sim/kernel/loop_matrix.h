// The fundamental loops of a circuit graph given by its branch-node
// incidence matrix: a spanning tree grown from the ground node, one loop per
// chord.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "module/engine_records.h"

namespace ref {

// Branch k runs from node from[k] to node to[k] (the -1 and +1 columns of its
// incidence row). Nodes are 0 to nodes - 1.
struct BranchGraph {
  int32_t nodes = 0;
  std::vector<int32_t> from, to;
  std::vector<const double*> rows;  // where each row of A was, when read from one
};

// Reads the engine's incidence matrix A: `branches` rows of `nodes` entries,
// each one -1 (pin 0's node) and one +1 (pin 1's). False when it is not one.
// The kernel reads it once per run, at CycMat; the run's sparse system takes
// what was read (IncidenceOf in run_memo.h).
bool ReadIncidence(PTA a, int32_t branches, int32_t nodes, BranchGraph* g);

// One loop: the branches it runs through, +1 along a branch (from its pin 0
// to its pin 1), -1 against.
struct Loop {
  std::vector<std::pair<int32_t, int8_t>> branches;
};

// Loop c belongs to the c-th chord in branch order and runs along it. False
// when the graph is not connected, so that it cannot give
// branches - nodes + 1 independent loops.
bool FundamentalLoops(const BranchGraph& g, std::vector<Loop>* loops);

}  // namespace ref
