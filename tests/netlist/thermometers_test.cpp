// Several thermometers in one netlist, through Pradelin.dll with the
// reference kernel: a window each, all powered on together, each with its
// own readings and its own end.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "host/text.h"
#include "sim/netlist/netlist_run.h"
#include "tests/netlist/netlist_files.h"

namespace {

// Handed to RunToEnd as the limit for one whole run, with its thermometers together.
constexpr int kRunMs = 60000;

// The lists run in parallel: index k is the netlist's thermometer k in each. They stay empty when
// the run could not be opened; report then holds the error, otherwise the host's tail.
struct Measured {
  std::vector<std::vector<NetReading>> readings, journal;
  std::vector<NetEnd> ends;
  std::vector<std::wstring> messages;
  std::vector<std::vector<std::string>> diagnosis;
  std::string report;
};

// Copies the results out before the local run is destroyed. A caller has to check the size of ends
// or readings before it indexes them, since a failed Open returns without any.
Measured Measure(const Netlist& net) {
  Measured m;
  NetlistRun run(net);
  if (std::string e = run.Open(); !e.empty()) {
    m.report = e;
    return m;
  }
  // A non-fatal check, as a fatal one cannot stand in a function that returns a value; after a
  // failure here the results are still collected for the caller's messages.
  EXPECT_TRUE(run.RunToEnd(kRunMs)) << run.bench().host.Tail();
  for (size_t k = 0; k < run.Count(); ++k) {
    m.readings.push_back(run.Readings(k));
    m.journal.push_back(run.JournalReadings(k));
    m.ends.push_back(run.End(k));
    m.messages.push_back(run.EndMessage(k));
    m.diagnosis.push_back(run.Diagnosis(k));
  }
  m.report = run.bench().host.Tail();
  return m;
}

// The same netlist with thermometer k alone.
Netlist Alone(Netlist net, size_t k) {
  // The netlist came by value, so the caller's keeps its full list. The single field and the list
  // are both set, so that they name the same thermometer; at() throws for a k beyond the list.
  net.thermometer = net.thermometers.at(k);
  net.thermometers = {net.thermometer};
  return net;
}

TEST(SeveralThermometers, EachColumnIsWhatThatThermometerReadsAlone) {
  std::string e;
  const Netlist net = ExampleNetlist("two_heaters.cir", &e);
  ASSERT_EQ(e, "");
  ASSERT_EQ(net.thermometers.size(), 2u);
  const Measured both = Measure(net);
  ASSERT_EQ(both.ends.size(), 2u) << both.report;
  EXPECT_EQ(ExitStatus(both.ends), net_exit::kGood) << both.report;
  for (size_t k = 0; k < 2; ++k) {
    const NetEnd& end = both.ends[k];
    EXPECT_TRUE(end.stopped && end.byTime) << Narrow(end.message) << "\n" << both.report;
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(end.message.rfind(L"Time reached ", 0), 0u) << Narrow(end.message);
    ASSERT_EQ(both.readings[k].size(), 200u) << both.report;

    // The recorded readings are the journal's, to its six decimals.
    ASSERT_EQ(both.journal[k].size(), both.readings[k].size());
    for (size_t i = 0; i < both.readings[k].size(); ++i) {
      // Times must agree exactly; a temperature rounded to six decimals is off by at most half of
      // 1e-6, hence 5e-7.
      ASSERT_EQ(both.journal[k][i].time, both.readings[k][i].time) << i;
      ASSERT_NEAR(both.journal[k][i].celsius, both.readings[k][i].celsius, 5e-7) << i;
    }

    const Measured alone = Measure(Alone(net, k));
    ASSERT_EQ(alone.readings.size(), 1u) << alone.report;
    ASSERT_EQ(alone.readings[0].size(), both.readings[k].size());
    double worst = 0;
    for (size_t i = 0; i < alone.readings[0].size(); ++i) {
      ASSERT_EQ(alone.readings[0][i].time, both.readings[k][i].time) << i;
      worst = std::fmax(worst, std::fabs(alone.readings[0][i].celsius - both.readings[k][i].celsius));
    }
    std::cout << net.thermometers[k].name << ": largest difference to its run alone " << worst << " K\n";
    EXPECT_LT(worst, 1e-6);
  }
  // Different rates: the fast heater is well ahead at the end.
  EXPECT_GT(both.readings[0].back().celsius - both.readings[1].back().celsius, 40);
}

TEST(SeveralThermometers, EachWindowEndsItsOwnWay) {
  // TH1's circuit is grounded; TH2's, apart from it, floats.
  std::string e;
  const Netlist net = Parsed("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\nV2 5 6 3\nR2 5 6 10 rth=4 cth=1\n"
                             ".thermometer TH1 R1\n.thermometer TH2 R2\n.step 0.5\n.tend 2\n",
                             &e);
  ASSERT_EQ(e, "");
  const Measured m = Measure(net);
  ASSERT_EQ(m.ends.size(), 2u) << m.report;
  EXPECT_TRUE(m.ends[0].byTime) << m.report;
  // One reading per 0.5 s up to 2 s: 0.5, 1, 1.5 and 2.
  EXPECT_EQ(m.readings[0].size(), 4u);
  EXPECT_TRUE(m.ends[1].stopped);
  EXPECT_FALSE(m.ends[1].byTime);
  EXPECT_EQ(m.messages[1].rfind(L"Miss at least ground ", 0), 0u) << Narrow(m.messages[1]);
  EXPECT_TRUE(m.readings[1].empty());
  ASSERT_EQ(m.diagnosis[1].size(), 1u);
  EXPECT_EQ(m.diagnosis[1][0].rfind("no ground: the circuit of TH2 (V2, R2 on nodes 5, 6)", 0), 0u)
      << m.diagnosis[1][0];
  // TH1 ended by time, but one other end is enough to lose kGood.
  EXPECT_EQ(ExitStatus(m.ends), net_exit::kOtherEnd);
}

TEST(SeveralThermometers, AnElementTheSchematicLacksIsAnUnknownDependent) {
  std::string e;
  // Changing the rank after the parse lets the text itself pass without an error. Elements keep
  // the order of the text: V1 is 0, R1 is 1.
  Netlist net = Parsed("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 2\n", &e);
  ASSERT_EQ(e, "");
  // The schematic's R1 becomes R7; the thermometer still names R1.
  net.elements[1].rank = 7;
  const Measured m = Measure(net);
  ASSERT_EQ(m.ends.size(), 1u) << m.report;
  EXPECT_TRUE(m.ends[0].stopped);
  EXPECT_FALSE(m.ends[0].byTime);
  EXPECT_EQ(m.messages[0].rfind(L"Unknown dependent component ", 0), 0u) << Narrow(m.messages[0]);
  ASSERT_FALSE(m.diagnosis[0].empty());
  EXPECT_EQ(m.diagnosis[0][0].rfind("unknown dependent: TH1 (line 3) measures R1", 0), 0u);
  EXPECT_EQ(ExitStatus(m.ends), net_exit::kOtherEnd);
}

TEST(RunEnds, ExitStatusWeighsARunThatNeverStoppedMost) {
  // stuck keeps its defaults and so stands for a run that never stopped.
  NetEnd good, other, stuck;
  good.stopped = good.byTime = true;
  other.stopped = true;
  EXPECT_EQ(ExitStatus({good, good}), net_exit::kGood);
  EXPECT_EQ(ExitStatus({good, other}), net_exit::kOtherEnd);
  EXPECT_EQ(ExitStatus({other, stuck, good}), net_exit::kTimeOut);
  // An empty list of ends is what Measure returns when Open fails.
  EXPECT_EQ(ExitStatus({}), net_exit::kSetUp);
}

}  // namespace
