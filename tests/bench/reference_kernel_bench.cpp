// What the reference kernel's Newton call costs as a circuit grows, beside
// one wait and release of its lock, side by side in one run. The dense
// system grows with the cube of the branches. Figures only.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/kit/bench_timing.h"
#include "engine/peer_entries.h"
#include "tests/reference/engine_harness.h"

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

template <class F>
double MicrosPerCall(int n, F&& f) {
  const auto start = BenchClock::now();
  for (int k = 0; k < n; ++k) f();
  return MicrosSince(start) / n;
}

}  // namespace

TEST(ReferenceKernelBench, NewtonCallAgainstTheLockRoundTrip) {
  HMODULE k = LoadLibraryW(L"Calvanor.dll");
  auto lock = reinterpret_cast<MathLockFn>(reinterpret_cast<void*>(GetProcAddress(k, "MathLock")));
  auto newton = reinterpret_cast<NewtonFn>(reinterpret_cast<void*>(GetProcAddress(k, "Newton")));
  ASSERT_TRUE(lock && newton);
  const HANDLE m = reinterpret_cast<HANDLE>(lock());
  const double lockUs = MicrosPerCall(2000, [&] {
    WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
  });
  std::printf("lock wait + release: %.1f us\n", lockUs);
  for (int rungs : {2, 8, 32, 64}) {
    EngineHarness h(Ladder(rungs));
    ASSERT_TRUE(h.Prepare()) << h.error;
    const int calls = rungs <= 8 ? 2000 : 50;
    bool open = false;
    const double us = MicrosPerCall(calls, [&] { open = newton(&h.FilledBlock()); });
    EXPECT_FALSE(open);  // a linear ladder converges at every call
    std::printf("Newton, %3d branches: %9.1f us per call = %7.1f lock round trips\n", h.Branches(),
                us, Ratio(us, lockUs));
  }
}
