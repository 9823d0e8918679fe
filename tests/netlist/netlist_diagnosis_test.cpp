// The host's diagnosis of a circuit, in SPICE terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/netlist/netlist_diagnosis.h"
#include "module/host_records.h"
#include "tests/netlist/netlist_files.h"

namespace {

// `what` is free text that the suite below turns into a test name. `thermometer` counts from 0 in
// the order of the .thermometer cards. `found` holds the complete messages in order, and is empty
// for a circuit with nothing to report.
struct Case {
  const char* what;
  std::string text;
  size_t thermometer;
  std::vector<std::string> found;
};

class Diagnosis : public ::testing::TestWithParam<Case> {};

TEST_P(Diagnosis, NamesWhatTheEngineRefusesAndWhy) {
  std::string e;
  const Netlist net = Parsed(GetParam().text, &e);
  ASSERT_EQ(e, "");
  // Compares the whole list, so an additional message or another order fails as well.
  EXPECT_EQ(DiagnoseCircuit(net, GetParam().thermometer), GetParam().found);
}

// Each circuit is built so that one detail decides. In "dangling", node 3 joins R2 and R3 and is
// not named, while node 4 has R3 alone. In the voltage source loop V1 already ties node 1 to 0, so
// V2, which comes second, is the one that closes it. In the last case node 2 also has R1 as a way
// out for the current, so only node 1 is reported. A circuit with two faults gives two messages,
// the missing ground first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnosis,
    ::testing::Values(
        Case{"good", "V1 1 0 12\nR1 1 0 100 rth=40\n.thermometer TH1 R1\n", 0, {}},
        Case{"no ground",
             "V1 1 2 12\nR1 1 2 100 rth=40\n.thermometer TH1 R1\n",
             0,
             {"no ground: the circuit of TH1 (V1, R1 on nodes 1, 2) does not reach node 0, so all of "
              "its nodes float; tie one of them to 0 (or gnd)"}},
        // The grounded circuit of TH1 is not the floating one of TH2.
        Case{"two circuits, one floating",
             "V1 1 0 12\nR1 1 0 100 rth=40\nV2 5 6 3\nR2 5 6 10 rth=4\n"
             ".thermometer TH1 R1\n.thermometer TH2 R2\n",
             1,
             {"no ground: the circuit of TH2 (V2, R2 on nodes 5, 6) does not reach node 0, so all of "
              "its nodes float; tie one of them to 0 (or gnd)"}},
        Case{"two circuits, the grounded one", "V1 1 0 12\nR1 1 0 100 rth=40\nV2 5 6 3\nR2 5 6 10\n"
             ".thermometer TH1 R1\n.thermometer TH2 R2\n", 0, {}},
        Case{"dangling",
             "V1 1 0 12\nR1 1 0 100 rth=40\nR2 1 3 50\nR3 3 4 50\n.thermometer TH1 R1\n",
             0,
             {"dangling: node 4 has a single connection, R3 (line 4); connect more to node 4 or take "
              "R3 out"}},
        Case{"dangling, and no ground",
             "V1 1 2 12\nR1 1 2 100 rth=40\nR2 2 3 50\n.thermometer TH1 R1\n",
             0,
             {"no ground: the circuit of TH1 (V1, R1, R2 on nodes 1, 2, 3) does not reach node 0, so "
              "all of its nodes float; tie one of them to 0 (or gnd)",
              "dangling: node 3 has a single connection, R2 (line 3); connect more to node 3 or take "
              "R2 out"}},
        Case{"voltage sources in a loop",
             "V1 1 0 12\nV2 1 0 10\nR1 1 0 100 rth=40\n.thermometer TH1 R1\n",
             0,
             {"voltage source loop: V2 (line 2) closes a loop made of voltage sources only; the "
              "circuit equations have no solution"}},
        Case{"current sources alone on a node",
             "I1 0 1 1m\nI2 1 2 2m\nR1 2 0 100 rth=40\n.thermometer TH1 R1\n",
             0,
             {"current sources only: node 1 connects nothing but I1, I2, whose currents cannot flow "
              "anywhere else"}}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores here, so "dangling, and no ground"
      // becomes "dangling__and_no_ground". Two descriptions that differ only in punctuation would
      // collide. The cast matters because isalnum is undefined for negative char values.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// A netlist cannot name an element the engine does not find any more; a
// host's netlist changed after reading still can.
TEST(Diagnosis, NamesTheThermometerWhoseElementTheSchematicLacks) {
  std::string e;
  Netlist net = Parsed("V1 1 0 12\nR1 1 0 100 rth=40\n.thermometer TH1 R1\n", &e);
  ASSERT_EQ(e, "");
  // Element 1 is R1, after V1. Only its rank changes, so the thermometer still refers to R1 while
  // no component with that number is left to be found.
  net.elements[1].rank = 7;
  EXPECT_EQ(DiagnoseCircuit(net, 0),
            (std::vector<std::string>{"unknown dependent: TH1 (line 3) measures R1, but no two-pin "
                                      "component of the schematic has that type name and number"}));
}

}  // namespace

namespace {

constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40\n.thermometer TH1 R1\n";

// `text` read, with parameter entries set as a card on line 9 would.
Netlist WithParams(const std::string& text, std::vector<std::pair<int, double>> params) {
  std::string e;
  Netlist net = Parsed(text, &e);
  EXPECT_EQ(e, "");
  for (const auto& [index, v] : params) {
    net.params.emplace_back(index, v);
    net.paramLines.push_back(9);
  }
  return net;
}

TEST(Diagnosis, NamesEachPartThatNoThermometersCircuitReaches) {
  std::string e;
  const Netlist net = Parsed(std::string(kHeater) + "R4 5 6 10\nC2 7 8 1m\n", &e);
  ASSERT_EQ(e, "");
  // Each separate part gets a message of its own, in the order of the netlist, with the nodes that
  // nothing else connects to. The heater's own circuit is not listed.
  EXPECT_EQ(FloatingParts(net),
            (std::vector<std::string>{
                "floating: R4 (line 4) on nodes 5, 6 is in no thermometer's circuit, so no run computes it; "
                "nothing else connects to node 5, node 6",
                "floating: C2 (line 5) on nodes 7, 8 is in no thermometer's circuit, so no run computes it; "
                "nothing else connects to node 7, node 8"}));
  const Netlist two = Parsed("V1 1 0 12\nR1 1 0 100 rth=40\nV2 5 6 3\nR2 5 6 10\n"
                             ".thermometer TH1 R1\n.thermometer TH2 R2\n", &e);
  // V2 and R2 do not reach node 0 either, but TH2 measures R2, so a run does compute them and they
  // are no floating part.
  EXPECT_TRUE(FloatingParts(two).empty());
}

// Four resistors lead from node 1 to nodes 3, 4, 5 and 6, each a dead end. The diagnosis must list
// them all and not stop at the first.
TEST(Diagnosis, NamesEveryDanglingNodeOfTheCircuit) {
  std::string e;
  const Netlist net = Parsed(std::string(kHeater) + "R2 1 3 50\nR3 1 4 50\nR5 1 5 5\nR6 1 6 5\n", &e);
  ASSERT_EQ(e, "");
  const std::vector<std::string> found = DiagnoseCircuit(net, 0);
  // Fatal, because the loop indexes found[n - 3], which is 0 to 3 for nodes 3 to 6.
  ASSERT_EQ(found.size(), 4u);
  for (int n = 3; n <= 6; ++n)
    EXPECT_EQ(found[static_cast<size_t>(n - 3)].rfind("dangling: node " + std::to_string(n) + " has a single connection, ", 0), 0u)
        << found[static_cast<size_t>(n - 3)];
}

// Holds a finished Netlist and not its text, so that WithParams can set entries first. `readings`
// are those taken before the kernel stopped, as time in seconds and degrees Celsius; an empty list
// stands for a stop within the first display step.
struct KernelCase {
  const char* what;
  Netlist net;
  std::vector<TimedReading> readings;
  std::vector<std::string> found;
};

class KernelEnd : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelEnd, NamesWhatInTheNetlistMostLikelyEndedIt) {
  // All cases share thermometer 0 and the same stop time. That time appears only in a message that
  // has a last reading to go with it; without readings the message names the display step instead.
  EXPECT_EQ(DiagnoseKernelEnd(GetParam().net, 0, GetParam().readings, "00:00:01:500000"), GetParam().found);
}

// The runaway numbers follow from R = R0 * (1 + alpha * (T - 20)). With alpha=-0.01 and 100 ohm, R
// reaches zero at 20 + 1 / 0.01 = 120 C, and at the last reading of 110 C it is 100 * (1 - 0.9) =
// 10 ohm. With alpha=-1 zero comes at 21 C. In few_newton the entry 1.5 is printed as given but
// counted as 2 iterations. The first case has neither a parameter entry nor an alpha, so there is
// nothing to blame and the list stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernelEnd,
    ::testing::Values(
        KernelCase{"nothing", WithParams(kHeater, {}), {}, {}},
        KernelCase{"no_newton", WithParams(kHeater, {{param::kNewtonMax, 0}}), {},
                   {"Newton count: .newton 0 (line 9) allows no Newton iteration, so no sub-step can converge; "
                    "the default is 20"}},
        KernelCase{"few_newton", WithParams(kHeater, {{param::kNewtonMax, 1.5}}), {},
                   {"Newton count: .newton 1.5 (line 9) allows only 2 iteration(s) a sub-step, likely too few "
                    "to converge; the default is 20"}},
        KernelCase{"no_refinement", WithParams(kHeater, {{param::kSubStepMax, 1}}), {},
                   {"sub-steps: .substeps 1 (line 9) leaves no room to refine a display step that does not "
                    "converge; the default is 64"}},
        KernelCase{"runaway_measured",
                   WithParams("V1 1 0 12\nR1 1 0 100 alpha=-0.01 rth=40\n.thermometer TH1 R1\n.step 0.5\n", {}),
                   {{0.5, 60}, {1.0, 110}},
                   {"runaway: R1 (line 2) has alpha=-0.01, a resistance that falls as it heats and reaches zero "
                    "at 120 C; its last reading, 110 C at 1 s, left it 10 ohm, and the run stopped at "
                    "00:00:01:500000, where the kernel could not follow it (give alpha=0 or above, or a smaller "
                    "rth=)"}},
        KernelCase{"runaway_first_step",
                   WithParams("V1 1 0 12\nR1 1 0 100 alpha=-1 rth=40\n.thermometer TH1 R1\n.step 0.5\n", {}),
                   {},
                   {"runaway: R1 (line 2) has alpha=-1, a resistance that falls as it heats and reaches zero at "
                    "21 C; the run stopped within its first display step, 0.5 s, where the kernel could not "
                    "follow it (give alpha=0 or above, or a smaller rth=)"}},
        // A resistor outside the thermometer's circuit runs away in no run of it.
        KernelCase{"runaway_elsewhere",
                   WithParams(std::string(kHeater) + "V2 5 6 1\nR2 5 6 10 alpha=-1 rth=4\n", {}), {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
