// What the reference kernel costs: per display step on the heater and the
// RC example, and per Newton call as a circuit grows, beside one wait and
// release of its lock; side by side in one run. Figures only. The scheme
// before the kernel's own error control was last measured beside this one
// at 25f0a7e; its figures stand in sim/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bench_timing.h"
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

struct KernelRun {
  double secondsPerStep = 0;  // in Newton and FuncCompo
  int newtonCalls = 0, readings = 0;
  std::vector<HarnessReading> r;
};

// Best of `repeats` runs of the reference kernel and components.
KernelRun RunKernel(const Netlist& net, int repeats) {
  KernelRun best;
  for (int k = 0; k < repeats; ++k) {
    EngineHarness h(net);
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

}  // namespace

TEST(ReferenceKernelBench, DisplayStepOfTheExamples) {
  for (const char* example : {"heater.cir", "rc.cir"}) {
    std::string e;
    const Netlist net = ExampleNetlist(example, &e);
    ASSERT_EQ(e, "");
    const KernelRun present = RunKernel(net, 6);
    ASSERT_GT(present.readings, 0);
    std::printf("%-10s kernel per display step: %7.1f us (%d Newton calls, %d readings)\n",
                example, present.secondsPerStep * 1e6, present.newtonCalls, present.readings);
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
