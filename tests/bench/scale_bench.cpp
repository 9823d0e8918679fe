// The reference kernel at scale, through Pradelin.dll: meshes and ladders of
// 1,000, 4,000 and 10,000 self-heating resistors written by
// scripts/scale_netlist.py. Per display step of the same run, the kernel's
// own time beside the thermometer's work (everything else the run took: its
// FuncCompo calls under the lock, its display send, its saves); the time per
// Newton call and its exponent over the sizes; ngspice's time per time point
// on the same netlist beside it. Figures only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/text.h"
#include "tests/reference/scale_run.h"

namespace {

// ngspice's seconds per transient time point, from the scale oracle.
double NgspicePerPoint(const std::string& name) {
  std::ifstream in(ScaleFile(name + ".cost"));
  std::string key;
  double v = -1;
  in >> key >> v;
  return key == "seconds_per_point" ? v : -1;
}

// Least-squares slope of log t over log n.
double Exponent(const std::vector<double>& n, const std::vector<double>& t) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double m = static_cast<double>(n.size());
  for (size_t k = 0; k < n.size(); ++k) {
    const double x = std::log(n[k]), y = std::log(t[k]);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

}  // namespace

TEST(ScaleBench, KernelBesideTheThermometerAndNgspice) {
  std::printf("%-12s %9s %12s %12s %7s %11s %8s %8s %12s\n", "netlist", "components",
              "kernel/step", "thermo/step", "ratio", "Newton call", "factor.", "steps",
              "ngspice/pt");
  for (const char* shape : {"mesh", "ladder"}) {
    std::vector<double> sizes, perCall;
    for (int n : {1000, 4000, 10000}) {
      const std::string name = std::string(shape) + std::to_string(n);
      const ScaleRun r = RunThroughTheDll(Widen(ScaleFile(name + ".cir")), 600000);
      ASSERT_TRUE(r.ended) << name << ": " << r.report;
      EXPECT_EQ(r.message.rfind(L"Time reached ", 0), 0u) << Narrow(r.message);
      ASSERT_GE(r.ledger.size(), 2u) << name;
      sizes.push_back(n);
      perCall.push_back(r.NewtonPerCall());
      const double ng = NgspicePerPoint(name);
      std::printf("%-12s %9d %10.1f ms %10.1f ms %7.2f %8.1f ms %8.1f %8.1f %9.1f ms\n",
                  name.c_str(), r.components, r.KernelPerStep() * 1e3,
                  r.ThermometerPerStep() * 1e3, r.KernelPerStep() / r.ThermometerPerStep(),
                  r.NewtonPerCall() * 1e3, r.FactorisationsPerStep(), r.InternalStepsPerStep(),
                  ng > 0 ? ng * 1e3 : -1.0);
    }
    std::printf("%s: Newton call time grows as components^%.2f over 1,000 / 4,000 / 10,000\n",
                shape, Exponent(sizes, perCall));
  }
}
