// The Newton way: iterations per sub-step, refinement by doubling, the two
// FuncCompo passes and what the component's status asks of each branch.
#include "module/texts.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

// Runs the time loop against a scripted kernel and checks the order, arguments and effects of its
// calls. A sub-step repeats Newton until it converges or the limit of entry 3 is used up;
// convergence leads to FuncCompo passes 5 and 6 over the branches, after which the arrays are
// saved. Failure doubles iB and restarts the display step from the saved arrays, until iB passes
// entry 4. Scripting the kernel clears its log, so counts belong to the latest run, while the port
// keeps its displays and messages from run to run.
class NewtonStep : public LoopTest {};

TEST_F(NewtonStep, ConvergingAtOnceMakesOneNewtonCallThenBothPassesPerDisplay) {
  record->Dft = 0.35;
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  const auto newton = Calls(kKitNewton);
  const auto func = Calls(kKitFuncCompo);
  ASSERT_EQ(newton.size(), 3u);
  ASSERT_EQ(func.size(), 18u);  // 3 display steps x 2 passes x 3 branches
  ASSERT_EQ(port.displays.size(), 3u);
  // Branches are reduced components 1, 2 and 4; b counts them from 0.
  const int32_t cs[] = {1, 2, 4};
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(newton[step].Ni, 1);
    EXPECT_EQ(newton[step].iB, 1);
    for (int k = 0; k < 6; ++k) {
      // Six calls belong to a display step, three for each pass. Step 1 with k = 4 is func[10]:
      // pass 6 on component 2, branch 1.
      const KitKernelCall& f = func[step * 6 + k];
      EXPECT_EQ(f.TypOp, k < 3 ? 5 : 6) << step << " " << k;
      EXPECT_EQ(f.c, cs[k % 3]);
      EXPECT_EQ(f.b, k % 3);
      EXPECT_EQ(f.Flag, 1);
      EXPECT_EQ(f.Capacity, 5000);
      EXPECT_EQ(f.AnoEmpty, 1);
      EXPECT_EQ(f.Ai, reinterpret_cast<uint64_t>(run.Ai.Var()));
      EXPECT_EQ(f.iq, reinterpret_cast<uint64_t>(&run.iq));
      EXPECT_EQ(f.Ok, reinterpret_cast<uint64_t>(&run.Ok));
      // A copy of the block as the Newton call of this step left it.
      EXPECT_NE(f.Block, reinterpret_cast<uint64_t>(&run.BlkPar));
      EXPECT_EQ(f.Dxt, newton[step].Dxt);
      EXPECT_EQ(f.PR, newton[step].PR);
      EXPECT_EQ(f.Termine, newton[step].Termine);
    }
  }
  // Each display step: its Newton call, then its FuncCompo calls.
  std::vector<int32_t> order;
  for (const KitKernelCall& c : kernel->Calls()) order.push_back(c.Entry);
  const int32_t N = kKitNewton, F = kKitFuncCompo;
  EXPECT_EQ(order, (std::vector<int32_t>{N, F, F, F, F, F, F, N, F, F, F, F, F, F,
                                         N, F, F, F, F, F, F}));
  // No sub-step failed, so iB was not doubled.
  EXPECT_EQ(run.Var().iB, 1);
}

