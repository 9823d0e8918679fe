// Random numbered circuits against a literal reading of the rules: the
// incidence matrix, the module of each branch and what CycMat receives.
// SETUP_SEED=<n> replays a run.

#include "host/env_number.h"
#include "tests/support/seeded_rng.h"
#include "tests/engine/setup/setup_fixture.h"

namespace {

struct Entry {
  HMODULE handle;
  uint32_t kind;
};

TEST_F(SetupTest, RandomCircuitsMatchALiteralBuild) {
  const uint64_t seed = EnvSeed("SETUP_SEED", FreshSeed());
  SCOPED_TRACE("SETUP_SEED=" + std::to_string(seed));
  SeededRng rng(seed);
  auto pick = [&](int lo, int hi) { return rng.Int(lo, hi); };

  const HMODULE own = GetModuleHandleW(nullptr);
  ComponentModule& other = LoadedComponentModule(L"fake_component.dll");
  ComponentModule& noCalc = LoadedComponentModule(L"fake_component_no_calc.dll");
  ASSERT_TRUE(other.Ok() && noCalc.Ok());
  const HMODULE modules[] = {own, other.Handle(), noCalc.Handle(), nullptr};
  const uint32_t kinds[] = {kKindA, kKindB, 2003, 2004};

  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // A table in which every kind has at least one entry, some twice.
    std::vector<Entry> table;
    for (uint32_t kind : kinds) table.push_back({modules[pick(0, 3)], kind});
    // An extra entry may land anywhere, also ahead of the kind's first one, and then it is the one
    // that must be used.
    for (int extra = pick(0, 4); extra > 0; --extra)
      table.insert(table.begin() + pick(0, static_cast<int>(table.size())),
                   {modules[pick(0, 3)], kinds[pick(0, 3)]});

    const int B = pick(1, 40);
    // At least 1, so that a branch has two different nodes to join. With l = B the highest loop
    // checked below is -1, meaning no loop at all.
    const int l = pick(1, B);
    std::vector<Reduced> elements;
    // Only branches advance b. The elements with both pins on one node come on top of the B
    // branches.
    for (int b = 0; b < B;) {
      if (pick(0, 3) == 0) {
        const auto n = static_cast<uint16_t>(pick(0, l));
        elements.push_back(Off(kinds[pick(0, 3)], n, n));
        continue;
      }
      const auto s0 = static_cast<uint16_t>(pick(0, l));
      auto s1 = static_cast<uint16_t>(pick(0, l - 1));
      // Stepping over s0 keeps the nodes apart and all others equally likely: with l = 4 and s0 =
      // 2, the draws 0, 1, 2, 3 become 0, 1, 3, 4.
      if (s1 >= s0) ++s1;
      elements.push_back(Br(kinds[pick(0, 3)], s0, s1));
      ++b;
    }

    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n(elements, l);
    // Drops the entries that NumberedRun made itself, so that only the random table decides. This
    // must precede SetUp, which looks the modules up.
    n.table.Resize(0);
    for (const Entry& e : table) n.table.Add(L"m.dll", e.handle, e.kind);
    ASSERT_EQ(n.SetUp(), PhaseEnd::kGoOn) << Narrow(n.R().s1);

    int branch = 0;
    for (const Reduced& e : elements) {
      if (!e.branch) continue;
      // The expected row has one column per node, 0 to l. A branch from node 2 to node 0 with l =
      // 3 gives 1, 0, -1, 0.
      std::vector<double> row(static_cast<size_t>(l) + 1, 0.0);
      row[e.s0] -= 1;
      row[e.s1] += 1;
      for (int c = 0; c <= l; ++c) ASSERT_EQ(n.R().TA.At(branch, c), row[c]) << branch << "," << c;
      // The first entry in table order wins. The scan needs no end check because every kind was
      // given an entry above.
      size_t first = 0;
      while (table[first].kind != e.kind) ++first;
      const auto expected = reinterpret_cast<TCalCompo>(
          reinterpret_cast<void*>(GetProcAddress(table[first].handle, "CalCompo")));
      // The expected address is null where the module does not export CalCompo; set-up has to go
      // on in that case too.
      ASSERT_EQ(n.R().TAdr[branch], expected) << "branch " << branch;
      ++branch;
    }
    const auto calls = k->Calls(kKitCycMat);
    ASSERT_EQ(calls.size(), 1u);
    // CycMat receives highest indexes, not counts: B = 5 and l = 3 give 4, 2 and 1, the last
    // standing for two loops.
    EXPECT_EQ(calls[0].HighestBranch, B - 1);
    EXPECT_EQ(calls[0].LMinus1, l - 1);
    EXPECT_EQ(calls[0].HighestLoop, B - 1 - l);
    EXPECT_EQ(n.R().TC.Rows(), B);
  }
}

}  // namespace
