// The examples through Pradelin.dll with the reference kernel and component
// modules: the readings of the real engine against the closed form and
// ngspice, and the check message of a circuit without ground.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "host/text.h"
#include "tests/reference/reference_files.h"
#include "tests/reference/scale_run.h"

namespace {

std::string OracleFile(const std::string& name) {
  return std::string(PRADELIN_ORACLE_DIR) + "/" + name;
}

ScaleRun Measure(const std::string& example) { return RunThroughTheDll(ExamplePath(example), 60000); }

}  // namespace

TEST(ReferenceThroughTheDll, HeaterEndsAtItsTimeOnTheClosedForm) {
  const ScaleRun m = Measure("heater.cir");
  ASSERT_TRUE(m.ended) << m.report;
  EXPECT_EQ(m.message.rfind(L"Time reached ", 0), 0u) << Narrow(m.message) << "\n" << m.report;
  ASSERT_EQ(m.readings.size(), 200u) << m.report;
  const double p = 1.44, rth = 40, tau = 20;
  // The kernel's local tolerance is 1e-4 of the rise; the window's value is a single.
  for (const NetReading& r : m.readings) {
    const double rise = p * rth * (1 - std::exp(-r.time / tau));
    ASSERT_NEAR(r.celsius, 20 + rise, 1e-4 * rise + 1e-5) << r.time;
  }
  EXPECT_NEAR(m.readings.back().time, 100, 1e-6);
  EXPECT_NEAR(m.readings.back().celsius, 20 + p * rth * (1 - std::exp(-100 / tau)), 0.5);
}

class ReferenceAgainstNgspice : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceAgainstNgspice, ReadingsThroughTheDllFollowTheCoupledTransient) {
  const ScaleRun m = Measure(GetParam() + ".cir");
  ASSERT_TRUE(m.ended) << m.report;
  ASSERT_FALSE(m.readings.empty()) << m.report;
  const auto oracle = ReadPairs(OracleFile(GetParam() + ".tran"));
  ASSERT_FALSE(oracle.empty());
  std::string e;
  const double worst = WorstDeviation(m.readings, oracle, &e);
  ASSERT_EQ(e, "");
  std::cout << GetParam() << " through the DLL: largest deviation " << worst * 100
            << " % of the rise\n";
  EXPECT_LT(worst, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Examples, ReferenceAgainstNgspice,
                         ::testing::Values("heater", "diode", "rc"));

TEST(ReferenceThroughTheDll, CircuitWithoutGroundShowsItsCheckMessage) {
  const ScaleRun m = Measure("noground.cir");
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