TEST_F(NewtonStep, TheBlockIsFilledBeforeEveryNewtonCall) {
  module::SetLangNum(7);
  params[param::kPrecision] = 0.25;
  params[param::kAmbient] = 18.5;
  params[param::kAuto] = 1.0;
  record->Dft = 0.25;
  run.BlkPar.Err = true;  // whatever the last call left, the fill clears it
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 2u);
  // Expected time of the first display step, 0.1. It grows by repeated addition as the loop's own
  // time does, because Dxt is compared exactly below.
  double dxt = 3.0 / 30;
  for (const KitKernelCall& n : newton) {
    EXPECT_EQ(n.Block, reinterpret_cast<uint64_t>(&run.BlkPar));
    EXPECT_EQ(n.Ni, 1);
    EXPECT_EQ(n.j, 2);
    EXPECT_EQ(n.l, 2);
    EXPECT_EQ(n.JNbrComposant, 4);
    EXPECT_EQ(n.iB, 1);
    EXPECT_DOUBLE_EQ(n.T, 0.1);
    EXPECT_EQ(n.Dxt, dxt);
    EXPECT_EQ(n.Auto, 1);
    EXPECT_EQ(n.Preci, 0);
    EXPECT_EQ(n.Err, 0);
    EXPECT_EQ(n.VPci, 0.25);
    EXPECT_EQ(n.VTa, 18.5);
    EXPECT_EQ(n.NumLg, 7);
    EXPECT_EQ(n.Pa, reinterpret_cast<uint64_t>(schematic.Var()));
    EXPECT_EQ(n.PR, reinterpret_cast<uint64_t>(run.PR.Var()));
    EXPECT_EQ(n.PD, reinterpret_cast<uint64_t>(table.Var()));
    EXPECT_EQ(n.Parms, reinterpret_cast<uint64_t>(params.Var()));
    EXPECT_EQ(n.TAdr, reinterpret_cast<uint64_t>(run.TAdr.Data()));
    EXPECT_EQ(n.Gest, reinterpret_cast<uint64_t>(run.Gest.Data()));
    EXPECT_EQ(n.Par2, reinterpret_cast<uint64_t>(run.TP2.Data()));
    EXPECT_EQ(n.Termine, reinterpret_cast<uint64_t>(port.StopFlag()));
    EXPECT_EQ(n.PRLength, 5);
    EXPECT_EQ(n.TermineValue, 0);
    dxt += 3.0 / 30;
  }
}

TEST_F(NewtonStep, NeverConvergingDoublesTheSubStepsUntilTheLimit) {
  params[param::kSubStepMax] = 5;
  // The list says which calls fail, in order; the second argument makes the calls after the list
  // fail too.
  script.Newton({}, true);
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(104));
  EXPECT_EQ(run.s1, L"Number of points reached");
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 15u);  // 5 iterations at iB 1, 2 and 4
  const int iBs[] = {1, 2, 4};
  for (int r = 0; r < 3; ++r) {
    // The display step of 0.1 is shared out over iB sub-steps: at iB 4, T = 3.0 / 120 = 0.025.
    const double T = 3.0 / (iBs[r] * 30);
    for (int n = 0; n < 5; ++n) {
      const KitKernelCall& c = newton[r * 5 + n];
      EXPECT_EQ(c.Ni, n + 1);
      EXPECT_EQ(c.iB, iBs[r]);
      EXPECT_DOUBLE_EQ(c.T, T);
      // Each refinement restarts at the first of its sub-steps.
      EXPECT_DOUBLE_EQ(c.Dxt, 0.1 - (iBs[r] - 1) * T) << r;
    }
  }
  // Components are computed after convergence only, and a display needs a finished step, so
  // neither happens here.
  EXPECT_EQ(Count(kKitFuncCompo), 0);
  EXPECT_TRUE(port.displays.empty());
  // 4 doubled to 8 is past the limit of 5; iB keeps the value that ended the run.
  EXPECT_EQ(run.Var().iB, 8);
}

TEST_F(NewtonStep, ARefinedStepStartsAgainFromTheSavedArrays) {
  params[param::kNewtonMax] = 1;
  record->Dft = 0.05;
  script.Newton({true});  // the first sub-step fails once, then all converge
  // Sizing comes before the arrays are seeded, and RunPrepared is used below because Run would
  // size them again.
  Prepare(script, BranchesOnly(2, 3, 2));
  // The working arrays and their saved partners get different values, so a FuncCompo call shows
  // which of the two it was given.
  for (int b = 0; b < 2; ++b) {
    run.TV[b] = 7 + b, run.TVp[b] = 3 + b;
    run.Ai[b] = 8 + b, run.AV[b] = 4 + b;
    run.TP[b] = 9 + b, run.VTp[b] = 5 + b;
  }
  for (int i = 0; i <= 2; ++i) run.TP2[i] = 50 + i, run.VTp2[i] = 30 + i;
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  const auto newton = Calls(kKitNewton);
  // One failed call at iB 1, then one converging call for each of the two sub-steps at iB 2.
  ASSERT_EQ(newton.size(), 3u);
  EXPECT_EQ(newton[0].iB, 1);
  EXPECT_DOUBLE_EQ(newton[0].Dxt, 0.1);
  EXPECT_EQ(newton[1].iB, 2);
  EXPECT_DOUBLE_EQ(newton[1].Dxt, 0.05);
  EXPECT_DOUBLE_EQ(newton[1].T, 0.05);
  EXPECT_DOUBLE_EQ(newton[2].Dxt, 0.1);
  const auto func = Calls(kKitFuncCompo);
  ASSERT_EQ(func.size(), 8u);  // 2 sub-steps x 2 passes x 2 branches
  // The first two FuncCompo calls are pass 5 of the first sub-step, before a component has had a
  // chance to change the restored values.
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(func[b].VmSeen, 3 + b) << "TV restored";
    EXPECT_EQ(func[b].AiSeen, 4 + b) << "Ai restored";
    EXPECT_EQ(func[b].ParSeen, 5 + b) << "TP restored";
  }
  ASSERT_EQ(port.displays.size(), 1u);
  // The thermometer is component 2, so the saved reading is 30 + 2 = 32; without the restore it
  // would be 52.
  EXPECT_EQ(port.displays[0].celsius, 32) << "TP2 restored, then saved";
  EXPECT_EQ(run.i5, 2);
}

