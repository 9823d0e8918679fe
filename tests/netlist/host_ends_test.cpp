// netlist_host.exe as a user runs it: the exit status and the printed end
// of every way a run can end, two thermometers, and the journal switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/kit/text.h"
#include "tests/netlist/host_process.h"
#include "tests/netlist/netlist_files.h"

namespace {

constexpr int kRunMs = 90000;
constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n";

struct EndCase {
  const char* name;
  std::string text;
  unsigned long exit;
  std::vector<std::string> printed;
  const wchar_t* options = L"";
};

class HostEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(HostEnds, ExitStatusAndPrintedEnd) {
  const EndCase& c = GetParam();
  const std::wstring folder = CaseFolder(L"netlist_host_ends");
  const std::wstring name = Widen(c.name);
  const std::wstring file = WriteCaseFile(folder, name + L".cir", c.text);
  const HostOutput r = RunNetlistHost(L"\"" + file + L"\" " + c.options, folder, kRunMs);
  ASSERT_TRUE(r.finished) << r.out;
  EXPECT_EQ(r.exit, c.exit) << r.out;
  for (const std::string& p : c.printed) EXPECT_NE(r.out.find(p), std::string::npos) << p << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostEnds,
    ::testing::Values(
        EndCase{"good", std::string(kHeater) + ".tend 2\n", 0,
                {"end: Time reached ", "readings: good.csv (4 rows)", "window picture: good-window.png"}},
        EndCase{"noground", "V1 1 2 12\nR1 1 2 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tend 10\n", 6,
                {"status: End ", "end: Miss at least ground ",
                 "diagnosis: no ground: the circuit of TH1 (V1, R1 on nodes 1, 2) does not reach node 0",
                 "readings: none, as no run reached its first display step"}},
        EndCase{"dangling", std::string(kHeater) + "R2 1 3 50\n.tend 10\n", 6,
                {"end: incorrect top ",
                 "diagnosis: dangling: node 3 has a single connection, R2 (line 5); connect more to node 3 "
                 "or take R2 out"}},
        EndCase{"badline", "V1 1 0 12\nR1 1 0 12x3 rth=40\n.thermometer TH1 R1\n", 2,
                {"badline.cir: line 2: bad value 12x3 for R1"}},
        EndCase{"endtime", std::string(kHeater) + ".tend 400000\n", 2,
                {"line 5: .tend 400000 is beyond the longest end time the window holds, 99:59:59.999999"}},
        EndCase{"nostep", std::string(kHeater) + ".param 1 0\n.tend 2\n", 2,
                {"line 5: the display step (entry 1) must be above 0"}},
        // Without an end time the run goes on until the host gives up.
        EndCase{"noend", kHeater, 4,
                {"end: the run did not end within ", " ms (3000 ms x wait scale ", "; the window shows "},
                L"--timeout 3"},
        // A time-out that is not a number is the shortest, not a cast of NaN.
        EndCase{"noend_nan", kHeater, 4, {"end: the run did not end within ", " ms (1000 ms x wait scale "},
                L"--timeout nan --hold -1"},
        EndCase{"good_nojournal", std::string(kHeater) + ".tend 2\n.journal 0\n", 0,
                {"end: Time reached (the journal is off: the window's time, 00:00:02:000000, is the last "
                 "display step before the end time 00:00:02:000000)",
                 "readings: good_nojournal.csv (4 rows)"}},
        EndCase{"noground_nojournal",
                "V1 1 2 12\nR1 1 2 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tend 10\n.journal 0\n", 6,
                {"end: stopped at 00:00:00:000000, before the end time 00:00:10:000000; the journal is off",
                 "diagnosis: no ground: "}},
        EndCase{"linear", std::string(kHeater) + ".tend 2\n.linear\n", 0,
                {"warning: line 6: the linear solution computes no temperatures", "end: Time reached ",
                 "readings: none, as the linear solution computes no temperatures"}},
        EndCase{"onsource", "V1 1 0 12\nR1 1 0 100 rth=40\n.thermometer TH1 V1\n.step 0.5\n.tend 0.2\n", 0,
                {"warning: line 3: TH1 measures V1, a voltage source, which does not heat",
                 "readings: onsource.csv (1 rows)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostTwoThermometers, BothWindowsReachTheirTimeAndTheCsvHasBothColumns) {
  const std::wstring folder = CaseFolder(L"netlist_host_two");
  const HostOutput r =
      RunNetlistHost(L"\"" + ExamplePath("two_heaters.cir") + L"\" --out two", folder, kRunMs);
  ASSERT_TRUE(r.finished) << r.out;
  EXPECT_EQ(r.exit, 0u) << r.out;
  for (const char* p : {"window TH1: ", "window TH2: ", "end TH1: Time reached ", "end TH2: Time reached ",
                        "readings: two.csv (200 rows)", "window picture: two-window-TH1.png",
                        "window picture: two-window-TH2.png"})
    EXPECT_NE(r.out.find(p), std::string::npos) << p << "\n" << r.out;
  const std::string csv = ReadWholeFile(folder + L"\\two.csv");
  EXPECT_EQ(csv.rfind("time_s,TH1_C,TH1_err_K,TH2_C,TH2_err_K\n0.500000,21.4221", 0), 0u)
      << csv.substr(0, 200);
  const std::string gp = ReadWholeFile(folder + L"\\two.gp");
  EXPECT_NE(gp.find("set title 'two: TH1 on R1, TH2 on R2'"), std::string::npos) << gp.substr(0, 400);
  EXPECT_NE(gp.find("title 'TH2 on R2'"), std::string::npos);
}

TEST(HostJournalSwitch, TheCsvIsTheSameWithTheJournalOff) {
  const std::wstring folder = CaseFolder(L"netlist_host_journal");
  const std::string heater = ReadWholeFile(ExamplePath("heater.cir"));
  ASSERT_FALSE(heater.empty());
  const std::string off = heater.substr(0, heater.rfind(".end")) + ".journal 0\n.end\n";
  const std::wstring offFile = WriteCaseFile(folder, L"heater_off.cir", off);
  const HostOutput on = RunNetlistHost(L"\"" + ExamplePath("heater.cir") + L"\" --out heater_on", folder, kRunMs);
  const HostOutput quiet = RunNetlistHost(L"\"" + offFile + L"\"", folder, kRunMs);
  ASSERT_TRUE(on.finished && quiet.finished) << on.out << quiet.out;
  EXPECT_EQ(on.exit, 0u) << on.out;
  EXPECT_EQ(quiet.exit, 0u) << quiet.out;
  const std::string csvOn = ReadWholeFile(folder + L"\\heater_on.csv");
  EXPECT_EQ(std::count(csvOn.begin(), csvOn.end(), '\n'), 201);
  EXPECT_EQ(ReadWholeFile(folder + L"\\heater_off.csv"), csvOn);
  EXPECT_NE(quiet.out.find("journal (1 lines):"), std::string::npos) << quiet.out;
}

}  // namespace
