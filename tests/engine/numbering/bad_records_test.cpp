// Records that a component module or reduction should not have left: each
// ends the run with a range error (quietly, at the thread entry), never
// with a read or write outside the arrays. The oracle ends the same way.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "tests/engine/numbering/circuit_shapes.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/numbering/numbering_run.h"

namespace {

struct BadRecord {
  const char* name;
  std::function<void(ReducedCircuit&)> spoil;
  std::function<void(RunState&)> spoilRun = {};  // after the arrays are made
};

const BadRecord kBad[] = {
    {"DependentLinkPastTheEndOfPR", [](ReducedCircuit& c) { c.parts[1].LienCompo = 2; }},
    {"DependentLinkBeforeIndexZero", [](ReducedCircuit& c) { c.parts[1].LienCompo = -2; }},
    {"DependentLinkThatOverflows", [](ReducedCircuit& c) { c.parts[2].LienCompo = INT32_MAX; }},
    {"DependentLinkMostNegative", [](ReducedCircuit& c) { c.parts[2].LienCompo = INT32_MIN; }},
    {"ThreePins", [](ReducedCircuit& c) { c.parts[2].RNbBorn = 3; }},
    {"SixtyOnePinsOutsideTheCircuit",
     [](ReducedCircuit& c) { c.Add(kTestKind, 9, 61, 3); }},
    {"LinkToPin61OfTheFirstMatch", [](ReducedCircuit& c) { c.parts[2].RBorne[1].LBorne = 61; }},
    {"LinkToPin255OfTheFirstMatch", [](ReducedCircuit& c) { c.parts[2].RBorne[1].LBorne = 255; }},
    {"ThermometerBeyondAiRi", [](ReducedCircuit& c) { c.thermometer = 3; }},
    {"AiRiPastTheEndOfPR", [](ReducedCircuit&) {}, [](RunState& r) { r.AiRi[1] = 3; }},
    {"AiRiNegative", [](ReducedCircuit&) {}, [](RunState& r) { r.AiRi[1] = -1; }},
    {"PRShorterThanJNbrComposantSays", [](ReducedCircuit&) {},
     [](RunState& r) { r.PR.SetLength(2); }},
    {"NoPRAtAll", [](ReducedCircuit&) {}, [](RunState& r) { r.PR.SetLength(0); }},
};

class BadRecords : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BadRecords, EndTheRunWithARangeError) {
  ReducedCircuit c = SeriesChain(2);
  GetParam().spoil(c);
  const auto& spoilRun = GetParam().spoilRun;
  const NumberingResult fast = RunNumbering(c, FastNumbering, -1, spoilRun);
  EXPECT_EQ(fast.outcome, Outcome::kRangeError) << OutcomeName(fast.outcome);
  EXPECT_EQ(Difference(fast, RunNumbering(c, LiteralNumberNodes, -1, spoilRun)), "");
}

INSTANTIATE_TEST_SUITE_P(, BadRecords, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// A link to pin 61 of a kind and rank that no component has is never
// followed, so it is no error.
TEST(BadRecordsNotFollowed, ALinkToPin61OfNoComponentIsAPinOfItsOwn) {
  ReducedCircuit c = SeriesChain(2);
  c.LinkTo(2, 1, kTestKind, 999, 61);
  const NumberingResult r = RunNumbering(c, FastNumbering);
  ASSERT_EQ(r.outcome, Outcome::kGoOn) << OutcomeName(r.outcome);
  EXPECT_EQ(r.Node(2, 1), 2);
}

}  // namespace
