// The one scale of every wait: read from the environment, and a wait on a
// run that never ends still fails, with its message, at its scaled bound.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "host/bench.h"
#include "host/env_number.h"
#include "host/pump.h"
#include "host/wait_scale.h"
#include "module/host_messages.h"

namespace {

// Sets an environment variable for one scope and puts back what was there.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    char old[256];
    const DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
    if (n > 0 && n < sizeof old) old_ = std::string(old, n);
    SetEnvironmentVariableA(name, value);
  }
  ~EnvSetting() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

constexpr const char* kProbe = "PRADELIN_KIT_ENV_PROBE";

struct NumberCase {
  const char* text;  // null: unset
  double expected;
};

const NumberCase kNumberCases[] = {
    {nullptr, 7.5}, {"", 7.5},     {"  ", 7.5},     {"2.5", 2.5},   {" 4 ", 4.0},
    {"1e3", 1000},  {"-2", -2.0},  {"abc", 7.5},    {"3x", 7.5},    {"inf", 7.5},
    {"nan", 7.5},   {"1e999", 7.5}, {"0", 0.0},     {"0x10", 16},   {"many", 7.5},
};

TEST(EnvNumber, ReadsWholeFiniteNumbersAndFallsBackOtherwise) {
  for (const NumberCase& c : kNumberCases) {
    EnvSetting set(kProbe, c.text);
    EXPECT_EQ(EnvNumber(kProbe, 7.5), c.expected) << (c.text ? c.text : "(unset)");
  }
}

struct ScaleCase {
  const char* text;
  double scale;
  int ms150;  // ScaledMs(150)
};

const ScaleCase kScaleCases[] = {
    {nullptr, kDefaultWaitScale, 450}, {"2", 2.0, 300},   {"0.5", 0.5, 75},
    {"1.01", 1.01, 152},               {"0", kDefaultWaitScale, 450},
    {"-1", kDefaultWaitScale, 450},    {"slow", kDefaultWaitScale, 450},
    {"5000", kDefaultWaitScale, 450},
};

TEST(WaitScale, FollowsTheEnvironmentWithinItsRange) {
  for (const ScaleCase& c : kScaleCases) {
    EnvSetting set("PRADELIN_WAIT_SCALE", c.text);
    const std::string label = c.text ? c.text : "(unset)";
    EXPECT_EQ(WaitScale(), c.scale) << label;
    EXPECT_EQ(ScaledMs(150), c.ms150) << label;
    EXPECT_EQ(ScaledMs(0), 0) << label;
    EXPECT_EQ(ScaledMs(-5), 0) << label;
  }
  EnvSetting set("PRADELIN_WAIT_SCALE", "1000");
  EXPECT_EQ(ScaledMs(1 << 30), 24 * 3600 * 1000) << "at most a day";
  EXPECT_EQ(ScaledText(5), "5000 ms (5 ms x wait scale 1000)");
}

// The elapsed time of a failed wait: at its scaled bound, and ended then, not
// at some later limit; the margin is wide for a busy machine.
void ExpectFailedAtBound(ULONGLONG took, int nominal) {
  EXPECT_GE(took, static_cast<ULONGLONG>(ScaledMs(nominal)));
  EXPECT_LT(took, static_cast<ULONGLONG>(ScaledMs(nominal) + ScaledMs(5000)));
}

TEST(ScaledWait, ARunThatNeverEndsFailsAtTheScaledBoundWithItsMessage) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  EnvSetting scale("PRADELIN_WAIT_SCALE", "2");
  Bench b;
  const int th = b.StandardSetup();
  b.PElectro();
  ThermoWindow w;
  ASSERT_TRUE(b.Open(static_cast<uint16_t>(th), &w));
  ASSERT_TRUE(b.PowerOn(w));  // no end time: the run goes on until Power off
  const ULONGLONG t0 = GetTickCount64();
  const Wait ended = b.host.WaitForMessage(WM_HOST_RUNSTATE, 0, 300);
  const ULONGLONG took = GetTickCount64() - t0;
  EXPECT_FALSE(ended.ok) << "the scale turned a run that never ends into a pass";
  ExpectFailedAtBound(took, 300);
  EXPECT_NE(ended.report.find("timed out after 600 ms (300 ms x wait scale 2)"), std::string::npos)
      << ended.report;
  EXPECT_NE(ended.report.find("WM_HOST_RUNSTATE(0)"), std::string::npos) << ended.report;
  EXPECT_TRUE(w.IsPowerOn());
  ASSERT_TRUE(b.PowerOff(w));
}

