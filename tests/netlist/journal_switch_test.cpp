// The readings whatever the journal switch says, through Pradelin.dll with
// the reference kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text.h"
#include "sim/netlist/netlist_output.h"
#include "sim/netlist/netlist_run.h"
#include "tests/netlist/netlist_files.h"

namespace {

// The netlist comes in by value, so the caller's copy stays as it was and can serve a run with
// each setting. params and paramLines run in parallel, one line number per entry, so both must
// grow; 99 only fills that place, as the entry was not read from a line.
Netlist WithJournal(Netlist net, double on) {
  net.params.emplace_back(param::kJournal, on);
  net.paramLines.push_back(99);
  return net;
}

// readings and journal are two lists from one run. report holds the error of Open when it failed,
// with the lists left empty, and the host's tail otherwise.
struct Switched {
  std::vector<NetReading> readings, journal;
  NetEnd end;
  int64_t reports = 0;
  std::string report;
};

Switched Measure(const Netlist& net) {
  Switched r;
  NetlistRun run(net);
  if (std::string e = run.Open(); !e.empty()) {
    r.report = e;
    return r;
  }
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A run
  // still going after 60 s fails the test here, yet what it has read is collected for the checks
  // that follow.
  EXPECT_TRUE(run.RunToEnd(60000)) << run.bench().host.Tail();
  r.readings = run.Readings();
  r.journal = run.JournalReadings();
  r.end = run.End();
  r.reports = run.ProbeReports();
  r.report = run.bench().host.Tail();
  return r;
}

TEST(JournalSwitch, ReadingsAreTheSameWithTheJournalOff) {
  std::string e;
  const Netlist heater = ExampleNetlist("heater.cir", &e);
  ASSERT_EQ(e, "");
  const Switched on = Measure(WithJournal(heater, 1));
  const Switched off = Measure(WithJournal(heater, 0));
  ASSERT_EQ(on.readings.size(), 200u) << on.report;
  EXPECT_TRUE(on.end.byTime) << on.report;
  EXPECT_TRUE(off.end.byTime) << off.report;
  EXPECT_TRUE(off.end.message.empty());
  EXPECT_FALSE(off.end.journal);
  EXPECT_TRUE(off.journal.empty());
  ASSERT_EQ(off.readings.size(), on.readings.size()) << off.report;
  for (size_t i = 0; i < on.readings.size(); ++i) {
    ASSERT_EQ(off.readings[i].time, on.readings[i].time) << i;
    ASSERT_EQ(off.readings[i].celsius, on.readings[i].celsius) << i;
  }
  // The journal carries no error estimate: the readings are compared without.
  ReadingTable recorded = MakeTable({"TH1"}, {off.readings}), journaled = MakeTable({"TH1"}, {on.journal});
  recorded.withErrors = journaled.withErrors = false;
  EXPECT_EQ(CsvText(recorded), CsvText(journaled));
}

// With the journal off the end has no message, so the exit status has to come from the two flags
// alone: stopped is true and byTime false, which gives kOtherEnd.
TEST(JournalSwitch, AnEndOtherThanByTimeIsToldWithTheJournalOff) {
  std::string e;
  const Netlist floating = ExampleNetlist("noground.cir", &e);
  ASSERT_EQ(e, "");
  const Switched off = Measure(WithJournal(floating, 0));
  EXPECT_TRUE(off.end.stopped) << off.report;
  EXPECT_FALSE(off.end.byTime);
  EXPECT_TRUE(off.end.message.empty());
  EXPECT_EQ(ExitStatus({off.end}), net_exit::kOtherEnd);
}

// A refined display step keeps the reading of its last sub-step, at the
// display time the journal stamps.
TEST(JournalSwitch, RefinedStepsGiveOneReadingEach) {
  std::string e;
  Netlist net = Parsed("V1 1 0 20\nR1 1 0 10 alpha=0.02 rth=10 cth=1\n.thermometer TH1 R1\n"
                       ".step 1\n.tend 5\n.param 20 1e-12\n.substeps 64\n",
                       &e);
  ASSERT_EQ(e, "");
  // This netlist has no journal entry of its own, and the journal is expected to be on for it:
  // five steps of 1 s up to 5 s, five journal lines.
  const Switched on = Measure(net);
  const Switched off = Measure(WithJournal(net, 0));
  ASSERT_EQ(on.readings.size(), 5u) << on.report;
  ASSERT_EQ(on.journal.size(), 5u) << on.report;
  // So tight a local error needs more internal steps than the kernel takes
  // in one call at the full display step.
  EXPECT_GT(on.reports, 5) << on.report;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(on.readings[i].time, on.journal[i].time) << i;
    // 5e-7 is half a unit of the journal's sixth decimal, the most that rounding can take away.
    EXPECT_NEAR(on.readings[i].celsius, on.journal[i].celsius, 5e-7) << i;
    // The size of off.readings is not asserted, so at() turns a shorter list into a failed test
    // instead of a read past its end.
    EXPECT_EQ(off.readings.at(i).celsius, on.readings[i].celsius) << i;
  }
}

// A display step far past the end time: the run ends by time after its
// first step, at a time the window's field cannot show; journal on or off,
// the host tells it so, and the status is good.
TEST(JournalSwitch, AFirstStepPastTheEndTimeEndsByTimeAndIsSaidSo) {
  std::string e;
  Netlist net = Parsed("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 90\n", &e);
  ASSERT_EQ(e, "");
  net.params.emplace_back(param::kDisplaySpan, 30 * 1e9);
  net.paramLines.push_back(98);
  for (const double journal : {1.0, 0.0}) {
    const Switched r = Measure(WithJournal(net, journal));
    EXPECT_TRUE(r.end.stopped) << r.report;
    EXPECT_TRUE(r.end.byTime) << journal << "\n" << r.report;
    EXPECT_EQ(ExitStatus({r.end}), net_exit::kGood) << journal;
    EXPECT_EQ(r.end.remark, "the first display step, 1e+09 s, already passed the end time 90 s: the run "
                            "ended after one step") << journal;
    ASSERT_EQ(r.readings.size(), 1u) << r.report;
    EXPECT_EQ(r.readings[0].time, 1e9);
  }
}

}  // namespace
