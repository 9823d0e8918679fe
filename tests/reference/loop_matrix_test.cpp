// CycMat of the reference kernel on random connected graphs: every loop
// obeys the loop law against TA and the loops are independent.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/peer_entries.h"
#include "host/env_number.h"
#include "tests/support/seeded_rng.h"
#include "module/dyn_array.h"

namespace {

// Builds directed graphs, turns each into the node matrix TA, has CycMat fill the loop matrix and
// checks what comes back. A connected graph of b branches and l nodes besides the ground has b - l
// independent loops, one column each. CycMat takes highest indices rather than counts, hence b -
// 1, l - 1 and loops - 1, and returns true when it refuses.
CycMatFn LoadCycMat() {
  static HMODULE kernel = LoadLibraryW(L"Calvanor.dll");
  return reinterpret_cast<CycMatFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "CycMat")));
}

// Branch k runs from from[k] to to[k], so both vectors must have the same length. Node 0 is the
// ground.
struct Graph {
  int nodes = 0;  // ground included
  std::vector<int> from, to;
};

// TA as the engine builds it: -1 at pin 0's node, +1 at pin 1's.
struct Matrices {
  DynMatrix ta, tc;
  Matrices(const Graph& g, int loops) {
    ta.SetSize(static_cast<int64_t>(g.from.size()), g.nodes);
    for (size_t k = 0; k < g.from.size(); ++k) {
      // Adding to the entries relies on SetSize leaving zeros. A branch with both pins on one node
      // would cancel to 0, which is why the graphs here have none.
      ta.At(k, g.from[k]) -= 1;
      ta.At(k, g.to[k]) += 1;
    }
    tc.SetSize(static_cast<int64_t>(g.from.size()), std::max(loops, 0));
  }
};

// Gauss-Jordan elimination with row pivoting, on its own copy. For rows (1,1) and (2,2) the second
// becomes the pivot, the first is reduced to zeros, the next column has no pivot left and the rank
// is 1.
int Rank(std::vector<std::vector<double>> m) {
  int rank = 0;
  const size_t rows = m.size(), cols = rows ? m[0].size() : 0;
  for (size_t c = 0; c < cols && rank < static_cast<int>(rows); ++c) {
    size_t best = rank;
    for (size_t r = rank; r < rows; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[best][c])) best = r;
    // The entries start as 0, 1 or -1, so anything this small is rounding left by the elimination.
    if (std::fabs(m[best][c]) < 1e-9) continue;
    std::swap(m[best], m[rank]);
    for (size_t r = 0; r < rows; ++r) {
      if (r == static_cast<size_t>(rank)) continue;
      const double f = m[r][c] / m[rank][c];
      for (size_t k = c; k < cols; ++k) m[r][k] -= f * m[rank][k];
    }
    ++rank;
  }
  return rank;
}

// Joining each node to a lower-numbered one makes a spanning tree, so the graph is connected and
// every extra edge adds exactly one loop. With 14 nodes and 12 extras there are 25 branches and 12
// loops.
Graph RandomConnected(SeededRng& rng) {
  Graph g;
  g.nodes = rng.Int(2, 14);
  const int extra = rng.Int(0, 12);
  std::vector<std::pair<int, int>> edges;
  for (int n = 1; n < g.nodes; ++n)
    edges.emplace_back(n, rng.Int(0, n - 1));
  for (int e = 0; e < extra; ++e) {
    const int a = rng.Int(0, g.nodes - 1);
    int b = rng.Int(0, g.nodes - 2);
    // Steps over a, so no edge joins a node to itself. With 5 nodes and a = 2, draws 0 to 3 become
    // 0, 1, 3 and 4, evenly spread.
    if (b >= a) ++b;
    edges.emplace_back(a, b);  // parallel branches allowed
  }
  // Without the shuffle and the random flips below, the tree edges would come first and point to
  // lower nodes.
  rng.Shuffle(edges);
  for (auto [a, b] : edges) {
    if (rng.Next() & 1) std::swap(a, b);
    g.from.push_back(a);
    g.to.push_back(b);
  }
  return g;
}

}  // namespace

