// Node numbering on small circuits written by hand, in-process on the run's
// arrays. Each case is also run through the literal oracle.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "module/texts.h"
#include "tests/engine/numbering/circuit_shapes.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/numbering/numbering_run.h"

namespace {

// Links name a component by kind and rank, so a second kind lets an extra part reuse rank 1
// without being taken for A.
constexpr uint32_t kOther = kTestKind + 1;

// Adds a two-pin component whose pins name each other: a node of its own
// that no branch touches.
int AddShorted(ReducedCircuit& c, uint16_t rank, int32_t affi) {
  const int d = c.Add(kOther, rank, 2, affi);
  c.Wire(d, 0, d, 1);
  return d;
}

// One circuit and what numbering must leave behind. Cases that end with a message give no nodes,
// so their per-element checks are skipped and the text, l and the oracle decide.
struct Case {
  const char* name;
  std::function<ReducedCircuit()> build;
  Outcome outcome;
  uint16_t text;  // expected message, LoadText number; 0 for none
  // Highest node number left in use. It stays at kLBefore for messages 2 and 4, which come before
  // numbering, but is already set for message 5.
  int32_t l;
  int32_t branches;
  std::vector<std::array<int, 2>> nodes;  // Sommet[0], Sommet[1] per element
  std::vector<int> indices;               // Indice per element
  std::vector<int> circuit;               // Circuit per element; empty: all 1
};

const Case kCases[] = {
    {"WorkedExample", [] { return SeriesChain(2); }, Outcome::kGoOn, 0, 1, 2,
     {{0, 0}, {0, 1}, {1, 0}}, {-1, 0, 1}, {}},
    {"TwoUnlinkedGroundsBothGiveNodeZero",
     [] {
       ReducedCircuit c;
       const int g1 = c.Ground(0, 1);
       const int a = c.Add(kTestKind, 1, 2, 1);
       const int b = c.Add(kTestKind, 2, 2, 2);
       const int g2 = c.Ground(3, 2);
       c.Link(a, 0, g1, 0);
       c.Wire(a, 1, b, 0);
       // The grounds are not linked to each other. Both pins still get node 0, which closes the
       // loop through A and B.
       c.Link(b, 1, g2, 0);
       c.thermometer = 1;
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}, {0, 0}}, {-1, 0, 1, -1}, {}},
    {"OnePinComponentIsABranchToGround",
     [] {
       ReducedCircuit c;
       const int g = c.Ground(0);
       const int a = c.Add(kTestKind, 1, 2, 1);
       // With one pin, the second Sommet entry stays 0. Pin 0 is on node 1, so the component
       // counts as a branch from 1 to 0.
       const int s = c.Add(kTestKind, 2, 1, 2);
       c.Link(a, 0, g, 0);
       c.Wire(a, 1, s, 0);
       c.thermometer = 2;
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}}, {-1, 0, 1}, {}},
    {"NodeWithoutBranchIsDroppedAndHigherNodesMoveDown",
     [] {
       // A, then a shorted D in A's schematic component, then B and C.
       ReducedCircuit c;
       const int g = c.Ground(0);
       const int a = c.Add(kTestKind, 1, 2, 1);
       // No wire leads to D; it joins the circuit through the schematic component it shares with
       // A. No branch touches its node, so that number is dropped, D falls back to {0, 0} and the
       // node between B and C moves down from 3 to 2.
       AddShorted(c, 1, 1);
       const int b = c.Add(kTestKind, 2, 2, 2);
       const int cc = c.Add(kTestKind, 3, 2, 3);
       // Moving down takes in every higher number, even the mark for a pin not numbered: 9999
       // becomes 9998 here, while cases that drop no node keep 9999.
       c.Add(kTestKind, 4, 2, 4);  // outside: no link reaches it
       c.Link(a, 0, g, 0);
       c.Wire(a, 1, b, 0);
       c.Wire(b, 1, cc, 0);
       c.Link(cc, 1, g, 0);
       c.thermometer = 1;
       return c;
     },
     Outcome::kGoOn, 0, 2, 3, {{0, 0}, {0, 1}, {0, 0}, {1, 2}, {2, 0}, {9998, 9998}},
     {-1, 0, -1, 1, 2, -1}, {1, 1, 1, 1, 1, 0}},
    {"TwoPinsOnOneNodeTouchedByABranchKeepTheirNode",
     [] {
       ReducedCircuit c = SeriesChain(2);
       const int d = c.Add(kOther, 1, 2, 1);
       // Unlike a shorted part on its own, D sits on node 1, which the branches A and B touch. The
       // node stays, and D is no branch because both its ends are equal.
       c.Link(d, 0, 1, 1);  // both pins on A's pin 1
       c.Link(d, 1, 1, 1);
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {-1, 0, 1, -1}, {}},
    {"ControllingComponentJoinsTheCircuitAndIsChecked",
     [] {
       ReducedCircuit c = SeriesChain(2);
       const int x = c.Add(kOther, 1, 2, 3);  // no pin linked
       // LienCompo is an offset from the component's own index: 1 + 2 reaches X at 3. The expected
       // l of 3 is the chain's node 1 plus one number for each of X's two unlinked pins.
       c.parts[1].LienCompo = x - 1;
       return c;
     },
     Outcome::kWithMessage, 5, 3, 0, {}, {}, {}},
    {"ControllingComponentIsNumberedLikeAnyOther",
     [] {
       ReducedCircuit c = SeriesChain(2);
       const int x = AddShorted(c, 1, 3);
       c.parts[1].LienCompo = x - 1;
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}, {0, 0}}, {-1, 0, 1, -1}, {}},
    {"ADependentLinkIsNotFollowedBackwards",
     [] {
       // X depends on A: A does not bring X in, and X is never checked.
       ReducedCircuit c = SeriesChain(2);
       const int x = c.Add(kOther, 1, 2, 3);
       // The offset 1 - 3 = -2 leads from X back to A. Its unlinked pins would give message 5 if X
       // were in the circuit.
       c.parts[x].LienCompo = 1 - x;
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}, {9999, 9999}}, {-1, 0, 1, -1},
     {1, 1, 1, 0}},
    {"ComponentsOutsideTheCircuitAreNeverChecked",
     [] {
       ReducedCircuit c = SeriesChain(2);
       const int x = c.Add(kOther, 1, 2, 3);
       // Inside the circuit this link would end the run with message 2, as a later case shows.
       c.parts[x].LienCompo = kUnresolvedLink;
       c.Add(kOther, 2, 1, 4);
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 0}, {0, 1}, {1, 0}, {9999, 9999}, {9999, 0}},
     {-1, 0, 1, -1, -1}, {1, 1, 1, 0, 0}},
    {"APinNamingNoComponentHasANodeOfItsOwn",
     [] {
       ReducedCircuit c = SeriesChain(2);
       // A link that names nothing is no unlinked pin: instead of message 5, the pin gets node 2
       // and B remains a branch.
       c.LinkTo(2, 1, kOther, 77, 0);  // B's pin 1 dangles
       return c;
     },
     Outcome::kGoOn, 0, 2, 2, {{0, 0}, {0, 1}, {1, 2}}, {-1, 0, 1}, {}},
    {"ALinkToAPinBeyondTheTwoNumbersNothing",
     [] {
       ReducedCircuit c = SeriesChain(2);
       // Pin 60 is accepted and leads nowhere, so B's pin 1 gets node 2. Pin 61 is the first that
       // ends in a range error.
       c.parts[2].RBorne[1].LBorne = 60;  // B's pin 1 to "pin 60" of G
       return c;
     },
     Outcome::kGoOn, 0, 2, 2, {{0, 0}, {0, 1}, {1, 2}}, {-1, 0, 1}, {}},
    {"UnknownDependentComponentInTheCircuit",
     [] {
       ReducedCircuit c = SeriesChain(2);
       c.parts[2].LienCompo = kUnresolvedLink;
       return c;
     },
     Outcome::kWithMessage, 2, kLBefore, 0, {}, {}, {}},
    {"NoGroundInTheCircuit",
     [] {
       ReducedCircuit c = SeriesChain(2);
       c.parts[0].RNumCompo = 1;  // a ground kind, but no ground point
       return c;
     },
     Outcome::kWithMessage, 4, kLBefore, 0, {}, {}, {}},
    {"AGroundOutsideTheCircuitDoesNotCount",
     [] {
       ReducedCircuit c;
       c.Ground(0);
       const int a = c.Add(kTestKind, 1, 2, 1);
       // A is wired to itself alone, so the circuit around the thermometer never reaches the
       // ground.
       c.Wire(a, 0, a, 1);
       c.thermometer = 1;
       return c;
     },
     Outcome::kWithMessage, 4, kLBefore, 0, {}, {}, {}},
    {"UnlinkedPinInTheCircuit",
     [] {
       ReducedCircuit c = SeriesChain(2);
       c.parts[2].RBorne[1] = TBorne{};
       return c;
     },
     Outcome::kWithMessage, 5, 2, 0, {}, {}, {}},
    {"AGroundPointWithoutPinsGivesNodeZeroThroughItsFirstEntry",
     [] {
       ReducedCircuit c;
       const int a = c.Add(kTestKind, 1, 2, 1);
       const int g = c.Add(kGroundKind, 1, 0, 1, 0);
       const int b = c.Add(kTestKind, 2, 2, 2);
       // The ground has no pins, yet its first entry is followed and gives A's pin 0 node 0. A's
       // own link names a component that does not exist and could not do so.
       c.Link(g, 0, a, 0);  // the only way to A's pin 0
       c.LinkTo(a, 0, kOther, 999, 0);
       c.Wire(a, 1, b, 0);
       c.Link(b, 1, g, 0);
       c.thermometer = 1;
       return c;
     },
     Outcome::kGoOn, 0, 1, 2, {{0, 1}, {0, 0}, {1, 0}}, {0, -1, 1}, {}},
    {"ACircuitWithoutBranchesPasses",
     [] {
       ReducedCircuit c;
       const int g = c.Ground(0);
       const int a = c.Add(kTestKind, 1, 2, 1);
       c.Link(a, 0, g, 0);
       // Both ends of A are on node 0, so there is no branch and l is 0. This is a valid result
       // without a message.
       c.Link(a, 1, g, 0);
       c.thermometer = 1;
       return c;
     },
     Outcome::kGoOn, 0, 0, 0, {{0, 0}, {0, 0}}, {-1, -1}, {}},
};

