// Parameter entries that no host should send: each run ends or stops, the
// host goes on, and nothing outside the host's arrays is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "host/bench.h"
#include "tests/hostile/hostile_run.h"

namespace {

// The bad values, besides the finite ones in the table below. Each comparison with NaN is false,
// so a range test written as "less than" and one written as "not at least" treat it differently.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// How a run ends: by itself with a message (here the end time), quietly on a
// failed range check (the window keeps Power on), or not at all until Power
// off (a display step of zero or less never reaches the end time).
enum Ends { kByItself, kQuietly, kAtPowerOff };

// One run: entry is the index into the parameter block, value the number put there, ends the way
// the run must finish.
struct ParamCase {
  int entry;
  double value;
  Ends ends;
};

// The expected end depends on the entry as much as on the value: NaN in kAmbient still reaches the
// end time, while NaN in kDisplaySpan ends quietly. 1e-300 is above zero yet is expected to behave
// like a step of zero. 5e9 lies outside the 32-bit integer range, unlike the 0 and -1 beside it.
// 2.0 + 1e-15 is still a different double from 2.0.
const ParamCase kParamCases[] = {
    {param::kAmbient, kNaN, kByItself},         {param::kAmbient, kInf, kByItself},
    {param::kAmbient, -kInf, kByItself},        {param::kDisplaySpan, kNaN, kQuietly},
    {param::kDisplaySpan, kInf, kQuietly},      {param::kDisplaySpan, -kInf, kQuietly},
    {param::kDisplaySpan, 0.0, kAtPowerOff},    {param::kDisplaySpan, -3.0, kAtPowerOff},
    {param::kDisplaySpan, 1e-300, kAtPowerOff}, {param::kDisplaySpan, 1e300, kByItself},
    {param::kNewtonMax, kNaN, kQuietly},        {param::kNewtonMax, kInf, kQuietly},
    {param::kNewtonMax, -kInf, kQuietly},       {param::kNewtonMax, 0.0, kByItself},
    {param::kNewtonMax, -1.0, kByItself},       {param::kNewtonMax, 5e9, kQuietly},
    {param::kSubStepMax, kNaN, kQuietly},       {param::kSubStepMax, kInf, kQuietly},
    {param::kSubStepMax, -kInf, kQuietly},      {param::kSubStepMax, 0.0, kByItself},
    {param::kSubStepMax, -1.0, kByItself},      {param::kSubStepMax, 5e9, kQuietly},
    {param::kPrecision, kNaN, kByItself},       {param::kPrecision, -1.0, kByItself},
    {param::kJournal, kNaN, kByItself},         {param::kAuto, kNaN, kByItself},
    {param::kSolver, kNaN, kByItself},          {param::kSolver, kInf, kByItself},
    {param::kSolver, 2.0 + 1e-15, kByItself},   {param::kSolver, -2.0, kByItself},
};

// Reduces the observed end to one Ends value. byItself is tested first and so wins over quietly;
// with neither set, the run counts as stopped by Power off.
Ends EndOf(const HostileEnd& e) {
  return e.byItself ? kByItself : e.quietly ? kQuietly : kAtPowerOff;
}

class HostileParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(HostileParams, EndOrStopWithoutHarm) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const ParamCase c = GetParam();
  Bench bench;
  const int thermo = bench.StandardSetup();
  // The value goes in after StandardSetup and before PElectro, so the whole run sees it.
  bench.params[c.entry] = c.value;
  bench.PElectro();
  HostileEnd end;
  // A failed ASSERT leaves the test here, so end is read only after RunHostile has returned true.
  ASSERT_TRUE(RunHostile(bench, thermo, L"00:00:00:300000", &end, 2000));
  std::printf("[params] entry %d = %g: %s\n", c.entry, c.value, end.Text().c_str());
  EXPECT_EQ(EndOf(end), c.ends) << end.Text();
  if (end.byItself) {
    // rfind with position 0 tests for a prefix: the status has to begin with "End ".
    EXPECT_EQ(end.status0.rfind(L"End ", 0), 0u) << end.Text();
    // The journal entry must still end by itself, but the "Time reached" message is not demanded
    // of it.
    if (c.entry != param::kJournal) {
      EXPECT_TRUE(end.Says(L"Time reached")) << end.Text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileParams, ::testing::ValuesIn(kParamCases));

struct LengthCase {
  const char* name;
  int64_t length;
};

// A block of n entries has indexes 0 to n - 1, so 9 entries stop at index 8 and 19 entries at
// index 18, one short of entry 19.
const LengthCase kLengthCases[] = {
    {"null", 0}, {"one entry", 1}, {"short of 9", 9}, {"short of 19", 19}};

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
  // These cases carry no expected end of their own: each length must give the quiet one.
  EXPECT_TRUE(end.quietly) << "a failed range check ends the run quietly: " << end.Text();
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortParams, ::testing::ValuesIn(kLengthCases));

}  // namespace
