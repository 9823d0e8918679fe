// Sources that change in time: the value fields of V and I cards as ngspice
// reads them, the wave the source modules evaluate, and the kernel ending an
// internal step on every corner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/netlist/netlist.h"
#include "sim/netlist/source_cards.h"
#include "sim/source_wave.h"
#include "tests/reference/engine_harness.h"

namespace {

constexpr char kTail[] = "R1 1 0 10 rth=10 cth=1\n.thermometer TH1 R1\n.step 0.5\n.tend 10\n";

struct Refused {
  const char* card;
  const char* error;
};

std::ostream& operator<<(std::ostream& o, const Refused& r) { return o << r.card; }

class SourceCardRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(SourceCardRefused, WithItsLineAndField) {
  const NetlistRead r = ParseNetlist(std::string("* a source\n") + GetParam().card + "\n" + kTail);
  EXPECT_EQ(r.error, GetParam().error) << GetParam().card;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceCardRefused,
    ::testing::Values(
        Refused{"V1 1 0 PULSE(0 5 0 -1m)", "line 2: TR of V1 is below 0"},
        Refused{"V1 1 0 PULSE(0 5 0 1m -1m)", "line 2: TF of V1 is below 0"},
        Refused{"V1 1 0 PULSE(0 5 -1)", "line 2: TD of V1 is below 0"},
        Refused{"V1 1 0 PULSE(0 5 0 1m 1m 1 -2)", "line 2: PER of V1 is below 0"},
        Refused{"V1 1 0 PULSE(0 5 0 1m 1m 1 2 1.5)", "line 2: NP of V1 must be a whole number of pulses"},
        Refused{"V1 1 0 PULSE(0)",
                "line 2: PULSE of V1 takes 2 to 8 fields (V1 V2 TD TR TF PW PER NP), not 1"},
        Refused{"V1 1 0 PULSE(0 1 2 3 4 5 6 7 8)",
                "line 2: PULSE of V1 takes 2 to 8 fields (V1 V2 TD TR TF PW PER NP), not 9"},
        Refused{"V1 1 0 PULSE(0 5 1e999)", "line 2: bad value 1e999 for TD of V1"},
        Refused{"V1 1 0 PULSE(0 nan)", "line 2: bad value nan for V2 of V1"},
        Refused{"V1 1 0 PULSE(0 5 0 1m", "line 2: no ) closing PULSE of V1"},
        Refused{"V1 1 0 SIN(0 1 inf)", "line 2: bad value inf for FREQ of V1"},
        Refused{"V1 1 0 SIN(0 1 -50)", "line 2: FREQ of V1 is below 0"},
        Refused{"V1 1 0 SIN(0)",
                "line 2: SIN of V1 takes 2 to 6 fields (VO VA FREQ TD THETA PHASE), not 1"},
        Refused{"V1 1 0 PWL(0 0 1 5 0.5 2)", "line 2: PWL of V1 goes back in time at t3"},
        Refused{"V1 1 0 PWL(0 0 1)", "line 2: PWL of V1 takes pairs of time and value, not 3 fields"},
        Refused{"V1 1 0 PWL(0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 12 13 13 14 14 15 "
                "15 16 16)",
                "line 2: PWL of V1 has 17 points; at most 16 fit the source's record"},
        Refused{"V1 1 0 PWL(0 0 1 1 2 0) r=0.5", "line 2: r= of V1 must be one of its PWL times before the last"},
        Refused{"V1 1 0 PWL(0 0 1 1) td=-1", "line 2: td= of V1 is below 0"},
        Refused{"I1 0 1 PWL(0 0 1 1) r=0", "line 2: r= of I1: ngspice reads r= and td= on voltage sources only"},
        Refused{"V1 1 0 PULSE(0 1) r=0", "line 2: r= of V1 belongs after a PWL"},
        Refused{"V1 1 0 PULSE(0 1) SIN(0 1)", "line 2: a second wave (SIN) for V1"},
        Refused{"V1 1 0 DC 1 DC 2", "line 2: a second DC value for V1"},
        Refused{"V1 1 0 DC", "line 2: expected a value for DC of V1"},
        Refused{"V1 1 0 5 6", "line 2: unexpected 6 in the value of V1"},
        Refused{"V1 1 0 abc", "line 2: bad value abc for DC of V1"}));

// The wave as written for the modules, with ngspice's defaults: a rise or
// fall time of 0 or left out is TSTEP (the display step), a width or period
// of 0 or left out is TSTOP (the end time), a frequency left out 1/TSTOP.
TEST(SourceCards, DefaultsAreNgspicesFromTheDisplayStepAndTheEndTime) {
  const NetlistRead r = ParseNetlist(std::string("V1 1 0 PULSE 0 5 1 0\n") + kTail);
  ASSERT_EQ(r.error, "");
  double d[ref::kDonDllDoubles] = {};
  WriteSourceWave(r.net.elements[0].source, 0.5, 10, d);
  const double* p = d + ref::kWaveFirst;
  EXPECT_EQ(d[ref::kWaveKind], ref::wave::kPulse);
  EXPECT_EQ(p[ref::pulse::kTd], 1);
  EXPECT_EQ(p[ref::pulse::kTr], 0.5);
  EXPECT_EQ(p[ref::pulse::kTf], 0.5);
  EXPECT_EQ(p[ref::pulse::kPw], 10);
  EXPECT_EQ(p[ref::pulse::kPer], 10);
  EXPECT_EQ(p[ref::pulse::kCount], 0);

  const NetlistRead s = ParseNetlist(std::string("V1 1 0 sin(1, 2)\n") + kTail);
  ASSERT_EQ(s.error, "");
  WriteSourceWave(s.net.elements[0].source, 0.5, 10, d);
  EXPECT_EQ(d[ref::kWaveKind], ref::wave::kSine);
  EXPECT_EQ(d[ref::kWaveFirst + ref::sine::kFreq], 0.1);
  EXPECT_EQ(d[0], 1);  // the wave at t = 0
}

TEST(SourceCards, WarnOnAWidthBeyondThePeriodAndOnEqualPwlTimesNamingTheLine) {
  const NetlistRead r = ParseNetlist(std::string("V1 1 0 PULSE(0 5 0 1m 1m 3 2)\n") + kTail);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], "line 1: PW of V1 is longer than its PER: each period starts again at V1");
  const NetlistRead p = ParseNetlist(std::string("I1 0 1 PWL(0 0 1 0 1 2)\n") + kTail);
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.warnings.size(), 1u);
  EXPECT_EQ(p.warnings[0], "line 1: PWL of I1 has t2 = t3: the value jumps there");
}

