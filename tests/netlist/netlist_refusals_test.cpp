// What the reader refuses: each case with its exact message, the line and
// the field named.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "sim/netlist/netlist.h"

namespace {

using namespace std::string_literals;

const std::string kH = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n";

struct Refusal {
  const char* name;
  // A std::string and not a char pointer, because some cases hold a NUL byte in the middle.
  std::string text;
  std::string error;
};

// Each case is one text and one message. The reader returns a single error, so where a text could
// be refused on two grounds the case also fixes which is told: a display step of 400000 s is
// refused as longer than the end time, not as too large for the window.
class NetlistRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NetlistRefusal, NamesTheLineAndTheField) {
  EXPECT_EQ(ParseNetlist(GetParam().text).error, GetParam().error);
}

// Shared by the .tran cases with too few values, too many, or one that is no number.
const char kTranUsage[] = "expected: .tran <step> <end> [<start> [<largest step>]] [uic]";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistRefusal,
    ::testing::Values(
        Refusal{"nul_in_a_card", kH + "R2 1 0\0 100 rth=40\n.tend 5\n"s,
                "line 4: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refusal{"nul_first", "V1 1 0\0 12\n"s + kH,
                "line 1: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refusal{"nul_in_a_comment", kH + "* \0\n"s,
                "line 4: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refusal{"nul_cr_ends", "* c\rV1 1 0 12\rR1 1 0\0 5\r"s,
                "line 3: a NUL byte: a netlist is text, and this line would be read cut short"},
        Refusal{"plus_first", "+ 12\n" + kH, "line 1: a + line continues the card before it, and there is none"},
        Refusal{"plus_after_title", "A title\n+ 12\n" + kH,
                "line 2: a + line continues the card before it, and there is none"},
        Refusal{"plus_after_control", kH + ".control\n.endc\n+ 5\n",
                "line 6: a + line continues the card before it, and there is none"},
        Refusal{"control_open", kH + ".control\nrun\n", "line 4: .control without its .endc"},
        Refusal{"second_tend", kH + ".tend 5\n.tend 6\n", "line 5: a second .tend (the first is on line 4)"},
        Refusal{"second_step", kH + ".step 1\n.STEP 2\n", "line 5: a second .step (the first is on line 4)"},
        Refusal{"second_ambient", kH + ".ambient 25\n\n.ambient 30\n",
                "line 6: a second .ambient (the first is on line 4)"},
        Refusal{"second_tran", kH + ".tran 1 5\n.tran 1 6\n", "line 5: a second .tran (the first is on line 4)"},
        Refusal{"tran_after_tend", kH + ".tend 5\n.tran 1 5\n",
                "line 5: .tran sets the end time again: .tend on line 4 set it"},
        Refusal{"tran_after_step", kH + ".step 1\n.tran 1 5\n",
                "line 5: .tran sets the display step again: .step on line 4 set it"},
        Refusal{"step_after_tran", kH + ".tran 1 5\n.step 1\n",
                "line 5: .step sets the display step again: .tran on line 4 set it"},
        Refusal{"tend_after_tran", kH + ".tran 1 5\n.tend 5\n",
                "line 5: .tend sets the end time again: .tran on line 4 set it"},
        Refusal{"tran_short", kH + ".tran 1\n", std::string("line 4: ") + kTranUsage},
        Refusal{"tran_long", kH + ".tran 1 2 0 1 3\n", std::string("line 4: ") + kTranUsage},
        Refusal{"tran_bad", kH + ".tran 1 abc\n", std::string("line 4: bad value abc in .tran: ") + kTranUsage},
        Refusal{"tran_zero_step", kH + ".tran 0 5\n", "line 4: .tran TSTEP 0 must be above 0"},
        Refusal{"tran_zero_end", kH + ".tran 1 -5\n", "line 4: .tran TSTOP -5 must be above 0"},
        Refusal{"tran_end_beyond", kH + ".tran 1 400000\n",
                "line 4: .tran TSTOP 400000 is beyond the longest end time the window holds, "
                "99:59:59.999999 (359999.999999 s)"},
        Refusal{"tran_start", kH + ".tran 1 10 10\n", "line 4: .tran TSTART 10 must be from 0 to below TSTOP"},
        Refusal{"tran_start_negative", kH + ".tran 1 10 -1\n",
                "line 4: .tran TSTART -1 must be from 0 to below TSTOP"},
        Refusal{"tran_step_longer", kH + ".tran 20 10\n",
                "line 4: the display step, 20 s, is longer than the end time, 10 s"},
        Refusal{"step_longer", kH + ".step 20\n.tend 10\n",
                "line 4: the display step, 20 s, is longer than the end time, 10 s (line 5)"},
        Refusal{"step_beyond_the_field", kH + ".step 400000\n.tend 359999\n",
                "line 4: the display step, 400000 s, is longer than the end time, 359999 s (line 5)"},
        Refusal{"default_step_longer", kH + ".tend 0.05\n",
                "line 4: the display step, 0.1 s (the default), is longer than the end time, 0.05 s"},
        Refusal{"step_below_1us", kH + ".tran 1e-7 1\n",
                "line 4: the display step, 1e-07 s, is below 1 us, the window's finest time"},
        Refusal{"newton_0", kH + ".newton 0\n.tend 5\n",
                "line 4: the Newton iterations per sub-step (.newton, entry 3) must be 1 or more"},
        Refusal{"param_newton_0", kH + ".param 3 0\n",
                "line 4: the Newton iterations per sub-step (.newton, entry 3) must be 1 or more"},
        Refusal{"substeps_0", kH + ".substeps 0\n",
                "line 4: the sub-steps per display step (.substeps, entry 4) must be 1 or more"},
        Refusal{"tol_0", kH + ".tol 0\n", "line 4: the Newton tolerance (.tol, entry 5) must be above 0"},
        Refusal{"ambient_below_0K", kH + ".ambient -300\n",
                "line 4: the ambient, -300 C, is below absolute zero, -273.15 C"},
        Refusal{"param_ambient_below_0K", kH + ".param 0 -273.2\n",
                "line 4: the ambient, -273.2 C, is below absolute zero, -273.15 C"},
        Refusal{"capacitance_negative", kH + "C1 1 0 -1m\n", "line 4: capacitance of C1 must be above 0"},
        Refusal{"capacitance_0", kH + "Cbig 1 0 0\n", "line 4: capacitance of Cbig must be above 0"},
        Refusal{"resistance_0", kH + "Rload 1 0 0\n", "line 4: resistance of Rload must be above 0"},
        Refusal{"resistance_negative", kH + "R2 1 0 -4k7\n", "line 4: resistance of R2 must be above 0"},
        Refusal{"diode_n_0", kH + "D1 1 0 n=0\n", "line 4: n of D1 must be above 0"},
        Refusal{"diode_n_negative", kH + "D_in 1 0 N=-1\n", "line 4: n of D_in must be above 0"},
        Refusal{"diode_is_0", kH + "D1 1 0 is=0\n", "line 4: is of D1 must be above 0"},
        Refusal{"same_name_other_case", kH + "r1 1 0 5\n",
                "line 4: a second element r1 (R1, line 2: names are the same whatever their case)"},
        Refusal{"same_long_name", kH + "Rload 1 0 5\nRLOAD 1 0 6\n",
                "line 5: a second element RLOAD (Rload, line 4: names are the same whatever their case)"},
        Refusal{"same_name", kH + "Rload 1 0 5\nRload 1 0 6\n", "line 5: a second element Rload"},
        Refusal{"same_letter_and_number", kH + "Rx1 1 0 5\n",
                "line 4: Rx1 and R1 (line 2) have the same letter and number: the schematic could not "
                "tell them apart"},
        Refusal{"same_thermometer_other_case", kH + ".thermometer th1 V1\n",
                "line 4: a second thermometer th1 (the first is on line 3)"},
        Refusal{"thermometer_is_an_element", kH + "R7 1 0 5\n.thermometer r7 R1\n",
                "line 5: r7 is already an element"},
        Refusal{"thermometer_as_an_element", kH + "R7 1 0 5\n.thermometer R07 R1\n",
                "line 5: R07 and R7 (line 4) have the same type name and number: the schematic could "
                "not tell them apart"},
        Refusal{"thermometer_as_an_element_other_case", kH + "R7 1 0 5\n.thermometer r07 R1\n",
                "line 5: r07 and R7 (line 4) have the same type name and number: the schematic could "
                "not tell them apart"},
        Refusal{"both_pins_on_ground", kH + "R2 0 GND 5\n", "line 4: R2 has both pins on node GND"},
        Refusal{"both_pins_other_case", kH + "R2 a A 5\n", "line 4: R2 has both pins on node A"},
        Refusal{"name_with_a_bracket", kH + "R(2) 1 0 5\n",
                "line 4: element name R(2) holds a character a name may not: = ( ) , or a control byte"},
        Refusal{"unknown_card", kH + ".frobnicate 2\n", "line 4: unknown card .frobnicate"},
        Refusal{"subcircuit", kH + ".subckt amp 1 2\n",
                "line 4: subcircuits are not read: write their elements into the netlist"},
        Refusal{"unknown_element", kH + "X1 1 0 5\n", "line 4: unknown element X1 (R, V, I, C or D)"},
        Refusal{"continued_bad_value", kH + "R2 1 0\n+ 12x3\n", "line 4: bad value 12x3 for R2"},
        Refusal{"after_end", kH + ".end\n\n* c\nR2 1 0 5\n", "line 7: text after .end"},
        Refusal{"end_continued", kH + ".end\n+ 5\n", "line 4: .end takes nothing"},
        Refusal{"value_beyond_a_double", kH + "R2 1 0 1e300t\n", "line 4: bad value 1e300t for R2"},
        Refusal{"option_beyond_a_double", kH + "R2 1 0 5 rth=1e303meg\n", "line 4: bad value in rth=1e303meg"},
        Refusal{"source_beyond_a_double", kH + "V2 2 0 DC 1e300t\n", "line 4: bad value 1e300t for DC of V2"},
        Refusal{"source_dc_alone", kH + "V2 2 0 DC\n", "line 4: expected a value for DC of V2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three limits that belong to the allowed range: the ambient may be absolute zero itself, the step
// may be exactly 1 us, and it may equal the end time.
TEST(NetlistRefusal, TakesTheColdestAmbientAndTheShortestStep) {
  const NetlistRead r = ParseNetlist(kH + ".ambient -273.15\n.tran 1u 1u\n");
  EXPECT_EQ(r.error, "");
}

// Files of one case, written where the test runs.
class NetlistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is ignored: the call fails when the folder is there from an earlier test, which
    // serves as well. The outer folder has to come first, as CreateDirectoryW makes only the last
    // part of a path.
    CreateDirectoryW(L"netlist_include_cases", nullptr);
    // The space in the name makes the include cases cover a quoted path.
    CreateDirectoryW(L"netlist_include_cases\\sub dir", nullptr);
  }
  // Replaces any file of that name and returns its path, so a call can stand directly as the
  // argument of ReadNetlistFile. The files stay after the test, so each test writes the ones it
  // reads.
  static std::wstring Write(const std::string& file, const std::string& text) {
    const std::string path = "netlist_include_cases\\" + file;
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of the statement, so the text is on disk before anything reads it.
    std::ofstream(path, std::ios::binary) << text;
    // Widens character by character, which is right only for ASCII names such as those used here.
    return std::wstring(path.begin(), path.end());
  }
};

