// The display step: the reading, the time advancing by repeated addition and
// the end by time.
#include "module/texts.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

class DisplayStep : public LoopTest {};

TEST_F(DisplayStep, ThreeDisplaysUpToAnEndTimeOf035ThenStandardEndAndTimeReached) {
  for (const double solver : {0.0, 2.0}) {
    params[param::kSolver] = solver;
    record->Dft = 0.35;
    // The port is shared by both solver rounds, so the first round's records must go before the
    // second is counted.
    port.displays.clear();
    port.statuses.clear();
    ASSERT_EQ(Run(KernelScript().Temperature(2, 21.5, 1.0)), Ended::kWithMessage);
    ASSERT_EQ(port.displays.size(), 3u) << solver;
    // Steps are 3.0 / 30 = 0.1 s. The expected time is built by the same repeated addition as the
    // run's, so exact comparison holds; the third sum is not exactly the literal 0.3, hence the
    // looser check on it below.
    double t = 3.0 / 30;
    for (const auto& d : port.displays) {
      EXPECT_EQ(d.dxt2, t) << solver;
      t += 3.0 / 30;
    }
    EXPECT_DOUBLE_EQ(port.displays[2].dxt2, 0.3);
    EXPECT_EQ(port.statuses, std::vector<std::wstring>{LoadText(224)});
    EXPECT_EQ(LoadText(224), L"Standard end");
    EXPECT_EQ(run.s1, L"Time reached");
    // After the loop t stands at about 0.4: the time did advance past 0.35, but that step was not
    // displayed.
    EXPECT_EQ(record->Dxt2, t);
    EXPECT_EQ(record->Dxt, record->Dxt2);
  }
}

TEST_F(DisplayStep, TheReadingIsTheSavedTemperatureOfTheThermometer) {
  record->Dft = 0.35;
  ASSERT_EQ(Run(KernelScript().Temperature(2, 21.5, 1.0)), Ended::kWithMessage);
  ASSERT_EQ(port.displays.size(), 3u);
  // The script starts at 21.5 and adds 1.0 for each further reading.
  EXPECT_EQ(port.displays[0].celsius, 21.5);
  EXPECT_EQ(port.displays[1].celsius, 22.5);
  EXPECT_EQ(port.displays[2].celsius, 23.5);
}

TEST_F(DisplayStep, AnEndTimeOfZeroStoredAs1e37NeverEndsTheRun) {
  record->Dft = 1e37;
  params[param::kDisplaySpan] = 3e6;  // display steps of 100000 s
  // The only way out of this run: 300 steps reach 3e7 s, far below 1e37.
  port.stopAfterDisplays = 300;
  ASSERT_EQ(Run(script), Ended::kStoppedAtSafePoint);
  EXPECT_EQ(port.displays.size(), 300u);
  EXPECT_TRUE(port.statuses.empty());
  EXPECT_TRUE(run.s1.empty());
}

TEST_F(DisplayStep, AStepEndingExactlyOnTheEndTimeGoesOn) {
  params[param::kDisplaySpan] = 30.0;  // display steps of 1 s: exact sums
  record->Dft = 3.0;
  ASSERT_EQ(Run(script), Ended::kWithMessage);
  EXPECT_EQ(port.displays.size(), 3u) << "1, 2 and 3 s are shown; 4 s passes the end";
}

}  // namespace
