// The reference kernel against ngspice, which no one here wrote: operating
// points of every example with a ground, and the thermometer's readings
// against the thermal analogue and the coupled electro-thermal transient.
// The oracle's files come from ngspice_oracle.py, run by CTest before this.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/reference/engine_harness.h"
#include "tests/reference/reference_files.h"

namespace {

std::string OracleFile(const std::string& name) {
  return std::string(PRADELIN_ORACLE_DIR) + "/" + name;
}

// Largest deviation of the readings from the oracle's curve, as a share of
// the oracle's temperature rise at that time.
double WorstShareOfRise(const std::vector<HarnessReading>& ours,
                        const std::vector<std::pair<std::string, double>>& oracle, double ambient) {
  double worst = 0;
  for (const HarnessReading& r : ours) {
    // The oracle is sampled at every display step: take the nearest time.
    const auto it = std::min_element(oracle.begin(), oracle.end(), [&](const auto& a, const auto& b) {
      return std::fabs(std::stod(a.first) - r.time) < std::fabs(std::stod(b.first) - r.time);
    });
    EXPECT_NEAR(std::stod(it->first), r.time, 1e-9);
    const double rise = std::fmax(std::fabs(it->second - ambient), 1e-3);
    worst = std::fmax(worst, std::fabs(r.celsius - it->second) / rise);
  }
  return worst;
}

class AgainstNgspice : public ::testing::TestWithParam<std::string> {};

TEST_P(AgainstNgspice, OperatingPointAgreesWithin1e6) {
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

TEST_P(AgainstNgspice, ReadingsFollowTheCoupledTransientWithinHalfAPercent) {
  std::string e;
  const Netlist net = ExampleNetlist(GetParam() + ".cir", &e);
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  const auto oracle = ReadPairs(OracleFile(GetParam() + ".tran"));
  ASSERT_FALSE(oracle.empty());
  const double worst = WorstShareOfRise(r, oracle, net.Param(param::kAmbient, 20));
  std::cout << GetParam() << ": largest deviation " << worst * 100 << " % of the rise\n";
  EXPECT_LT(worst, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Examples, AgainstNgspice, ::testing::Values("heater", "diode"));

TEST(AgainstNgspice, HeaterFollowsTheThermalAnalogueWithinHalfAPercent) {
  std::string e;
  const Netlist net = ExampleNetlist("heater.cir", &e);
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  const auto oracle = ReadPairs(OracleFile("heater.analog"));
  ASSERT_FALSE(oracle.empty());
  const double worst = WorstShareOfRise(r, oracle, 20);
  std::cout << "heater against the thermal analogue: " << worst * 100 << " % of the rise\n";
  EXPECT_LT(worst, 0.005);
}

}  // namespace
