// The netlist reader and the host arrays built from it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "sim/netlist/netlist_run.h"
#include "sim/branch_law.h"

namespace {

// Gives netlist text to ParseNetlist and checks either the whole error message or the values read.
// Nets that parse go on to BuildSchematic, whose pin links are then followed around each node. The
// remaining tests cover the text side of a run: ParsePointLine turns a message line into a time
// and a temperature, and EndTimeText writes an end time as text. An empty error is what tells that
// a net was read, so it is asserted before the net is used.
struct BadNetlist {
  const char* text;
  const char* error;
};

class NetlistRefuses : public ::testing::TestWithParam<BadNetlist> {};

TEST_P(NetlistRefuses, NamingTheLine) {
  EXPECT_EQ(ParseNetlist(GetParam().text).error, GetParam().error);
}

// Appended to the good netlists below, since a text without a thermometer card is refused.
constexpr char kThermo[] = ".thermometer TH1 R1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistRefuses,
    ::testing::Values(
        BadNetlist{"V1 1 0 12\nX1 1 0 5\n", "line 2: unknown element X1 (R, V, I, C or D)"},
        BadNetlist{"* c\nR1 1 0 abc\n", "line 2: bad value abc for R1"},
        BadNetlist{"R1 1 0\n", "line 1: expected: R1 <node> <node> <value>"},
        BadNetlist{"R1 1 1 5\n", "line 1: R1 has both pins on node 1"},
        BadNetlist{"R1 1 0 5\nR(A) 1 0 5\n",
                   "line 2: element name R(A) holds a character a name may not: = ( ) , or a control byte"},
        BadNetlist{"R1 1 0 5\nR1 1 0 6\n", "line 2: a second element R1"},
        BadNetlist{"R1 1 0 5 beta=2\n", "line 1: unknown option beta=2 for R1"},
        BadNetlist{"R1 1 0 -5\n", "line 1: resistance of R1 must be above 0"},
        BadNetlist{"R1 1 0 5\n.frobnicate 2\n", "line 2: unknown card .frobnicate"},
        BadNetlist{"R1 1 0 5\n.step 0\n", "line 2: .step must be above 0"},
        BadNetlist{"R1 1 0 5\n.tend\n", "line 2: expected: .tend <seconds>"},
        BadNetlist{"R1 1 0 5\n.end\nR2 1 0 5\n", "line 3: text after .end"},
        BadNetlist{"R1 1 0 5\n", "no .thermometer card"},
        BadNetlist{"R1 1 0 5\n\n.thermometer TH1 R2\n", "line 3: no element R2 to measure"},
        BadNetlist{"R1 1 0 5\n.thermometer TH1 R1\n.thermometer TH1 R1\n",
                   "line 3: a second thermometer TH1 (the first is on line 2)"}));

TEST(Netlist, ReadsValuesWithSpiceSuffixesAndOptions) {
  const NetlistRead r = ParseNetlist(std::string("R1 a b 4.7k alpha=3.9m rth=40 cth=500m\n"
                                                 "C1 a 0 10uF\nD1 b gnd is=2p n=1.5\n") + kThermo +
                                     ".step 0.5\n.ambient 25\n.linear\n.tend 0.1meg\n.end\n");
  ASSERT_EQ(r.error, "");
  const NetElement& res = r.net.elements[0];
  EXPECT_EQ(res.type, "R");
  EXPECT_EQ(res.rank, 1);
  EXPECT_DOUBLE_EQ(res.values[ref::value::kMain], 4700);
  EXPECT_DOUBLE_EQ(res.values[ref::value::kAlpha], 3.9e-3);
  EXPECT_DOUBLE_EQ(res.values[ref::value::kCth], 0.5);
  // The F after the suffix is a unit and changes nothing: 10uF is 10e-6. Likewise m is a
  // thousandth but meg a million, so 0.1meg below gives 1e5.
  EXPECT_DOUBLE_EQ(r.net.elements[1].values[ref::value::kMain], 10e-6);
  // A diode shares the resistor's value slots: is= goes into the main one and n= into the one that
  // holds alpha for a resistor.
  EXPECT_DOUBLE_EQ(r.net.elements[2].values[ref::value::kMain], 2e-12);
  EXPECT_DOUBLE_EQ(r.net.elements[2].values[ref::value::kAlpha], 1.5);
  // The display span is thirty steps, so .step 0.5 gives 15.
  EXPECT_DOUBLE_EQ(r.net.Param(param::kDisplaySpan, 0), 15);
  EXPECT_DOUBLE_EQ(r.net.Param(param::kAmbient, 0), 25);
  EXPECT_DOUBLE_EQ(r.net.Param(param::kSolver, 0), 2);
  EXPECT_DOUBLE_EQ(r.net.endTime, 1e5);
}

