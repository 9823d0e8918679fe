// The reference kernel and components driven the way the engine drives
// them, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/reference/engine_harness.h"
#include "tests/reference/reference_files.h"

namespace {

Netlist Parse(const std::string& text) {
  NetlistRead r = ParseNetlist(text);
  EXPECT_EQ(r.error, "");
  return r.net;
}

}  // namespace

TEST(ReferencePhysics, HeaterFollowsTheClosedFormAtEveryDisplayStep) {
  // Within the kernel's local tolerance (1e-4 of the rise) and some margin
  // for its accumulation over 200 display steps.
  std::string e;
  const Netlist net = ExampleNetlist("heater.cir", &e);
  ASSERT_EQ(e, "");
  EngineHarness h(net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(net.endTime, &r)) << h.error;
  ASSERT_EQ(r.size(), 200u);
  const double p = 12.0 * 12.0 / 100.0, rth = 40, tau = 40 * 0.5;
  for (const HarnessReading& x : r) {
    const double rise = p * rth * (1 - std::exp(-x.time / tau));
    ASSERT_NEAR(x.celsius, 20 + rise, 1e-4 * rise) << "t " << x.time;
  }
  EXPECT_NEAR(r.back().celsius, 20 + p * rth * (1 - std::exp(-100.0 / tau)), 0.5);
}

