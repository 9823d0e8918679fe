// Solver set-up on runs as node numbering leaves them, with the kit's
// stand-in kernel loaded in-process.
#include "base/range_error.h"
#include "engine/peer_entries.h"
#include "module/texts.h"
#include "tests/engine/setup/setup_fixture.h"
#include "tests/support/lock_probe.h"

namespace {

// Goes through the same double indirection that CycMat is handed, and takes the length from the
// array itself, so a row with too many or too few columns differs from the expected one.
std::vector<double> Row(RunState& r, int64_t k) {
  std::vector<double> row;
  const TI p = r.TA.Var()[0][k];
  for (int64_t c = 0; c < DynLength(p); ++c) row.push_back(p[c]);
  return row;
}

// The number of rows in `ta` is B. The last three fields are highest indices, not counts: B - 1, l
// - 1 and B - l - 1. With B = 3 and l = 2 they are 2, 1 and 0; a tree with B = 2 and l = 2 has no
// loop and gives -1.
struct MatrixCase {
  const char* name;
  std::vector<Reduced> elements;
  int32_t l;
  std::vector<std::vector<double>> ta;
  int32_t highestBranch, lMinus1, highestLoop;
};

TEST_F(SetupTest, IncidenceMatrixAndWhatCycMatReceives) {
  // Each row holds -1 at the node of the first pin and +1 at that of the second, so Br(kKindA, 1,
  // 0) reads {+1, -1, 0}. Elements that are not branches take no row: in the first case the
  // branches at list positions 1, 3 and 4 become rows 0, 1 and 2.
  const MatrixCase cases[] = {
      {"three branches and the ground",
       {Off(kGroundKind), Br(kKindA, 1, 0), Off(kKindA, kUnnumbered, kUnnumbered),
        Br(kKindA, 1, 2), Br(kKindB, 2, 0)},
       2,
       {{+1, -1, 0}, {0, -1, +1}, {+1, 0, -1}},
       2, 1, 0},
      {"two branches on one node pair",
       {Off(kGroundKind), Br(kKindA, 0, 1), Br(kKindB, 1, 0)},
       1,
       {{-1, +1}, {+1, -1}},
       1, 0, 0},
      {"a tree: no loop at all",
       {Br(kKindA, 0, 1), Off(kKindA, 2, 2), Br(kKindB, 1, 2), Off(kGroundKind)},
       2,
       {{-1, +1, 0}, {0, -1, +1}},
       1, 1, -1},
      {"one branch", {Br(kKindA, 1, 0)}, 1, {{+1, -1}}, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n(c.elements, c.l);
    RunState& r = n.R();
    ASSERT_EQ(n.SetUp(), PhaseEnd::kGoOn) << Narrow(r.s1);
    const auto B = static_cast<int64_t>(c.ta.size());
    ASSERT_EQ(r.TA.Rows(), B);
    for (int64_t row = 0; row < B; ++row) EXPECT_EQ(Row(r, row), c.ta[row]) << "row " << row;

    const auto calls = k->Calls(kKitCycMat);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].HighestBranch, c.highestBranch);
    EXPECT_EQ(calls[0].LMinus1, c.lMinus1);
    EXPECT_EQ(calls[0].HighestLoop, c.highestLoop);
    // The kernel must get the addresses of the run's own matrices, not of copies, because the run
    // goes on to use what the kernel writes there.
    EXPECT_EQ(calls[0].A, reinterpret_cast<uint64_t>(r.TA.Var()));
    EXPECT_EQ(calls[0].C, reinterpret_cast<uint64_t>(r.TC.Var()));
    EXPECT_EQ(calls[0].ARows, B);
    EXPECT_EQ(calls[0].ACols, c.l + 1);
    EXPECT_EQ(calls[0].CRows, B);
    EXPECT_EQ(calls[0].CCols, B - c.l);
    EXPECT_STREQ(calls[0].Fault, L"");
    // This is the matrix as recorded for the call. The rows checked above are read after set-up
    // has ended, when a fill that came too late would no longer show.
    const KernelModule::Matrix seen = k->CycMatMatrix(0);
    ASSERT_EQ(seen.rows, B);
    for (int64_t row = 0; row < B; ++row)
      for (int col = 0; col <= c.l; ++col) EXPECT_EQ(seen.At(row, col), c.ta[row][col]);
    // The loop matrix is handed over zero, every row of its own.
    ASSERT_EQ(r.TC.Rows(), B);
    // For the trees B - l is 0: the rows must still exist, each with length 0, and the inner loop
    // then has nothing to compare.
    for (int64_t row = 0; row < B; ++row) {
      const TI p = r.TC.Var()[0][row];
      ASSERT_EQ(DynLength(p), B - c.l);
      for (int64_t col = 0; col < B - c.l; ++col) EXPECT_EQ(p[col], 0.0);
    }
  }
}

