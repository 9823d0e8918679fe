// Netlists as SPICE users write them: numbers, line ends, comments, "+"
// lines, titles, names in any case and of any spelling, .tran, and the cards
// the main job reads past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/schematic.h"
#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "sim/netlist/si_number.h"
#include "sim/branch_law.h"

namespace {

// Checks that loosely written numbers and netlists are read as a user means them. Two tables go
// straight to ParseSiNumber, one of words it must read and one of words it must refuse. The
// netlist tests parse a whole text: each spelling of the heater is compared field by field with
// the plain one, and cards that have no use here must leave exact warnings and no error. Further
// tests follow names, record numbers and titles, one of them on into the schematic. The tests
// share only constants, so they may run in any order.
struct Number {
  const char* word;
  double value;
};

class SiNumber : public ::testing::TestWithParam<Number> {};

TEST_P(SiNumber, ReadsAsSpiceDoes) {
  // The start value equals no expected one, so a parser that returned true without storing a
  // result would fail the comparison.
  double v = -12345;
  ASSERT_TRUE(ParseSiNumber(GetParam().word, &v)) << GetParam().word;
  EXPECT_DOUBLE_EQ(v, GetParam().value) << GetParam().word;
}

// A suffix letter between digits stands where the decimal point would: 4k7 is 4.7 * 1e3 = 4700,
// 0k47 is 0.47 * 1e3 = 470 and 1meg5 is 1.5e6. M is milli in either case and only meg is 1e6. F
// alone is femto, but after another suffix it is a unit, as in 10uF. The micro sign is accepted as
// two UTF-8 characters and as a single byte. Those literals are split before "F" because a hex
// escape takes every hex digit that follows, and F is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiNumber,
    ::testing::Values(Number{"12", 12}, Number{"-3.5", -3.5}, Number{".5", 0.5}, Number{"1e-3", 1e-3},
                      Number{"2.5E2", 250}, Number{"1f", 1e-15}, Number{"1p", 1e-12}, Number{"1n", 1e-9},
                      Number{"1u", 1e-6}, Number{"1U", 1e-6}, Number{"1m", 1e-3}, Number{"1M", 1e-3},
                      Number{"1k", 1e3}, Number{"1K", 1e3}, Number{"1meg", 1e6}, Number{"1MEG", 1e6},
                      Number{"1Meg", 1e6}, Number{"1g", 1e9}, Number{"1t", 1e12}, Number{"1mil", 25.4e-6},
                      Number{"2MIL", 50.8e-6}, Number{"10uF", 10e-6}, Number{"1kohm", 1e3},
                      Number{"5V", 5}, Number{"1F", 1e-15}, Number{"1ohm", 1}, Number{"4k7", 4700},
                      Number{"4K7", 4700}, Number{"2u2", 2.2e-6}, Number{"1meg5", 1.5e6},
                      Number{"4k7ohm", 4700}, Number{"-4k7", -4700}, Number{"0k47", 470},
                      Number{"10\xc2\xb5", 10e-6}, Number{"10\xce\xbc" "F", 10e-6}, Number{"10\xb5", 10e-6},
                      Number{"3.3\xc2\xb5" "F", 3.3e-6}, Number{"1e3k", 1e6}));

class NotANumber : public ::testing::TestWithParam<const char*> {};

TEST_P(NotANumber, IsRefused) {
  double v = 0;
  EXPECT_FALSE(ParseSiNumber(GetParam(), &v)) << GetParam();
}

// Digits may follow a suffix only when no point or exponent came before it: 4k7 and 1e3k are read,
// 4.7k7 and 1e3k7 are not. The C library's strtod would accept inf, nan and 0x10, so the reader
// cannot simply hand it the word.
INSTANTIATE_TEST_SUITE_P(Cases, NotANumber,
                         ::testing::Values("", "k", "abc", "12x3", "1k%", "4.7k7", "1e3k7", "inf", "nan",
                                           "0x10", "1-2", "--1", "1.2.3", "1k_"));

constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10\n";

