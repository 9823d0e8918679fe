// Generated netlists of many self-heating resistors (scripts/scale_netlist.py)
// through Pradelin.dll with the sparse reference kernel, against ngspice:
// a mesh of 10,000 to "Time reached" on its first display steps, a mesh of
// 1,000 over ten display steps; each within half a percent of the rise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/kit/text.h"
#include "tests/reference/reference_files.h"
#include "tests/reference/scale_run.h"

namespace {

std::string ScaleFile(const std::string& name) {
  return std::string(PRADELIN_SCALE_DIR) + "/" + name;
}

void FollowsNgspice(const std::string& name, size_t steps) {
  const std::string path = ScaleFile(name + ".cir");
  const ScaleRun r = RunThroughTheDll(std::wstring(path.begin(), path.end()), 600000);
  ASSERT_TRUE(r.ended) << r.report;
  EXPECT_EQ(r.message.rfind(L"Time reached ", 0), 0u) << Narrow(r.message) << "\n" << r.report;
  ASSERT_EQ(r.readings.size(), steps) << r.report;
  const auto oracle = ReadPairs(ScaleFile(name + ".tran"));
  ASSERT_GT(oracle.size(), steps);
  double worst = 0;
  for (const NetReading& x : r.readings) {
    // The oracle has a row per display step from 0.
    const double step = std::stod(oracle[1].first);
    const size_t k = static_cast<size_t>(std::llround(x.time / step));
    ASSERT_LT(k, oracle.size());
    ASSERT_NEAR(std::stod(oracle[k].first), x.time, 1e-6);
    const double rise = std::fmax(std::fabs(oracle[k].second - 20), 1e-3);
    worst = std::fmax(worst, std::fabs(x.celsius - oracle[k].second) / rise);
  }
  std::printf("%s (%d components): largest deviation %.4f %% of the rise; per display step "
              "kernel %.1f ms, the rest of the run %.1f ms\n",
              name.c_str(), r.components, worst * 100, r.KernelPerStep() * 1e3,
              r.ThermometerPerStep() * 1e3);
  EXPECT_LT(worst, 0.005);
}

}  // namespace

TEST(AtScale, TenThousandComponentsReachTheirTimeOnNgspice) { FollowsNgspice("mesh10000", 3); }

TEST(AtScale, AThousandInAMeshFollowNgspiceOverTenSteps) { FollowsNgspice("mesh1000long", 10); }
