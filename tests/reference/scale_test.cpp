// Generated netlists of many self-heating resistors (scripts/scale_netlist.py)
// through Pradelin.dll with the sparse reference kernel, against ngspice:
// a mesh of 10,000 to "Time reached" on its first display steps, a mesh of
// 1,000 over ten display steps; each within half a percent of the rise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/text.h"
#include "tests/reference/reference_files.h"
#include "tests/reference/scale_run.h"

namespace {

// Each case's own wait, well inside the executable's timeout for both: a
// run that hangs ends with its report.
constexpr int kRunMs = 240000;

void FollowsNgspice(const std::string& name, size_t steps) {
  const ScaleRun r = RunThroughTheDll(Widen(ScaleFile(name + ".cir")), kRunMs);
  ASSERT_TRUE(r.ended) << r.report;
  EXPECT_EQ(r.message.rfind(L"Time reached ", 0), 0u) << Narrow(r.message) << "\n" << r.report;
  ASSERT_EQ(r.readings.size(), steps) << r.report;
  const auto oracle = ReadPairs(ScaleFile(name + ".tran"));
  ASSERT_GT(oracle.size(), steps);
  std::string e;
  const double worst = WorstDeviation(r.readings, oracle, &e);
  ASSERT_EQ(e, "");
  std::printf("%s (%d components): largest deviation %.4f %% of the rise; per display step "
              "kernel %.1f ms, the rest of the run %.1f ms\n",
              name.c_str(), r.components, worst * 100, r.KernelPerStep() * 1e3,
              r.ThermometerPerStep() * 1e3);
  EXPECT_LT(worst, 0.005);
}

}  // namespace

TEST(AtScale, TenThousandComponentsReachTheirTimeOnNgspice) { FollowsNgspice("mesh10000", 3); }

TEST(AtScale, AThousandInAMeshFollowNgspiceOverTenSteps) { FollowsNgspice("mesh1000long", 10); }
