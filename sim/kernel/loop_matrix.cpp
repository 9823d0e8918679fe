#include "sim/kernel/loop_matrix.h"

#include <cstddef>

#include "sim/kernel/checked_arrays.h"

namespace ref {

bool ReadIncidence(PTA a, int32_t branches, int32_t nodes, BranchGraph* g) {
  if (!a || branches < 1 || nodes < 1 || DynLength(*a) < branches) return false;
  g->nodes = nodes;
  g->from.assign(branches, -1);
  g->to.assign(branches, -1);
  g->rows.assign(branches, nullptr);
  for (int32_t k = 0; k < branches; ++k) {
    TI row = AtVar(a, k);
    if (DynLength(row) != nodes) return false;
    int32_t from = -1, to = -1;
    for (int32_t n = 0; n < nodes; ++n) {
      const double x = row[n];
      if (x == 0) continue;
      if (x == -1.0 && from < 0) from = n;
      else if (x == 1.0 && to < 0) to = n;
      else return false;
    }
    if (from < 0 || to < 0) return false;
    g->from[k] = from;
    g->to[k] = to;
    g->rows[k] = row;
  }
  return true;
}

bool FundamentalLoops(const BranchGraph& g, std::vector<Loop>* loops) {
  const size_t b = g.from.size();
  if (g.nodes <= 0 || g.to.size() != b) return false;
  // Breadth-first from the ground node over branches in index order, so that
  // the tree (and with it every loop) depends only on the numbering.
  std::vector<int32_t> parentBranch(g.nodes, -1), depth(g.nodes, -1);
  std::vector<std::vector<int32_t>> touching(g.nodes);
  for (size_t k = 0; k < b; ++k) {
    if (g.from[k] < 0 || g.from[k] >= g.nodes || g.to[k] < 0 || g.to[k] >= g.nodes ||
        g.from[k] == g.to[k])
      return false;
    touching[g.from[k]].push_back(static_cast<int32_t>(k));
    touching[g.to[k]].push_back(static_cast<int32_t>(k));
  }
  std::vector<bool> inTree(b, false);
  std::vector<int32_t> queue{0};
  depth[0] = 0;
  for (size_t q = 0; q < queue.size(); ++q) {
    const int32_t n = queue[q];
    for (int32_t k : touching[n]) {
      const int32_t m = g.from[k] == n ? g.to[k] : g.from[k];
      if (depth[m] >= 0) continue;
      depth[m] = depth[n] + 1;
      parentBranch[m] = k;
      inTree[k] = true;
      queue.push_back(m);
    }
  }
  if (static_cast<int32_t>(queue.size()) != g.nodes) return false;

  loops->clear();
  for (size_t k = 0; k < b; ++k) {
    if (inTree[k]) continue;
    Loop& loop = loops->emplace_back();
    loop.branches.emplace_back(static_cast<int32_t>(k), 1);
    // Along the chord from its start to its end, then back through the tree:
    // climb from both ends to their common ancestor.
    int32_t a = g.to[k], z = g.from[k];
    while (a != z) {
      if (depth[a] >= depth[z]) {
        const int32_t t = parentBranch[a];
        // Walking from a up to its parent: along t when t ends at a.
        loop.branches.emplace_back(t, g.to[t] == a ? -1 : 1);
        a = g.to[t] == a ? g.from[t] : g.to[t];
      } else {
        const int32_t t = parentBranch[z];
        // The walk comes down from z's parent to z: along t when t ends at z.
        loop.branches.emplace_back(t, g.to[t] == z ? 1 : -1);
        z = g.to[t] == z ? g.from[t] : g.to[t];
      }
    }
  }
  return true;
}

}  // namespace ref
