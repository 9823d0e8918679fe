// The linear way (parameter entry 19 = 2.0): one CalCirLin call per display
// step, no sub-steps, no FuncCompo pass, nothing saved.
#include "module/texts.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

// Runs the time loop with the solver entry at 2.0 and reads the kernel's call log to see what this
// way does. Values go from the kernel into TV and AV and Ai follows AV, while the saved arrays
// stay untouched, so the display keeps its old temperature. The last test switches the entry
// between display steps.
class LinearStep : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    params[param::kSolver] = 2.0;
  }
};

TEST_F(LinearStep, OnlyCalCirLinIsCalledAndTheReadingFromBeforeIsShown) {
  record->Dft = 0.35;
  run.BlkPar.Ni = 77;  // the linear way leaves it as it is
  // The kernel writes the thermometer's TP2; the window shows VTp2, which
  // only an accepted Newton step saves.
  ASSERT_EQ(Run(KernelScript().Temperature(2, 40.0, 1.0)), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(145));
  const auto lin = Calls(kKitCalCirLin);
  ASSERT_EQ(lin.size(), 3u);
  for (const KitKernelCall& c : lin) {
    EXPECT_EQ(c.Block, reinterpret_cast<uint64_t>(&run.BlkPar));
    EXPECT_EQ(c.LinInt, -1);
    EXPECT_EQ(c.LinDouble, 0.0);
    EXPECT_EQ(c.Err, 1);
    EXPECT_EQ(c.Auto, 0);
    EXPECT_EQ(c.Ni, 77);
    EXPECT_EQ(c.iB, 1);
    EXPECT_DOUBLE_EQ(c.T, 0.1);
    EXPECT_EQ(c.j, 2);
    EXPECT_EQ(c.Termine, reinterpret_cast<uint64_t>(port.StopFlag()));
  }
  EXPECT_EQ(Count(kKitNewton), 0);
  EXPECT_EQ(Count(kKitFuncCompo), 0);
  EXPECT_TRUE(port.messages.empty());
  ASSERT_EQ(port.displays.size(), 3u);
  for (const auto& d : port.displays) EXPECT_EQ(d.celsius, 20.0);
  EXPECT_EQ(run.TP2[2], 42.0);
}

struct LinearCase {
  int32_t result;
  bool zeroed;
};

TEST_F(LinearStep, SuccessTakesAiFromAmAndFailureZeroesVmAndAm) {
  // Zero is success; a positive and a negative result both count as failure.
  for (const LinearCase c : {LinearCase{0, false}, LinearCase{3, true}, LinearCase{-1, true}}) {
    KernelScript s = KernelScript().CalCirLin({c.result});
    // Nonzero values for the kernel to write, TV[b] = 5 + b and AV[b] = 10 + b, so that a kept
    // result differs from a zeroed one.
    s.Data().WriteVm = s.Data().WriteAm = 1;
    s.Data().VmBase = 5;
    s.Data().AmBase = 10;
    Prepare(s);
    port.stop = false;
    // Displays of earlier cases stay in the port, so the stop comes one past their number: at 1,
    // 2, then 3.
    port.stopAfterDisplays = static_cast<int>(port.displays.size()) + 1;
    ASSERT_EQ(RunPrepared(), Ended::kStoppedAtSafePoint) << c.result;
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(run.TV[b], c.zeroed ? 0 : 5 + b) << c.result;
      EXPECT_EQ(run.AV[b], c.zeroed ? 0 : 10 + b) << c.result;
      EXPECT_EQ(run.Ai[b], run.AV[b]) << c.result;
      EXPECT_EQ(run.TVp[b], 0) << "nothing saved";
    }
    EXPECT_EQ(port.displays.back().dxt2, 0.1) << "a failed step is still displayed";
  }
}

TEST_F(LinearStep, TheWayIsChosenAgainAtEveryDisplayStep) {
  record->Dft = 0.35;
  params[param::kSolver] = 0.0;
  // After display 1 the entry becomes 2.0 and after display 2 it is 0.0 again, so only the middle
  // step is linear.
  port.onDisplay = [&](int n) { params[param::kSolver] = n == 1 ? 2.0 : 0.0; };
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  std::vector<int32_t> order;
  for (const KitKernelCall& c : kernel->Calls())
    if (c.Entry != kKitFuncCompo) order.push_back(c.Entry);
  EXPECT_EQ(order, (std::vector<int32_t>{kKitNewton, kKitCalCirLin, kKitNewton}));
  // 2 Newton steps x 2 passes x 3 branches; the linear step adds none.
  EXPECT_EQ(Count(kKitFuncCompo), 12);
}

}  // namespace
