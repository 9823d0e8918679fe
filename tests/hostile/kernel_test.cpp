// Kernels that answer out of their contract: Ok out of range, Ano left full
// or unterminated, Newton never converging, no usable lock. Each run gets the
// end its contract names, or stops at Power off, and the host goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/bench.h"
#include "tests/hostile/hostile_run.h"

namespace {

constexpr const wchar_t* kLockFailed = L"! Error wait MathLock";

struct KernelCase {
  const char* name;
  std::function<void(KernelScript&)> script;
  const wchar_t* says;  // the run's end message, null when none is named
  bool linear = false;
};

const KernelCase kKernelCases[] = {
    {"Ok 0", [](KernelScript& k) { k.FuncOk({}, 0); }, L"Return Ok error:0"},
    {"Ok 5", [](KernelScript& k) { k.FuncOk({}, 5); }, L"Return Ok error:5"},
    {"Ok -1", [](KernelScript& k) { k.FuncOk({}, -1); }, L"Return Ok error:-1"},
    {"Ok 32767", [](KernelScript& k) { k.FuncOk({}, 32767); }, L"Return Ok error:32767"},
    {"Ok -32768", [](KernelScript& k) { k.FuncOk({}, -32768); }, L"Return Ok error:-32768"},
    {"Newton never converges", [](KernelScript& k) { k.Newton({}, true); },
     L"Number of points reached"},
    {"Ano unterminated", [](KernelScript& k) { k.Data().AnoFill = kKitAnoUnterminated; },
     L"Time reached"},
    {"Ano full of pieces", [](KernelScript& k) { k.Data().AnoFill = kKitAnoFullOfPieces; },
     L"Time reached"},
    // A lock that cannot be waited for would fail every step: the run says so.
    {"no lock", [](KernelScript& k) { k.Data().LockMode = kKitLockNull; }, kLockFailed},
    {"invalid lock", [](KernelScript& k) { k.Data().LockMode = kKitLockInvalid; }, kLockFailed},
    {"no lock, linear", [](KernelScript& k) { k.Data().LockMode = kKitLockNull; }, kLockFailed,
     true},
};

class HostileKernel : public ::testing::TestWithParam<KernelCase> {};

TEST_P(HostileKernel, EndsAsNamedWithoutHarm) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const KernelCase& c = GetParam();
  Bench bench;
  const int thermo = bench.StandardSetup();
  if (c.linear) bench.params[param::kSolver] = 2.0;
  KernelScript k;
  c.script(k);
  ASSERT_TRUE(bench.Script(LoadedKernel(), k));
  bench.PElectro();
  HostileEnd end;
  ASSERT_TRUE(RunHostile(bench, thermo, L"00:00:00:300000", &end, 8000)) << c.name;
  std::printf("[kernel] %s: %s\n", c.name, end.Text().c_str());
  if (c.says) {
    EXPECT_TRUE(end.byItself) << c.name;
    EXPECT_TRUE(end.Says(c.says)) << c.name << ": " << end.Text();
  }
  for (const auto& p : end.points) EXPECT_LE(p.size(), 5200u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileKernel, ::testing::ValuesIn(kKernelCases), CaseName());

}  // namespace