TEST_F(SetupTest, EveryArrayIsSizedFilledAndSharedThroughTheBlock) {
  KernelModule* k = UseKernel(L"fake_kernel.dll");
  NumberedRun n({Off(kGroundKind), Br(kKindA, 1, 0), Br(kKindA, 1, 2), Br(kKindB, 2, 0)}, 2);
  RunState& r = n.R();
  TVarDll& v = *n.record;
  // Changed after the RunState was built from the record, so set-up has to read these fields when
  // it runs. The value 5 also gives the arrays sized from it a length of 6, distinct from the 3 of
  // the others.
  v.INbrComposant = 5;
  v.VTa = -12.25;
  v.Dt = 4.5;
  ASSERT_EQ(n.SetUp(), PhaseEnd::kGoOn) << Narrow(r.s1);
  EXPECT_TRUE(r.s1.empty());
  EXPECT_FALSE(r.Err);

  // `a` is a reference because the check is about the run's own storage; a copied array would have
  // a different address.
  struct Vector {
    const char* name;
    DynArray<double>& a;
    int64_t length;
    double value;
    TI shared;  // the block's reference, or null when it has none
  };
  // The table must be built after SetUp, since `shared` copies the block's pointers as they stand
  // at this moment. Entries with null have no counterpart in the block to compare with.
  const Vector vectors[] = {
      {"TV", r.TV, 3, 0.0, r.BlkPar.Vm},        {"TVj", r.TVj, 3, 0.0, r.BlkPar.Vj},
      {"AV", r.AV, 3, 0.0, r.BlkPar.Am},        {"AVj", r.AVj, 3, 0.0, r.BlkPar.Aj},
      {"TX", r.TX, 3, 0.0, nullptr},            {"TVp", r.TVp, 3, 0.0, nullptr},
      {"Ai", r.Ai, 3, 0.0, nullptr},            {"TP", r.TP, 3, 0.0, r.BlkPar.Par},
      {"VTp", r.VTp, 3, 0.0, nullptr},          {"TP2", r.TP2, 6, -12.25, r.BlkPar.Par2},
      {"VTp2", r.VTp2, 6, -12.25, nullptr},
  };
  for (const auto& a : vectors) {
    SCOPED_TRACE(a.name);
    ASSERT_EQ(a.a.Length(), a.length);
    for (int64_t i = 0; i < a.length; ++i) EXPECT_EQ(a.a[i], a.value) << i;
    if (a.shared) {
      EXPECT_EQ(a.shared, a.a.Data());
    }
    // No two arrays share storage: what the kernel writes into one stays there.
    for (const auto& b : vectors) {
      // Compares the array objects to leave out only the entry itself; comparing Data() here would
      // hide exactly the sharing that is looked for.
      if (&a.a != &b.a) {
        EXPECT_NE(a.a.Data(), b.a.Data()) << b.name;
      }
    }
  }
  EXPECT_EQ(r.BlkPar.A, r.TA.Var());
  EXPECT_EQ(r.BlkPar.C, r.TC.Var());
  EXPECT_EQ(r.BlkPar.TAdr, r.TAdr.Data());
  EXPECT_EQ(r.BlkPar.Gest, r.Gest.Data());
  ASSERT_EQ(r.TAdr.Length(), 3);
  // The fixture's table names the test executable for both kinds, so all three branches resolve to
  // the same function.
  for (int64_t b = 0; b < 3; ++b) EXPECT_EQ(r.TAdr[b], OwnCalCompo()) << b;

  const auto calls = k->Calls();
  // Taken as a snapshot before the test itself calls MathLock further down, so that call does not
  // disturb the count.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Entry, kKitCycMat);
  EXPECT_EQ(calls[1].Entry, kKitMathLock);

  // Dt spread over 30 steps: 4.5 / 30 = 0.15, and both fields start with the same value.
  EXPECT_DOUBLE_EQ(v.Dxt, 4.5 / 30);
  EXPECT_EQ(v.Dxt2, v.Dxt);
  // The kernel's lock: its handle is kept, the lock itself not taken.
  const auto mathLock = reinterpret_cast<MathLockFn>(
      reinterpret_cast<void*>(GetProcAddress(k->Handle(), "MathLock")));
  // Asking the kernel again must give the handle that set-up stored, which shows that it came from
  // MathLock and was not created by the run.
  EXPECT_EQ(r.hMutex, reinterpret_cast<HANDLE>(mathLock()));
  EXPECT_NE(r.hMutex, nullptr);
  EXPECT_EQ(ProbeLock(r.hMutex), LockState::kFree);

  EXPECT_EQ(n.port->safePoints, 2) << "one before each kernel call";
  EXPECT_TRUE(n.port->missing.empty());
}