TEST_F(NetlistFiles, ANetlistToRunMustEnd) {
  EXPECT_EQ(ReadNetlistFile(Write("noend.cir", kH)).error,
            "no end time: give one with .tran <step> <end> or .tend <seconds>");
  // Read for its circuit alone, it needs none.
  EXPECT_EQ(ParseNetlist(kH).error, "");
  // The same circuit passes once .tran gives the end, so the refusal above was for that alone.
  EXPECT_EQ(ReadNetlistFile(Write("end.cir", kH + ".tran 0.5 2\n")).error, "");
}

TEST_F(NetlistFiles, IncludesFromTheFolderOfTheFileThatNamesThem) {
  // The chain goes main.cir, parts.inc, sub dir/more.inc, ../last.inc. The last name is taken from
  // inside "sub dir" and so leads back to the outer folder; looked up from the folder of main.cir
  // it would miss the file. The three cards also cover .inc and .include, and bare, double-quoted
  // and single-quoted names.
  Write("parts.inc", "* parts\nR2 1 2 50 rth=20\n.inc \"sub dir/more.inc\"\n");
  Write("sub dir\\more.inc", "\nR3 2 0 50\n.include '../last.inc'\n");
  Write("last.inc", "Rlast 2 0 1k\n");
  const NetlistRead r = ReadNetlistFile(Write("main.cir", kH + ".INCLUDE parts.inc\n.tran 0.5 2\n"));
  ASSERT_EQ(r.error, "");
  // V1 and R1 from main.cir, then one element from each included file, in the order the files are
  // opened.
  ASSERT_EQ(r.net.elements.size(), 5u);
  EXPECT_EQ(r.net.elements[2].name, "R2");
  // The file is kept as its include card writes it, not as a resolved path; "../last.inc" below
  // shows it.
  EXPECT_EQ(r.net.elements[2].file, "parts.inc");
  EXPECT_EQ(r.net.elements[2].line, 2);
  EXPECT_EQ(r.net.elements[3].file, "sub dir/more.inc");
  EXPECT_EQ(r.net.elements[3].line, 2);
  EXPECT_EQ(r.net.elements[4].name, "Rlast");
  EXPECT_EQ(r.net.elements[4].file, "../last.inc");
  EXPECT_EQ(r.net.elements[1].file, "");
}

