// A stop request (Power off) seen by the loop: at its test points it returns
// quietly, at a safe point it throws RunStopped; either way nothing follows.
#include "tests/engine/loop/loop_fixture.h"

namespace {

class StopRequest : public LoopTest {};

struct StopCase {
  const char* name;
  bool linear;
  bool converging;
  KitKernelEntry during;  // the stop arrives during this entry's call ...
  int call;               // ... number `call` (from 1)
  Ended ended;
  int newton, calCirLin, funcCompo, displays;
};

TEST_F(StopRequest, IsSeenAtTheNextTestOrSafePointAndEndsTheRunThere) {
  const StopCase cases[] = {
      // After a Newton call that did not converge: the test point right there.
      {"not converged", false, false, kKitNewton, 1, Ended::kQuietly, 1, 0, 0, 0},
      {"not converged, third", false, false, kKitNewton, 3, Ended::kQuietly, 3, 0, 0, 0},
      // A converged call goes on to the passes, whose safe point sees it.
      {"converged", false, true, kKitNewton, 1, Ended::kStoppedAtSafePoint, 1, 0, 0, 0},
      {"mid pass", false, true, kKitFuncCompo, 2, Ended::kStoppedAtSafePoint, 1, 0, 2, 0},
      // After the last pass: the test before the display message.
      {"last pass", false, true, kKitFuncCompo, 6, Ended::kQuietly, 1, 0, 6, 0},
      {"second step", false, true, kKitFuncCompo, 12, Ended::kQuietly, 2, 0, 12, 1},
      {"linear", true, true, kKitCalCirLin, 1, Ended::kQuietly, 0, 1, 0, 0},
      {"linear, later", true, true, kKitCalCirLin, 4, Ended::kQuietly, 0, 4, 0, 3},
  };
  for (const StopCase& c : cases) {
    params[param::kSolver] = c.linear ? 2.0 : 0.0;
    port.stop = false;
    port.displays.clear();
    port.stopWhen = [&] { return Count(c.during) >= c.call; };
    EXPECT_EQ(Run(KernelScript().Newton({}, !c.converging)), c.ended) << c.name;
    EXPECT_EQ(Count(kKitNewton), c.newton) << c.name;
    EXPECT_EQ(Count(kKitCalCirLin), c.calCirLin) << c.name;
    EXPECT_EQ(Count(kKitFuncCompo), c.funcCompo) << c.name;
    EXPECT_EQ(static_cast<int>(port.displays.size()), c.displays) << c.name;
    EXPECT_TRUE(run.s1.empty()) << c.name;
    EXPECT_TRUE(port.statuses.empty()) << c.name;
  }
}

TEST_F(StopRequest, WhileNewtonConvergesAtOnceNoFurtherDisplayFollows) {
  port.stopAfterDisplays = 2;
  ASSERT_EQ(Run(script), Ended::kStoppedAtSafePoint);
  EXPECT_EQ(port.displays.size(), 2u);
  EXPECT_EQ(Count(kKitNewton), 2);
  EXPECT_EQ(Count(kKitFuncCompo), 12);
  EXPECT_TRUE(run.s1.empty());
}

TEST_F(StopRequest, TheKernelReadsTheSameFlagThroughTheBlock) {
  port.stopWhen = [&] { return Count(kKitNewton) >= 1; };
  ASSERT_EQ(Run(KernelScript().Newton({}, true)), Ended::kQuietly);
  EXPECT_EQ(run.BlkPar.Termine, port.StopFlag());
  EXPECT_EQ(*run.BlkPar.Termine, false) << "the flag is the port's own, not a copy";
  port.stop = true;
  EXPECT_EQ(*run.BlkPar.Termine, true);
}

}  // namespace