struct TableEntry {
  const wchar_t* module;  // a kit module, "own" for the test executable, null for Handle 0
  uint32_t kind;
};

// Uses EXPECT and not ASSERT because an ASSERT can only stand in a function that returns void; a
// module that fails to load is reported and the test goes on with its handle.
HMODULE HandleOf(const wchar_t* module) {
  if (!module) return nullptr;
  if (std::wstring(module) == L"own") return GetModuleHandleW(nullptr);
  ComponentModule& m = LoadedComponentModule(module);
  EXPECT_TRUE(m.Ok()) << m.Error();
  return m.Handle();
}

// A module without the export gives null, which is a valid expectation here. The cast by way of
// void* is the usual route from FARPROC to an unrelated function pointer type.
TCalCompo CalCompoIn(HMODULE h) {
  return reinterpret_cast<TCalCompo>(reinterpret_cast<void*>(GetProcAddress(h, "CalCompo")));
}

// With `found` false the run ends early and `expected` is not looked at. `null` is stated
// separately so that a lookup failing in both the run and the test cannot pass as a match.
struct ModuleCase {
  const char* name;
  std::vector<TableEntry> table;
  const wchar_t* expected;  // the module whose CalCompo TAdr[0] must hold
  bool found;
  bool null = false;  // and that entry is null
};

