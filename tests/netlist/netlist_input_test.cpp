// What the netlist reader refuses and warns of, several thermometers, and
// the examples as they are.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "host/text.h"
#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "tests/netlist/netlist_files.h"

namespace {

constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n";

struct Refused {
  std::string text;
  const char* error;
};

class NetlistInputRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(NetlistInputRefused, WithTheLineNumber) {
  EXPECT_EQ(ParseNetlist(GetParam().text).error, GetParam().error);
}

const std::string kOn = std::string(kHeater) + ".thermometer TH1 R1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistInputRefused,
    ::testing::Values(
        // The window's end time is hh:mm:ss:uuuuuu: 400000 s would be written "111:06:40".
        Refused{kOn + ".tend 400000\n",
                "line 4: .tend 400000 is beyond the longest end time the window holds, "
                "99:59:59.999999 (359999.999999 s)"},
        Refused{kOn + ".tend 360000\n",
                "line 4: .tend 360000 is beyond the longest end time the window holds, "
                "99:59:59.999999 (359999.999999 s)"},
        // 359999999999.5 us would be written 100:00:00.
        Refused{kOn + ".tend 359999.9999995\n",
                "line 4: .tend 359999.9999995 is beyond the longest end time the window holds, "
                "99:59:59.999999 (359999.999999 s)"},
        // Beyond what a count of microseconds holds.
        Refused{kOn + ".tend 1e300t\n",
                "line 4: .tend 1e300t is beyond the longest end time the window holds, "
                "99:59:59.999999 (359999.999999 s)"},
        Refused{kOn + ".tend 1e-7\n", "line 4: .tend 1e-7 is below 1 us, the window's finest end time"},
        Refused{kOn + ".step -1\n", "line 4: .step must be above 0"},
        Refused{kOn + ".param 1 0\n", "line 4: the display step (entry 1) must be above 0"},
        Refused{kOn + ".step 0.5\n.param 1 -3\n", "line 5: the display step (entry 1) must be above 0"},
        // The schematic links pins by kind and number.
        Refused{kOn + "RX1 1 0 50\n",
                "line 4: RX1 and R1 (line 2) have the same letter and number: the schematic could "
                "not tell them apart"},
        Refused{kOn + "R01 1 0 50\n",
                "line 4: R01 and R1 (line 2) have the same letter and number: the schematic could "
                "not tell them apart"},
        Refused{kOn + ".thermometer TX1 V1\n",
                "line 4: TX1 and TH1 (line 3) are thermometers of the same number: the schematic "
                "could not tell them apart"},
        Refused{kOn + ".thermometer TH1 V1\n", "line 4: a second thermometer TH1 (the first is on line 3)"},
        // A thermometer's element is found by type name and number.
        Refused{std::string(kHeater) + ".thermometer R01 R1\n",
                "line 3: R01 and R1 (line 2) have the same type name and number: the schematic "
                "could not tell them apart"},
        Refused{kOn + ".thermometer TH2 R9\n", "line 4: no element R9 to measure"}));

// The boundary itself is accepted; the refused .tend 360000 is one microsecond more.
TEST(NetlistInput, TakesTheLongestEndTimeTheWindowHolds) {
  const NetlistRead r = ParseNetlist(kOn + ".tend 359999.999999\n");
  ASSERT_EQ(r.error, "");
  EXPECT_DOUBLE_EQ(r.net.endTime, 359999.999999);
}

struct Warned {
  std::string text;
  std::vector<std::string> warnings;
};

class NetlistInputWarns : public ::testing::TestWithParam<Warned> {};

TEST_P(NetlistInputWarns, OfWhatTheThermometerWillNotShow) {
  const NetlistRead r = ParseNetlist(GetParam().text);
  // A warning must not stop the reading, so the error has to be empty before the list is compared.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.warnings, GetParam().warnings);
}