TEST(ScaledWait, ARunStuckInTheKernelFailsTheProgressWaitAtTheScaledStall) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  EnvSetting scale("PRADELIN_WAIT_SCALE", "2");
  Bench b;
  const int th = b.StandardSetup();
  KernelScript k;
  k.Data().DelayMs = 1500;  // every call: far past the stall bound below
  ASSERT_TRUE(b.Script(LoadedKernel(), k));
  b.PElectro();
  ThermoWindow w;
  ASSERT_TRUE(b.Open(static_cast<uint16_t>(th), &w));
  ASSERT_TRUE(b.PowerOn(w));
  ASSERT_TRUE(b.host.Until([] { return LoadedKernel().Busy() > 0; }, 2000, "a kernel call"));
  const ULONGLONG t0 = GetTickCount64();
  const Wait ended =
      b.host.UntilProgressing([&] { return b.host.Count(WM_HOST_RUNSTATE, 0) > 0; }, 200,
                              "the run's end", 100000);
  const ULONGLONG took = GetTickCount64() - t0;
  EXPECT_FALSE(ended.ok);
  ExpectFailedAtBound(took, 200);
  EXPECT_NE(ended.report.find("for 400 ms (200 ms x wait scale 2)"), std::string::npos)
      << ended.report;
  EXPECT_NE(ended.report.find("the run's end"), std::string::npos) << ended.report;
  ASSERT_TRUE(b.PowerOff(w));
  ASSERT_TRUE(b.host.Until([] { return LoadedKernel().Busy() == 0; }, 5000, "the call to end"));
}

struct LimitCase {
  int64_t limit;
  int64_t polls;  // the first look past the limit ends it
  const char* report;
};

// A limit below 1 still ends the wait: no progress wait is unbounded.
const LimitCase kLimitCases[] = {
    {50, 51, "went past 50"}, {1, 2, "went past 1"}, {0, 2, "went past 1"}, {-3, 2, "went past 1"},
};

TEST(ScaledWait, ProgressWithoutAnEndFailsPastItsCount) {
  EnvSetting scale("PRADELIN_WAIT_SCALE", "2");
  for (const LimitCase& c : kLimitCases) {
    int64_t polls = 0;
    const Wait w = PumpWhileProgressing([] { return false; }, [&] { return ++polls; }, 60000,
                                        "an end that never comes", {}, c.limit);
    EXPECT_FALSE(w.ok) << c.limit;
    EXPECT_EQ(polls, c.polls) << c.limit;
    EXPECT_NE(w.report.find(c.report), std::string::npos) << w.report;
    EXPECT_NE(w.report.find("an end that never comes"), std::string::npos) << w.report;
  }
}

TEST(ScaledWait, ProgressKeepsAWaitGoingPastItsStallBound) {
  EnvSetting scale("PRADELIN_WAIT_SCALE", "1");
  const ULONGLONG t0 = GetTickCount64();
  // Done after 300 ms: well past a 60 ms stall bound.
  // Moves with the clock, so a thread held off the processor still sees it;
  // it reaches about 30, far below the limit.
  const Wait w = PumpWhileProgressing(
      [&] { return GetTickCount64() - t0 >= 300; },
      [&] { return static_cast<int64_t>((GetTickCount64() - t0) / 10); }, 60,
      "a slow but steady end", {}, 1000);
  EXPECT_TRUE(w.ok) << w.report;
}

}  // namespace