TEST_F(NewtonStep, ALimitOfOneSubStepEndsAtTheFirstFailure) {
  // iB 1 is tried whatever the entry holds. Doubling gives 2, which is past each of these limits,
  // even zero and the negative one.
  for (const double entry4 : {1.0, 0.5, 0.0, -2.0, 1e-9}) {
    // Cleared so that the text checked below comes from this case and not from the one before.
    run.s1.clear();
    params[param::kSubStepMax] = entry4;
    params[param::kNewtonMax] = 2;
    EXPECT_EQ(Run(KernelScript().Newton({}, true)), Ended::kWithMessage) << entry4;
    EXPECT_EQ(run.s1, LoadText(104)) << entry4;
    EXPECT_EQ(Count(kKitNewton), 2) << entry4;
    EXPECT_EQ(Count(kKitFuncCompo), 0) << entry4;
  }
  EXPECT_TRUE(port.displays.empty());
}

TEST_F(NewtonStep, NewtonCallsPerSubStepAreEntryThreeRoundedUp) {
  const std::pair<double, int> cases[] = {{2.5, 3}, {3.0, 3}, {1.0, 1}, {0.01, 1}, {7.2, 8}};
  // With no refinement allowed, the calls logged are those of a single sub-step.
  params[param::kSubStepMax] = 1;
  for (const auto& [entry3, calls] : cases) {
    params[param::kNewtonMax] = entry3;
    ASSERT_EQ(Run(KernelScript().Newton({}, true)), Ended::kWithMessage) << entry3;
    const auto newton = Calls(kKitNewton);
    ASSERT_EQ(static_cast<int>(newton.size()), calls) << entry3;
    for (int n = 0; n < calls; ++n) EXPECT_EQ(newton[n].Ni, n + 1);
    // Ni stays at the number of the last call made, not one past it.
    EXPECT_EQ(run.Var().Ni, calls);
  }
}

TEST_F(NewtonStep, ConvergenceInTheLastAllowedCallIsAccepted) {
  // Rounded up, 2.5 allows three calls, and the script converges on the third.
  params[param::kNewtonMax] = 2.5;
  record->Dft = 0.05;
  ASSERT_EQ(Run(KernelScript().Newton({true, true, false})), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(145));
  EXPECT_EQ(Count(kKitNewton), 3);
  // A doubled iB would mean that the third call had been taken for a failure.
  EXPECT_EQ(run.Var().iB, 1);
}

struct OkCase {
  int16_t ok;
  double ai, tp;  // branch values after the step; TV is 1, Ai 2 and TP 3 before
};