// One text for two causes, since .linear and .param 19 set the same switch.
const char kLinear[] =
    "the linear solution computes no temperatures: every thermometer shows the ambient "
    "throughout, and no reading is recorded";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistInputWarns,
    ::testing::Values(
        Warned{kOn, {}},
        Warned{kOn + ".linear\n", {std::string("line 4: ") + kLinear}},
        Warned{kOn + ".param 19 2\n", {std::string("line 4: ") + kLinear}},
        // The last card decides.
        Warned{kOn + ".linear\n.param 19 0\n", {}},
        Warned{kOn + ".journal 2\n", {"line 4: the journal is on only at exactly 1: it is off"}},
        Warned{kOn + ".journal 0\n", {}},
        Warned{std::string(kHeater) + ".thermometer TH1 V1\n",
               {"line 3: TH1 measures V1, a voltage source, which does not heat: TH1 shows the ambient"}},
        Warned{std::string(kHeater) + "C1 1 0 1u\nI1 1 0 1m\nD1 1 0\nR2 1 0 5\n"
                                      ".thermometer TH1 C1\n.thermometer TH2 I1\n"
                                      ".thermometer TH3 D1\n.thermometer TH4 R2\n",
               {"line 7: TH1 measures C1, a capacitor, which does not heat: TH1 shows the ambient",
                "line 8: TH2 measures I1, a current source, which does not heat: TH2 shows the ambient",
                "line 9: TH3 measures D1, a diode, which does not heat: TH3 shows the ambient",
                "line 10: TH4 measures R2, which has no rth= and so does not heat: TH4 shows the "
                "ambient"}}));

TEST(NetlistInput, ThermometersEachGetAProbeAcrossTheirElement) {
  const NetlistRead r = ParseNetlist(
      "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\nR2 1 2 50 rth=20 cth=5\nR3 2 0 50\n"
      ".thermometer TH1 R1\n.thermometer TH2 R2\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.net.thermometers.size(), 2u);
  // The single thermometer field is the first of the list, as is c.thermometer below.
  EXPECT_EQ(r.net.thermometer.name, "TH1");
  EXPECT_EQ(r.net.thermometers[1].target, "R2");
  Schematic s;
  const NetCircuit c = BuildSchematic(r.net, &s);
  // Four elements, yet the first probe is at 5: a probe's position cannot be worked out from the
  // number of elements and has to be taken from this list.
  ASSERT_EQ(c.thermometers, (std::vector<int>{5, 6}));
  EXPECT_EQ(c.thermometer, 5);
  EXPECT_EQ(std::wstring(s[6].ADonne[1]), L"R2");
  // The probe's own number comes from its name, TH2; the text checked above it names what it
  // measures. Both happen to be 2 here.
  EXPECT_EQ(s[6].RangCompo, 2);
  // TH2's pin 1 shares node 2 with R2's pin 1 and R3's pin 0.
  const TBorne& b = s[6].RBorne[1];
  // A link names the pin at its other end by kind, number and pin, not by position in the
  // schematic. This is why two components of the same kind and number are refused.
  EXPECT_EQ(b.LComposant, ref::kind::kResistor);
  EXPECT_EQ(b.LRangCompo, 2);
  EXPECT_EQ(b.LBorne, 1);
}

// Every example reads as it did: no error, one thermometer or more, and
// the heater's values.
TEST(NetlistInput, EveryExampleReads) {
  WIN32_FIND_DATAW f;
  HANDLE h = FindFirstFileW(ExamplePath("*.cir").c_str(), &f);
  // Fatal, because the loop below uses f before any further search call, and f is filled only when
  // the search succeeds.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int read = 0;
  do {
    // The pattern also matches longer extensions, as .circuit.
    const std::string file = Narrow(f.cFileName);
    // The size test comes first because size() - 4 is unsigned and would wrap for a shorter name.
    // In a do-while, continue goes on to the condition, so the next file is still fetched.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".cir") != 0) continue;
    std::string e;
    const Netlist net = ExampleNetlist(file, &e);
    EXPECT_EQ(e, "") << file;
    EXPECT_FALSE(net.thermometers.empty()) << file;
    ++read;
  } while (FindNextFileW(h, &f));
  // A search handle is closed with FindClose, not with CloseHandle.
  FindClose(h);
  // Without a lower bound the test would pass even if the filter let no file through.
  EXPECT_GE(read, 4);
  std::string e;
  const Netlist heater = ExampleNetlist("heater.cir", &e);
  EXPECT_EQ(heater.thermometers.size(), 1u);
  EXPECT_DOUBLE_EQ(heater.endTime, 100);
  EXPECT_DOUBLE_EQ(heater.Param(param::kDisplaySpan, 0), 15);
  EXPECT_GT(heater.ParamLine(param::kDisplaySpan), 0);
}

}  // namespace