TEST_F(NetlistFiles, NamesTheIncludedFileAndItsLine) {
  Write("bad.inc", "R2 1 0 50\n\nR3 1 0 12x3\n");
  EXPECT_EQ(ReadNetlistFile(Write("m1.cir", kH + ".inc bad.inc\n.tend 2\n")).error,
            "line 3 of bad.inc: bad value 12x3 for R3");
  Write("twice.inc", "R1 1 0 50\n");
  EXPECT_EQ(ReadNetlistFile(Write("m2.cir", kH + ".inc twice.inc\n.tend 2\n")).error,
            "line 1 of twice.inc: a second element R1");
  Write("late.inc", ".tend 3\n");
  EXPECT_EQ(ReadNetlistFile(Write("m3.cir", kH + ".tend 2\n.inc late.inc\n")).error,
            "line 1 of late.inc: a second .tend (the first is on line 4)");
  Write("ends.inc", "R2 1 0 50\n.end\n");
  EXPECT_EQ(ReadNetlistFile(Write("m4.cir", kH + ".inc ends.inc\n.tend 2\n")).error,
            "line 2 of ends.inc: .end ends the netlist itself, not a file it includes");
  // The fault lies in the include card, so the message gives the line in the netlist, 5, after the
  // three of kH and .tend.
  EXPECT_EQ(ReadNetlistFile(Write("m5.cir", kH + ".tend 2\n.include nofile.inc\n")).error,
            "line 5: cannot open nofile.inc (.include looks in the folder of the file that names it)");
  EXPECT_EQ(ReadNetlistFile(Write("m6.cir", kH + ".tend 2\n.include\n")).error,
            "line 5: expected: .include <file>");
  // Not "nul.inc": that is Windows' null device.
  Write("zero.inc", "R2 1 0\0 50\n"s);
  EXPECT_EQ(ReadNetlistFile(Write("m7.cir", kH + ".tend 2\n.include zero.inc\n")).error,
            "line 1 of zero.inc: a NUL byte: a netlist is text, and this line would be read cut short");
}