TEST(CycMat, LoopsObeyTheLoopLawAndAreIndependentOnRandomGraphs) {
  CycMatFn cycmat = LoadCycMat();
  ASSERT_NE(cycmat, nullptr);
  const uint64_t seed = EnvSeed("PRADELIN_SEED", FreshSeed());
  SeededRng rng(seed);
  for (int round = 0; round < 300; ++round) {
    const Graph g = RandomConnected(rng);
    const int b = static_cast<int>(g.from.size()), l = g.nodes - 1, loops = b - l;
    Matrices m(g, loops);
    ASSERT_FALSE(cycmat(m.ta.Var(), b - 1, l - 1, m.tc.Var(), loops - 1))
        << "seed " << seed << " round " << round;
    // Stored loop by loop, so that Rank sees each loop as a row. A bare tree gives no rows and
    // rank 0.
    std::vector<std::vector<double>> columns(loops, std::vector<double>(b));
    for (int c = 0; c < loops; ++c) {
      for (int k = 0; k < b; ++k) {
        const double x = m.tc.At(k, c);
        ASSERT_TRUE(x == 0 || x == 1 || x == -1) << "seed " << seed;
        columns[c][k] = x;
      }
      for (int n = 0; n < g.nodes; ++n) {
        double sum = 0;
        for (int k = 0; k < b; ++k) sum += m.ta.At(k, n) * columns[c][k];
        ASSERT_EQ(sum, 0) << "seed " << seed << " round " << round << " loop " << c << " node " << n;
      }
    }
    EXPECT_EQ(Rank(columns), loops) << "seed " << seed << " round " << round;
  }
}

TEST(CycMat, WorkedExampleGivesOneLoopThroughAllThreeBranches) {
  // Branch 0 from node 1 to 0, branch 1 from 1 to 2, branch 2 from 2 to 0.
  Graph g{3, {1, 1, 2}, {0, 2, 0}};
  Matrices m(g, 1);
  ASSERT_FALSE(LoadCycMat()(m.ta.Var(), 2, 1, m.tc.Var(), 0));
  // Node 1 gives -c0 - c1 = 0 and node 0 gives c0 + c2 = 0. The direction of the loop is free, so
  // only the relative signs are checked.
  const double c0 = m.tc.At(0, 0), c1 = m.tc.At(1, 0), c2 = m.tc.At(2, 0);
  EXPECT_NE(c0, 0);
  EXPECT_EQ(c1, -c0);
  EXPECT_EQ(c2, -c0);
}

TEST(CycMat, TreeHasNoLoopsAndSucceeds) {
  Graph g{3, {1, 2}, {0, 1}};
  Matrices m(g, 0);
  EXPECT_FALSE(LoadCycMat()(m.ta.Var(), 1, 1, m.tc.Var(), -1));
}

struct Refused {
  const char* what;
  Graph g;
  int highestLoop;
};

class CycMatRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CycMatRefuses, WhenBMinusLLoopsCannotBeFound) {
  const Refused& r = GetParam();
  const int b = static_cast<int>(r.g.from.size());
  // The loop matrix has room for every loop asked for, so a refusal comes from the graph and the
  // count, not from a short array. In the second case two parallel branches make one loop and two
  // are asked for.
  Matrices m(r.g, r.highestLoop + 1);
  EXPECT_TRUE(LoadCycMat()(m.ta.Var(), b - 1, r.g.nodes - 2, m.tc.Var(), r.highestLoop));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CycMatRefuses,
    ::testing::Values(
        // Nodes 0-1 and 2-3 joined twice each but not to each other: four
        // branches, three nodes besides the ground, yet only two loops.
        Refused{"disconnected", {4, {0, 0, 2, 2}, {1, 1, 3, 3}}, 0},
        Refused{"loop count that does not match", {2, {0, 0}, {1, 1}}, 1}),
    [](const auto& info) { return info.index == 0 ? std::string("Disconnected") : std::string("WrongLoopCount"); });

TEST(CycMat, NullMatricesAreRefusedNotRead) {
  EXPECT_TRUE(LoadCycMat()(nullptr, 1, 0, nullptr, 0));
}
