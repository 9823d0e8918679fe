/*
 * Calls the exports of a kernel DLL directly and checks their results, their writes into the
 * caller's memory and their call log. In most tests a KernelScript is handed over first, an entry
 * is found by name and called with the block of a KernelRun, and Calls then returns the records
 * for that entry. One test also loads a component module, so that a call travels from FuncCompo
 * through the TAdr table into CalCompo and is logged on both sides. The lock test works on a named
 * mutex shared by separately loaded variants.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "host/bench.h"
#include "host/kernel_module.h"
#include "engine/peer_entries.h"
#include "module/dyn_array.h"
#include "tests/support/block_arrays.h"
#include "host/wait_scale.h"

namespace {

template <class Fn>
Fn Entry(const KernelModule& k, const char* name) {
  // Gives null when the export is absent, which is how a variant without an entry shows itself.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(k.Handle(), name)));
}

// What a run hands the kernel, built from arrays with the host's layout.
struct KernelRun {
  DynArray<double> par2{3};
  DynArray<TCalCompo> tadr{2};
  DynArray<RComposant> pr{3};
  bool termine = false;
  TBlockPar block{};
  // The block receives raw pointers into the members above, so those must be built first and the
  // object must stay where it is. The block of a copied KernelRun would still point at the termine
  // of the original.
  KernelRun() {
    LendArrays(block,
               {.PR = pr.Var(), .Par2 = par2.Data(), .TAdr = tadr.Data(), .Termine = &termine});
  }
};

TEST(FakeKernel, NewtonFollowsItsSequenceAndLogsTheBlock) {
  KernelModule& k = LoadedKernel();
  ASSERT_TRUE(k.Ok()) << k.Error();
  // Newton returns true, then false, then the default true once the sequence is used up. The
  // temperature in Par2[1] starts at 20.0 and rises by 0.5 per call.
  ASSERT_TRUE(k.Script(KernelScript().Newton({true, false}, true).Temperature(1, 20.0, 0.5)));
  auto newton = Entry<NewtonFn>(k, "Newton");
  ASSERT_NE(newton, nullptr);
  KernelRun r;
  r.block.iB = 2;
  r.block.Ni = 1;
  r.block.Dxt = 0.1;
  r.block.JNbrComposant = 2;
  EXPECT_TRUE(newton(&r.block));
  // The block holds the address of termine, so changing the variable between calls is enough; the
  // log keeps the value seen at each call.
  r.termine = true;
  EXPECT_FALSE(newton(&r.block));
  EXPECT_TRUE(newton(&r.block));
  // After three calls the value is 20.0 + 2 * 0.5 = 21.0, because the first call writes the start
  // value without a step.
  EXPECT_EQ(r.par2[1], 21.0);
  const auto calls = k.Calls(kKitNewton);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].iB, 2);
  EXPECT_EQ(calls[0].Dxt, 0.1);
  EXPECT_EQ(calls[0].JNbrComposant, 2);
  EXPECT_EQ(calls[0].TermineValue, 0);
  EXPECT_EQ(calls[1].TermineValue, 1);
  EXPECT_EQ(calls[0].PRLength, 3);
  EXPECT_EQ(calls[2].Sequence, 2);
}

TEST(FakeKernel, TemperatureOutsidePar2IsAFaultNotAWrite) {
  KernelModule& k = LoadedKernel();
  // Par2 has three elements, so index 3 is the first one outside it.
  ASSERT_TRUE(k.Script(KernelScript().Temperature(3, 20.0)));
  KernelRun r;
  Entry<CalCirLinFn>(k, "CalCirLin")(&r.block, -1, 0.0);
  const auto calls = k.Calls(kKitCalCirLin);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].LinInt, -1);
  EXPECT_NE(std::wstring(calls[0].Fault).find(L"outside Par2"), std::wstring::npos);
}

TEST(FakeKernel, CycMatCopiesTheIncidenceMatrix) {
  KernelModule& k = LoadedKernel();
  KernelScript s;
  s.Data().CycMatResult = 1;
  ASSERT_TRUE(k.Script(s));
  DynMatrix a, c;
  a.SetSize(3, 3);
  a.At(0, 0) = 1;
  a.At(0, 1) = -1;
  a.At(2, 2) = -1;
  c.SetSize(3, 1);
  // The bounds are highest indices, not counts: 2 stands for the three rows of branches and the
  // final 0 for the single column of c.
  EXPECT_TRUE(Entry<CycMatFn>(k, "CycMat")(a.Var(), 2, 1, c.Var(), 0));
  const auto calls = k.Calls(kKitCycMat);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].HighestBranch, 2);
  EXPECT_EQ(calls[0].LMinus1, 1);
  EXPECT_EQ(calls[0].HighestLoop, 0);
  EXPECT_EQ(calls[0].CRows, 3);
  EXPECT_EQ(calls[0].CCols, 1);
  const auto m = k.CycMatMatrix(0);
  ASSERT_EQ(m.rows, 3);
  ASSERT_EQ(m.cols, 3);
  // Position (0, 1) was set and (1, 0) was not, so a copy with rows and columns swapped would fail
  // here.
  EXPECT_EQ(m.At(0, 1), -1);
  EXPECT_EQ(m.At(2, 2), -1);
}

TEST(FakeKernel, MathLockIsOneMutexForEveryVariant) {
  auto a = Entry<MathLockFn>(LoadedKernel(), "MathLock")();
  // Another DLL file opens its own handle, whose value may differ. What has to be shared is the
  // mutex behind it.
  auto b = Entry<MathLockFn>(LoadedKernel(L"fake_kernel_no_newton.dll"), "MathLock")();
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, Entry<MathLockFn>(LoadedKernel(), "MathLock")());
  // Same named mutex, so a holder blocks a waiter on the other handle.
  HANDLE ha = reinterpret_cast<HANDLE>(a), hb = reinterpret_cast<HANDLE>(b);
  ASSERT_EQ(WaitForSingleObject(ha, 0), WAIT_OBJECT_0);
  DWORD other = 0;
  // A Windows mutex lets its owner take it again, so a wait on this thread would succeed and prove
  // nothing. The probe needs a thread of its own, and the join makes its result ready to read.
  std::thread([&] { other = WaitForSingleObject(hb, 0); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT));
  // Only the thread that owns a mutex can release it.
  ReleaseMutex(ha);
}

TEST(FakeKernel, FuncCompoAnswersPerCallAndProbesTheLock) {
  KernelModule& k = LoadedKernel();
  KernelScript s;
  // Step 0 returns false with ok 2 and a text, step 1 returns true with ok 3. The third call below
  // finds no step left and gets the defaults, false and ok 1.
  s.FuncStep(0, false, 2, L"a;b;").FuncStep(1, true, 3);
  s.Data().ProbeLock = 1;
  ASSERT_TRUE(k.Script(s));
  auto func = Entry<FuncCompoFn>(k, "FuncCompo");
  HANDLE m = reinterpret_cast<HANDLE>(Entry<MathLockFn>(k, "MathLock")());
  KernelRun r;
  DynArray<double> ai(2);
  double iq = 0;
  int16_t ok = 0;
  wchar_t ano[kAnoUnits] = {};
  // The lock is held around the first call only, so the probe must log 1 for that call and 0 for
  // the next.
  ASSERT_EQ(WaitForSingleObject(m, static_cast<DWORD>(ScaledMs(1000))), WAIT_OBJECT_0);
  EXPECT_FALSE(func(&r.block, 5, 1, ai.Var(), &iq, 0, true, ano, kAnoUnits, &ok));
  ReleaseMutex(m);
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(std::wstring(ano), L"a;b;");
  // The buffer belongs to the caller, so the text of the first call is cleared before it is used
  // again.
  ano[0] = 0;
  EXPECT_TRUE(func(&r.block, 6, 1, ai.Var(), &iq, 0, true, ano, kAnoUnits, &ok));
  EXPECT_EQ(ok, 3);
  EXPECT_TRUE(func(&r.block, 6, 1, ai.Var(), &iq, 0, true, ano, kAnoUnits, &ok) == false);
  EXPECT_EQ(ok, 1);  // the default after the sequence
  const auto calls = k.Calls(kKitFuncCompo);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].TypOp, 5);
  EXPECT_EQ(calls[0].c, 1);
  EXPECT_EQ(calls[0].b, 0);
  EXPECT_EQ(calls[0].Capacity, kAnoUnits);
  EXPECT_EQ(calls[0].AnoEmpty, 1);
  EXPECT_EQ(calls[0].LockHeld, 1);
  EXPECT_EQ(calls[1].LockHeld, 0);
}

TEST(FakeKernel, FuncCompoCallsTheBranchCalCompo) {
  KernelModule& k = LoadedKernel();
  ComponentModule& comp = LoadedComponentModule();
  ASSERT_TRUE(comp.Ok()) << comp.Error();
  ComponentScript cs;
  cs.Calc().SetOk = 1;
  cs.Calc().Ok = 4;
  ASSERT_TRUE(comp.Script(cs));
  KernelScript s;
  s.Data().CallCalCompo = 1;
  ASSERT_TRUE(k.Script(s));
  KernelRun r;
  // Only slot 1 gets a function. The sixth argument of FuncCompo picks the slot, so the first call
  // below reaches CalCompo and the second meets a null pointer, which is logged instead of called.
  r.tadr[1] = reinterpret_cast<TCalCompo>(
      reinterpret_cast<void*>(GetProcAddress(comp.Handle(), "CalCompo")));
  // A pattern over the whole array lets the check of its last byte, index 79, show that the record
  // reached CalCompo at full length.
  std::memset(r.pr[2].RDonne, 0xA5, sizeof r.pr[2].RDonne);
  r.pr[2].Rien2 = 77;
  DynArray<double> ai(2);
  double iq = 0;
  int16_t ok = 0;
  wchar_t ano[kAnoUnits] = {};
  auto func = Entry<FuncCompoFn>(k, "FuncCompo");
  func(&r.block, 5, 2, ai.Var(), &iq, 1, true, ano, kAnoUnits, &ok);
  func(&r.block, 5, 2, ai.Var(), &iq, 0, true, ano, kAnoUnits, &ok);  // TAdr[0] is null
  const auto kc = k.Calls(kKitFuncCompo);
  ASSERT_EQ(kc.size(), 2u);
  EXPECT_EQ(kc[0].CalledCalCompo, 1);
  EXPECT_NE(std::wstring(kc[1].Fault).find(L"null"), std::wstring::npos);
  const auto cc = comp.Calls(kKitCalCompo);
  ASSERT_EQ(cc.size(), 1u);
  EXPECT_EQ(cc[0].Op, 5);
  EXPECT_EQ(cc[0].i, 2);
  // Seen is read only after SeenValid confirms that a record was captured.
  ASSERT_EQ(cc[0].SeenValid, 1);
  EXPECT_EQ(cc[0].Seen.RDonne[79], 0xA5);
  EXPECT_EQ(cc[0].Seen.Rien2, 77);
}

TEST(FakeKernel, WritesBranchVectorsAndReportsWhatFuncCompoSees) {
  KernelModule& k = LoadedKernel();
  KernelScript s;
  s.Data().WriteVm = 1;
  // An element gets the base plus its index, so Vm[1] becomes 10 + 1 = 11 and Am[0] stays at 20.
  s.Data().VmBase = 10;
  s.Data().WriteAm = 1;
  s.Data().AmBase = 20;
  ASSERT_TRUE(k.Script(s));
  KernelRun r;
  DynArray<double> vm(2), am(2), par(2), ai(2);
  r.block.Vm = vm.Data();
  r.block.Am = am.Data();
  r.block.Par = par.Data();
  par[1] = 7;
  ai[1] = 8;
  // Newton runs first so that the 11 it stores in Vm[1] is there for FuncCompo to report as
  // VmSeen.
  Entry<NewtonFn>(k, "Newton")(&r.block);
  EXPECT_EQ(vm[1], 11);
  EXPECT_EQ(am[0], 20);
  double iq = 0;
  int16_t ok = 0;
  wchar_t ano[kAnoUnits] = {};
  Entry<FuncCompoFn>(k, "FuncCompo")(&r.block, 5, 0, ai.Var(), &iq, 1, true, ano, kAnoUnits, &ok);
  const auto c = k.Calls(kKitFuncCompo);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].AiSeen, 8);
  EXPECT_EQ(c[0].VmSeen, 11);
  EXPECT_EQ(c[0].ParSeen, 7);
}

TEST(FakeKernel, VariantsLackExactlyTheirEntry) {
  const struct {
    const wchar_t* file;
    const char* missing;
  } cases[] = {{L"fake_kernel_no_cycmat.dll", "CycMat"},
               {L"fake_kernel_no_mathlock.dll", "MathLock"},
               {L"fake_kernel_no_newton.dll", "Newton"},
               {L"fake_kernel_no_funccompo.dll", "FuncCompo"},
               {L"fake_kernel_no_calcirlin.dll", "CalCirLin"}};
  const char* all[] = {"CycMat", "MathLock", "Newton", "FuncCompo", "CalCirLin"};
  for (const auto& c : cases) {
    KernelModule& k = LoadedKernel(c.file);
    // A variant must load without error although an export is missing; the absence shows only when
    // that entry is looked up.
    ASSERT_TRUE(k.Ok()) << k.Error();
    for (const char* e : all) {
      const bool present = GetProcAddress(k.Handle(), e) != nullptr;
      EXPECT_EQ(present, std::strcmp(e, c.missing) != 0) << e;
    }
  }
}

}  // namespace
