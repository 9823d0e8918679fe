/*
 * Parses circuit descriptions from text and from a file, and checks the scenario, end time and
 * error that come back. An error is a string that stays empty on success, so the tests look at it
 * before they use the scenario. Parts keep the order of their lines, and wires and the thermometer
 * refer to them by that index.
 */
#include "host/kit/circuit_file.h"

#include <gtest/gtest.h>

namespace {

TEST(CircuitFile, ReadsPartsWiresAndSettings) {
  const CircuitFile f = ParseCircuit(
      "# comment\n"
      "part ground GND1 pins=1 number=0\n"
      "part 4242 AMP12 depends=V1\n"
      "wire AMP12.0 GND1.0   # trailing comment\n"
      "link AMP12.1 GND1.0\n"
      "thermometer AMP12\n"
      "param 19 2\n"
      "temperature 20 0.5\n"
      "endtime 00:00:01:000000\n");
  ASSERT_TRUE(f.error.empty()) << f.error;
  const Scenario& s = f.scenario;
  ASSERT_EQ(s.parts.size(), 2u);
  EXPECT_EQ(s.parts[0].kind, kind::kGround);
  EXPECT_EQ(s.parts[0].pins, 1);
  EXPECT_EQ(s.parts[0].number, 0);
  EXPECT_EQ(s.parts[1].kind, 4242u);
  // The name AMP12 is split into the type AMP and the rank 12.
  EXPECT_EQ(s.parts[1].type, L"AMP");
  EXPECT_EQ(s.parts[1].rank, 12);
  EXPECT_EQ(s.parts[1].dependsOn, L"V1");
  ASSERT_EQ(s.wires.size(), 2u);
  EXPECT_FALSE(s.wires[0].oneWay);
  // Both keywords land in the same list in line order; "link" differs from "wire" by the oneWay
  // mark.
  EXPECT_TRUE(s.wires[1].oneWay);
  EXPECT_EQ(s.wires[1].pinA, 1);
  EXPECT_EQ(s.ThermometerIndex(), 1);
  ASSERT_EQ(s.params.size(), 1u);
  EXPECT_EQ(s.params[0].first, 19);
  // The temperature line names no part. Its index 1 is that of the thermometer, AMP12.
  EXPECT_EQ(s.kernel.Data().TempIndex, 1);
  EXPECT_EQ(s.kernel.Data().TempStep, 0.5);
  EXPECT_EQ(f.endTime, L"00:00:01:000000");
}

TEST(CircuitFile, ErrorsNameTheLine) {
  EXPECT_EQ(ParseCircuit("part ground\n").error.rfind("line 1:", 0), 0u);
  EXPECT_EQ(ParseCircuit("part ground G1\nbogus\n").error.rfind("line 2:", 0), 0u);
  EXPECT_FALSE(ParseCircuit("part ground G1\n").error.empty());  // no thermometer
}

TEST(CircuitFile, TheBundledExampleReads) {
  const CircuitFile f = ReadCircuitFile(L"../../examples/divider.circuit");
  // The path is relative, so it depends on the working directory. A file that cannot be opened
  // skips the test, while one that opens but does not parse fails it.
  if (f.error.rfind("cannot open", 0) == 0) GTEST_SKIP() << f.error;
  ASSERT_TRUE(f.error.empty()) << f.error;
  EXPECT_EQ(f.scenario.parts.size(), 4u);
}

}  // namespace
