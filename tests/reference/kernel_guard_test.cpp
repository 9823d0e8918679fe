// What the reference kernel does with calls it cannot serve: it answers
// "failed" or "not converged" and never reads outside what it was given.
#include <gtest/gtest.h>

#include <windows.h>

#include "host/text.h"
#include "sim/branch_law.h"
#include "engine/peer_entries.h"
#include "tests/reference/engine_harness.h"

namespace {

// Hands the kernel blocks, indices and buffers it has to turn down, and checks the return value
// together with what is left in Err, ok or the message buffer. The usual path is to parse a small
// netlist, let a harness prepare it, copy the block it fills, spoil the copy and call an exported
// function on it. Newton and FuncCompo return true when they fail, CalCirLin a nonzero code. The
// tests on memory go through the harness's Run instead, where parameter 21 limits what the run may
// use.
template <class Fn>
Fn Entry(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// ASSERT macros cannot stand in a function that returns a value, so a parse error is recorded here
// and the net is returned all the same.
Netlist Parse(const char* text) {
  NetlistRead r = ParseNetlist(text);
  EXPECT_EQ(r.error, "");
  return r.net;
}

// Three branches once reduced: 0 is V1, 1 is R1 and 2 is TH1. The tests below rely on that count
// and order.
constexpr char kHeater[] = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.end\n";

// A plain function pointer takes only lambdas without captures, so whatever a spoiler points the
// block at has to live at namespace scope.
struct Spoiled {
  const char* what;
  void (*spoil)(TBlockPar&);
};

class NewtonRefuses : public ::testing::TestWithParam<Spoiled> {};

TEST_P(NewtonRefuses, ABlockItCannotUse) {
  EngineHarness h(Parse(kHeater));
  ASSERT_TRUE(h.Prepare()) << h.error;
  TBlockPar b = h.FilledBlock();
  GetParam().spoil(b);
  auto newton = Entry<NewtonFn>(h.KernelModule(), "Newton");
  auto lin = Entry<CalCirLinFn>(h.KernelModule(), "CalCirLin");
  // Cleared first, so that a true found afterwards was set by this very call.
  b.Err = false;
  EXPECT_TRUE(newton(&b)) << GetParam().what;
  EXPECT_TRUE(b.Err) << GetParam().what;
  if (std::string(GetParam().what) != "stop asked") {
    EXPECT_NE(lin(&b, -1, 0.0), 0) << GetParam().what;
  }
}

bool stopFlag = true;

// j and l are highest indices, not counts. With this heater j goes from 2 to 3 while Gest has
// entries 0 to 2, and l goes from 1 to 2 while A has columns 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewtonRefuses,
    ::testing::Values(
        Spoiled{"more branches than Gest has", [](TBlockPar& b) { b.j += 1; }},
        Spoiled{"more nodes than A has columns", [](TBlockPar& b) { b.l += 1; }},
        Spoiled{"no Gest", [](TBlockPar& b) { b.Gest = nullptr; }},
        Spoiled{"no Vm", [](TBlockPar& b) { b.Vm = nullptr; }},
        Spoiled{"no TAdr", [](TBlockPar& b) { b.TAdr = nullptr; }},
        Spoiled{"no loop matrix", [](TBlockPar& b) { b.C = nullptr; }},
        Spoiled{"no Par2", [](TBlockPar& b) { b.Par2 = nullptr; }},
        Spoiled{"stop asked", [](TBlockPar& b) { b.Termine = &stopFlag; }}));

TEST(KernelGuards, NullBlocksAreRefused) {
  HMODULE k = LoadLibraryW(L"Calvanor.dll");
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(Entry<NewtonFn>(k, "Newton")(nullptr));
  EXPECT_NE(Entry<CalCirLinFn>(k, "CalCirLin")(nullptr, -1, 0.0), 0);
  int16_t ok = 0;
  double iq = 0;
  EXPECT_TRUE(Entry<FuncCompoFn>(k, "FuncCompo")(nullptr, 5, 0, nullptr, &iq, 0, true, nullptr, 0, &ok));
}

// 5 V and 6 V across the same two nodes cannot both hold. Prepare still succeeds, since it only
// numbers and sets up; the solve is what fails.
TEST(KernelGuards, LoopOfVoltageSourcesIsSingular) {
  EngineHarness h(Parse("V1 1 0 5\nV2 1 0 6\nR1 1 0 10\n.thermometer TH1 R1\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  EXPECT_FALSE(h.LinearStep());
  EXPECT_FALSE(h.OperatingPoint(5));
}

TEST(KernelGuards, FuncCompoRefusesABranchOutsideTheBlockAndAMissingEntry) {
  EngineHarness h(Parse(kHeater));
  ASSERT_TRUE(h.Prepare()) << h.error;
  ASSERT_TRUE(h.OperatingPoint()) << h.error;
  auto func = Entry<FuncCompoFn>(h.KernelModule(), "FuncCompo");
  TBlockPar b = h.FilledBlock();
  DynArray<double> ai(h.Branches());
  std::vector<wchar_t> ano(kAnoUnits, L'\0');
  double iq = 0;
  int16_t ok = 0;
  // The third argument is the schematic index, the sixth the branch. Index 1 is V1, and branch 3
  // is the first one past the end. The next call keeps a good branch but asks for index 99 of a
  // four-entry schematic.
  EXPECT_TRUE(func(&b, 5, 1, ai.Var(), &iq, h.Branches(), true, ano.data(), kAnoUnits, &ok));
  EXPECT_TRUE(func(&b, 5, 99, ai.Var(), &iq, 0, true, ano.data(), kAnoUnits, &ok));
  EXPECT_TRUE(func(&b, 77, 1, ai.Var(), &iq, 0, true, ano.data(), kAnoUnits, &ok));  // unknown op
  // A short Ai is caught, not written past.
  DynArray<double> shortAi(0);
  EXPECT_TRUE(func(&b, 5, 1, shortAi.Var(), &iq, 0, true, ano.data(), kAnoUnits, &ok));
  // This writes through the pointer rather than into the copied block, so it stays last.
  b.TAdr[0] = nullptr;
  EXPECT_TRUE(func(&b, 5, 1, ai.Var(), &iq, 0, true, ano.data(), kAnoUnits, &ok));
}

TEST(KernelGuards, FullMessageBufferLosesTheReadingNotTheRun) {
  EngineHarness h(Parse(kHeater));
  ASSERT_TRUE(h.Prepare()) << h.error;
  ASSERT_TRUE(h.OperatingPoint()) << h.error;
  auto func = Entry<FuncCompoFn>(h.KernelModule(), "FuncCompo");
  TBlockPar b = h.FilledBlock();
  DynArray<double> ai(h.Branches());
  // Four units exist but the call is told of two: a '#' overwritten at index 2 would show a write
  // past the stated size.
  wchar_t ano[4] = {L'\0', L'#', L'#', L'#'};
  double iq = 0;
  int16_t ok = 0;
  // The probe is the last branch: V1, R1, TH1 in schematic order after the ground.
  EXPECT_FALSE(func(&b, 6, 3, ai.Var(), &iq, 2, true, ano, 2, &ok));
  EXPECT_EQ(ok, ref::kOkNothing);
  EXPECT_EQ(ano[0], L'\0');
  EXPECT_EQ(ano[2], L'#');
}

TEST(KernelGuards, ARunTooLargeForItsMemoryEndsWithTheKernelsMessage) {
  // Parameter entry 21 gives the kernel a millionth of a MB for the run: what
  // memory cannot hold is told at the first operation 5, and the run ends.
  EngineHarness h(Parse("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n"
                        ".param 21 1e-6\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  std::vector<HarnessReading> r;
  std::vector<std::wstring> pieces;
  EXPECT_FALSE(h.Run(1, &r, &pieces));
  EXPECT_EQ(h.error, "CalCompo error5-3002");
  ASSERT_EQ(pieces.size(), 1u);
  // rfind from position 0 tests the beginning only. The amount needed, between the two texts, is
  // left open.
  EXPECT_EQ(pieces[0].rfind(L"Calvanor: 3 branches need ", 0), 0u) << Narrow(pieces[0]);
  EXPECT_NE(pieces[0].find(L"MB, more than the 1e-06 MB allowed"), std::wstring::npos)
      << Narrow(pieces[0]);
  EXPECT_TRUE(r.empty());
}

TEST(KernelGuards, ARunAfterARefusedOneOnTheSameArraysHasItsOwnBudget) {
  // The second run's blocks carry the same A and Vm as the first one's: it
  // is a new run all the same, and a budget raised for it holds.
  EngineHarness h(Parse("V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n"
                        ".param 21 1e-6\n.end\n"));
  ASSERT_TRUE(h.Prepare()) << h.error;
  // Copied by value, because FilledBlock returns a reference to the harness's one block and the
  // comparisons below would otherwise compare it with itself.
  const TBlockPar first = h.FilledBlock();
  std::vector<HarnessReading> r;
  std::vector<std::wstring> pieces;
  ASSERT_FALSE(h.Run(1, &r, &pieces));
  ASSERT_EQ(h.error, "CalCompo error5-3002");

  h.params[ref::kParamMemoryBudget] = 1000;
  ASSERT_TRUE(h.PrepareNextRun()) << h.error;
  const TBlockPar second = h.FilledBlock();
  // The case only counts if the addresses are the same, so a moved array stops the test here.
  ASSERT_EQ(second.A, first.A);
  ASSERT_EQ(second.Vm, first.Vm);
  r.clear();
  pieces.clear();
  EXPECT_TRUE(h.Run(1, &r, &pieces)) << h.error << " " << (pieces.empty() ? "" : Narrow(pieces[0]));
  EXPECT_FALSE(r.empty());
}

}  // namespace