// Every way of writing one netlist reads as the same netlist.
void ExpectSameNetlist(const Netlist& a, const Netlist& b) {
  // Fatal, because the loop indexes b by the size of a. A fatal failure leaves only this helper,
  // not the test that called it.
  ASSERT_EQ(a.elements.size(), b.elements.size());
  for (size_t k = 0; k < a.elements.size(); ++k) {
    // Names are compared letter for letter, so the spellings below vary the case of cards, options
    // and the thermometer's target, but not of the elements' own names.
    EXPECT_EQ(a.elements[k].name, b.elements[k].name);
    EXPECT_EQ(a.elements[k].Record(), b.elements[k].Record());
    EXPECT_EQ(a.elements[k].node[0], b.elements[k].node[0]);
    EXPECT_EQ(a.elements[k].node[1], b.elements[k].node[1]);
    // Exact equality is right here: every spelling writes the same digits, so the same doubles
    // must come out.
    for (int v = 0; v < ref::kValueCount; ++v) EXPECT_EQ(a.elements[k].values[v], b.elements[k].values[v]);
  }
  ASSERT_EQ(a.thermometers.size(), b.thermometers.size());
  // The record is compared and not the target word, which stays as typed (r1 in the "case"
  // spelling). Titles, warnings and line numbers are left out too, since the spellings differ in
  // them.
  EXPECT_EQ(a.thermometer.targetRecord, b.thermometer.targetRecord);
  // The first value of .tran and the .step card must set the same entry, which the step_tend case
  // relies on.
  EXPECT_EQ(a.params, b.params);
  EXPECT_EQ(a.endTime, b.endTime);
}

struct Spelling {
  // Used as the end of the test's name, so gtest needs it unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string text;
};

class NetlistSpelling : public ::testing::TestWithParam<Spelling> {};

TEST_P(NetlistSpelling, ReadsAsThePlainOne) {
  const NetlistRead plain = ParseNetlist(kHeater);
  // The plain text is checked first, so that a fault in reading it is not blamed on the spelling.
  ASSERT_EQ(plain.error, "");
  const NetlistRead r = ParseNetlist(GetParam().text);
  ASSERT_EQ(r.error, "") << GetParam().text;
  ExpectSameNetlist(plain.net, r.net);
}

