// Component modules, schematics and module tables out of their contracts:
// odd counts, inconsistent records, links outside PR or to themselves, texts
// without their zero. Each run ends by itself or quietly, never needing Power
// off, and nothing outside the host's arrays is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/bench.h"
#include "tests/hostile/hostile_run.h"

namespace {

// The cases index the schematic with these numbers, so the test asserts the thermometer's index
// before it applies a case.
constexpr int kGround = 0, kSource = 1, kThermo = 2;  // as ThreeComponentCircuit lays them out

// One way to spoil a run and the end it should have. `make` gets both the bench, for the host's
// own arrays, and the script, for what the component module answers; a case changes whichever it
// needs.
struct Case {
  const char* name;
  std::function<void(Bench&, ComponentScript&)> make;
  // Handed through RunHostile to Bench::Open. Only the last two rows set it, to 500 and to 0, and
  // their `make` does nothing because this number is the whole case.
  int inbr = -1;
  // The run's end message; null: a quiet end on a failed range check when
  // `quietly`, else the end time.
  const wchar_t* says = nullptr;
  // Means the run's thread went away with no end message seen; `says` is not looked at then.
  bool quietly = false;
};

// Returns a reference, so that what a case sets lands in the script itself.
KitComponentRule& Source(ComponentScript& s) { return s.ForIndex(kSource); }

// Fills the whole field, last place included, so no zero is left in it. `units` counts characters,
// not bytes.
void Unterminated(wchar_t* text, size_t units) {
  for (size_t k = 0; k < units; ++k) text[k] = L'x';
}

// A row that stops after -1 expects the run to carry on to "Time reached" in spite of the odd
// record. Messages are matched with case and from the colon on, so "Link error", "link error" and
// "Same link error" are three different ends.
const Case kCases[] = {
    {"RInCompo 0", [](Bench&, ComponentScript& s) { Source(s).RInCount = 0; }, -1,
     L"RInCompo error"},
    {"RInCompo -1", [](Bench&, ComponentScript& s) { Source(s).RInCount = -1; }, -1,
     L"RInCompo error"},
    {"RInCompo 70000", [](Bench&, ComponentScript& s) { Source(s).RInCount = 70000; }, -1, nullptr,
     true},
    {"RInCompo 3, one record written", [](Bench&, ComponentScript& s) { Source(s).RInCount = 3; },
     -1},
    {"RInCompo 1, none written", [](Bench&, ComponentScript& s) { Source(s).ReducedCount = 0; }, -1,
     L"Link error"},
    {"InitParCompo fails", [](Bench&, ComponentScript& s) { Source(s).InitResult = 0; }, -1,
     L"InitParCompo error"},
    {"JNbrComposant unchanged",
     [](Bench&, ComponentScript& s) { Source(s).JnbrMode = kKitJnbrUnchanged; }, -1},
    {"JNbrComposant one too far",
     [](Bench&, ComponentScript& s) { Source(s).JnbrMode = kKitJnbrOneTooFar; }, -1},
    {"JNbrComposant 65535",
     [](Bench&, ComponentScript& s) {
       Source(s).JnbrMode = kKitJnbrSet;
       Source(s).JnbrValue = 65535;
     },
     -1, L"All the components in short-circuit"},
    {"RNbBorn 3",
     [](Bench&, ComponentScript& s) {
       // Takes out this one flag and leaves the others of the record set, then gives the field by
       // hand. The AffiCompo and LienCompo cases do the same with their own flags.
       Source(s).Auto[0] &= ~kKitAutoPins;
       Source(s).Reduced[0].RNbBorn = 3;
     },
     -1},
    {"RNbBorn 0",
     [](Bench&, ComponentScript& s) {
       Source(s).Auto[0] &= ~kKitAutoPins;
       Source(s).Reduced[0].RNbBorn = 0;
     },
     -1},
    {"AffiCompo beyond the schematic",
     [](Bench&, ComponentScript& s) {
       Source(s).Auto[0] &= ~kKitAutoAffi;
       Source(s).Reduced[0].AffiCompo = 9999;
     },
     -1},
    {"AffiCompo negative",
     [](Bench&, ComponentScript& s) {
       Source(s).Auto[0] &= ~kKitAutoAffi;
       Source(s).Reduced[0].AffiCompo = -5;
     },
     -1},
    {"LienCompo past PR",
     [](Bench&, ComponentScript& s) {
       Source(s).Auto[0] &= ~kKitAutoLien;
       Source(s).Reduced[0].LienCompo = 100000;
     },
     -1},
    {"LienCompo before PR",
     [](Bench&, ComponentScript& s) {
       Source(s).Auto[0] &= ~kKitAutoLien;
       Source(s).Reduced[0].LienCompo = -100000;
     },
     -1},
    {"RABorn outside the pins",
     [](Bench&, ComponentScript& s) {
       // One number too high and one below zero, so both sides of the range are tried in one
       // record.
       Source(s).Reduced[0].RABorn[0] = 70;
       Source(s).Reduced[0].RABorn[1] = -3;
     },
     -1, L"link error"},
    {"a pin linked to itself",
     [](Bench& b, ComponentScript&) { b.schematic.Link(kSource, 1, kSource, 1); }, -1,
     L"Same link error"},
    {"a pin linked to a missing component",
     [](Bench& b, ComponentScript&) { b.schematic.LinkRaw(kSource, 1, 4242, 9, 0); }, -1,
     L"incorrect top"},
    {"a pin linked to a pin number past the pins",
     [](Bench& b, ComponentScript&) {
       b.schematic.LinkRaw(kSource, 1, kind::kThermometer, 1, 200);
     },
     -1, L"link error"},
    {"type names without their zero",
     [](Bench& b, ComponentScript&) {
       // All three components of the circuit lose the end of their type name, not only the source.
       for (int i : {kGround, kSource, kThermo})
         Unterminated(b.schematic[i].RTypCompo, kTypeNameUnits);
     },
     -1},
    {"module names without their zero",
     [](Bench& b, ComponentScript&) {
       for (int64_t i = 0; i < b.table.Length(); ++i)
         Unterminated(b.table[i].Name, sizeof b.table[i].Name / sizeof(wchar_t));
     },
     -1},
    {"no component module",
     [](Bench& b, ComponentScript&) {
       // Rows are found by the module's handle, stored as an integer, hence the cast. The loop
       // does not stop at the first match, so no row with that handle keeps its old number.
       for (int64_t i = 0; i < b.table.Length(); ++i)
         if (b.table[i].Handle == reinterpret_cast<uint64_t>(LoadedComponentModule().Handle()))
           b.table[i].Composant = 7777;
     },
     -1, L"TabDll error"},
    {"INbrComposant past the schematic", [](Bench&, ComponentScript&) {}, 500, nullptr, true},
    {"INbrComposant 0", [](Bench&, ComponentScript&) {}, 0, L"Less than 3 components"},
};

class HostileModules : public ::testing::TestWithParam<Case> {};

// Spoils a fresh bench, runs it and compares the end. RunHostile already fails on writes outside
// the host's arrays or a window that no longer answers, so only the kind of end and the module's
// own records remain to be checked here.
TEST_P(HostileModules, EndByThemselvesWithoutHarm) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const Case& c = GetParam();
  Bench bench;
  const int thermo = bench.StandardSetup();
  ASSERT_EQ(thermo, kThermo);
  ComponentScript s;
  // Has to come before Script, which passes on the rules filled in here, and before the run, which
  // uses the changed arrays.
  c.make(bench, s);
  ASSERT_TRUE(bench.Script(LoadedComponentModule(), s));
  bench.PElectro();
  HostileEnd end;
  ASSERT_TRUE(RunHostile(bench, thermo, L"00:00:00:300000", &end, 3000, c.inbr)) << c.name;
  // Printed for passing cases too, so the log shows how each run ended and how long it took.
  std::printf("[modules] %s: %s\n", c.name, end.Text().c_str());
  if (c.quietly) {
    EXPECT_TRUE(end.quietly) << c.name << ": " << end.Text();
  } else {
    // False when Power off had to stop the run, so a hanging case fails here even if a point line
    // carries the right text.
    EXPECT_TRUE(end.byItself) << c.name << ": " << end.Text();
    EXPECT_TRUE(end.Says(c.says ? c.says : L"Time reached")) << c.name << ": " << end.Text();
  }
  // A run can end as named although the module noted a fault in one of its calls, so the recorded
  // calls are checked separately.
  for (const KitComponentCall& call : LoadedComponentModule().Calls())
    EXPECT_STREQ(call.Fault, L"") << c.name;
}

// CaseName turns characters other than letters and digits into underscores: "RInCompo -1" becomes
// RInCompo__1. Names must still differ after that, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Records, HostileModules, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
