// The reduction's calls into the component modules: which module, which
// entries, what they receive, how PR grows and what ends the run.
#include <functional>
#include <limits>
#include <string>

#include "host/component_module.h"
#include "host/text.h"
#include "module/texts.h"
#include "tests/engine/reduction/reduction_fixture.h"

namespace {

constexpr uint32_t kA = kind::kSource;
constexpr uint32_t kB = kind::kResistor;

class ModuleCalls : public ReductionFixture {};

struct LookUpCase {
  const char* name;
  std::function<void(ModuleCalls&)> arrange;
  const wchar_t* message;  // null: the phase goes on
  // Calls into the kit modules are not counted here, so a case can expect "RInCompo error" with 0
  // calls.
  int rinCalls;            // calls of the stand-in's RInCompo
  int initCalls;
};

// Table entries for kit modules that lack an entry; loaded once.
HMODULE KitModule(const wchar_t* file, int rinAnswer = 1) {
  // The two modules outlive the cases, and so would their script. It is therefore written anew on
  // each call, or an answer of 0 given for one case would still hold in the next.
  static ComponentModule noRin(L"fake_component_no_rin.dll");
  static ComponentModule noInit(L"fake_component_no_init.dll");
  ComponentModule& m = std::wstring(file) == L"no rin" ? noRin : noInit;
  ComponentScript s;
  s.Default().RInCount = rinAnswer;
  m.Script(s);
  return m.Handle();
}

TEST_F(ModuleCalls, EachLookUpAndRefusalEndsTheRunWithItsMessage) {
  const LookUpCase cases[] = {
      {"empty module table", [](ModuleCalls&) {}, L"TabDll error", 0, 0},
      {"no entry of the kind",
       [](ModuleCalls& t) { t.Serve(kB); },
       L"TabDll error", 0, 0},
      {"a later component's kind is not served",
       [](ModuleCalls& t) {
         // The part added here is the fourth. The three before it are served in full, which gives
         // 3 and 3 calls before the look-up fails.
         t.Serve(kA);
         t.Part(kB, L"R", 1, 2);
       },
       L"TabDll error", 3, 3},
      {"no RInCompo",
       [](ModuleCalls& t) { t.table.Add(L"x.dll", KitModule(L"no rin"), kA); },
       L"RInCompo pointer error", 0, 0},
      {"no InitParCompo",
       [](ModuleCalls& t) { t.table.Add(L"x.dll", KitModule(L"no init"), kA); },
       L"InitParCompo pointer error", 0, 0},
      {"RInCompo 0 before InitParCompo is looked up",
       [](ModuleCalls& t) { t.table.Add(L"x.dll", KitModule(L"no init", 0), kA); },
       L"RInCompo error", 0, 0},
      {"RInCompo 0",
       [](ModuleCalls& t) {
         t.Serve(kA);
         t.Plan(0).rin = 0;
       },
       L"RInCompo error", 1, 0},
      {"RInCompo negative",
       [](ModuleCalls& t) {
         // Component 0 is complete by then; component 1 is asked and refused, so there are two
         // RInCompo calls but one InitParCompo call.
         t.Serve(kA);
         t.Plan(1).rin = -3;
       },
       L"RInCompo error", 2, 1},
      {"InitParCompo false",
       [](ModuleCalls& t) {
         t.Serve(kA);
         t.Plan(1).initResult = false;
       },
       L"InitParCompo error", 2, 2},
      {"the first entry of the kind counts",
       [](ModuleCalls& t) {
         t.table.Add(L"x.dll", KitModule(L"no rin"), kA);
         t.Serve(kA);
       },
       L"RInCompo pointer error", 0, 0},
      {"a later entry of the kind is not looked at",
       [](ModuleCalls& t) {
         t.Serve(kA);
         t.table.Add(L"x.dll", KitModule(L"no rin"), kA);
       },
       nullptr, 3, 3},
  };
  for (const LookUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    schematic = Schematic();
    table = ModuleTable();
    // Installed with an empty plan before the parts are added; arrange comes last, since it
    // changes the plans of parts that must already exist.
    Module().Install(schematic.Var(), {});
    Part(kA, L"V", 1, 2);
    Part(kA, L"V", 2, 2);
    Part(kA, L"V", 3, 2);
    c.arrange(*this);
    const PhaseEnd end = Reduce();
    if (c.message) {
      EXPECT_EQ(end, PhaseEnd::kWithMessage);
      EXPECT_EQ(Narrow(run->s1), Narrow(c.message));
    } else {
      EXPECT_EQ(end, PhaseEnd::kGoOn) << Narrow(run->s1);
    }
    // The record holds both kinds of call, so what is not an InitParCompo call is an RInCompo
    // call.
    EXPECT_EQ(static_cast<int>(Module().calls.size() - InitCalls().size()), c.rinCalls);
    EXPECT_EQ(static_cast<int>(InitCalls().size()), c.initCalls);
  }
}

TEST_F(ModuleCalls, ThreeComponentsGrowPRByOneAndAreTrimmedToThree) {
  Serve(kA);
  for (uint16_t r = 1; r <= 3; ++r) Part(kA, L"V", r, 2);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  const auto calls = InitCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(calls[s].prLength, s + 2) << "header length seen by InitParCompo " << s;
    EXPECT_EQ(calls[s].jnbrIn, s);
    EXPECT_EQ(run->AiRi[s], s);
    EXPECT_EQ(PR(s).RangCompo, s + 1);
    EXPECT_EQ(PR(s).AffiCompo, s);
  }
  EXPECT_EQ(run->PR.Length(), 3);
  EXPECT_EQ(run->AiRi.Length(), 3);
  // JNbrComposant is the last index in use, not a count: 2 for three elements, and PR is trimmed
  // to one more than that.
  EXPECT_EQ(record->JNbrComposant, 2);
  EXPECT_TRUE(run->Err);
}