TEST_F(NewtonStep, TheComponentsStatusDecidesWhatTheBranchKeeps) {
  // TV 1, Ai 2 and TP 3 differ, so a result tells its source: status 1 puts TV into Ai, 2 puts Ai
  // into TP, 3 puts TV into TP, and 4 changes nothing.
  const OkCase cases[] = {{1, 1, 3}, {2, 2, 2}, {3, 2, 1}, {4, 2, 3}};
  for (const OkCase& c : cases) {
    // One branch gets two calls. The first returns the status under test, the second returns 4 and
    // so leaves its effect in place.
    KernelScript s = KernelScript().FuncOk({c.ok, 4});
    s.Data().WriteVm = 1;
    s.Data().VmBase = 1;
    Prepare(s, BranchesOnly(1, 1, 0));
    run.Ai[0] = 2;
    run.TP[0] = 3;
    port.stop = false;
    // Dft is 1e37 here, so the run ends by this stop, after one more display than the port already
    // holds.
    port.stopAfterDisplays = static_cast<int>(port.displays.size()) + 1;
    ASSERT_EQ(RunPrepared(), Ended::kStoppedAtSafePoint) << c.ok;
    EXPECT_EQ(run.TV[0], 1) << c.ok;
    EXPECT_EQ(run.Ai[0], c.ai) << c.ok;
    EXPECT_EQ(run.TP[0], c.tp) << c.ok;
    // ... and the accepted step is what was saved.
    EXPECT_EQ(run.TVp[0], 1) << c.ok;
    EXPECT_EQ(run.AV[0], c.ai) << c.ok;
    EXPECT_EQ(run.VTp[0], c.tp) << c.ok;
  }
}

TEST_F(NewtonStep, AnUnknownStatusEndsTheRunWithItsValue) {
  // Values on both sides of the known range 1 to 4, and the greatest that 16 bits hold.
  const std::pair<int16_t, const wchar_t*> cases[] = {
      {0, L"Return Ok error:0"}, {-3, L"Return Ok error:-3"}, {5, L"Return Ok error:5"},
      {32767, L"Return Ok error:32767"}};
  for (const auto& [ok, text] : cases) {
    ASSERT_EQ(Run(KernelScript().FuncOk({ok})), Ended::kWithMessage) << ok;
    EXPECT_EQ(run.s1, text);
    // The run ends at the first branch of pass 5; the others are not called.
    EXPECT_EQ(Count(kKitFuncCompo), 1);
  }
  EXPECT_TRUE(port.displays.empty());
}

TEST_F(NewtonStep, AFailedComponentNamesItsOperationAndKindAfterItsMessage) {
  // Branches: c 1 (kind 1234), c 2 (kind 1001), c 4 (kind 77).
  const LoopShape shape{.kinds = {9, 1234, 1001, 9, 77}};
  // The call index counts from 0 through both passes. Call 3 is the first of pass 6, back at
  // branch 0, hence operation 6 and kind 1234; the failing call is the last, so the count is the
  // index plus one.
  const std::tuple<int, const wchar_t*, int> cases[] = {
      {0, L"CalCompo error5-1234", 1},
      {2, L"CalCompo error5-77", 3},
      {3, L"CalCompo error6-1234", 4},
      {5, L"CalCompo error6-77", 6},
  };
  for (const auto& [call, text, calls] : cases) {
    // Cleared so that the last message checked below was written in this case.
    port.messages.clear();
    ASSERT_EQ(Run(KernelScript().FuncStep(call, true, 1, L"last words;"), shape),
              Ended::kWithMessage);
    EXPECT_EQ(run.s1, text);
    EXPECT_EQ(Count(kKitFuncCompo), calls);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back(), L"last words;") << "journaled before the end";
  }
}

TEST_F(NewtonStep, OnlyTheLastSubStepJournalsItsComponentsMessages) {
  params[param::kNewtonMax] = 1;
  record->Dft = 0.05;
  for (const bool journal : {true, false}) {
    params[param::kJournal] = journal ? 1.0 : 0.0;
    port.journalSwitch.clear();
    std::vector<bool> afterPasses;
    // Set anew in each round, as it holds a reference to that round's vector.
    port.onDisplay = [&](int) { afterPasses.push_back(record->ActivJournal); };
    // The failure at iB 1 brings two sub-steps at iB 2, so there is an earlier sub-step whose
    // messages must stay out of the journal.
    ASSERT_EQ(Run(KernelScript().Newton({true})), Ended::kWithMessage);
    ASSERT_EQ(port.journalSwitch.size(), 12u);  // 2 sub-steps x 2 passes x 3 branches
    for (size_t k = 0; k < 12; ++k)
      EXPECT_EQ(port.journalSwitch[k], journal && k >= 6) << journal << " " << k;
    // By the time of the display the switch is back at the user's setting.
    EXPECT_EQ(afterPasses, std::vector<bool>{journal});
    EXPECT_EQ(run.PtInter, journal);
  }
}

}  // namespace
