// When the loop reads the host's parameter block, and what it makes of values
// that are not finite or do not fit 32 bits.
#include <limits>

#include "module/texts.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

// Changes parameter entries before or during a run and checks from the logged Newton calls when
// each new value takes effect. The port's callbacks make the changes at known points: at a safe
// point, or when a component's messages are written. The later tests give entries values that
// cannot be rounded to 32 bits, remove one, or drive the sub-step count and the time sum out of
// range, and expect a RangeError instead of a normal end.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class Parameters : public LoopTest {};

TEST_F(Parameters, AmbientNewtonCountAndJournalAreReadAtEachDisplayStep) {
  params[param::kNewtonMax] = 1;
  record->Dft = 0.25;
  // Changed in the middle of the first display step: seen from the second.
  port.onMessages = [&] {
    params[param::kAmbient] = 30.0;
    params[param::kNewtonMax] = 2;
    params[param::kJournal] = 0.0;
  };
  // Calls 0 to 2 belong to step 1: a failure at iB 1, then two sub-steps at iB 2. Calls 3 and 4
  // are step 2, where a second iteration is now allowed.
  ASSERT_EQ(Run(KernelScript().Newton({true, false, false, true, false})), Ended::kWithMessage);
  const auto newton = Calls(kKitNewton);
  // Step 1: one call fails (Ni 1), two sub-steps converge; step 2: Ni is 2.
  ASSERT_EQ(newton.size(), 5u);
  EXPECT_EQ(newton[2].VTa, 20.0) << "still the first display step";
  EXPECT_EQ(newton[3].VTa, 30.0);
  EXPECT_EQ(newton[3].Ni, 1);
  EXPECT_EQ(newton[4].Ni, 2);
  // iB starts at 1 again in the new display step, although the step before ended at 2.
  EXPECT_EQ(newton[4].iB, 1);
  EXPECT_EQ(run.PtInter, false);
  EXPECT_EQ(port.journalSwitch.front(), false) << "an earlier sub-step";
  EXPECT_EQ(port.journalSwitch[6], true) << "the last sub-step of a journaling step";
  EXPECT_EQ(port.journalSwitch.back(), false);
}

TEST_F(Parameters, SubStepLimitAndAutoAreReadAtEachSubStep) {
  params[param::kNewtonMax] = 1;
  params[param::kSubStepMax] = 8;
  port.onMessages = [&] {
    params[param::kSubStepMax] = 1;
    params[param::kAuto] = 1.0;
  };
  // iB 2: the first sub-step converges, the second fails and would need 4.
  ASSERT_EQ(Run(KernelScript().Newton({true, false, true})), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(104));
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 3u);
  // This call's block was filled before the messages changed the entry, the next one's after.
  EXPECT_EQ(newton[1].Auto, 0);
  EXPECT_EQ(newton[2].Auto, 1);
  EXPECT_EQ(run.MaxPt, 1);
}

TEST_F(Parameters, PrecisionIsReadBeforeEverySolverCall) {
  params[param::kNewtonMax] = 3;
  record->Dft = 0.05;
  int calls = 0;
  // The entry gets a new value at each safe point, so VPci tells how many safe points came before
  // the call.
  port.onSafePoint = [&] { params[param::kPrecision] = ++calls; };
  ASSERT_EQ(Run(KernelScript().Newton({true, true, false})), Ended::kWithMessage);
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 3u);
  // Read when the block is filled, after the safe point of each call.
  EXPECT_EQ(newton[0].VPci, 1);
  EXPECT_EQ(newton[1].VPci, 2);
  EXPECT_EQ(newton[2].VPci, 3);
}

struct ValueCase {
  int entry;
  double value;
  Ended ended;
};