TEST(ReferencePhysics, HeatingResistorSettlesWhereItsPowerAndResistanceAgree) {
  // Steady state: T = Ta + Rth V^2 / (R0 (1 + alpha (T - 20))), a quadratic in T.
  EngineHarness h(Parse("V1 1 0 10\nR1 1 0 50 alpha=0.004 rth=30 cth=0.1\n"
                        ".thermometer TH1 R1\n.ambient 25\n.step 0.5\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(40, &r)) << h.error;
  const double a = 0.004 * 50, b = 50 * (1 - 0.004 * 20) - a * 25, c = -(50 * (1 - 0.004 * 20) * 25 + 30 * 100);
  const double t = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
  EXPECT_NEAR(r.back().celsius, t, 1e-4);
  EXPECT_NEAR(h.Current("R1"), 10 / (50 * (1 + 0.004 * (t - 20))), 1e-8);
  // The kernel iterates the heating and the circuit together inside a call.
  EXPECT_EQ(h.newtonCalls, static_cast<int>(r.size()));
}

// A self-heating resistor with no thermal mass: the temperature follows the
// power at once, x = Ta + Rth P, with the resistance taken at x.
struct MasslessCase {
  const char* name;
  const char* netlist;
  double celsius;  // the closed form
};

// x = Ta + Rth V^2 / (R0 (1 + alpha (x - 20))) on a voltage source.
double OnVoltage(double v, double r0, double alpha, double rth, double ta) {
  if (alpha == 0) return ta + rth * v * v / r0;
  const double k = r0 * (1 - 20 * alpha);
  const double a = r0 * alpha, b = k - a * ta, c = -(k * ta + rth * v * v);
  return (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
}

// x = Ta + Rth I^2 R0 (1 + alpha (x - 20)) on a current source: linear in x.
double OnCurrent(double i, double r0, double alpha, double rth, double ta) {
  const double g = rth * i * i * r0;
  return (ta + g * (1 - 20 * alpha)) / (1 - g * alpha);
}

TEST(ReferencePhysics, ResistorWithoutThermalMassReadsItsRiseAtEveryDisplayStep) {
  const MasslessCase cases[] = {
      {"the heater without cth", "V1 1 0 12\nR1 1 0 100 alpha=0 rth=40\n.ambient 20\n",
       OnVoltage(12, 100, 0, 40, 20)},  // 77.6 C
      {"cth=0 and alpha", "V1 1 0 10\nR1 1 0 50 alpha=0.004 rth=30 cth=0\n.ambient 25\n",
       OnVoltage(10, 50, 0.004, 30, 25)},
      {"on a current source", "I1 0 1 0.1\nR1 1 0 100 alpha=0.004 rth=50\n.ambient 20\n",
       OnCurrent(0.1, 100, 0.004, 50, 20)},  // 82.5 C
      {"a cold ambient", "V1 1 0 5\nR1 1 0 10 alpha=-0.002 rth=8\n.ambient -40\n",
       OnVoltage(5, 10, -0.002, 8, -40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h(Parse(std::string(c.netlist) + ".thermometer TH1 R1\n.step 0.5\n.end\n"));
    ASSERT_TRUE(h.Prepare()) << h.error;
    std::vector<HarnessReading> r;
    ASSERT_TRUE(h.Run(10, &r)) << h.error;
    ASSERT_EQ(r.size(), 20u);
    for (const HarnessReading& x : r) ASSERT_NEAR(x.celsius, c.celsius, 1e-6) << "t " << x.time;
  }
}

TEST(ReferencePhysics, DiodeOperatingPointHoldsItsLawAndKirchhoff) {
  std::string e;
  EngineHarness h(ExampleNetlist("diode.cir", &e));
  ASSERT_TRUE(h.Prepare()) << h.error;
  ASSERT_TRUE(h.OperatingPoint()) << h.error;
  const double vd = h.Voltage("D1"), id = h.Current("D1");
  const double nvt = 1.05 * 1.380649e-23 * 300.15 / 1.602176634e-19;
  EXPECT_NEAR(id, 1e-14 * std::expm1(vd / nvt), 1e-9 * id);
  EXPECT_NEAR(h.Current("R1"), id, 1e-12);
  EXPECT_NEAR(h.Voltage("R1") + vd, 5.0, 1e-12);
  EXPECT_NEAR(h.Voltage("R1"), 47 * (1 + 0.0039 * (20 - 20)) * id, 1e-9);
  EXPECT_NEAR(h.Current("V1"), -id, 1e-12);
  EXPECT_EQ(h.newtonCalls, 1);  // the exponential is iterated inside the call
}

TEST(ReferencePhysics, CapacitorChargesOnItsExponential) {
  // tau = 0.1 s, display step 0.01 s.
  EngineHarness h(Parse("V1 1 0 10\nR1 1 2 1k\nC1 2 0 100u\n.thermometer TH1 R1\n"
                        ".step 0.01\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  ASSERT_TRUE(h.Run(0.3, &r)) << h.error;
  const double v = 10 * (1 - std::exp(-r.back().time / 0.1));
  EXPECT_NEAR(h.Voltage("C1"), v, 1e-4 * v);
  EXPECT_NEAR(h.Current("C1"), (10 - h.Voltage("C1")) / 1000, 1e-12);
  EXPECT_EQ(r.back().celsius, 20.0);  // rth 0: the resistor does not heat
}

TEST(ReferencePhysics, LinearSolutionIsTheOperatingPointOfALinearCircuit) {
  const char* text =
      "V1 1 0 9\nR1 1 2 1k\nR2 2 0 2k\nI1 0 2 1m\nC1 2 0 1u\n.thermometer TH1 R2\n.end\n";
  EngineHarness lin(Parse(text)), newton(Parse(text));
  ASSERT_TRUE(lin.Prepare()) << lin.error;
  ASSERT_TRUE(newton.Prepare()) << newton.error;
  ASSERT_TRUE(lin.LinearStep()) << lin.error;
  ASSERT_TRUE(newton.OperatingPoint()) << newton.error;
  // Node 2: (9 - u)/1k + 1m = u/2k.
  const double u = (9.0 / 1000 + 1e-3) / (1.0 / 1000 + 1.0 / 2000);
  EXPECT_NEAR(lin.NodeVoltage("2"), u, 1e-12);
  EXPECT_NEAR(newton.NodeVoltage("2"), u, 1e-12);
  EXPECT_EQ(newton.newtonCalls, 1);  // linear: converged at the first call
  EXPECT_NEAR(lin.Current("C1"), 0, 1e-15);
}

TEST(ReferencePhysics, ProbeReportsItsReadingAsOneMessagePiecePerDisplayStep) {
  std::string e;
  EngineHarness h(ExampleNetlist("heater.cir", &e));
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  std::vector<std::wstring> pieces;
  ASSERT_TRUE(h.Run(2.0, &r, &pieces)) << h.error;
  ASSERT_EQ(pieces.size(), r.size());
  for (size_t k = 0; k < r.size(); ++k) {
    ASSERT_EQ(pieces[k].rfind(L"R1 ", 0), 0u) << k;
    EXPECT_NEAR(std::wcstod(pieces[k].c_str() + 3, nullptr), r[k].celsius, 1e-6);
  }
}

TEST(ReferencePhysics, ProbeDrawsNoCurrent) {
  std::string e;
  EngineHarness h(ExampleNetlist("heater.cir", &e));
  ASSERT_TRUE(h.Prepare()) << h.error;
  ASSERT_TRUE(h.OperatingPoint()) << h.error;
  EXPECT_EQ(h.Current("TH1"), 0.0);
  EXPECT_NEAR(h.Current("R1"), 0.12, 1e-15);
}

TEST(ReferencePhysics, ALocalToleranceBeyondReachIsRefusedToTheEngineUntilItsLimit) {
  // No internal step meets a local tolerance of 1e-300: every sub-step is
  // answered "not converged", the engine refines to its limit and ends the run.
  EngineHarness h(Parse("V1 1 0 20\nR1 1 0 10 alpha=0.02 rth=10 cth=1\n.thermometer TH1 R1\n"
                        ".step 2\n.param 20 1e-300\n.substeps 8\n.newton 3\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  EXPECT_FALSE(h.Run(10, &r));
  EXPECT_EQ(h.error, "Number of points reached");
  EXPECT_EQ(h.refinements, 4);  // 2, 4, 8, then 16 is past the limit
  EXPECT_TRUE(r.empty());
}
