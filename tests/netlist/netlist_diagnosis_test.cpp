// The host's diagnosis of a circuit, in SPICE terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/netlist/netlist_diagnosis.h"
#include "tests/netlist/netlist_files.h"

namespace {

// what becomes the test's name, thermometer is the index from 0 of the one to diagnose, and found
// is the complete list of findings in order, empty for a good circuit.
struct Case {
  const char* what;
  std::string text;
  size_t thermometer;
  std::vector<std::string> found;
};

class Diagnosis : public ::testing::TestWithParam<Case> {};

// Each text has to parse without error first: these are faults of the circuit, not of its
// notation. Whole lists are compared, so an extra finding or a changed order fails too.
TEST_P(Diagnosis, NamesWhatTheEngineRefusesAndWhy) {
  std::string e;
  const Netlist net = Parsed(GetParam().text, &e);
  ASSERT_EQ(e, "");
  EXPECT_EQ(DiagnoseCircuit(net, GetParam().thermometer), GetParam().found);
}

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
      // GoogleTest accepts no spaces or punctuation in a parameter name, so "dangling, and no
      // ground" becomes "dangling__and_no_ground". The results must differ from each other, so two
      // cases may not differ in punctuation alone. The cast is needed because isalnum is undefined
      // for a negative char.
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
  // Element 1 is R1, the second line of the text. With rank 7 it is R7 to the schematic, while the
  // thermometer still names R1, so the search by type name and number finds nothing.
  net.elements[1].rank = 7;
  EXPECT_EQ(DiagnoseCircuit(net, 0),
            (std::vector<std::string>{"unknown dependent: TH1 (line 3) measures R1, but no two-pin "
                                      "component of the schematic has that type name and number"}));
}

}  // namespace
