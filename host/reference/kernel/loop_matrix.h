// The fundamental loop matrix of a circuit graph given by its branch-node
// incidence matrix: a spanning tree grown from the ground node, one loop per
// chord.
#pragma once

#include <cstdint>
#include <vector>

namespace ref {

// Branch k runs from node from[k] to node to[k] (the -1 and +1 columns of its
// incidence row). Nodes are 0 to nodes - 1.
struct BranchGraph {
  int32_t nodes = 0;
  std::vector<int32_t> from, to;
};

// Loop matrix, row per branch, column per loop (loop c is the chord c-th in
// branch order, oriented along the chord), with +1 / -1 where the loop runs
// along / against a branch. False when the graph is not connected, so that
// it cannot give branches - nodes + 1 independent loops.
bool FundamentalLoops(const BranchGraph& g, std::vector<std::vector<double>>* loops);

}  // namespace ref
