// Node numbering of large circuits: more than 9,999 nodes, the deepest and
// widest circuits the records allow, on a thread with the default 1 MB
// stack of a measuring thread, and the limits of the records.
#include <gtest/gtest.h>

#include <string>

#include "module/texts.h"
#include "tests/engine/numbering/circuit_shapes.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/numbering/numbering_run.h"
#include "tests/support/stack_thread.h"

namespace {

constexpr int kMostElements = 65536;  // JNbrComposant is 16-bit

NumberingResult NumberOnDefaultStack(const ReducedCircuit& c) {
  NumberingResult r;
  const bool ended = RunWithStack([&] { r = RunNumbering(c, FastNumbering); },
                                  kDefaultThreadStack, 30000);
  EXPECT_TRUE(ended) << "numbering did not end";
  return r;
}

TEST(NumberingLarge, AChainOf12000BranchesIsNumberedInOrderPastNode9999) {
  const int branches = 12000;
  const NumberingResult r = NumberOnDefaultStack(SeriesChain(branches));
  ASSERT_EQ(r.outcome, Outcome::kGoOn) << OutcomeName(r.outcome);
  EXPECT_EQ(r.l, branches - 1);
  EXPECT_EQ(r.branches, branches);
  ASSERT_EQ(r.gest.size(), static_cast<size_t>(branches + 1));
  EXPECT_EQ(r.Node(0, 0), 0);
  EXPECT_EQ(r.pr[0].Indice, kNotBranch);
  int wrong = 0;
  for (int b = 0; b < branches; ++b) {
    const int k = b + 1;
    const int to = b + 1 == branches ? 0 : b + 1;
    if (r.Node(k, 0) != b || r.Node(k, 1) != to || r.pr[k].Indice != b || r.gest[k].ZeroPot) {
      if (++wrong <= 5) {
        ADD_FAILURE() << "branch " << b << ": nodes " << r.Node(k, 0) << ", " << r.Node(k, 1)
                      << ", Indice " << r.pr[k].Indice;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(NumberingLarge, TheChainMatchesTheOracleBelowNode9999) {
  const ReducedCircuit c = SeriesChain(3000);
  NumberingResult literal;
  ASSERT_TRUE(RunWithStack([&] { literal = RunNumbering(c, LiteralNumberNodes); },
                           SIZE_T{256} << 20, 60000));
  EXPECT_EQ(Difference(NumberOnDefaultStack(c), literal), "");
}

// Pins outside the circuit keep 9999 through the drops, lowered like a node
// number: by one for a dropped node below it, to 0 when node 9999 itself is
// dropped, unchanged for one above.
struct OutsideCase {
  int droppedNode;
  uint16_t outside;
};

class OutsidePins : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsidePins, FollowTheDroppedNodes) {
  const int branches = 12000;
  const int shortedAfter = GetParam().droppedNode - 2;  // its node comes after branch + 1
  const ReducedCircuit c = SeriesChain(branches, shortedAfter);
  const NumberingResult r = NumberOnDefaultStack(c);
  ASSERT_EQ(r.outcome, Outcome::kGoOn) << OutcomeName(r.outcome);
  EXPECT_EQ(r.l, branches - 1);
  const int shorted = shortedAfter + 2;
  EXPECT_EQ(r.Node(shorted, 0), 0);
  EXPECT_EQ(r.Node(shorted, 1), 0);
  EXPECT_EQ(r.Node(shorted + 1, 0), shortedAfter + 1);
  EXPECT_EQ(r.Node(shorted + 1, 1), shortedAfter + 2) << "numbers above moved down";
  const size_t outside = c.parts.size() - 1;
  EXPECT_EQ(r.gest[outside].Circuit, 0);
  EXPECT_EQ(r.Node(outside, 0), GetParam().outside);
  EXPECT_EQ(r.Node(outside, 1), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(, OutsidePins,
                         ::testing::Values(OutsideCase{5000, 9998}, OutsideCase{9999, 0},
                                           OutsideCase{11000, 9999}),
                         [](const auto& info) {
                           return "DroppedNode" + std::to_string(info.param.droppedNode);
                         });

TEST(NumberingLarge, TheDeepestAndWidestCircuitsNumberOnTheDefaultStack) {
  for (const ReducedCircuit& c : {DeepChain(kMostElements), WideFan(kMostElements)}) {
    const NumberingResult r = NumberOnDefaultStack(c);
    ASSERT_EQ(r.outcome, Outcome::kGoOn) << OutcomeName(r.outcome) << " " << r.s1.size();
    int circuit = 0;
    for (const TGest& g : r.gest) circuit += g.Circuit;
    EXPECT_EQ(circuit, kMostElements);
    EXPECT_EQ(r.branches, kMostElements / 2);
  }
}

// A ground point and `twoPins` unlinked two-pin components (and one one-pin
// component if `onePin`), all of one schematic component: every pin is a
// node of its own.
ReducedCircuit UnlinkedPins(int twoPins, bool onePin) {
  ReducedCircuit c;
  c.Ground(0);
  for (int k = 0; k < twoPins; ++k) c.Add(kTestKind, static_cast<uint16_t>(k + 1), 2, 0);
  if (onePin) c.Add(kShortKind, 1, 1, 0);
  return c;
}

struct LimitCase {
  const char* name;
  ReducedCircuit (*build)();
  Outcome outcome;
  uint16_t text;         // the message's LoadText number, or 0
  const wchar_t* fixed;  // or its fixed text
  int32_t l;
};

const wchar_t kTooManyNodes[] = L"Too many nodes: node numbers end at 65535";
const wchar_t kTooManyBranches[] = L"Too many branches: branch numbers end at 32767";

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, EndTheRunWithAMessage) {
  const LimitCase& k = GetParam();
  const NumberingResult r = NumberOnDefaultStack(k.build());
  ASSERT_EQ(r.outcome, k.outcome) << OutcomeName(r.outcome);
  EXPECT_EQ(r.s1, k.text ? LoadText(k.text) : std::wstring(k.fixed));
  EXPECT_EQ(r.l, k.l);
}

INSTANTIATE_TEST_SUITE_P(
    , Limits,
    ::testing::Values(
        // 65,535 nodes besides the ground fit; the unlinked pins end the run.
        LimitCase{"Nodes65535", [] { return UnlinkedPins(32767, true); }, Outcome::kWithMessage, 5,
                  L"", 65535},
        LimitCase{"Nodes65536", [] { return UnlinkedPins(32768, false); },
                  Outcome::kWithMessage, 0, kTooManyNodes, 65535},
        LimitCase{"Branches32768", [] { return SeriesChain(32768); }, Outcome::kGoOn, 0,
                  L"", 32767},
        LimitCase{"Branches32769", [] { return SeriesChain(32769); }, Outcome::kWithMessage, 0,
                  kTooManyBranches, 32768}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
