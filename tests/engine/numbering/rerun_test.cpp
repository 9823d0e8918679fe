// Numbering run again on the arrays an earlier run left: whatever the first
// circuit wrote, the second reads exactly as it would on fresh arrays, down
// to every byte of Gest and PR.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/numbering/circuit_shapes.h"
#include "tests/engine/numbering/numbering_run.h"

namespace {

struct RerunCase {
  const char* name;
  std::function<ReducedCircuit()> first, second;
};

// The second circuits mostly end with a component nothing links to: a stale
// Circuit flag there would put it in the thermometer's circuit.
const RerunCase kReruns[] = {
    {"smaller chain after a longer one", [] { return SeriesChain(6); },
     [] { return SeriesChain(2, 0); }},
    {"as many elements, the last now off the circuit", [] { return SeriesChain(4); },
     [] { return SeriesChain(2, 0); }},
    {"one element fewer", [] { return SeriesChain(3, 0); }, [] { return SeriesChain(3); }},
    {"chain after a fan", [] { return WideFan(12); }, [] { return SeriesChain(3, 1); }},
    {"shallow after deep", [] { return DeepChain(16); }, [] { return DeepChain(6); }},
    {"the same circuit twice", [] { return SeriesChain(4, 2); }, [] { return SeriesChain(4, 2); }},
    {"larger after smaller", [] { return SeriesChain(2); }, [] { return SeriesChain(5, 3); }},
};

TEST(NumberingRerun, ASecondRunOnTheSameArraysNumbersAsOnFreshOnes) {
  for (const RerunCase& c : kReruns) {
    SCOPED_TRACE(c.name);
    const ReducedCircuit first = c.first(), second = c.second();
    RunState run(ReducedCircuit::NewRecord());
    const NumberingResult before = RunNumberingOn(run, first, FastNumbering);
    ASSERT_EQ(before.outcome, Outcome::kGoOn) << before.s1.size();
    const NumberingResult again = RunNumberingOn(run, second, FastNumbering);
    const NumberingResult fresh = RunNumbering(second, FastNumbering);
    ASSERT_EQ(fresh.outcome, Outcome::kGoOn);
    EXPECT_EQ(Difference(again, fresh), "");
  }
}

}  // namespace
