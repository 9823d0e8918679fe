// What the reference kernel costs: per display step on the heater and the
// RC example against the previous scheme (one integration step per sub-step,
// kept in tests/bench/previous_scheme), and per Newton call as a circuit
// grows, beside one wait and release of its lock; side by side in one run.
// Figures only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/kit/bench_timing.h"
#include "engine/peer_entries.h"
#include "tests/reference/engine_harness.h"
#include "tests/reference/reference_files.h"

namespace {

// A ladder: source, then `rungs` sections of a series and a shunt resistor.
Netlist Ladder(int rungs) {
  std::string t = "V1 n0 0 10\n";
  for (int k = 1; k <= rungs; ++k) {
    t += "R" + std::to_string(2 * k - 1) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 100\n";
    t += "R" + std::to_string(2 * k) + " n" + std::to_string(k) + " 0 1k\n";
  }
  t += ".thermometer TH1 R1\n.end\n";
  NetlistRead r = ParseNetlist(t);
  EXPECT_EQ(r.error, "");
  return r.net;
}

struct SchemeRun {
  double secondsPerStep = 0;  // in Newton and FuncCompo
  int newtonCalls = 0, readings = 0;
  std::vector<HarnessReading> r;
};

SchemeRun RunScheme(const Netlist& net, const std::wstring& prefix, int repeats) {
  SchemeRun best;
  for (int k = 0; k < repeats; ++k) {
    EngineHarness h(net, prefix);
    if (!h.Prepare()) {
      ADD_FAILURE() << h.error;
      return best;
    }
    std::vector<HarnessReading> r;
    EXPECT_TRUE(h.Run(net.endTime, &r)) << h.error;
    const double per = h.kernelSeconds / static_cast<double>(std::max<size_t>(r.size(), 1));
    if (k == 0 || per < best.secondsPerStep) best = {per, h.newtonCalls, static_cast<int>(r.size()), r};
  }
  return best;
}

// Largest difference between two runs' readings, as a share of the largest rise.
double Apart(const std::vector<HarnessReading>& a, const std::vector<HarnessReading>& b) {
  double worst = 0, peak = 0;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    worst = std::fmax(worst, std::fabs(a[k].celsius - b[k].celsius));
    peak = std::fmax(peak, std::fabs(b[k].celsius - 20));
  }
  return worst / peak;
}

}  // namespace

TEST(ReferenceKernelBench, DisplayStepAgainstThePreviousScheme) {
  for (const char* example : {"heater.cir", "rc.cir"}) {
    std::string e;
    const Netlist net = ExampleNetlist(example, &e);
    ASSERT_EQ(e, "");
    // Alternating, best of six each: both see the same machine.
    const SchemeRun previous = RunScheme(net, L"prev_", 3);
    const SchemeRun present1 = RunScheme(net, L"", 3);
    const SchemeRun previous2 = RunScheme(net, L"prev_", 3);
    const SchemeRun present2 = RunScheme(net, L"", 3);
    const double prevPer = std::fmin(previous.secondsPerStep, previous2.secondsPerStep);
    const SchemeRun& present =
        present2.secondsPerStep < present1.secondsPerStep ? present2 : present1;
    ASSERT_EQ(present.readings, previous.readings);
    std::printf("%-10s kernel per display step: previous %7.1f us (%d Newton calls), present "
                "%7.1f us (%d Newton calls): ratio %.2f; previous apart from present by %.4f %% "
                "of the peak rise\n",
                example, prevPer * 1e6, previous.newtonCalls, present.secondsPerStep * 1e6,
                present.newtonCalls, Ratio(present.secondsPerStep * 1e6, prevPer * 1e6),
                Apart(previous.r, present.r) * 100);
  }
}

TEST(ReferenceKernelBench, NewtonCallAgainstTheLockRoundTrip) {
  HMODULE k = LoadLibraryW(L"Calvanor.dll");
  auto lock = reinterpret_cast<MathLockFn>(reinterpret_cast<void*>(GetProcAddress(k, "MathLock")));
  auto newton = reinterpret_cast<NewtonFn>(reinterpret_cast<void*>(GetProcAddress(k, "Newton")));
  ASSERT_TRUE(lock && newton);
  const HANDLE m = reinterpret_cast<HANDLE>(lock());
  BenchLockWaits waits;
  const double lockUs = MicrosPerCall(2000, [&](int) {
    if (waits.Take(m)) ReleaseMutex(m);
  });
  ASSERT_EQ(waits.Missed(), 0) << "the kernel lock was not obtained";
  std::printf("lock wait + release: %.1f us\n", lockUs);
  for (int rungs : {2, 8, 32, 64}) {
    EngineHarness h(Ladder(rungs));
    ASSERT_TRUE(h.Prepare()) << h.error;
    const int calls = rungs <= 8 ? 2000 : 50;
    bool open = false;
    const double us = MicrosPerCall(calls, [&](int) { open = newton(&h.FilledBlock()); });
    EXPECT_FALSE(open);  // a linear ladder converges at every call
    std::printf("Newton, %3d branches: %9.1f us per call = %7.1f lock round trips\n", h.Branches(),
                us, Ratio(us, lockUs));
  }
}