struct ReserveCase {
  const char* name;
  std::vector<int> rin;      // RInCompo's answer per component
  std::vector<int> written;  // elements each InitParCompo writes
  // In the third case an answer of 3 gives length 4, but only one element is written. The second
  // component finds room and the length stays 4; the third makes it 5, and the trim leaves 3.
  std::vector<int64_t> seen; // PR's length at each InitParCompo
  int64_t trimmed;
};

TEST_F(ModuleCalls, PRIsReservedAheadByTheRInCompoAnswers) {
  const ReserveCase cases[] = {
      {"one each", {1, 1, 1}, {1, 1, 1}, {2, 3, 4}, 3},
      {"three, then one", {3, 1}, {3, 1}, {4, 5}, 4},
      {"room left from a generous answer", {3, 1, 1}, {1, 1, 1}, {4, 4, 5}, 3},
      {"two elements each", {2, 2, 2}, {2, 2, 2}, {3, 5, 7}, 6},
  };
  for (const ReserveCase& c : cases) {
    SCOPED_TRACE(c.name);
    schematic = Schematic();
    table = ModuleTable();
    Module().Install(schematic.Var(), {});
    Serve(kA);
    for (size_t s = 0; s < c.rin.size(); ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 1);
    for (size_t s = 0; s < c.rin.size(); ++s) {
      StandInComponent& p = Plan(static_cast<int>(s));
      p.rin = c.rin[s];
      // A copy, because assign must not be given a reference into the vector it is about to
      // overwrite.
      const RComposant e = p.elements[0];
      p.elements.assign(static_cast<size_t>(c.written[s]), e);
    }
    ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
    const auto calls = InitCalls();
    ASSERT_EQ(calls.size(), c.seen.size());
    for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k].prLength, c.seen[k]) << k;
    EXPECT_EQ(run->PR.Length(), c.trimmed);
  }
}

TEST_F(ModuleCalls, TheSizeCheckPassesTwoElementsAndStopsAtOne) {
  struct SizeCase {
    std::vector<int> elements;  // per component
    bool passes;
  };
  // {2} and {1, 1} pass alike: the check goes by the reduced elements, not by the components of
  // the schematic.
  const SizeCase cases[] = {{{1}, false}, {{2}, true}, {{1, 1}, true}, {{3}, true}};
  for (const SizeCase& c : cases) {
    schematic = Schematic();
    table = ModuleTable();
    Module().Install(schematic.Var(), {});
    Serve(kA);
    for (size_t s = 0; s < c.elements.size(); ++s) Part(kA, L"V", static_cast<uint16_t>(s + 1), 2);
    for (size_t s = 0; s < c.elements.size(); ++s) {
      StandInComponent& p = Plan(static_cast<int>(s));
      p.rin = c.elements[s];
      const RComposant e = p.elements[0];
      p.elements.assign(static_cast<size_t>(c.elements[s]), e);
    }
    const PhaseEnd end = Reduce();
    if (c.passes) {
      EXPECT_EQ(end, PhaseEnd::kGoOn) << Narrow(run->s1);
      EXPECT_EQ(record->JNbrComposant + 1, run->PR.Length());
    } else {
      EXPECT_EQ(end, PhaseEnd::kWithMessage);
      EXPECT_EQ(run->s1, LoadText(1));
      EXPECT_EQ(run->s1, L"Less than 3 components");
      // The answer of 1 had made the length 2, and the check ends the run before PR is trimmed to
      // its one element.
      EXPECT_EQ(run->PR.Length(), 2) << "what was made stays";
    }
  }
}

