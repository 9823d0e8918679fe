// A journal read as it arrives gives what the whole journal gives, and
// keeps no more than asked, through Pradelin.dll with the reference kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text.h"
#include "sim/netlist/netlist_run.h"
#include "sim/netlist/netlist_run_journal.h"
#include "module/host_messages.h"

namespace {

// byTime says whether the run is expected to reach its .tend; it also decides which checks on the
// readings apply.
struct StreamCase {
  const char* name;
  const char* text;
  bool byTime;
};

// gtest finds this by argument-dependent lookup and prints the name for a failed case instead of
// the raw bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

// The cases differ in how thermometers share a run: one alone, two on the same resistor, and two
// on separate circuits. In runaway the resistance falls to zero 1 K above 20 C, so the run ends
// before its 50 s.
const StreamCase kCases[] = {
    {"heater", "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 20\n", true},
    {"two_on_one", "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.thermometer TH2 R1\n"
                   ".step 0.5\n.tend 5\n", true},
    {"two_circuits", "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\nV2 5 0 3\nR2 5 0 10 rth=4 cth=1\n"
                     ".thermometer TH1 R1\n.thermometer TH2 R2\n.step 0.5\n.tend 5\n", true},
    {"runaway", "V1 1 0 12\nR1 1 0 100 alpha=-1 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 50\n",
     false},
};

// What the whole journal holds for window k: its target's readings.
std::vector<NetReading> WholeJournalReadings(const NetlistRun& run, size_t k) {
  std::vector<NetReading> r;
  const NetThermometer& t = run.Thermometer(k);
  // The record's name for the target is used when there is one, else the name from the netlist.
  const std::wstring target = Widen(t.targetRecord.empty() ? t.target : t.targetRecord);
  for (const RunPointLine& line : RunPointLines(run.Journal(), run.Window(k).Caption())) {
    std::wstring name;
    double celsius = 0;
    // Drops lines that are no probe reading, and readings of other targets.
    if (!ProbeReading(line.message, &name, &celsius) || name != target) continue;
    // One reading for each time: of neighbouring matches with the same time stamp the first is
    // kept.
    if (!r.empty() && r.back().time == line.time) continue;
    r.push_back({line.time, celsius});
  }
  return r;
}

class JournalStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(JournalStream, GivesWhatTheWholeJournalGives) {
  const NetlistRead read = ParseNetlist(GetParam().text);
  ASSERT_EQ(read.error, "");
  NetlistRun run(read.net);
  // Every line kept as well, to be read the whole journal's way beside it.
  run.StreamJournal(1000000);
  ASSERT_EQ(run.Open(), "");
  ASSERT_TRUE(run.RunToEnd(60000)) << run.bench().host.Tail();
  // A copy, taken once the run has ended, that the checks below use as the reference.
  const std::vector<JournalLine> whole = run.Journal();
  ASSERT_FALSE(whole.empty());
  for (size_t k = 0; k < run.Count(); ++k) {
    const std::vector<NetReading> streamed = run.JournalReadings(k);
    const std::vector<NetReading> expected = WholeJournalReadings(run, k);
    // Two empty lists would agree without proving anything. A runaway may stop before its first
    // reading, so it is exempt.
    if (GetParam().byTime) {
      ASSERT_FALSE(expected.empty()) << k;
    }
    ASSERT_EQ(streamed.size(), expected.size()) << k;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(streamed[i].time, expected[i].time) << k << " " << i;
      // Compared without a tolerance: both lists are readings of the same journal.
      ASSERT_EQ(streamed[i].celsius, expected[i].celsius) << k << " " << i;
    }
    const std::wstring end = EndLineMessage(whole, run.Window(k).Caption(), run.Window(k).Status(0));
    // Checked first, since two missing end lines would also compare equal.
    EXPECT_FALSE(end.empty()) << k;
    EXPECT_EQ(Narrow(run.EndMessage(k)), Narrow(end)) << k;
    EXPECT_EQ(run.End(k).byTime, GetParam().byTime) << k << " " << Narrow(end);
  }
  std::vector<std::string> texts;
  EXPECT_TRUE(run.ForEachJournalText([&](const std::string& t) { texts.push_back(t); }));
  ASSERT_EQ(run.JournalLineCount(), whole.size());
  // Fatal, because the loop below indexes texts by the positions of whole.
  ASSERT_EQ(texts.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(texts[i], Narrow(whole[i].text)) << i;
}

// With a limit of 8 lines the lists held in memory stay short, while the line count and
// ForEachJournalText must still cover the entire journal. The end of each window has to be known
// even though most lines may be gone from memory.
TEST_P(JournalStream, KeepsNoMoreThanAskedAndStillEndsTruly) {
  const NetlistRead read = ParseNetlist(GetParam().text);
  ASSERT_EQ(read.error, "");
  NetlistRun run(read.net);
  run.StreamJournal(8);
  ASSERT_EQ(run.Open(), "");
  ASSERT_TRUE(run.RunToEnd(60000)) << run.bench().host.Tail();
  HostWindow& host = run.bench().host;
  EXPECT_LE(run.Journal().size(), 8u);
  EXPECT_LE(host.Messages().size(), 8u);
  // The run's own count, the number recorded in the buffers and the number of journal messages
  // received must agree, so a line lost on the way shows up here.
  EXPECT_EQ(static_cast<int64_t>(run.JournalLineCount()), host.Buffers().Recorded());
  EXPECT_EQ(host.Count(WM_HOST_JOURNAL), host.Buffers().Recorded());
  size_t texts = 0;
  EXPECT_TRUE(run.ForEachJournalText([&](const std::string&) { ++texts; }));
  EXPECT_EQ(texts, run.JournalLineCount());
  for (size_t k = 0; k < run.Count(); ++k) {
    if (GetParam().byTime) {
      // The whole journal is not at hand here, so the number of recorded readings serves as the
      // reference. Runs that stop early are left out.
      EXPECT_EQ(run.JournalReadings(k).size(), run.Readings(k).size()) << k;
    }
    const NetEnd e = run.End(k);
    EXPECT_FALSE(e.message.empty()) << k;
    EXPECT_EQ(e.byTime, GetParam().byTime) << k << " " << Narrow(e.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, JournalStream, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