TEST_F(NetlistFiles, ALoopOfIncludesIsTold) {
  // Two files that include each other: the loop is found in b.inc, on the way back to loop.cir,
  // and is reported there.
  Write("b.inc", "R2 1 0 50\n.include loop.cir\n");
  EXPECT_EQ(ReadNetlistFile(Write("loop.cir", kH + ".tend 2\n.include b.inc\n")).error,
            "line 2 of b.inc: .include loop.cir makes a loop: that file is already being read");
  // File names are the same whatever their case, as on Windows: SELF.cir is the self.cir being
  // read. Without that the file would be opened a second time.
  EXPECT_EQ(ReadNetlistFile(Write("self.cir", kH + ".tend 2\n.include SELF.cir\n")).error,
            "line 5: .include SELF.cir makes a loop: that file is already being read");
}

TEST_F(NetlistFiles, TheChainOfIncludesHasADepth) {
  // deep.cir includes d1.inc, which includes d2.inc, ...
  for (int k = 1; k <= 9; ++k)
    Write("d" + std::to_string(k) + ".inc", "R" + std::to_string(k + 1) + " 1 0 5\n.include d" +
                                                std::to_string(k + 1) + ".inc\n");
  // The end of the chain, with no include of its own. Each dN.inc holds the resistor numbered N +
  // 1, because R1 is taken by kH and a second one would be refused first.
  Write("d10.inc", "R11 1 0 5\n");
  EXPECT_EQ(ReadNetlistFile(Write("deep.cir", kH + ".tend 2\n.include d1.inc\n")).error,
            "line 2 of d7.inc: .include d8.inc goes deeper than 8 files, one inside the other");
  // Seven files inside the netlist are read.
  Write("d7.inc", "R8 1 0 5\n");
  // Rewritten without its include, d7.inc now ends the chain at exactly eight files, the deepest
  // that is allowed.
  EXPECT_EQ(ReadNetlistFile(Write("deep7.cir", kH + ".tend 2\n.include d1.inc\n")).error, "");
}

}  // namespace
