// The reference kernel against ngspice, which no one here wrote: operating
// points of every example with a ground, and the thermometer's readings
// against the thermal analogue and the coupled electro-thermal transient, on
// the examples and on circuits drawn to have electrical and thermal time
// constants down to a tenth of the display step and below. The oracle's
// files come from ngspice_oracle.py, run by CTest before this.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/reference/engine_harness.h"
#include "tests/reference/reference_files.h"

namespace {

// The largest deviation from ngspice at a tenth of the oracle's step, as a
// share of the rise, that any checked circuit may show.
constexpr double kBesideTheFiner = 3e-4;

std::string OracleFile(const std::string& name) {
  return std::string(PRADELIN_ORACLE_DIR) + "/" + name;
}

struct Deviation {
  double worst = 0;   // largest |ours - ngspice| as a share of ngspice's rise then
  double at = 0;      // the time of it
  // The kernel's error estimate against the true deviation: the smallest
  // and the median ratio over the display steps, and the steps where the
  // deviation is beyond the estimate.
  double lowestRatio = HUGE_VAL, medianRatio = 0;
  int beyond = 0;
  double beyondAt = -1;
};

// The oracle is sampled at every display step; each reading is compared
// with the sample nearest in time, as a share of the oracle's temperature
// rise at that time.
Deviation WorstShareOfRise(const std::vector<HarnessReading>& ours,
                           const std::vector<std::pair<std::string, double>>& oracle,
                           double ambient, size_t thermometer = 0) {
  std::vector<double> times;
  for (const auto& [t, v] : oracle) times.push_back(std::stod(t));
  Deviation d;
  std::vector<double> ratios;
  for (const HarnessReading& r : ours) {
    const auto it = std::lower_bound(times.begin(), times.end(), r.time);
    size_t k = static_cast<size_t>(it - times.begin());
    if (k == times.size() || (k > 0 && r.time - times[k - 1] < times[k] - r.time)) --k;
    EXPECT_NEAR(times[k], r.time, 1e-9);
    const double rise = std::fmax(std::fabs(oracle[k].second - ambient), 1e-3);
    const double off = std::fabs(r.celsius - oracle[k].second);
    const double share = off / rise;
    if (share > d.worst) d.worst = share, d.at = r.time;
    if (thermometer < r.errors.size()) {
      const double e = r.errors[thermometer];
      if (!(e >= off)) {
        if (!d.beyond) d.beyondAt = r.time;
        ++d.beyond;
      }
      if (off > 0) ratios.push_back(e / off);
    }
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    d.lowestRatio = ratios.front();
    d.medianRatio = ratios[ratios.size() / 2];
  }
  return d;
}

struct Case {
  const char* name;
  bool example;  // in examples/, else in tests/reference/cases/
  // The error estimate is held against the finer ngspice run; not where
  // that run is itself further off than the kernel (rc_1ms_100s: at 1 s it
  // is 5.0e-5 K below the closed form, the kernel 2e-6 K; accuracy_test
  // holds the estimate against the closed form there).
  bool estimateAgainstNgspice = true;
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

Netlist CaseNetlist(const Case& c, std::string* error) {
  const std::string file = std::string(c.name) + ".cir";
  return c.example ? ExampleNetlist(file, error) : NetlistAt(CasePath(file), error);
}

class AgainstNgspice : public ::testing::TestWithParam<Case> {};

TEST_P(AgainstNgspice, ReadingsFollowTheCoupledTransientWithinHalfAPercent) {
  std::string e;
  const Netlist net = CaseNetlist(GetParam(), &e);
  ASSERT_EQ(e, "");
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  ASSERT_FALSE(r.empty());
  const auto oracle = ReadPairs(OracleFile(std::string(GetParam().name) + ".tran"));
  ASSERT_FALSE(oracle.empty());
  const Deviation d = WorstShareOfRise(r, oracle, net.Param(param::kAmbient, 20));
  // The error estimate is held against ngspice at a tenth of its step: at
  // the oracle's own step ngspice is up to 0.04 % of the rise off.
  const auto fine = ReadPairs(OracleFile(std::string(GetParam().name) + ".fine"));
  // Without a finer run (ngspice did not finish it) the estimate is held
  // against the oracle's own.
  const Deviation f = WorstShareOfRise(r, fine.empty() ? oracle : fine, net.Param(param::kAmbient, 20));
  if (fine.empty()) std::printf("%s: no finer ngspice run\n", GetParam().name);
  std::printf("%-22s display step %6.3g s: largest deviation %.5f %% of the rise (t = %g s), "
              "%.5f %% from the finer; estimate / deviation: median %.3g, lowest %.3g\n",
              GetParam().name, r.front().time, d.worst * 100, d.at, f.worst * 100, f.medianRatio,
              f.lowestRatio);
  // Within 0.1 % of the rise at every display step, however the sources move.
  EXPECT_LT(d.worst, 0.001);
  // Against the finer run, within what the README claims of every circuit.
  if (!fine.empty()) {
    EXPECT_LT(f.worst, kBesideTheFiner);
  }
  if (GetParam().estimateAgainstNgspice) {
    EXPECT_EQ(f.beyond, 0) << "the deviation beyond the error estimate first at t = " << f.beyondAt;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, AgainstNgspice,
    ::testing::Values(Case{"heater", true}, Case{"diode", true}, Case{"rc", true},
                      Case{"rc_heat", false}, Case{"rc_heat_coarse", false},
                      Case{"rc_bleeder", false}, Case{"rc_bleeder_coarse", false},
                      Case{"parallel_taus", false}, Case{"parallel_taus_slow", false},
                      Case{"diode_fast", false}, Case{"isource_alpha", false},
                      Case{"isource_alpha_fast", false}, Case{"negative_alpha", false},
                      Case{"negative_alpha_fast", false}, Case{"rc_stiff", false},
                      Case{"pulse_near", false}, Case{"pulse_fast", false},
                      Case{"pulse_slow", false}, Case{"pwm_1pct", false},
                      Case{"sine_fast", false}, Case{"pwl_surge", false},
                      Case{"rc_pulse", false}, Case{"three_sources", false}, Case{"pulse", true},
                      Case{"sine", true}, Case{"ntc_runaway", false},
                      Case{"isource_2f_ntc", false}, Case{"rc_1ms_100s", false, false},
                      Case{"ptc_loop", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every thermometer of a circuit whose parts are fed by different sources:
// the oracle writes the second and later ones as <case>_<name>.tran.
TEST(AgainstNgspice, EveryThermometerOfThreeSourcesFollowsItsOwnPart) {
  std::string e;
  const Netlist net = NetlistAt(CasePath("three_sources.cir"), &e);
  ASSERT_EQ(e, "");
  ASSERT_EQ(net.thermometers.size(), 3u);
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  for (size_t k = 1; k < net.thermometers.size(); ++k) {
    std::vector<HarnessReading> one;
    for (const HarnessReading& x : r) {
      ASSERT_EQ(x.thermometers.size(), 3u);
      ASSERT_EQ(x.errors.size(), 3u);
      one.push_back({x.time, x.thermometers[k], {}, {x.errors[k]}});
    }
    const std::string name = net.thermometers[k].name;
    const auto oracle = ReadPairs(OracleFile("three_sources_" + name + ".tran"));
    const auto fine = ReadPairs(OracleFile("three_sources_" + name + ".fine"));
    ASSERT_FALSE(oracle.empty()) << name;
    ASSERT_FALSE(fine.empty()) << name;
    const Deviation d = WorstShareOfRise(one, oracle, net.Param(param::kAmbient, 20));
    const Deviation f = WorstShareOfRise(one, fine, net.Param(param::kAmbient, 20));
    std::printf("three_sources %s: largest deviation %.5f %% of the rise (t = %g s), %.5f %% from "
                "the finer; estimate / deviation: median %.3g, lowest %.3g\n",
                name.c_str(), d.worst * 100, d.at, f.worst * 100, f.medianRatio, f.lowestRatio);
    EXPECT_LT(d.worst, 0.001) << name;
    EXPECT_LT(f.worst, kBesideTheFiner) << name;
    EXPECT_EQ(f.beyond, 0) << name << ": the deviation beyond the error estimate first at t = "
                           << f.beyondAt;
  }
}

class OperatingPointAgainstNgspice : public ::testing::TestWithParam<std::string> {};

TEST_P(OperatingPointAgainstNgspice, AgreesWithin1e6) {
  std::string e;
  EngineHarness h(ExampleNetlist(GetParam() + ".cir", &e));
  ASSERT_EQ(e, "");
  ASSERT_TRUE(h.Prepare()) << h.error;
  ASSERT_TRUE(h.OperatingPoint()) << h.error;
  const auto oracle = ReadPairs(OracleFile(GetParam() + ".op"));
  ASSERT_FALSE(oracle.empty()) << "no oracle file " << OracleFile(GetParam() + ".op");
  size_t voltages = 0;
  for (const auto& [key, want] : oracle) {
    const std::string name = key.substr(2, key.size() - 3);
    const double got = key[0] == 'v' ? h.NodeVoltage(name) : h.Current(name);
    voltages += key[0] == 'v';
    EXPECT_NEAR(got, want, 1e-6 * std::fabs(want) + 1e-15) << key;
  }
  EXPECT_EQ(voltages, h.Nodes().size());
}

INSTANTIATE_TEST_SUITE_P(Examples, OperatingPointAgainstNgspice,
                         ::testing::Values("heater", "diode", "rc"));

TEST(AgainstNgspice, HeaterFollowsTheThermalAnalogueWithinHalfAPercent) {
  std::string e;
  const Netlist net = ExampleNetlist("heater.cir", &e);
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  const auto oracle = ReadPairs(OracleFile("heater.analog"));
  ASSERT_FALSE(oracle.empty());
  const Deviation d = WorstShareOfRise(r, oracle, 20);
  std::printf("heater against the thermal analogue: %.5f %% of the rise\n", d.worst * 100);
  EXPECT_LT(d.worst, 0.005);
}

}  // namespace
