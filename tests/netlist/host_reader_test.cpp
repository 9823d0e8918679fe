// netlist_host.exe on netlists as SPICE users write them: a plain deck runs
// as the heater does, with its names as written; what cannot mean anything
// is refused with exit status 2 and the line.
#include <gtest/gtest.h>

#include <string>

#include "host/text.h"
#include "tests/netlist/host_process.h"
#include "tests/netlist/netlist_files.h"

namespace {

using namespace std::string_literals;

// The limit for one run of the host, before RunNetlistHost passes it through ScaledMs.
constexpr int kRunMs = 90000;
const std::string kHeater = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n";

// The name becomes both the file name and the gtest case name, so it must be unique and hold only
// letters, digits and underscores. The text is a std::string because some cases carry a zero byte
// inside it.
struct Refused {
  const char* name;  // not "nul...": that is Windows' null device
  std::string text;
  std::string printed;  // after "netlist <file>: "
};

class HostRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(HostRefuses, WithExitStatus2AndTheLine) {
  const std::wstring folder = CaseFolder(L"netlist_host_reader");
  const std::wstring file = WriteCaseFile(folder, Widen(GetParam().name) + L".cir", GetParam().text);
  const HostOutput r = RunNetlistHost(L"\"" + file + L"\"", folder, kRunMs);
  // Fatal, because a run that timed out was terminated and its exit status says nothing about the
  // netlist.
  ASSERT_TRUE(r.finished) << r.out;
  EXPECT_EQ(r.exit, 2u) << r.out;
  // The whole line: the message and its end.
  const std::string line = "netlist " + Narrow(file) + ": " + GetParam().printed;
  const size_t at = r.out.find(line);
  ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
  // The character after the expected text must be \r or \n, so a message that goes on longer
  // fails. If the output stops right there, the index equals size() and reads '\0', which is not
  // in "\r\n" and fails too.
  EXPECT_NE(std::string("\r\n").find(r.out[at + line.size()]), std::string::npos) << r.out;
}

// The s suffix on the zero_byte literals keeps the text behind \0; a plain literal would end there
// when converted to std::string. In cr_no_end, lone \r characters end the lines, and the complaint
// expected is the same as for no_end. The loop case depends on its own name: its text is written
// to loop.cir, the very file it includes, so renaming the case would break it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostRefuses,
    ::testing::Values(
        Refused{"zero_byte", kHeater + "R2 1 0\0 100 rth=40 cth=0.5\n.tend 2\n"s,
                "line 4: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refused{"zero_byte_first", "R1 1 0\0 100 rth=40 cth=0.5\nV1 1 0 12\n.thermometer TH1 R1\n.tend 2\n"s,
                "line 1: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refused{"no_end", kHeater + ".step 0.5\n",
                "no end time: give one with .tran <step> <end> or .tend <seconds>"},
        Refused{"cr_no_end", "V1 1 0 12\rR1 1 0 100 rth=40\r.thermometer TH1 R1\r",
                "no end time: give one with .tran <step> <end> or .tend <seconds>"},
        Refused{"step_too_long", kHeater + ".tran 1e9 90\n",
                "line 4: the display step, 1e+09 s, is longer than the end time, 90 s"},
        Refused{"newton_0", kHeater + ".tran 0.5 2\n.newton 0\n",
                "line 5: the Newton iterations per sub-step (.newton, entry 3) must be 1 or more"},
        Refused{"ambient", kHeater + ".tran 0.5 2\n.ambient -300\n",
                "line 5: the ambient, -300 C, is below absolute zero, -273.15 C"},
        Refused{"capacitor", kHeater + "C1 1 0 -1m\n.tran 0.5 2\n", "line 4: capacitance of C1 must be above 0"},
        Refused{"second_tend", kHeater + ".tend 2\n.tend 3\n", "line 5: a second .tend (the first is on line 4)"},
        Refused{"loop", kHeater + ".tend 2\n.include loop.cir\n",
                "line 5: .include loop.cir makes a loop: that file is already being read"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows of a CSV up to and with the row of `last`.
std::string RowsTo(const std::string& csv, const std::string& last) {
  // The newline before and the comma after make `last` match a whole first field, so "60.000000"
  // is not found inside "160.000000". The result is "" when no such row exists, and also when the
  // row lacks a closing newline, as npos + 1 is 0.
  const size_t at = csv.find("\n" + last + ",");
  return at == std::string::npos ? "" : csv.substr(0, csv.find('\n', at + 1) + 1);
}

TEST(HostReader, APlainNgspiceDeckReadsAsTheHeater) {
  const std::wstring folder = CaseFolder(L"netlist_host_deck");
  // Both runs write into one folder; the different --out names keep their results apart.
  const HostOutput deck = RunNetlistHost(L"\"" + ExamplePath("load_deck.cir") + L"\" --out deck", folder, kRunMs);
  const HostOutput heater = RunNetlistHost(L"\"" + ExamplePath("heater.cir") + L"\" --out heater", folder, kRunMs);
  ASSERT_TRUE(deck.finished && heater.finished) << deck.out << heater.out;
  EXPECT_EQ(deck.exit, 0u) << deck.out;
  EXPECT_EQ(heater.exit, 0u) << heater.out;
  EXPECT_EQ(deck.out.find("warning"), std::string::npos) << deck.out;
  EXPECT_NE(deck.out.find("readings: deck.csv (120 rows)"), std::string::npos) << deck.out;
  const std::string csv = ReadWholeFile(folder + L"\\deck.csv");
  // Needed before the comparison below: RowsTo gives "" if the heater has no row at 60 s, and two
  // empty texts would count as equal.
  ASSERT_FALSE(csv.empty());
  // The heater's rows are cut at 60 s, where the deck's end, and the rest must agree to the
  // character.
  EXPECT_EQ(csv, RowsTo(ReadWholeFile(folder + L"\\heater.csv"), "60.000000"));
  EXPECT_NE(ReadWholeFile(folder + L"\\deck.gp").find("title 'TH1 on RLOAD'"), std::string::npos);
  // The deck's title line heads the plot.
  EXPECT_NE(ReadWholeFile(folder + L"\\deck.gp")
                .find("set title 'Load resistor on a 12 V supply, written as an ngspice deck: TH1 on RLOAD'"),
            std::string::npos);
}

// Mixes cases on purpose: r2 is measured as R2, and GND, RTH= and .TRAN stand in capitals. The
// lines end in \r\n.
TEST(HostReader, AnElementNamedInAnotherCaseIsMeasured) {
  const std::wstring folder = CaseFolder(L"netlist_host_case");
  const std::wstring file = WriteCaseFile(
      folder, L"case.cir", "V1 1 0 12\r\nr2 1 GND 100 RTH=40 cth=0.5\r\n.thermometer TH2 R2\r\n.TRAN 0.5 2\r\n");
  const HostOutput r = RunNetlistHost(L"\"" + file + L"\" --out case", folder, kRunMs);
  ASSERT_TRUE(r.finished) << r.out;
  EXPECT_EQ(r.exit, 0u) << r.out;
  const std::string csv = ReadWholeFile(folder + L"\\case.csv");
  // Tests the start of the file only. The number follows from the heating law: 12 V on 100 ohm is
  // 1.44 W, times 40 K/W is a final rise of 57.6 K, with a time constant of 40 * 0.5 = 20 s. After
  // 0.5 s the rise is 57.6 * (1 - exp(-0.025)) = 1.4221 K above 20 C.
  EXPECT_EQ(csv.rfind("time_s,temperature_C,temperature_err_K\n0.500000,21.4221", 0), 0u) << csv;
}

}  // namespace
