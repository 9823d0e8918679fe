// The examples through Pradelin.dll with the reference kernel and component
// modules: the readings of the real engine against the closed form and
// ngspice, and the check message of a circuit without ground.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "host/kit/text.h"
#include "host/netlist/netlist_run.h"
#include "tests/reference/reference_files.h"

namespace {

std::string OracleFile(const std::string& name) {
  return std::string(PRADELIN_ORACLE_DIR) + "/" + name;
}

struct Measured {
  std::vector<NetReading> readings;
  std::wstring message;  // how the run ended
  std::string report;
  bool ended = false;
};

Measured Measure(const std::string& example) {
  Measured m;
  std::string e;
  const Netlist net = ExampleNetlist(example, &e);
  if (!e.empty()) {
    m.report = e;
    return m;
  }
  NetlistRun run(net);
  if (std::string o = run.Open(); !o.empty()) {
    m.report = o;
    return m;
  }
  m.ended = run.RunToEnd(60000);
  m.readings = run.Readings();
  m.message = run.EndMessage();
  m.report = run.bench().host.Tail();
  return m;
}

}  // namespace

TEST(ReferenceThroughTheDll, HeaterEndsAtItsTimeOnTheClosedForm) {
  const Measured m = Measure("heater.cir");
  ASSERT_TRUE(m.ended) << m.report;
  EXPECT_EQ(m.message.rfind(L"Time reached ", 0), 0u) << Narrow(m.message) << "\n" << m.report;
  ASSERT_EQ(m.readings.size(), 200u) << m.report;
  const double p = 1.44, rth = 40, tau = 20;
  // The kernel's local tolerance is 1e-5 of the rise; the window's value is a single.
  for (const NetReading& r : m.readings) {
    const double rise = p * rth * (1 - std::exp(-r.time / tau));
    ASSERT_NEAR(r.celsius, 20 + rise, 1e-4 * rise + 1e-5) << r.time;
  }
  EXPECT_NEAR(m.readings.back().time, 100, 1e-6);
  EXPECT_NEAR(m.readings.back().celsius, 20 + p * rth * (1 - std::exp(-100 / tau)), 0.5);
}

class ReferenceAgainstNgspice : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceAgainstNgspice, ReadingsThroughTheDllFollowTheCoupledTransient) {
  const Measured m = Measure(GetParam() + ".cir");
  ASSERT_TRUE(m.ended) << m.report;
  ASSERT_FALSE(m.readings.empty()) << m.report;
  const auto oracle = ReadPairs(OracleFile(GetParam() + ".tran"));
  ASSERT_FALSE(oracle.empty());
  double worst = 0;
  for (const NetReading& r : m.readings) {
    const size_t k = static_cast<size_t>(std::llround(r.time / (std::stod(oracle[1].first))));
    ASSERT_LT(k, oracle.size());
    ASSERT_NEAR(std::stod(oracle[k].first), r.time, 1e-6);
    const double rise = std::fmax(std::fabs(oracle[k].second - 20), 1e-3);
    worst = std::fmax(worst, std::fabs(r.celsius - oracle[k].second) / rise);
  }
  std::cout << GetParam() << " through the DLL: largest deviation " << worst * 100
            << " % of the rise\n";
  EXPECT_LT(worst, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Examples, ReferenceAgainstNgspice,
                         ::testing::Values("heater", "diode", "rc"));

TEST(ReferenceThroughTheDll, CircuitWithoutGroundShowsItsCheckMessage) {
  const Measured m = Measure("noground.cir");
  ASSERT_TRUE(m.ended) << m.report;
  EXPECT_EQ(m.message.rfind(L"Miss at least ground ", 0), 0u) << Narrow(m.message) << "\n" << m.report;
  EXPECT_TRUE(m.readings.empty());
}

TEST(WinePrefix, CaptionButtonGlyphFontIsThere) {
  // Without Marlett the caption's close button shows the letter "r".
  HFONT f = CreateFontW(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, 0, 0, 0, 0,
                        L"Marlett");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(f);
  EXPECT_EQ(std::wstring(face), L"Marlett");
}