TEST(SourceCards, ConstantsAsBeforeWithDcOrWithout) {
  for (const char* card : {"V1 1 0 12", "V1 1 0 DC 12", "V1 1 0 dc 12v"}) {
    const NetlistRead r = ParseNetlist(std::string(card) + "\n" + kTail);
    ASSERT_EQ(r.error, "") << card;
    EXPECT_EQ(r.net.elements[0].values[ref::value::kMain], 12) << card;
    EXPECT_EQ(r.net.elements[0].source.kind, SourceSpec::kConstant) << card;
  }
}

struct WavePoint {
  const char* card;
  double t, value, corner;  // the wave at t, and its first corner after t
};

std::ostream& operator<<(std::ostream& o, const WavePoint& p) { return o << p.card << " at " << p.t; }

class SourceWaveAt : public ::testing::TestWithParam<WavePoint> {};

TEST_P(SourceWaveAt, ValueAndNextCorner) {
  const NetlistRead r = ParseNetlist(std::string(GetParam().card) + "\n" + kTail);
  ASSERT_EQ(r.error, "") << GetParam().card;
  double d[ref::kDonDllDoubles] = {};
  WriteSourceWave(r.net.elements[0].source, 0.5, 10, d);
  const ref::SourceWave w(d);
  EXPECT_NEAR(w.Value(GetParam().t), GetParam().value, 1e-12) << GetParam().card << " t " << GetParam().t;
  const double corner = w.NextCorner(GetParam().t);
  if (std::isinf(GetParam().corner)) EXPECT_EQ(corner, HUGE_VAL) << GetParam().card << " t " << GetParam().t;
  else EXPECT_NEAR(corner, GetParam().corner, 1e-12) << GetParam().card << " t " << GetParam().t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceWaveAt,
    ::testing::Values(
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 0.5, 1, 1},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 1.1, 3, 1.2},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 1.5, 5, 2.2},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 2.4, 3, 2.6},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 3.0, 1, 4},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3)", 4.1, 3, 4.2},
        // Two pulses, then V1 for good; a period of 0 is the end time (one pulse).
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 3 2)", 7.5, 1, HUGE_VAL},
        WavePoint{"V1 1 0 PULSE(1 5 1 0.2 0.4 1 0)", 5, 1, 11},
        // A width beyond the period: each period starts again at V1.
        WavePoint{"V1 1 0 PULSE(0 4 0 1 1 3 2)", 2.5, 2, 3},
        WavePoint{"V1 1 0 SIN(1 2 0.25 1 0 90)", 0.5, 3, 1},
        WavePoint{"V1 1 0 SIN(1 2 0.25 1 0 90)", 2, 1, HUGE_VAL},
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0)", 0.25, 1, 1},
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0)", 3, 0, HUGE_VAL},
        // Delayed by 0.5, then [1, 2] again and again from 2.5 on.
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0) r=1 td=0.5", 1.0, 2, 1.5},
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0) r=1 td=0.5", 2.75, 3, 3.5},
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0) r=1 td=0.5", 3.5, 4, 4.5},
        WavePoint{"V1 1 0 PWL(0 0 1 4 2 0) r=1 td=0.5", 4.25, 1, 4.5}));

