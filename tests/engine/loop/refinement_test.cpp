// The two edges of refinement by doubling: iB may reach the limit of entry 4
// (only passing it ends the run), and a refinement after accepted sub-steps
// counts its own sub-steps from the first again.
#include <vector>

#include "module/texts.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

constexpr uint16_t kTextPointsReached = 104;  // "Number of points reached"
constexpr uint16_t kTextTimeReached = 145;    // "Time reached"

class Refinement : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    params[param::kNewtonMax] = 1;  // one Newton call a sub-step: a call is a sub-step
    record->Dft = 0.05;             // the run ends after its first display step
  }
  std::vector<int32_t> SubSteps() {
    std::vector<int32_t> iBs;
    for (const KitKernelCall& c : Calls(kKitNewton)) iBs.push_back(c.iB);
    return iBs;
  }
};

TEST_F(Refinement, SubStepsMayReachTheLimitOfEntryFour) {
  params[param::kSubStepMax] = 4;
  // iB 1 fails, iB 2 fails at its first sub-step, iB 4 (the limit) converges.
  ASSERT_EQ(Run(KernelScript().Newton({true, true})), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(kTextTimeReached))
      << "the run ends by time, not with \"" << LoadText(kTextPointsReached) << "\"";
  EXPECT_EQ(SubSteps(), (std::vector<int32_t>{1, 2, 4, 4, 4, 4}));
  ASSERT_EQ(port.displays.size(), 1u);
  EXPECT_DOUBLE_EQ(port.displays[0].dxt2, 0.1);
  EXPECT_EQ(run.Var().iB, 4);
}

TEST_F(Refinement, PassingTheLimitEndsTheRun) {
  params[param::kSubStepMax] = 3;
  ASSERT_EQ(Run(KernelScript().Newton({true, true})), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(kTextPointsReached));
  EXPECT_EQ(SubSteps(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(port.displays.empty());
}

TEST_F(Refinement, ARefinementAfterAnAcceptedSubStepCountsItsSubStepsAgain) {
  params[param::kSubStepMax] = 8;
  // iB 1 fails; at iB 2 the first sub-step is accepted and the second
  // fails; iB 4 then makes all four of its sub-steps from the step's start.
  ASSERT_EQ(Run(KernelScript().Newton({true, false, true})), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(kTextTimeReached));
  EXPECT_EQ(SubSteps(), (std::vector<int32_t>{1, 2, 2, 4, 4, 4, 4}));
  const auto newton = Calls(kKitNewton);
  ASSERT_EQ(newton.size(), 7u);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(newton[3 + k].Dxt, 0.025 * (k + 1)) << k;
  // Both passes over the three branches after each accepted sub-step: one at
  // iB 2, four at iB 4.
  EXPECT_EQ(Count(kKitFuncCompo), 5 * 2 * 3);
  ASSERT_EQ(port.displays.size(), 1u);
  EXPECT_DOUBLE_EQ(port.displays[0].dxt2, 0.1);
  EXPECT_EQ(run.i5, 4);
}

}  // namespace