TEST_F(ModuleCalls, ModulesReceiveTheHostsVariablesAndOneWorkNumberCarriedAlong) {
  Serve(kA);
  Part(kA, L"V", 1, 2);
  Part(kA, L"V", 2, 2);
  Part(kA, L"V", 3, 2);
  Plan(0).work = 7;
  Plan(2).work = 40000;
  module::SetLangNum(5);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  const auto& calls = Module().calls;
  ASSERT_EQ(calls.size(), 6u);
  // The first module sets 7 and the second leaves it, so the third still receives 7. The 40000 it
  // sets itself has no later call to arrive at.
  const uint16_t workIn[] = {0, 7, 7};
  for (int s = 0; s < 3; ++s) {
    // Calls alternate, RInCompo then InitParCompo, so component s has entries 2s and 2s + 1.
    const StandInCall& rin = calls[2 * s];
    const StandInCall& init = calls[2 * s + 1];
    SCOPED_TRACE(s);
    ASSERT_FALSE(rin.init);
    EXPECT_EQ(rin.app, kApp);
    EXPECT_EQ(rin.component, &schematic[s]);
    EXPECT_EQ(rin.PD, table.Var());
    EXPECT_EQ(rin.Parms, params.Var());
    ASSERT_TRUE(init.init);
    EXPECT_EQ(init.app, kApp);
    EXPECT_EQ(init.s, s);
    EXPECT_EQ(init.jnbrPtr, &record->JNbrComposant);
    EXPECT_EQ(init.PA, schematic.Var());
    // This is the address of the PR variable, which stays the same while PR grows between the
    // calls.
    EXPECT_EQ(init.PR, run->PR.Var());
    EXPECT_EQ(init.PD, table.Var());
    EXPECT_EQ(init.Parms, params.Var());
    EXPECT_EQ(init.workPtr, calls[1].workPtr);
    EXPECT_EQ(init.workIn, workIn[s]);
    EXPECT_EQ(init.numLg, 5);
    EXPECT_EQ(init.reserved, nullptr);
    EXPECT_FALSE(init.flag);
  }
}

TEST_F(ModuleCalls, EveryModuleCallComesAfterASafePoint) {
  Serve(kA);
  for (uint16_t r = 1; r <= 4; ++r) Part(kA, L"V", r, 2);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn);
  // Four components with two calls each make eight safe points. Stopping at number 5, counted from
  // 0, leaves five calls: both for components 0 and 1, and RInCompo for component 2.
  EXPECT_EQ(port->safePoints, 8);
  for (int stopAt = 0; stopAt < 8; ++stopAt) {
    SCOPED_TRACE(stopAt);
    // The plan is not installed again in this loop, so the earlier calls have to be cleared by
    // hand.
    Module().calls.clear();
    stopAtSafePoint = stopAt;
    EXPECT_THROW(Reduce(), RunStopped);
    EXPECT_EQ(static_cast<int>(Module().calls.size()), stopAt) << "no call after a stop";
  }
}

TEST_F(ModuleCalls, RunParametersComeFromTheBlockAtTheStart) {
  struct ParamCase {
    double ni;
    double journal;
    int32_t expectNi;
    bool expectJournal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ni is rounded up, not to the nearest: 2.1 gives 3, -0.5 gives 0 and -1.5 gives -1. The journal
  // is on for exactly 1.0 only; 0.9999999, 2.0 and NaN leave it off.
  const ParamCase cases[] = {
      {5, 1.0, 5, true},         {2.1, 0.0, 3, false}, {-0.5, 1.0000001, 0, false},
      {-1.5, nan, -1, false},    {0, 2.0, 0, false},   {1e9, 0.9999999, 1000000000, false},
  };
  Serve(kA);
  Part(kA, L"V", 1, 2);
  Part(kA, L"V", 2, 2);
  for (const ParamCase& c : cases) {
    params[param::kAmbient] = 21.5;
    params[param::kDisplaySpan] = 4.5;
    params[param::kNewtonMax] = c.ni;
    params[param::kJournal] = c.journal;
    ASSERT_EQ(Reduce(), PhaseEnd::kGoOn);
    EXPECT_EQ(record->Ni, c.expectNi) << c.ni;
    EXPECT_EQ(record->ActivJournal, c.expectJournal) << c.journal;
    EXPECT_EQ(run->PtInter, c.expectJournal) << c.journal;
    EXPECT_EQ(record->VTa, 21.5);
    EXPECT_EQ(record->Dt, 4.5);
  }
}

TEST_F(ModuleCalls, AnUnusableParameterBlockEndsTheRunQuietly) {
  Serve(kA);
  Part(kA, L"V", 1, 2);
  Part(kA, L"V", 2, 2);
  // Values that no 32-bit integer can hold (3e9 is above 2147483647) and blocks that are too short
  // must all be refused before the first module is called.
  const std::function<void(ParamBlock&)> faults[] = {
      [](ParamBlock& p) { p[param::kNewtonMax] = std::numeric_limits<double>::quiet_NaN(); },
      [](ParamBlock& p) { p[param::kNewtonMax] = std::numeric_limits<double>::infinity(); },
      [](ParamBlock& p) { p[param::kNewtonMax] = 3e9; },
      [](ParamBlock& p) { p.Resize(9); },
      [](ParamBlock& p) { p.Resize(0); },
  };
  for (const auto& fault : faults) {
    // A fresh block for each fault, so that none is hidden by the one before.
    params = ParamBlock();
    fault(params);
    Module().calls.clear();
    EXPECT_THROW(Reduce(), RangeError);
    EXPECT_TRUE(Module().calls.empty());
  }
}

}  // namespace
