// The kernel's integration against the closed form of a heating resistor
// that charges a capacitor (with or without a bleeder across it, alpha 0):
// its order with the error control off, its error at display steps from a
// tenth of the electrical time constant to ten times it, and its behaviour
// with time constants far below the display step. Every reading is held to
// what the kernel promises: the local errors it allows, summed over its
// internal steps so far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/branch_law.h"
#include "sim/kernel/ledger.h"
#include "tests/reference/engine_harness.h"

namespace {

struct RcHeater {
  double v = 100, r1 = 100, r2 = 0 /* no bleeder */, c = 10e-3, rth = 5, cth = 1;

  double TauE() const { return r2 > 0 ? c * r1 * r2 / (r1 + r2) : r1 * c; }
  // Rise of R1's temperature at t: the current through R1 is a + b e^(-t/tauE),
  // its power R1 (a^2 + 2ab e^(-t/tauE) + b^2 e^(-2t/tauE)), each term heating
  // through Cth dT/dt = P - T/Rth from rest.
  double Rise(double t) const {
    const double a = r2 > 0 ? v / (r1 + r2) : 0, b = v / r1 - a;
    const double k = 1 / (rth * cth), le = 1 / TauE();
    const double p[] = {r1 * a * a, 2 * r1 * a * b, r1 * b * b};
    const double lambda[] = {0, le, 2 * le};
    double rise = 0;
    for (int j = 0; j < 3; ++j)
      rise += p[j] * (std::exp(-lambda[j] * t) - std::exp(-k * t)) / (k - lambda[j]) / cth;
    return rise;
  }

  Netlist At(double step, const std::string& extra = "") const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "V1 1 0 %.17g\nR1 1 2 %.17g rth=%.17g cth=%.17g\nC1 2 0 %.17g\n%s"
                  ".thermometer TH1 R1\n.step %.17g\n%s.end\n",
                  v, r1, rth, cth, c, r2 > 0 ? ("R2 2 0 " + std::to_string(r2) + "\n").c_str() : "",
                  step, extra.c_str());
    NetlistRead r = ParseNetlist(text);
    EXPECT_EQ(r.error, "");
    return r.net;
  }
};

struct Error {
  double ofPeak = 0;  // largest |ours - exact| over the largest rise
  double ofRise = 0;  // largest |ours - exact| as a share of the rise then
  // Largest |ours - exact| over what the kernel allows by then; at most 1
  // when it keeps its promise.
  double ofPromise = 0;
  int newtonCalls = 0, readings = 0, refinements = 0;
  double lowest = 1e300, highest = -1e300;
  // The kernel's error estimate against the true error: readings where the
  // error is beyond it, and the median and lowest ratio estimate / error.
  int beyond = 0;
  double medianRatio = 0, lowestRatio = HUGE_VAL;
};

// The absolute floor of a resistor's temperature, in K, at the default
// tolerance (sim/README.md).
constexpr double kTemperatureFloor = 1e-6;

// The kernel's account, one entry per sub-step since it was last emptied,
// each with the internal steps taken so far in the process; empty without
// the export. With `thenEmpty`, the kernel starts a new one.
std::vector<ref::LedgerEntry> Ledger(const EngineHarness& h, bool thenEmpty) {
  const auto ledger = reinterpret_cast<ref::KernelLedgerFn>(
      reinterpret_cast<void*>(GetProcAddress(h.KernelModule(), "KernelLedger")));
  std::vector<ref::LedgerEntry> entries;
  if (!ledger) return entries;
  entries.resize(ref::kLedgerMax);
  const int32_t n = ledger(entries.data(), ref::kLedgerMax);
  entries.resize(static_cast<size_t>(std::clamp(n, 0, ref::kLedgerMax)));
  if (thenEmpty) ledger(nullptr, 0);
  return entries;
}

Error Measure(const RcHeater& rc, double step, double end, const std::string& extra = "") {
  EngineHarness h(rc.At(step, extra));
  Error e;
  if (!h.Prepare()) {
    ADD_FAILURE() << h.error;
    return e;
  }
  // The last run measured left its entries: the last holds the steps so far.
  const std::vector<ref::LedgerEntry> earlier = Ledger(h, true);
  const int64_t stepsBefore = earlier.empty() ? 0 : earlier.back().internalSteps;
  std::vector<HarnessReading> r;
  if (!h.Run(end, &r)) ADD_FAILURE() << h.error;
  // One sub-step per display step here: entry k ends reading k.
  const std::vector<ref::LedgerEntry> ledger = Ledger(h, false);
  EXPECT_EQ(ledger.size(), r.size()) << "the kernel's ledger, one entry per sub-step";
  double peak = 0;
  for (const HarnessReading& x : r) peak = std::fmax(peak, rc.Rise(x.time));
  std::vector<double> ratios;
  double highestSoFar = 0;
  for (size_t k = 0; k < r.size(); ++k) {
    const HarnessReading& x = r[k];
    const double want = 20 + rc.Rise(x.time), d = std::fabs(x.celsius - want);
    const double estimate = x.errors.empty() ? -1 : x.errors[0];
    if (!(estimate >= d)) ++e.beyond;
    if (d > 0) ratios.push_back(estimate / d);
    e.ofPeak = std::fmax(e.ofPeak, d / peak);
    e.ofRise = std::fmax(e.ofRise, d / std::fmax(rc.Rise(x.time), 1e-3));
    // Each internal step may err by the floor plus the tolerance times the
    // distance from rest over that step, at most the highest rise so far.
    highestSoFar = std::fmax(highestSoFar, rc.Rise(x.time));
    if (k < ledger.size()) {
      const auto steps = static_cast<double>(ledger[k].internalSteps - stepsBefore);
      const double allowed =
          steps * (kTemperatureFloor + ref::kDefaultLocalTolerance * highestSoFar);
      e.ofPromise = std::fmax(e.ofPromise, d / allowed);
    }
    e.lowest = std::fmin(e.lowest, x.celsius);
    e.highest = std::fmax(e.highest, x.celsius);
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    e.medianRatio = ratios[ratios.size() / 2];
    e.lowestRatio = ratios.front();
  }
  e.newtonCalls = h.newtonCalls;
  e.readings = static_cast<int>(r.size());
  e.refinements = h.refinements;
  return e;
}

