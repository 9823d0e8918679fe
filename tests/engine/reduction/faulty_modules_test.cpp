// Modules that leave the reduced components inconsistent: the run ends with
// a range error (quietly, at the thread's entry), and nothing is ever
// written outside PR.
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#include "host/text.h"
#include "tests/engine/reduction/reduction_fixture.h"

namespace {

constexpr uint32_t kA = kind::kSource;
using Jnbr = StandInComponent::Jnbr;

class FaultyModules : public ReductionFixture {};

struct FaultCase {
  const char* name;
  int parts;
  std::function<void(FaultyModules&)> arrange;
  size_t initCalls;  // InitParCompo calls made before the error
};

TEST_F(FaultyModules, InconsistentElementsEndTheRunWithARangeError) {
  const FaultCase cases[] = {
      {"JNbrComposant one too far, again and again", 6,
       [](FaultyModules& t) {
         for (int s = 0; s < 6; ++s) t.Plan(s).jnbr = Jnbr::kOneTooFar;
       },
       2},
      {"JNbrComposant far ahead", 3,
       [](FaultyModules& t) {
         t.Plan(0).jnbr = Jnbr::kSet;
         t.Plan(0).jnbrValue = 1000;
       },
       1},
      {"JNbrComposant at 65535", 3,
       [](FaultyModules& t) {
         t.Plan(1).jnbr = Jnbr::kSet;
         t.Plan(1).jnbrValue = 65535;
       },
       2},
      {"an RInCompo answer beyond a 16-bit index", 3,
       [](FaultyModules& t) { t.Plan(1).rin = std::numeric_limits<int32_t>::max(); }, 1},
      {"RInCompo 65537", 3, [](FaultyModules& t) { t.Plan(0).rin = 65537; }, 0},
      {"AffiCompo of an unresolved element beyond the schematic", 3,
       [](FaultyModules& t) {
         t.Plan(2).elements[0].LienCompo = kUnresolvedLink;
         t.Plan(2).elements[0].AffiCompo = 3;
       },
       3},
      {"AffiCompo of an unresolved element negative", 3,
       [](FaultyModules& t) {
         t.Plan(0).elements[0].LienCompo = kUnresolvedLink;
         t.Plan(0).elements[0].AffiCompo = -1;
       },
       3},
      {"a schematic pin beyond 60", 3,
       [](FaultyModules& t) { t.schematic[1].RNbBorn = 62; }, 3},
      {"AiRi beyond the reduced components", 4,
       [](FaultyModules& t) {
         t.schematic.Link(2, 0, 0, 0);
         t.Plan(3).jnbr = Jnbr::kSet;  // back to 1: PR is trimmed to 2
         t.Plan(3).jnbrValue = 1;
       },
       4},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    schematic = Schematic();
    table = ModuleTable();
    Module().Install(schematic.Var(), {});
    Serve(kA);
    for (int s = 0; s < c.parts; ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 2);
    c.arrange(*this);
    EXPECT_THROW(Reduce(), RangeError);
    EXPECT_EQ(InitCalls().size(), c.initCalls);
    for (const StandInCall& call : InitCalls()) EXPECT_EQ(call.outside, 0) << "s " << call.s;
    EXPECT_LT(run->PR.Length(), 70000) << "no allocation beyond what a 16-bit index reaches";
  }
}

TEST_F(FaultyModules, AModuleThatRaisesEndsTheRunAtItsComponent) {
  // The exception leaves the phase; the thread's entry ends the run quietly.
  Serve(kA);
  for (int s = 0; s < 3; ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 2);
  Plan(1).raises = true;
  EXPECT_THROW(Reduce(), std::runtime_error);
  EXPECT_EQ(InitCalls().size(), 2u) << "no module is called after the one that raised";
  for (const StandInCall& call : InitCalls()) EXPECT_EQ(call.outside, 0);
}

TEST_F(FaultyModules, AGenerousButReachableAnswerIsServed) {
  Serve(kA);
  Part(kA, L"V", 1, 2);
  Part(kA, L"V", 2, 2);
  Plan(0).rin = 65536;  // its last index would still be 65535
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(InitCalls()[0].prLength, 65537);
  EXPECT_EQ(run->PR.Length(), 2);
}

TEST_F(FaultyModules, AModuleThatMovesJNbrComposantBackOverwritesOnlyInsidePR) {
  Serve(kA);
  for (int s = 0; s < 4; ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 2);
  Plan(2).jnbr = Jnbr::kSet;
  Plan(2).jnbrValue = 0;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(run->AiRi[3], 1);
  EXPECT_EQ(run->PR.Length(), 2);
  EXPECT_EQ(PR(1).AffiCompo, 3) << "the last module overwrote the second element";
  for (const StandInCall& call : InitCalls()) EXPECT_EQ(call.outside, 0);
}

TEST_F(FaultyModules, WhatAModuleWrotePastPRsLengthNeverBecomesAnElement) {
  Serve(kA);
  for (int s = 0; s < 4; ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 2);
  // PR holds two elements when the first module is called; the storage
  // behind them, taken for one element per component, is the engine's.
  RComposant stale = ElementFor(schematic[0], 0);
  stale.RNumCompo = 777;
  Plan(0).pastLength = {stale, stale};
  // The third module writes nothing on its element: it keeps what growth
  // gave it.
  Plan(2).elements.clear();
  Plan(2).jnbr = Jnbr::kUnchanged;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ASSERT_EQ(InitCalls()[0].prLength, 2);
  ASSERT_EQ(run->PR.Length(), 4);
  const unsigned char zero[sizeof(RComposant)] = {};
  EXPECT_EQ(std::memcmp(&PR(2), zero, sizeof zero), 0)
      << "element 2 starts as the first module left it, RNumCompo " << PR(2).RNumCompo;
  EXPECT_EQ(PR(3).AffiCompo, 3);
}

}  // namespace
