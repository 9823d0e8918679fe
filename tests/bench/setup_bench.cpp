// Solver set-up of a large circuit against simply writing its arrays once:
// the same rows and vectors allocated and every element written. The
// executable is its own kernel, so that only set-up is timed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/bench_timing.h"
#include "tests/engine/setup/setup_fixture.h"

extern "C" __declspec(dllexport) bool CycMat(PTA, int32_t, int32_t, PTA, int32_t) { return false; }
extern "C" __declspec(dllexport) uint64_t MathLock() {
  static HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
  return reinterpret_cast<uint64_t>(h);
}

namespace {

double TimeSetUp(int B) {
  NumberedRun n(Ring(B), B - 1);
  const auto t0 = BenchClock::now();
  const PhaseEnd end = n.SetUp();
  const double ms = MillisSince(t0);
  EXPECT_EQ(end, PhaseEnd::kGoOn) << Narrow(n.R().s1);
  EXPECT_EQ(n.R().TA.Rows(), B);
  EXPECT_EQ(n.R().TA.At(B - 1, 0), 1.0);
  return ms;  // the arrays are freed outside the timing
}

// Every array of set-up, B branches, l = B - 1, allocated and written once.
double TimeWriteOnce(int B, uint16_t schematic) {
  const size_t b = static_cast<size_t>(B);
  std::vector<std::pair<size_t, size_t>> shapes;  // (arrays, elements each)
  shapes.push_back({b, b});      // TA rows
  shapes.push_back({b, 1});      // TC rows
  shapes.push_back({3, b});      // the row tables of TA and TC, TAdr
  shapes.push_back({9, b});      // TV ... Ai, TP, VTp
  shapes.push_back({2, schematic + 1u});  // TP2, VTp2
  std::vector<double*> blocks;
  const auto t0 = BenchClock::now();
  for (const auto& [count, n] : shapes) {
    for (size_t k = 0; k < count; ++k) {
      auto* p = static_cast<double*>(std::malloc(n * sizeof(double) + 32));
      std::fill_n(p, n + 4, 0.0);
      blocks.push_back(p);
    }
  }
  const double ms = MillisSince(t0);
  double sum = 0;
  for (double* p : blocks) {
    sum += p[0];
    std::free(p);
  }
  EXPECT_EQ(sum, 0.0);
  return ms;
}

TEST(SetupBench, SetUpAgainstWritingTheArraysOnce) {
  module::SetKernelLib(GetModuleHandleW(nullptr));
  for (const int B : {1000, 10000}) {
    const int rounds = B >= 10000 ? 3 : 10;
    std::vector<double> setUp, once;
    for (int r = 0; r < rounds; ++r) {
      setUp.push_back(TimeSetUp(B));
      once.push_back(TimeWriteOnce(B, 3));
    }
    const double s = *std::min_element(setUp.begin(), setUp.end());
    const double w = *std::min_element(once.begin(), once.end());
    std::printf("%5d branches (TA %.0f MB): set-up %8.2f ms, writing once %8.2f ms, ratio %.2f"
                " (best of %d)\n",
                B, static_cast<double>(B) * B * 8 / 1e6, s, w, Ratio(s, w), rounds);
  }
  module::SetKernelLib(nullptr);
}

}  // namespace
