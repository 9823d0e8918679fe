// What a source that changes in time costs the reference kernel: a pulsed
// and a sine heater at one period over a hundred display steps and at 1, 10
// and 100 periods a display step, against the same heater on a constant of
// the same mean power; the kernel's time per display step and its internal
// steps, side by side in one run. Figures, and the internal steps of a slow
// pulse within 1.5 times those of the constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/kernel/ledger.h"
#include "tests/reference/engine_harness.h"

namespace {

constexpr double kStep = 0.5;  // display step, s
constexpr double kEnd = 25;    // fifty display steps; the heater's tau is 5 s

Netlist Heater(const std::string& source) {
  const std::string t = "V1 1 0 " + source + "\nR1 1 0 10 rth=10 cth=0.5\n.thermometer TH1 R1\n.step " +
                        std::to_string(kStep) + "\n.tend " + std::to_string(kEnd) + "\n.end\n";
  NetlistRead r = ParseNetlist(t);
  EXPECT_EQ(r.error, "") << t;
  return r.net;
}

struct Cost {
  double usPerStep = 0;
  int64_t internalSteps = 0;
};

// Best of three; the internal steps from the kernel's ledger.
Cost Measure(const Netlist& net) {
  Cost best;
  for (int k = 0; k < 3; ++k) {
    EngineHarness h(net);
    if (!h.Prepare()) {
      ADD_FAILURE() << h.error;
      return best;
    }
    const auto ledger = reinterpret_cast<ref::KernelLedgerFn>(
        reinterpret_cast<void*>(GetProcAddress(h.KernelModule(), "KernelLedger")));
    if (!ledger) {
      ADD_FAILURE() << "no KernelLedger";
      return best;
    }
    // The ledger's totals run over the process: the last entry of the run
    // before holds the steps taken before this one's first sub-step.
    std::vector<ref::LedgerEntry> e(ref::kLedgerMax);
    const int32_t before = std::min(ledger(e.data(), ref::kLedgerMax), ref::kLedgerMax);
    const int64_t stepsBefore = before > 0 ? e[before - 1].internalSteps : 0;
    ledger(nullptr, 0);
    std::vector<HarnessReading> r;
    EXPECT_TRUE(h.Run(net.endTime, &r)) << h.error;
    const int32_t n = std::min(ledger(e.data(), ref::kLedgerMax), ref::kLedgerMax);
    const double us = h.kernelSeconds * 1e6 / static_cast<double>(std::max<size_t>(r.size(), 1));
    const int64_t steps = n > 0 ? e[n - 1].internalSteps - stepsBefore : 0;
    if (k == 0 || us < best.usPerStep) best = {us, steps};
  }
  return best;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

}  // namespace

TEST(SourceBench, PulsedAndSineHeatersAgainstTheSameHeaterOnAConstant) {
  // 10 V half the time, or a 10 V sine: a mean power of 5 W either way.
  const Cost dc = Measure(Heater("7.0710678"));
  std::printf("%-28s %12s %14s %8s %8s\n", "source", "us/display", "internal steps", "time x", "steps x");
  std::printf("%-28s %12.1f %14lld\n", "DC 7.07 V", dc.usPerStep, static_cast<long long>(dc.internalSteps));
  for (const double periods : {0.01, 1.0, 10.0, 100.0}) {
    const double per = kStep / periods;
    const std::string pulse = "PULSE(0.1 10 0 " + Num(per / 100) + " " + Num(per / 100) + " " +
                              Num(per / 2 - per / 100) + " " + Num(per) + ")";
    const std::string sine = "SIN(0 10 " + Num(1 / per) + ")";
    for (const std::string& source : {pulse, sine}) {
      const Cost c = Measure(Heater(source));
      char label[64];
      std::snprintf(label, sizeof label, "%s %g/display step", source.substr(0, source.find('(')).c_str(),
                    periods);
      std::printf("%-28s %12.1f %14lld %8.2f %8.2f\n", label, c.usPerStep,
                  static_cast<long long>(c.internalSteps), c.usPerStep / dc.usPerStep,
                  static_cast<double>(c.internalSteps) / static_cast<double>(std::max<int64_t>(dc.internalSteps, 1)));
      EXPECT_GT(c.internalSteps, 0);
      // A slow sine through zero keeps the heater near rest half the time,
      // where the relative error control asks for short steps: its figure is
      // printed, not held to the constant's.
      if (periods < 1 && source == pulse) {
        EXPECT_LE(static_cast<double>(c.internalSteps), 1.5 * static_cast<double>(dc.internalSteps))
            << source << ": a slow source takes more than 1.5 times the steps of a constant";
      }
    }
  }
}