class NumberingCases : public ::testing::TestWithParam<Case> {};

TEST_P(NumberingCases, NumbersAndChecksAsTheRulesSay) {
  const Case& k = GetParam();
  const ReducedCircuit c = k.build();
  const NumberingResult r = RunNumbering(c, FastNumbering);
  ASSERT_EQ(r.outcome, k.outcome) << OutcomeName(r.outcome);
  EXPECT_EQ(r.s1, k.text ? LoadText(k.text) : L"");
  EXPECT_EQ(r.l, k.l);
  if (k.outcome == Outcome::kGoOn) {
    EXPECT_EQ(r.branches, k.branches);
  }
  for (size_t i = 0; i < k.nodes.size(); ++i) {
    EXPECT_EQ(r.Node(i, 0), k.nodes[i][0]) << "element " << i;
    EXPECT_EQ(r.Node(i, 1), k.nodes[i][1]) << "element " << i;
    // at() throws when a case lists fewer indices than nodes, so a short table row fails the test
    // instead of reading past its end.
    EXPECT_EQ(r.pr.at(i).Indice, k.indices.at(i)) << "element " << i;
    EXPECT_EQ(r.gest.at(i).ZeroPot, k.indices.at(i) < 0) << "element " << i;
    EXPECT_EQ(r.gest.at(i).Circuit, k.circuit.empty() ? 1 : k.circuit.at(i)) << "element " << i;
  }
  EXPECT_EQ(Difference(r, RunNumbering(c, LiteralNumberNodes)), "");
}

// The case names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(, NumberingCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