TEST_F(SetupTest, EachBranchTakesCalCompoFromTheFirstEntryOfItsKind) {
  const ModuleCase cases[] = {
      {"only entry", {{L"own", kKindA}}, L"own", true},
      {"other kinds are passed over", {{L"fake_component.dll", kKindB}, {L"own", kKindA}}, L"own", true},
      {"the first match counts, CalCompo or not",
       {{L"fake_component_no_calc.dll", kKindA}, {L"own", kKindA}}, L"fake_component_no_calc.dll",
       true, true},
      {"an entry with Handle 0 is searched like any other",
       {{nullptr, kKindA}, {L"fake_component.dll", kKindA}}, nullptr, true},
      {"a module without CalCompo leaves null", {{L"fake_component_no_calc.dll", kKindA}},
       L"fake_component_no_calc.dll", true, true},
      {"no entry of the kind", {{L"own", kKindB}}, nullptr, false},
      {"empty table", {}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n({Off(kGroundKind), Br(kKindA, 1, 0), Br(kKindA, 0, 1)}, 1);
    // Drops the two entries the fixture made. The record's PD was set from the table before this
    // and is not set again, so the run must see the new entries through the same reference.
    n.table.Resize(0);
    for (const auto& e : c.table) n.table.Add(L"m.dll", HandleOf(e.module), e.kind);
    RunState& r = n.R();
    const PhaseEnd end = n.SetUp();
    // The lookup is done before the first safe point, which is why neither a kernel call nor a
    // safe point may have been counted.
    if (!c.found) {
      // A quiet end, before the kernel is asked for anything.
      EXPECT_EQ(end, PhaseEnd::kQuietly);
      EXPECT_TRUE(r.s1.empty());
      EXPECT_TRUE(n.port->missing.empty());
      EXPECT_TRUE(k->Calls().empty());
      EXPECT_EQ(n.port->safePoints, 0);
      continue;
    }
    ASSERT_EQ(end, PhaseEnd::kGoOn) << Narrow(r.s1);
    // Looked up with the same handle as the table entry, null included. For Handle 0 the case
    // demands a result that is not null, whatever GetProcAddress finds for it.
    const TCalCompo expected = CalCompoIn(HandleOf(c.expected));
    EXPECT_EQ(r.TAdr[0], expected);
    EXPECT_EQ(r.TAdr[1], expected);
    EXPECT_EQ(r.TAdr[0] == nullptr, c.null);
    if (!c.table.empty() && !c.table[0].module) {
      // The second entry of that case also has the right kind and a CalCompo. A search that
      // skipped Handle 0 would end there, so its address is ruled out.
      EXPECT_NE(r.TAdr[0], CalCompoIn(HandleOf(L"fake_component.dll")));
    }
    EXPECT_EQ(k->Count(kKitCycMat), 1);
    EXPECT_EQ(k->Count(kKitMathLock), 1);
  }
}

TEST_F(SetupTest, BranchesOfTwoKindsFindTheirOwnModules) {
  UseKernel(L"fake_kernel.dll");
  // List positions 0, 2 and 3 become branches 0, 1 and 2, and TAdr is indexed by branch. The
  // element in between has a kind that no entry carries; looking it up would end the run, so
  // set-up must pass over non-branches.
  NumberedRun n({Br(kKindB, 1, 0), Off(kKindNone, 1, 1), Br(kKindA, 1, 0), Br(kKindB, 0, 1)}, 1);
  n.table.Resize(0);
  n.table.Add(L"a.dll", HandleOf(L"own"), kKindA);
  n.table.Add(L"b.dll", HandleOf(L"fake_component.dll"), kKindB);
  ASSERT_EQ(n.SetUp(), PhaseEnd::kGoOn);
  const TCalCompo b = CalCompoIn(HandleOf(L"fake_component.dll"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(n.R().TAdr[0], b);
  EXPECT_EQ(n.R().TAdr[1], OwnCalCompo());
  EXPECT_EQ(n.R().TAdr[2], b);
}

// `cycMatFails` serves twice: as the result the kernel is told to give and as the expected value
// of Err.
struct EndCase {
  const char* name;
  std::vector<Reduced> elements;
  int32_t l;
  bool cycMatFails;
  std::wstring message;
  int cycMatCalls;
};

TEST_F(SetupTest, RunsThatEndWithAMessage) {
  // The first two cases have no branch at all. In the third, B = 2 and l = 3: TA with 2 by 4
  // elements is fine, but TC would need 2 - 3 = -1 columns, so the run ends there and before
  // CycMat.
  const EndCase cases[] = {
      {"every component on one node",
       {Off(kGroundKind), Off(kKindA, 1, 1), Off(kKindB, 0, 0)}, 1, false, LoadText(101), 0},
      {"nothing in the circuit", {Off(kKindA, kUnnumbered, kUnnumbered)}, 0, false, LoadText(101),
       0},
      {"fewer branches than nodes", {Br(kKindA, 0, 1), Br(kKindA, 2, 3)}, 3, false,
       L"! Error SetLength TC", 0},
      {"no loop matrix", {Br(kKindA, 0, 1), Br(kKindA, 1, 0)}, 1, true, LoadText(102), 1},
  };
  // Fixes the wording itself. The cases compare with LoadText, and that comparison alone would
  // also hold if both sides were wrong in the same way.
  EXPECT_EQ(LoadText(101), L"All the components in short-circuit");
  EXPECT_EQ(LoadText(102), L"Error cyclomatic matrix");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelScript script;
    // True means failure for CycMat: the run then ends with text 102 and does not go on to
    // MathLock.
    script.Data().CycMatResult = c.cycMatFails;
    KernelModule* k = UseKernel(L"fake_kernel.dll", script);
    NumberedRun n(c.elements, c.l);
    EXPECT_EQ(n.SetUp(), PhaseEnd::kWithMessage);
    EXPECT_EQ(n.R().s1, c.message);
    EXPECT_EQ(n.R().Err, c.cycMatFails);
    EXPECT_EQ(k->Count(kKitCycMat), c.cycMatCalls);
    EXPECT_EQ(k->Count(kKitMathLock), 0);
    EXPECT_TRUE(n.port->missing.empty());
  }
}

// `cycMatCalls` shows how far set-up gets: a missing MathLock is noticed only when its turn comes,
// after CycMat has been called once.
struct MissingCase {
  const wchar_t* kernel;
  KernelEntry missing;
  int cycMatCalls;
};

TEST_F(SetupTest, AMissingKernelEntryIsReportedAndEndsTheRunQuietly) {
  const MissingCase cases[] = {
      {L"fake_kernel_no_cycmat.dll", KernelEntry::CycMat, 0},
      {L"fake_kernel_no_mathlock.dll", KernelEntry::MathLock, 1},
      {nullptr, KernelEntry::CycMat, 0},  // no kernel at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kernel ? Narrow(c.kernel) : "no kernel");
    KernelModule* k = UseKernel(c.kernel);
    NumberedRun n({Off(kGroundKind), Br(kKindA, 1, 0), Br(kKindA, 0, 1)}, 1);
    EXPECT_EQ(n.SetUp(), PhaseEnd::kQuietly);
    EXPECT_TRUE(n.R().s1.empty());
    // The port is the only place where the reason appears, since s1 stays empty on a quiet end.
    ASSERT_EQ(n.port->missing.size(), 1u);
    EXPECT_EQ(n.port->missing[0], c.missing);
    // Without a kernel file there is no module whose calls could be counted.
    if (k) {
      EXPECT_EQ(k->Count(kKitCycMat), c.cycMatCalls);
      EXPECT_EQ(k->Count(kKitMathLock), 0);
    }
    EXPECT_EQ(n.R().hMutex, nullptr);
  }
}

TEST_F(SetupTest, AStopAtASafePointEndsSetUpBeforeTheKernelCall) {
  // The value is the number of safe points let through. With 0 the run stops ahead of CycMat; with
  // 1 CycMat is called and the stop comes ahead of MathLock, so the same value is the expected
  // number of CycMat calls.
  for (int passed : {0, 1}) {
    SCOPED_TRACE(passed);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n({Br(kKindA, 1, 0), Br(kKindA, 0, 1)}, 1);
    n.port->stopAtSafePoint = passed;
    EXPECT_THROW(n.SetUp(), RunStopped);
    EXPECT_EQ(k->Count(kKitCycMat), passed);
    EXPECT_EQ(k->Count(kKitMathLock), 0);
  }
}

struct RangeCase {
  const char* name;
  std::vector<Reduced> elements;
  int32_t l;
  int32_t branches;  // B as numbering handed it over
};

TEST_F(SetupTest, ANodeOrBranchOutsideTheMatrixIsARangeError) {
  // In the first case l = 1 gives columns 0 and 1, so node 2 has none. In the second, B = 1 gives
  // row 0 only, but a branch numbered 1 exists. With l = -1 the matrix has 0 columns, which is
  // still a valid size, so the failure comes when node 0 is written.
  const RangeCase cases[] = {
      {"node above l", {Br(kKindA, 0, 2)}, 1, 1},
      {"more branches than B", {Br(kKindA, 0, 1), Br(kKindA, 1, 0)}, 1, 1},
      {"l below 0", {Br(kKindA, 0, 1)}, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n(c.elements, c.l);
    // Replaces the count made by the fixture, which would otherwise fit the elements exactly.
    n.R().Branches = c.branches;
    EXPECT_THROW(n.SetUp(), RangeError);
    EXPECT_EQ(k->Count(kKitCycMat), 0);
  }
}

TEST_F(SetupTest, AGestShorterThanTheComponentsIsARangeError) {
  UseKernel(L"fake_kernel.dll");
  NumberedRun n({Br(kKindA, 0, 1), Br(kKindA, 1, 0)}, 1);
  // PR still has two components, so the second one has no Gest entry and index 1 lies outside.
  n.R().Gest.SetLength(1);
  EXPECT_THROW(n.SetUp(), RangeError);
}

struct SizeCase {
  const char* name;
  int32_t l;
  int32_t branches;
  const wchar_t* message;
};

TEST_F(SetupTest, SizesBelowZeroOrBeyondRangeAreSizingFailures) {
  // Sizes are judged before any element is placed. That is why l = -5, giving -4 columns, ends
  // with a message, while l = -1 with its 0 columns gets as far as a RangeError. In the last case
  // TA has one row of 1048577 columns and fits, so the negative column count of TC is what ends
  // the run.
  const SizeCase cases[] = {
      {"l + 1 overflows", INT32_MAX, 1, L"! Error SetLength TA"},
      {"columns below 0", -5, 1, L"! Error SetLength TA"},
      {"rows below 0", 1, -1, L"! Error SetLength TA"},
      // Far beyond any machine: refused from what the platform reports.
      {"beyond the machine", 1 << 20, 1 << 30, L"! Error SetLength TA"},
      {"B - l below 0", 1 << 20, 1, L"! Error SetLength TC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    NumberedRun n({Br(kKindA, 0, 1)}, c.l);
    n.R().Branches = c.branches;
    EXPECT_EQ(n.SetUp(), PhaseEnd::kWithMessage);
    EXPECT_EQ(n.R().s1, c.message);
    EXPECT_EQ(k->Count(kKitCycMat), 0);
  }
}

}  // namespace
