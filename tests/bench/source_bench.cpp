// What a source that changes in time costs the reference kernel: a pulsed
// and a sine heater at one period over a hundred display steps and at 1, 10
// and 100 periods a display step, against the same heater on a constant of
// the same mean power; the kernel's time per display step and its internal
// steps, side by side in one run. Figures, and the internal steps of a slow
// pulse and a slow sine within 1.5 times those of the constant.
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

// One run: the kernel's time per display step, and the internal steps from
// its ledger.
Cost RunOnce(const Netlist& net) {
  EngineHarness h(net);
  if (!h.Prepare()) {
    ADD_FAILURE() << h.error;
    return {};
  }
  const auto ledger = reinterpret_cast<ref::KernelLedgerFn>(
      reinterpret_cast<void*>(GetProcAddress(h.KernelModule(), "KernelLedger")));
  if (!ledger) {
    ADD_FAILURE() << "no KernelLedger";
    return {};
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
  return {us, n > 0 ? e[n - 1].internalSteps - stepsBefore : 0};
}

// A run lasts about a millisecond for the slow sources, so one busy moment
// of the machine can double it: every circuit is run in each of several
// rounds, the circuits taking turns, and its quickest run counts.
constexpr int kRounds = 9;

std::vector<Cost> MeasureInTurns(const std::vector<Netlist>& nets) {
  std::vector<Cost> best(nets.size());
  for (int round = 0; round < kRounds; ++round)
    for (size_t k = 0; k < nets.size(); ++k) {
      const Cost c = RunOnce(nets[k]);
      if (round == 0 || c.usPerStep < best[k].usPerStep) best[k] = c;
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
  std::vector<std::string> labels = {"DC 7.07 V"}, sources = {"7.0710678"};
  for (const double periods : {0.01, 1.0, 10.0, 100.0}) {
    const double per = kStep / periods;
    const std::string pulse = "PULSE(0.1 10 0 " + Num(per / 100) + " " + Num(per / 100) + " " +
                              Num(per / 2 - per / 100) + " " + Num(per) + ")";
    const std::string sine = "SIN(0 10 " + Num(1 / per) + ")";
    for (const std::string& source : {pulse, sine}) {
      char label[64];
      std::snprintf(label, sizeof label, "%s %g/display step", source.substr(0, source.find('(')).c_str(),
                    periods);
      labels.push_back(label);
      sources.push_back(source);
    }
  }
  std::vector<Netlist> nets;
  for (const std::string& source : sources) nets.push_back(Heater(source));
  const std::vector<Cost> cost = MeasureInTurns(nets);
  const Cost& dc = cost[0];
  std::printf("%-28s %12s %14s %8s %8s\n", "source", "us/display", "internal steps", "time x", "steps x");
  for (size_t k = 0; k < cost.size(); ++k) {
    const Cost& c = cost[k];
    const double steps = static_cast<double>(c.internalSteps) / static_cast<double>(std::max<int64_t>(dc.internalSteps, 1));
    std::printf("%-28s %12.1f %14lld %8.2f %8.2f\n", labels[k].c_str(), c.usPerStep,
                static_cast<long long>(c.internalSteps), c.usPerStep / dc.usPerStep, steps);
    EXPECT_GT(c.internalSteps, 0) << labels[k];
  }
  // The slow ones, one period over a hundred display steps: the steps are
  // the kernel's own count, free of the machine's load.
  for (size_t k : {1, 2})
    EXPECT_LE(static_cast<double>(cost[k].internalSteps), 1.5 * static_cast<double>(dc.internalSteps))
        << labels[k] << ": a slow source takes more than 1.5 times the steps of a constant";
}
