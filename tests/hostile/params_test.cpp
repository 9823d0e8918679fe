// Parameter entries that no host should send: each run ends or stops, the
// host goes on, and nothing outside the host's arrays is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "host/kit/bench.h"
#include "tests/hostile/hostile_run.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParamCase {
  int entry;
  double value;
};

const ParamCase kParamCases[] = {
    {param::kAmbient, kNaN},      {param::kAmbient, kInf},       {param::kAmbient, -kInf},
    {param::kDisplaySpan, kNaN},  {param::kDisplaySpan, kInf},   {param::kDisplaySpan, -kInf},
    {param::kDisplaySpan, 0.0},   {param::kDisplaySpan, -3.0},   {param::kDisplaySpan, 1e-300},
    {param::kDisplaySpan, 1e300}, {param::kNewtonMax, kNaN},     {param::kNewtonMax, kInf},
    {param::kNewtonMax, -kInf},   {param::kNewtonMax, 0.0},      {param::kNewtonMax, -1.0},
    {param::kNewtonMax, 5e9},     {param::kSubStepMax, kNaN},    {param::kSubStepMax, kInf},
    {param::kSubStepMax, -kInf},  {param::kSubStepMax, 0.0},     {param::kSubStepMax, -1.0},
    {param::kSubStepMax, 5e9},    {param::kPrecision, kNaN},     {param::kPrecision, -1.0},
    {param::kJournal, kNaN},      {param::kAuto, kNaN},          {param::kSolver, kNaN},
    {param::kSolver, kInf},       {param::kSolver, 2.0 + 1e-15}, {param::kSolver, -2.0},
};

class HostileParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(HostileParams, EndOrStopWithoutHarm) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const ParamCase c = GetParam();
  Bench bench;
  const int thermo = bench.StandardSetup();
  bench.params[c.entry] = c.value;
  bench.PElectro();
  HostileEnd end;
  ASSERT_TRUE(RunHostile(bench, thermo, L"00:00:00:300000", &end, 2000));
  std::printf("[params] entry %d = %g: %s\n", c.entry, c.value, end.Text().c_str());
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileParams, ::testing::ValuesIn(kParamCases));

struct LengthCase {
  const char* name;
  int64_t length;
};

const LengthCase kLengthCases[] = {{"null", 0}, {"one entry", 1}, {"short of 9", 9},
                                   {"short of 19", 19}};

class ShortParams : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ShortParams, EndOrStopWithoutHarm) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const LengthCase c = GetParam();
  Bench bench;
  const int thermo = bench.StandardSetup();
  bench.params.Resize(c.length);
  bench.PElectro();
  HostileEnd end;
  ASSERT_TRUE(RunHostile(bench, thermo, L"00:00:00:300000", &end, 2000));
  std::printf("[params] block %s (%lld entries): %s\n", c.name, static_cast<long long>(c.length),
              end.Text().c_str());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortParams, ::testing::ValuesIn(kLengthCases));

}  // namespace