TEST(NetlistSchematic, LinksThePinsOfEachNodeInARingWithTheGroundFirst) {
  const NetlistRead r = ParseNetlist(std::string("V1 1 0 12\nR1 1 0 100\n") + kThermo);
  ASSERT_EQ(r.error, "");
  Schematic s;
  const NetCircuit c = BuildSchematic(r.net, &s);
  // The ground takes index 0 ahead of the elements, then come V1, R1 and the thermometer at 3.
  ASSERT_EQ(s.Length(), 4);
  EXPECT_EQ(c.ground, 0);
  EXPECT_EQ(c.thermometer, 3);
  EXPECT_EQ(s[0].RNumCompo, 0);
  EXPECT_EQ(s[0].RComposant, ref::kind::kGround);
  EXPECT_EQ(s[3].RComposant, ref::kind::kProbe);
  EXPECT_EQ(std::wstring(s[3].ADonne[1]), L"R1");
  // Node 0: GND0.0 -> V1.1 -> R1.1 -> TH1.1 -> GND0.0.
  auto next = [&](int part, int pin) {
    // A link names its target by kind, rank and pin, not by schematic index. The ground has rank
    // 0, while the first part of each other kind has rank 1.
    const TBorne& b = s[part].RBorne[pin];
    return std::make_tuple(b.LComposant, b.LRangCompo, b.LBorne);
  };
  EXPECT_EQ(next(0, 0), std::make_tuple(ref::kind::kVoltageSource, uint16_t{1}, uint8_t{1}));
  EXPECT_EQ(next(1, 1), std::make_tuple(ref::kind::kResistor, uint16_t{1}, uint8_t{1}));
  EXPECT_EQ(next(2, 1), std::make_tuple(ref::kind::kProbe, uint16_t{1}, uint8_t{1}));
  EXPECT_EQ(next(3, 1), std::make_tuple(ref::kind::kGround, uint16_t{0}, uint8_t{0}));
  // Node 1: V1.0 -> R1.0 -> TH1.0 -> V1.0.
  EXPECT_EQ(next(1, 0), std::make_tuple(ref::kind::kResistor, uint16_t{1}, uint8_t{0}));
  // The last pin on a node links back to the first, which closes the ring.
  EXPECT_EQ(next(3, 0), std::make_tuple(ref::kind::kVoltageSource, uint16_t{1}, uint8_t{0}));
}

// Nodes 1 and 2 alone add no ground entry, so the length is 3 rather than 4 and the ground index
// is -1.
TEST(NetlistSchematic, NoNodeZeroMeansNoGroundPoint) {
  const NetlistRead r = ParseNetlist(std::string("V1 1 2 12\nR1 1 2 100\n") + kThermo);
  ASSERT_EQ(r.error, "");
  Schematic s;
  EXPECT_EQ(BuildSchematic(r.net, &s).ground, -1);
  EXPECT_EQ(s.Length(), 3);
}

}  // namespace

// For a line that is not a reading, time and celsius keep their zeros and are not compared.
struct PointLine {
  const wchar_t* line;
  bool reading;
  double time = 0, celsius = 0;
};

class PointLines : public ::testing::TestWithParam<PointLine> {};

TEST_P(PointLines, AreReadingsOnlyWhenTheyCarryTheProbesValue) {
  NetReading r;
  ASSERT_EQ(ParsePointLine(GetParam().line, &r), GetParam().reading);
  if (!GetParam().reading) return;
  EXPECT_DOUBLE_EQ(r.time, GetParam().time);
  EXPECT_DOUBLE_EQ(r.celsius, GetParam().celsius);
}

// The time reads as hours, minutes, seconds and millionths: 01.02.03:000250 is 3600 + 120 + 3 +
// 0.00025 = 3723.00025. A "Time reached" line has a time and a probe name but no value, so it is
// not a reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointLines,
    ::testing::Values(
        PointLine{L"0132;Pradelin.dll;00:01:40:500000*Measure  TH1:R1 77.211894 C 1:54:57 PM", true,
                  100.5, 77.211894},
        // Another regional time format, separators included.
        PointLine{L"0132;Pradelin.dll;01.02.03:000250*Mesure TH2:R7 -3.5 C 13.54.57", true,
                  3723.00025, -3.5},
        PointLine{L"0132;Pradelin.dll;00:01:40:500000*Measure  TH1:Time reached 1:54:57 PM", false},
        PointLine{L"0101;Pradelin.dll;End 12/24/2026 time 1:54:57 PM", false},
        PointLine{L"0132;Pradelin.dll;no time here", false}));

TEST(EndTimeText, IsTheMaskOfTheWindowsEndTime) {
  EXPECT_EQ(EndTimeText(100), L"00:01:40:000000");
  // Binary cannot hold 3723.00025 exactly, so the millionths have to be rounded; cutting them off
  // could give 000249.
  EXPECT_EQ(EndTimeText(3723.00025), L"01:02:03:000250");
}