constexpr char kNoErrorControl[] = ".param 20 1\n";

TEST(KernelAccuracy, HalvingTheStepWithoutErrorControlQuartersTheError) {
  const RcHeater rc;  // tauE 1 s, thermal tau 5 s
  const Error coarse = Measure(rc, 0.2, 10, kNoErrorControl);
  const Error fine = Measure(rc, 0.1, 10, kNoErrorControl);
  const double ratio = coarse.ofPeak / fine.ofPeak;
  std::printf("fixed internal steps: error %.3e of the peak at 0.2 s, %.3e at 0.1 s: ratio %.2f\n",
              coarse.ofPeak, fine.ofPeak, ratio);
  EXPECT_GT(ratio, 3.4);
  EXPECT_LT(ratio, 4.6);
  // One internal step per display step: the engine's sub-step is the step.
  EXPECT_EQ(coarse.newtonCalls, coarse.readings);
}

class DisplayStepsAcrossTau : public ::testing::TestWithParam<double> {};

TEST_P(DisplayStepsAcrossTau, StayWithinTheGoalAtEveryDisplayStep) {
  for (double bleeder : {0.0, 200.0}) {
    RcHeater rc;
    rc.r2 = bleeder;
    const double step = GetParam() * rc.TauE();
    const Error e = Measure(rc, step, std::fmax(25.0, 3 * step));
    std::printf("display step %6.3g tauE (bleeder %3.0f ohm): largest error %.5f %% of the rise, "
                "%.3f of the kernel's promise, %d Newton calls for %d readings; estimate / error: median %.3g, "
                "lowest %.3g\n",
                GetParam(), bleeder, e.ofRise * 100, e.ofPromise, e.newtonCalls, e.readings, e.medianRatio,
                e.lowestRatio);
    EXPECT_LT(e.ofRise, 0.005);
    EXPECT_LE(e.ofPromise, 1.0);
    EXPECT_EQ(e.beyond, 0) << "readings whose error is beyond the kernel's estimate";
    EXPECT_EQ(e.refinements, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(FromATenthToTenTimes, DisplayStepsAcrossTau,
                         ::testing::Values(0.1, 0.3, 1.0, 3.0, 10.0));

class FarBelowTheStep : public ::testing::TestWithParam<double> {};

TEST_P(FarBelowTheStep, TimeConstantsStayBoundedAndRight) {
  // Both time constants a thousandth of the display step and below: at every
  // display point the resistor sits at its steady heating, reached without
  // overshoot. Then the thermal one ten times the step: the closed form.
  RcHeater rc;
  rc.r2 = 100;
  rc.c = GetParam() / 50;  // tauE = C (R1 || R2) = C * 50 ohm
  rc.rth = 5;
  rc.cth = 2 * GetParam() / rc.rth;  // thermal tau twice tauE
  const double steady = 20 + rc.Rise(1e9);
  const Error fast = Measure(rc, 1.0, 10);
  std::printf("taus %.0e of the step: readings %.9f to %.9f C, steady %.9f C\n", GetParam(),
              fast.lowest, fast.highest, steady);
  EXPECT_NEAR(fast.lowest, steady, 1e-5 * (steady - 20));
  EXPECT_NEAR(fast.highest, steady, 1e-5 * (steady - 20));
  EXPECT_EQ(fast.refinements, 0);

  rc.cth = 10 / rc.rth;  // thermal tau 10 display steps
  const Error mixed = Measure(rc, 1.0, 30);
  std::printf("tauE %.0e of the step, thermal tau 10 steps: largest error %.5f %% of the rise, "
              "%.3f of the kernel's promise\n",
              GetParam(), mixed.ofRise * 100, mixed.ofPromise);
  EXPECT_LT(mixed.ofRise, 0.005);
  EXPECT_LE(mixed.ofPromise, 1.0);
  EXPECT_LE(mixed.highest, 20 + rc.Rise(1e9) + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Stiff, FarBelowTheStep, ::testing::Values(1e-3, 1e-5));

// An electrical tau of 0.5 ms beside a thermal one of 100 s, read every
// second for 300 s (tests/reference/cases/rc_1ms_100s.cir): within 0.01 % of
// the rise at every display step, and within the kernel's error estimate.
TEST(KernelAccuracy, MillisecondsBesideAHundredSecondsWithinATenThousandthOfTheRise) {
  RcHeater rc;
  rc.v = 10, rc.r1 = 1, rc.r2 = 1, rc.c = 1e-3, rc.rth = 10, rc.cth = 10;
  const Error e = Measure(rc, 1.0, 300);
  std::printf("tauE 0.5 ms, thermal tau 100 s: largest error %.5f %% of the rise; estimate / error: "
              "median %.3g, lowest %.3g\n", e.ofRise * 100, e.medianRatio, e.lowestRatio);
  EXPECT_LT(e.ofRise, 1e-4);
  EXPECT_EQ(e.beyond, 0) << "readings whose error is beyond the kernel's estimate";
}

}  // namespace
