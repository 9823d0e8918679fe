// netlist_host.exe as a user runs it: the exit status and the printed end
// of every way a run can end, two thermometers, and the journal switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/text.h"
#include "tests/netlist/host_process.h"
#include "tests/netlist/netlist_files.h"

namespace {

// Bound in milliseconds for one run of the process. It has to outlast the host's own limit in the
// longrun case, 3000 ms times the wait scale, or that case could not see exit status 4.
constexpr int kRunMs = 90000;
constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n";

// One run of the host: what it is given and what must come of it. Only the first four members need
// a value in a case; the other two default to no options and nothing forbidden.
struct EndCase {
  // Serves as the test's name and as the stem of the netlist file, so it must be unique and hold
  // only letters, digits and underscores. Expected output names follow from it: good gives
  // good.csv and good-window.png.
  const char* name;
  std::string text;
  // As the cases use it: 0 for a good end or the help text, 1 for a bad option, 2 for a refused
  // netlist, 4 for a run past its time limit, 6 for a run that ended otherwise, 7 for output that
  // could not be written.
  unsigned long exit;
  // Fragments looked for one by one anywhere in the output, so their order is not checked. Many
  // stop short of text that varies, such as the clock after "Time reached ".
  std::vector<std::string> printed;
  const wchar_t* options = L"";
  std::vector<std::string> absent = {};  // printed nowhere
};

class HostEnds : public ::testing::TestWithParam<EndCase> {};

// Writes the case's netlist to a file, runs the host on it and compares the exit status and the
// output. The whole output goes with each failure, as the status alone seldom tells what went
// wrong.
TEST_P(HostEnds, ExitStatusAndPrintedEnd) {
  const EndCase& c = GetParam();
  const std::wstring folder = CaseFolder(L"netlist_host_ends");
  const std::wstring name = Widen(c.name);
  const std::wstring file = WriteCaseFile(folder, name + L".cir", c.text);
  // The quotes keep a path with spaces one argument; the options follow it on the same command
  // line.
  const HostOutput r = RunNetlistHost(L"\"" + file + L"\" " + c.options, folder, kRunMs);
  // Stops here if the process did not finish, since its exit status and output would then say
  // nothing about how the run ended.
  ASSERT_TRUE(r.finished) << r.out;
  EXPECT_EQ(r.exit, c.exit) << r.out;
  for (const std::string& p : c.printed) EXPECT_NE(r.out.find(p), std::string::npos) << p << "\n" << r.out;
  for (const std::string& p : c.absent) EXPECT_EQ(r.out.find(p), std::string::npos) << p << "\n" << r.out;
}

// Row counts are the end time over the display step: 2 / 0.5 = 4 for good, 0.5 / 0.5 = 1 for
// onsource. The bad-option cases use kHeater, which has no end time, and still expect 1 and not 2,
// so options must be judged before the netlist. When two things go wrong the run's end wins:
// nofolder_otherend expects 6 although its picture cannot be written, while nofolder, whose run is
// good, expects 7.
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
        // No run without an end.
        EndCase{"noend", kHeater, 2,
                {"noend.cir: no end time: give one with .tran <step> <end> or .tend <seconds>"}},
        // A run longer than the host waits for.
        EndCase{"longrun", std::string(kHeater) + ".tend 100000\n", 4,
                {"end: the run did not end within ", " ms (3000 ms x wait scale ", "; the window shows "},
                L"--timeout 3"},
        // An option's value that means nothing is refused, naming the option.
        EndCase{"noend_nan", kHeater, 1,
                {"netlist_host: --timeout nan: give a number of seconds above 0 to 86400", "usage: netlist_host.exe "},
                L"--timeout nan --hold -1"},
        EndCase{"hold_negative", kHeater, 1, {"netlist_host: --hold -5: give a number of seconds from 0 to 86400"},
                L"--hold -5"},
        EndCase{"timeout_text", kHeater, 1, {"netlist_host: --timeout abc: give a number of seconds above 0"},
                L"--timeout abc"},
        EndCase{"timeout_zero", kHeater, 1, {"netlist_host: --timeout 0: give a number of seconds above 0"},
                L"--timeout 0"},
        EndCase{"lang_unknown", kHeater, 1,
                {"netlist_host: --lang 99: give one of the module's languages 1, 4, 7, 9, 10, 12, 13, 16, 17, "
                 "22, 25, 33, 57"},
                L"--lang 99"},
        EndCase{"lang_text", kHeater, 1, {"netlist_host: --lang en: give one of the module's languages"},
                L"--lang en"},
        EndCase{"pace_fraction", kHeater, 1,
                {"netlist_host: --pace 1.5: give a whole number of milliseconds from 0 to 10000"}, L"--pace 1.5"},
        EndCase{"unknown_option", kHeater, 1, {"netlist_host: unknown option --bogus"}, L"--bogus"},
        EndCase{"missing_value", kHeater, 1, {"netlist_host: --out needs a value"}, L"--out"},
        EndCase{"help", kHeater, 0, {"usage: netlist_host.exe <netlist> ", "Exit status: 0 every run "},
                L"--help", {"menu: "}},
        EndCase{"help_short", kHeater, 0, {"usage: netlist_host.exe <netlist> ", "  --lang N "}, L"-h",
                {"menu: "}},
        // The end line is the run's, whatever its language writes.
        EndCase{"lang_chinese", std::string(kHeater) + ".tend 2\n", 0,
                {"end: \u5df2\u9054\u5230\u6642\u9593 ", "readings: lang_chinese.csv (4 rows)"}, L"--lang 4"},
        EndCase{"lang_japanese", std::string(kHeater) + ".tend 2\n", 0,
                {"end: \u6642\u9593\u306b\u9054\u3057\u307e\u3057\u305f "}, L"--lang 17"},
        EndCase{"lang_russian", std::string(kHeater) + ".tend 2\n", 0,
                {"end: \u0412\u0440\u0435\u043c\u044f \u0434\u043e\u0441\u0442\u0438\u0433\u043d\u0443\u0442\u043e "},
                L"--lang 25"},
        EndCase{"lang_russian_noground",
                "V1 1 2 12\nR1 1 2 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tend 10\n", 6,
                {"diagnosis: no ground: "}, L"--lang 25", {"stopped, and no message reached the journal"}},
        // Nothing it could not write is named as written.
        EndCase{"nofolder", std::string(kHeater) + ".tend 2\n", 7,
                {"output: cannot write nodir/x.csv: No such file or directory",
                 "output: cannot write nodir/x.gp: No such file or directory",
                 "output: cannot write nodir/x-window.png: "},
                L"--out nodir/x", {"readings: nodir", "plot script: nodir", "window picture: nodir"}},
        EndCase{"nofolder_otherend",
                "V1 1 2 12\nR1 1 2 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tend 10\n", 6,
                {"output: cannot write nodir/y-window.png: "}, L"--out nodir/y", {"window picture: nodir"}},
        // A kernel end named by what in the netlist caused it.
        EndCase{"runaway", "V1 1 0 12\nR1 1 0 100 alpha=-1 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 50\n",
                6,
                {"end: Number of points reached ",
                 "diagnosis: runaway: R1 (line 2) has alpha=-1, a resistance that falls as it heats and reaches "
                 "zero at 21 C; the run stopped within its first display step, 0.5 s"},
                L"", {"no fault"}},
        EndCase{"dangling_several",
                std::string(kHeater) + "R2 1 3 50\nR3 1 4 50\nR4 5 6 10\n.tend 10\n", 6,
                {"diagnosis: dangling: node 3 has a single connection, R2 (line 5)",
                 "diagnosis: dangling: node 4 has a single connection, R3 (line 6)",
                 "diagnosis: floating: R4 (line 7) on nodes 5, 6 is in no thermometer's circuit, so no run "
                 "computes it; nothing else connects to node 5, node 6"}},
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
        EndCase{"onsource", "V1 1 0 12\nR1 1 0 100 rth=40\n.thermometer TH1 V1\n.step 0.5\n.tend 0.5\n", 0,
                {"warning: line 3: TH1 measures V1, a voltage source, which does not heat",
                 "readings: onsource.csv (1 rows)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With more than one thermometer the printed ends and the picture names carry the thermometer's
// name, where a single one prints a bare "end: ". The readings share one file, with a value and an
// error column for each.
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
  // Searching back from position 0 matches only at the very start, so this pins the header and the
  // beginning of the first row together. That row is at 0.5 s, not at 0, and the digits after
  // 21.4221 are left free.
  EXPECT_EQ(csv.rfind("time_s,TH1_C,TH1_err_K,TH2_C,TH2_err_K\n0.500000,21.4221", 0), 0u)
      << csv.substr(0, 200);
  const std::string gp = ReadWholeFile(folder + L"\\two.gp");
  EXPECT_NE(gp.find("set title 'two: TH1 on R1, TH2 on R2'"), std::string::npos) << gp.substr(0, 400);
  EXPECT_NE(gp.find("title 'TH2 on R2'"), std::string::npos);
}

// Runs the same circuit twice, with and without the journal, and compares the files of readings:
// the readings must not depend on the journal lines.
TEST(HostJournalSwitch, TheCsvIsTheSameWithTheJournalOff) {
  const std::wstring folder = CaseFolder(L"netlist_host_journal");
  const std::string heater = ReadWholeFile(ExamplePath("heater.cir"));
  // An example that could not be read would leave a netlist of nothing but the two lines added
  // below.
  ASSERT_FALSE(heater.empty());
  // Cuts the text at its last .end and puts the switch in front of a new one, so the circuit
  // itself stays untouched.
  const std::string off = heater.substr(0, heater.rfind(".end")) + ".journal 0\n.end\n";
  const std::wstring offFile = WriteCaseFile(folder, L"heater_off.cir", off);
  // The name given with --out keeps this run's files apart from those of the second run, which
  // take the stem heater_off from its netlist.
  const HostOutput on = RunNetlistHost(L"\"" + ExamplePath("heater.cir") + L"\" --out heater_on", folder, kRunMs);
  const HostOutput quiet = RunNetlistHost(L"\"" + offFile + L"\"", folder, kRunMs);
  ASSERT_TRUE(on.finished && quiet.finished) << on.out << quiet.out;
  EXPECT_EQ(on.exit, 0u) << on.out;
  EXPECT_EQ(quiet.exit, 0u) << quiet.out;
  const std::string csvOn = ReadWholeFile(folder + L"\\heater_on.csv");
  // One header line and 200 rows. Checking the count first also means that two empty or missing
  // files cannot pass as equal below.
  EXPECT_EQ(std::count(csvOn.begin(), csvOn.end(), '\n'), 201);
  EXPECT_EQ(ReadWholeFile(folder + L"\\heater_off.csv"), csvOn);
  // Even with the journal off one line is expected in the printed journal, so the switch does not
  // empty it.
  EXPECT_NE(quiet.out.find("journal (1 lines):"), std::string::npos) << quiet.out;
}

}  // namespace