// In "continued" a + line reaches its card across a comment and an empty line, may be indented,
// and needs no space after the sign. In "unused_cards" the lines between .control and .endc must
// be skipped as a block: "run" would otherwise be taken for a card beginning with R. The byte
// order mark must neither hide V1 nor turn the first line into a title.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistSpelling,
    ::testing::Values(
        Spelling{"crlf", "V1 1 0 12\r\nR1 1 0 100 rth=40 cth=0.5\r\n.thermometer TH1 R1\r\n.tran 0.5 10\r\n"},
        Spelling{"cr", "V1 1 0 12\rR1 1 0 100 rth=40 cth=0.5\r.thermometer TH1 R1\r.tran 0.5 10"},
        Spelling{"mixed_ends", "V1 1 0 12\r\nR1 1 0 100 rth=40 cth=0.5\r.thermometer TH1 R1\n.tran 0.5 10"},
        Spelling{"comments", "* a heater\n\nV1 1 0 12 $ the supply\nR1 1 0 100 rth=40 cth=0.5;hot\n"
                             "  * indented comment\n.thermometer TH1 R1 ; the probe\n.tran 0.5 10 $ run\n"},
        Spelling{"continued", "V1 1 0\n+ 12\nR1 1 0 100\n* between\n\n+ rth=40\n  + cth=0.5\n"
                              ".thermometer TH1\n+ R1\n.tran 0.5\n+10\n"},
        Spelling{"case", "V1 1 0 12\nR1 1 0 100 RTH=40 Cth=0.5\n.THERMOMETER TH1 r1\n.TRAN 0.5 10\n"},
        Spelling{"spaced_options", "V1 1 0 12\nR1 1 0 100 rth = 40 cth= 0.5\n.thermometer TH1 R1\n.tran 0.5 10\n"},
        Spelling{"dc", "V1 1 0 DC 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10\n"},
        Spelling{"step_tend", "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 10\n"},
        Spelling{"tran_uic", "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10 0 uic\n"},
        Spelling{"byte_order_mark", "\xef\xbb\xbfV1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10\n"},
        Spelling{"title", "A heater deck\nV1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10\n"},
        Spelling{"unused_cards",
                 "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.options reltol=1e-4\n.control\nrun\nplot v(1)\n"
                 ".endc\n.thermometer TH1 R1\n.tran 0.5 10\n.end\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetlistHabits, ThePlainDeckOfAUser) {
  const NetlistRead r = ParseNetlist(
      "My load on 12 V\n"
      "VCC supply 0 DC 12\n"
      "Rload Supply 0 100 alpha=0\n"
      "+ rth=40 cth=0.5 $ hot\n"
      "Rbleed SUPPLY gnd 4k7 ; cold\n"
      "R1 supply mid 1k\nR2 MID 0 1k\n"
      ".THERMOMETER TH1 RLOAD\n"
      ".tran 0.5 60\n.end\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  const Netlist& net = r.net;
  EXPECT_EQ(net.title, "My load on 12 V");
  ASSERT_EQ(net.elements.size(), 5u);
  EXPECT_EQ(net.elements[1].name, "Rload");
  EXPECT_EQ(net.elements[1].line, 3);
  // A node keeps the spelling it was first met with: Supply and SUPPLY both become VCC's supply,
  // and MID becomes the mid of R1.
  EXPECT_EQ(net.elements[1].node[0], "supply");
  EXPECT_EQ(net.elements[2].node[0], "supply");
  EXPECT_EQ(net.elements[4].node[0], "mid");
  EXPECT_DOUBLE_EQ(net.elements[2].values[ref::value::kMain], 4700);
  EXPECT_DOUBLE_EQ(net.elements[1].values[ref::value::kCth], 0.5);
  // R1 and R2 keep their numbers; the others take the first free ones.
  EXPECT_EQ(net.elements[0].Record(), "V1");
  // Numbers can be given only once all names are known: Rload stands above R1 and R2 in the text,
  // yet must leave 1 and 2 to them. It gets 3 and Rbleed 4. Sources are counted apart, so VCC is
  // V1.
  EXPECT_EQ(net.elements[1].Record(), "R3");
  EXPECT_EQ(net.elements[2].Record(), "R4");
  EXPECT_EQ(net.elements[3].Record(), "R1");
  // The target stays as typed; only the search for it ignores case.
  EXPECT_EQ(net.thermometer.target, "RLOAD");
  EXPECT_EQ(net.thermometer.targetRecord, "R3");
  EXPECT_DOUBLE_EQ(net.endTime, 60);
  EXPECT_DOUBLE_EQ(net.Param(param::kDisplaySpan, 0), 15);
  // The probe is given the element's type name and number.
  Schematic s;
  const NetCircuit c = BuildSchematic(net, &s);
  // Fatal, since the next check uses the first entry as a position in the schematic.
  ASSERT_EQ(c.thermometers.size(), 1u);
  EXPECT_EQ(std::wstring(s[c.thermometers[0]].ADonne[1]), L"R3");
  // The component's number must be the one in the record, or the probe's R3 would point at another
  // resistor.
  EXPECT_EQ(s[c.index.at("Rload")].RangCompo, 3);
}

// A thermometer called R1 takes number 1 from the resistors, because a thermometer and an element
// of the same type name and number cannot be told apart. Rload therefore becomes R2, even though
// its card comes first.
TEST(NetlistHabits, AThermometerNamedAsAnElementKeepsItsNumber) {
  const NetlistRead r = ParseNetlist("V1 1 0 12\nRload 1 0 100 rth=40\n.thermometer R1 Rload\n");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.net.elements[1].Record(), "R2");
}

TEST(NetlistHabits, TheTitleIsTheFirstLineOnlyWhenItIsNoCard) {
  const std::string rest = "R1 1 0 100 rth=40\n.thermometer TH1 R1\n";
  EXPECT_EQ(ParseNetlist("Resistor heating test\nV1 1 0 12\n" + rest).net.title, "Resistor heating test");
  // "Diode test run" has the shape of a complete diode card, a name and two nodes like "D1 1 0",
  // so being readable as a card does not settle the question. The spaces around a title are
  // dropped.
  EXPECT_EQ(ParseNetlist("  Diode test run \nV1 1 0 12\n" + rest).net.title, "Diode test run");
  EXPECT_EQ(ParseNetlist("V1 1 0 12\n" + rest).net.elements.size(), 2u);
  EXPECT_EQ(ParseNetlist("V1 1 0 12\n" + rest).net.title, "");
  // A comment or an empty line in first place uses up the title's place: the title stays empty and
  // the next line is read as a card.
  EXPECT_EQ(ParseNetlist("* Heater\nV1 1 0 12\n" + rest).net.title, "");
  EXPECT_EQ(ParseNetlist("\nV1 1 0 12\n" + rest).net.title, "");
  EXPECT_EQ(ParseNetlist(".title Two words\nV1 1 0 12\n" + rest).net.title, "Two words");
  // A title is no card: ";" and "$" are its text.
  EXPECT_EQ(ParseNetlist("Heater; $5 kit\nV1 1 0 12\n" + rest).net.title, "Heater; $5 kit");
}

struct Warning {
  const char* name;
  std::string cards;
  std::vector<std::string> warnings;
};

class NetlistReadsPast : public ::testing::TestWithParam<Warning> {};

TEST_P(NetlistReadsPast, WithAWarningNamingTheLine) {
  const NetlistRead r = ParseNetlist(kHeater + GetParam().cards);
  ASSERT_EQ(r.error, "");
  // The whole list is compared: a warning too many fails as surely as a missing one.
  EXPECT_EQ(r.warnings, GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetlistReadsPast,
    ::testing::Values(
        Warning{"options", ".options reltol=1e-4\n", {"line 5: .options is not used by the main job: read past"}},
        Warning{"option", ".OPTION noacct\n", {"line 5: .option is not used by the main job: read past"}},
        Warning{"op", ".op\n", {"line 5: .op is not used by the main job: read past"}},
        Warning{"print", ".print tran v(1)\n", {"line 5: .print is not used by the main job: read past"}},
        Warning{"plot", ".plot tran v(1)\n", {"line 5: .plot is not used by the main job: read past"}},
        Warning{"save", ".save all\n", {"line 5: .save is not used by the main job: read past"}},
        Warning{"probe", ".probe v(1)\n", {"line 5: .probe is not used by the main job: read past"}},
        Warning{"model", ".model DX D(is=1e-14)\n", {"line 5: .model is not used by the main job: read past"}},
        Warning{"ic", ".ic v(1)=0\n", {"line 5: .ic is not used by the main job: read past"}},
        Warning{"temp", ".temp 27\n",
                {"line 5: .temp is not used by the main job: read past (the ambient is .ambient)"}},
        Warning{"global", ".global vdd\n", {"line 5: .global is not used by the main job: read past"}},
        Warning{"lib", ".lib models.lib tt\n", {"line 5: .lib is not used by the main job: read past"}},
        Warning{"control", "\n.control\nrun\n.title not read\n+ nor this\n.endc\n",
                {"line 6: the .control block (to line 10) is for ngspice's own commands: the main job "
                 "does not use it"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetlistHabits, TranTellsWhatItDoesNotUse) {
  const NetlistRead r =
      ParseNetlist("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.tran 0.5 10 2 1m\n");
  ASSERT_EQ(r.error, "");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(r.warnings, (std::vector<std::string>{
                            "line 4: .tran TSTART 2 is not used: the readings start at 0",
                            "line 4: .tran TMAX 1m is not used: the kernel chooses its own steps inside "
                            "each display step"}));
  EXPECT_DOUBLE_EQ(r.net.endTime, 10);
  // The same 15 as for the 60 s run above: the span does not grow with the end time.
  EXPECT_DOUBLE_EQ(r.net.Param(param::kDisplaySpan, 0), 15);
}

TEST(NetlistHabits, NamesAreTheSameWhateverTheirCase) {
  const NetlistRead r = ParseNetlist("V1 In 0 12\nr2 in GND 50 rth=4\n.thermometer TH2 R2\n");
  ASSERT_EQ(r.error, "");
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(r.net.Find("R2"), nullptr);
  EXPECT_EQ(r.net.Find("R2")->name, "r2");
  EXPECT_EQ(r.net.elements[1].node[0], "In");
  // A name that is already a letter and a number is its own record, in the element's spelling: r2,
  // not the R2 of the thermometer card.
  EXPECT_EQ(r.net.thermometer.targetRecord, "r2");
}

}  // namespace