TEST_F(Parameters, ValuesThatAreNotFiniteOrBeyond32BitsAreRangeErrorsWhereRounded) {
  // 2147483647 is the greatest 32-bit value and passes; 2147483648 is one more and does not.
  const ValueCase cases[] = {
      {param::kNewtonMax, kNaN, Ended::kRangeError},
      {param::kNewtonMax, kInf, Ended::kRangeError},
      {param::kNewtonMax, -kInf, Ended::kRangeError},
      {param::kNewtonMax, 3e9, Ended::kRangeError},
      {param::kNewtonMax, -3e9, Ended::kRangeError},
      {param::kSubStepMax, kNaN, Ended::kRangeError},
      {param::kSubStepMax, kInf, Ended::kRangeError},
      {param::kSubStepMax, 2147483648.0, Ended::kRangeError},
      {param::kDisplaySpan, kNaN, Ended::kRangeError},
      {param::kDisplaySpan, kInf, Ended::kRangeError},
      {param::kDisplaySpan, -kInf, Ended::kRangeError},
      // Values handed on as they are, or only compared.
      {param::kAmbient, kNaN, Ended::kWithMessage},
      {param::kPrecision, kInf, Ended::kWithMessage},
      {param::kJournal, kNaN, Ended::kWithMessage},
      {param::kAuto, kNaN, Ended::kWithMessage},
      {param::kSolver, kNaN, Ended::kWithMessage},
      {param::kSubStepMax, 2147483647.0, Ended::kWithMessage},
  };
  for (const ValueCase& c : cases) {
    ParamBlock fresh;
    // All entries go back to their defaults first, so a bad value from one case cannot decide the
    // next.
    for (int k = 0; k < fresh.Length(); ++k) params[k] = fresh[k];
    params[c.entry] = c.value;
    record->Dft = 0.05;
    rangeError.clear();
    EXPECT_EQ(Run(script), c.ended) << c.entry << " = " << c.value;
    if (c.ended == Ended::kWithMessage) {
      EXPECT_EQ(run.s1, LoadText(145)) << c.entry;
    } else {
      EXPECT_FALSE(rangeError.empty());
    }
  }
}

TEST_F(Parameters, NaNLeavesTheJournalOffTheAutoFlagOnAndTheNewtonWay) {
  // NaN compares unequal to every number, so the side a flag falls on depends on how its test is
  // written: here the journal is off but Auto is on.
  params[param::kJournal] = kNaN;
  params[param::kAuto] = kNaN;
  params[param::kSolver] = kNaN;
  record->Dft = 0.05;
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  EXPECT_FALSE(run.PtInter);
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 1u);
  EXPECT_EQ(newton[0].Auto, 1);
  EXPECT_EQ(Count(kKitCalCirLin), 0);
}

TEST_F(Parameters, AMissingEntryOfTheBlockIsARangeError) {
  // Entries 0 to 18 remain. The solver entry is read before a way is chosen, so no Newton call is
  // made.
  params.Resize(19);  // no entry 19
  ASSERT_EQ(Run(script), Ended::kRangeError);
  EXPECT_EQ(Count(kKitNewton), 0);
}

TEST_F(Parameters, DoublingTheSubStepsBeyond32BitsIsARangeError) {
  params[param::kSubStepMax] = 2147483647.0;
  params[param::kNewtonMax] = 1;
  // The limit is the greatest 32-bit value, so iB cannot pass it; the doubling from 2^30 to 2^31
  // overflows first.
  ASSERT_EQ(Run(KernelScript().Newton({}, true)), Ended::kRangeError);
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 31u);  // iB 1, 2, 4 ... 2^30
  EXPECT_EQ(newton.back().iB, 1 << 30);
  EXPECT_DOUBLE_EQ(newton.back().T, 3.0 / 30 / (1 << 30));
}

TEST_F(Parameters, ATimeSumBeyondTheDoublesIsARangeError) {
  // Newton: the sub-step's Dxt + T; linear: the display's Dxt2 + Dt / 30.
  for (const auto& [solver, displays] : {std::pair{0.0, 0u}, std::pair{2.0, 1u}}) {
    params[param::kSolver] = solver;
    params[param::kDisplaySpan] = 3e307;  // display steps of 1e306 s
    port.displays.clear();
    Prepare(script);
    // 1.79e308 + 1e306 = 1.80e308, just above the greatest double of about 1.7977e308.
    record->Dxt2 = record->Dxt = 1.79e308;
    ASSERT_EQ(RunPrepared(), Ended::kRangeError) << solver;
    EXPECT_EQ(port.displays.size(), displays) << solver;
  }
}

}  // namespace