// A current stepping from 0 to 1 A at 0.3 s into a capacitor: its voltage is
// linear on each side of the step, which the integration reproduces exactly
// only when an internal step ends on it: with the error control off (one
// internal step per sub-step but for the corners) nothing else would.
TEST(SourceCorners, EndAnInternalStepSoThatAJumpInsideADisplayStepIsExact) {
  const NetlistRead r = ParseNetlist(
      "I1 0 1 PWL(0 0 0.3 0 0.3 1)\nC1 1 0 1\nR1 1 0 1meg rth=1 cth=1\n.thermometer TH1 R1\n"
      ".step 1\n.tend 2\n.param 20 1\n");
  ASSERT_EQ(r.error, "");
  EngineHarness h(r.net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> readings;
  ASSERT_TRUE(h.Run(1, &readings)) << h.error;
  ASSERT_FALSE(readings.empty());
  // The bleed through 1 Mohm is a millionth; 0.7 V at 1 s within it.
  EXPECT_NEAR(h.Voltage("C1"), 0.7 * (1 - 0.35e-6), 1e-8);
}

// Edges of half a nanosecond, below the smallest internal step the kernel
// takes (1e-9 of the sub-step) but not merged with the corner before them:
// the restart after each stays above that step, and the kernel solves every
// sub-step as the engine hands it.
TEST(SourceCorners, EdgesBelowTheSmallestStepDoNotStopTheRun) {
  const NetlistRead r = ParseNetlist(
      "V1 1 0 PULSE(0.1 10 0 0.5n 0.5n 10m 20m)\nR1 1 0 10 rth=10 cth=0.5\n.thermometer TH1 R1\n"
      ".step 0.1\n.tend 0.5\n");
  ASSERT_EQ(r.error, "");
  EngineHarness h(r.net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> readings;
  ASSERT_TRUE(h.Run(0.5, &readings)) << h.error;
  ASSERT_GE(readings.size(), 5u);
  EXPECT_EQ(h.refinements, 0) << "the engine had to refine its sub-steps";
  // Half the time at 10 V: 5 W into Cth 0.5 for 0.5 s, less what leaks.
  EXPECT_NEAR(readings[4].celsius, 20 + 10 * 5 * (1 - std::exp(-0.5 / 5)), 0.05);
}

}  // namespace
