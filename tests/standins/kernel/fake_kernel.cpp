// Stand-in for the host's math kernel. Answers come from the test's script;
// every call is logged with what it received. Variants that lack one entry
// are built from this file with KIT_NO_CYCMAT, KIT_NO_MATHLOCK, KIT_NO_NEWTON,
// KIT_NO_CALCIRLIN or KIT_NO_FUNCCOMPO.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "host/wait_scale.h"
#include "host/ano_text.h"
#include "host/kernel_script.h"
#include "engine/peer_entries.h"
#include "module/dyn_array_header.h"

// C linkage keeps each exported name free of C++ decoration, so a loader can look an entry up by
// its plain name.
#define KIT_EXPORT extern "C" __declspec(dllexport)

namespace {

// Holds a copy of the cells, so a test can still read the matrix after the caller has changed or
// freed its own arrays.
struct Matrix {
  int32_t rows = 0;
  int32_t cols = 0;
  // Row by row: cell (r, k) sits at r * cols + k, so a 2 by 3 matrix keeps row 1 in cells 3 to 5.
  std::vector<double> cells;
};

// One per loaded variant of the module. The lock guards all the other fields, and the helpers hold
// it only for short copies, never while an entry sleeps or calls a component.
struct State {
  std::mutex lock;
  std::unique_ptr<KitKernelScriptData> script;
  std::vector<KitKernelCall> log;
  std::vector<Matrix> matrices;  // one per CycMat call
  // Calls so far per entry, indexed by KitKernelEntry. NewCall hands the values out as Sequence.
  int32_t counts[8] = {};
  // Shared by Newton and CalCirLin, so the scripted temperature climbs over both kinds of call
  // together.
  int32_t tempCalls = 0;
  State() : script(std::make_unique<KitKernelScriptData>()) {
    KitDefaultKernelScript(script.get());
  }
};

State& Shared() {
  static State s;
  return s;
}

// Kept outside State and atomic, so a test can poll it without taking the lock.
std::atomic<int32_t> busy{0};

// Counts the threads inside an entry, so that a test can wait for a run to
// leave the kernel before it frees what the run reads.
struct BusyScope {
  BusyScope() { ++busy; }
  ~BusyScope() { --busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Adds to the faults already noted instead of replacing them: a CycMat call with both pointers
// null ends with "null A; null C". Once the text is nearly full, further faults are dropped.
void AddFault(KitKernelCall& c, const wchar_t* text) {
  const size_t used = std::wcslen(c.Fault);
  if (used + 2 >= kKitKernelFaultUnits) return;
  std::swprintf(c.Fault + used, kKitKernelFaultUnits - used, used ? L"; %ls" : L"%ls", text);
}

// Starts a record with everything zero, which also makes Fault an empty string for AddFault to
// measure. LockHeld begins at -1, meaning that nobody probed the lock.
KitKernelCall NewCall(KitKernelEntry e) {
  KitKernelCall c;
  std::memset(&c, 0, sizeof c);
  c.Entry = e;
  c.ThreadId = GetCurrentThreadId();
  c.TickMs = GetTickCount64();
  c.LockHeld = -1;
  State& st = Shared();
  std::lock_guard g(st.lock);
  // Post-increment makes the first call number 0, so Sequence can index the scripted answers
  // directly. The number is claimed on entry, while the record is logged at the end; calls that
  // overlap can therefore stand in the log out of Sequence order.
  c.Sequence = st.counts[e]++;
  return c;
}

void Append(const KitKernelCall& c) {
  State& st = Shared();
  std::lock_guard g(st.lock);
  st.log.push_back(c);
}

// Returns a copy, so an entry follows one script to its end even when the test installs another
// meanwhile, and no lock is held while it sleeps.
KitKernelScriptData Script() {
  State& st = Shared();
  std::lock_guard g(st.lock);
  return *st.script;
}

// Every run shares one lock, whichever variant of the kernel it found: the
// name carries the process id so that parallel test processes stay apart.
HANDLE SharedMutex() {
  static HANDLE h = [] {
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\PradelinKitKernel-%lu", GetCurrentProcessId());
    // The mutex starts unowned. When the name already exists in this session, CreateMutexW opens
    // the same object, so variants with separate statics still share one lock.
    return CreateMutexW(nullptr, FALSE, name);
  }();
  return h;
}

// The exit code is the answer: 0 when the mutex was free, 1 when the zero-length wait did not get
// it.
DWORD WINAPI ProbeThread(void* arg) {
  HANDLE m = static_cast<HANDLE>(arg);
  const DWORD r = WaitForSingleObject(m, 0);
  // An abandoned mutex also passes to the waiter, so both outcomes must release it; otherwise the
  // probe itself would leave the lock taken.
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
    ReleaseMutex(m);
    return 0;
  }
  return 1;
}

// A mutex is recursive for its owner, so the question goes to another thread.
int8_t LockHeldByAnyone() {
  HANDLE m = SharedMutex();
  HANDLE t = CreateThread(nullptr, 0, ProbeThread, m, 0, nullptr);
  if (!t) return -1;
  // Stays -1 when the probe does not finish in time, so "unknown" is never logged as "free".
  int8_t held = -1;
  if (WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(2000))) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    held = code ? 1 : 0;
  }
  CloseHandle(t);
  return held;
}

void CopyBlock(KitKernelCall& c, const TBlockPar* b, const KitKernelScriptData& s) {
  c.Block = reinterpret_cast<uint64_t>(b);
  // Probed ahead of the null check, so the lock state is recorded for a null block too.
  if (s.ProbeLock) c.LockHeld = LockHeldByAnyone();
  if (!b) {
    AddFault(c, L"null block");
    return;
  }
  c.Ni = b->Ni;
  c.j = b->j;
  c.l = b->l;
  c.JNbrComposant = b->JNbrComposant;
  c.iB = b->iB;
  c.T = b->T;
  c.Auto = b->Auto;
  c.Preci = b->Preci;
  c.Err = b->Err;
  c.VPci = b->VPci;
  c.Dxt = b->Dxt;
  c.VTa = b->VTa;
  c.NumLg = b->NumLg;
  c.Pa = reinterpret_cast<uint64_t>(b->Pa);
  c.PR = reinterpret_cast<uint64_t>(b->PR);
  c.PD = reinterpret_cast<uint64_t>(b->PD);
  c.Parms = reinterpret_cast<uint64_t>(b->Parms);
  c.TAdr = reinterpret_cast<uint64_t>(b->TAdr);
  c.Gest = reinterpret_cast<uint64_t>(b->Gest);
  c.Termine = reinterpret_cast<uint64_t>(b->Termine);
  c.Par2 = reinterpret_cast<uint64_t>(b->Par2);
  // PR points to the variable that holds the array, so it needs one more dereference than Gest,
  // TAdr or Par2; -1 marks a null PR.
  c.PRLength = b->PR ? DynLength(*b->PR) : -1;
  c.GestLength = DynLength(b->Gest);
  c.TAdrLength = DynLength(b->TAdr);
  c.Par2Length = DynLength(b->Par2);
  // A null Termine also gives 0 here; the Termine field above tells the two cases apart.
  c.TermineValue = b->Termine ? *b->Termine : 0;
}

// Simulates a temperature that moves by a fixed step per call: with TempStart 20 and TempStep 0.5,
// the third call writes 21. A negative TempIndex switches this off.
void WriteTemperature(KitKernelCall& c, TBlockPar* b, const KitKernelScriptData& s) {
  if (s.TempIndex < 0 || !b) return;
  int32_t n;
  {
    State& st = Shared();
    std::lock_guard g(st.lock);
    // The step is claimed before the range check, so a call with a bad index still uses one up.
    n = st.tempCalls++;
  }
  if (s.TempIndex >= DynLength(b->Par2)) {
    AddFault(c, L"TempIndex outside Par2");
    return;
  }
  b->Par2[s.TempIndex] = s.TempStart + n * s.TempStep;
}

// Each element gets the base plus its index, so with VmBase 100 element 3 reads 103. Distinct
// values let a test see which element was picked up later, for instance through VmSeen in
// FuncCompo.
void WriteVectors(const TBlockPar* b, const KitKernelScriptData& s) {
  if (!b) return;
  if (s.WriteVm)
    for (int64_t k = 0; k < DynLength(b->Vm); ++k) b->Vm[k] = s.VmBase + static_cast<double>(k);
  if (s.WriteAm)
    for (int64_t k = 0; k < DynLength(b->Am); ++k) b->Am[k] = s.AmBase + static_cast<double>(k);
}

// NaN marks an index outside the array. It compares unequal even to itself, so a test has to use
// isnan.
[[maybe_unused]] double ElementOrNaN(const double* a, int64_t i) {
  return i >= 0 && i < DynLength(a) ? a[i] : std::numeric_limits<double>::quiet_NaN();
}

// Runs inside BusyScope and without the state lock: the thread counts as busy, yet logs and
// scripts stay reachable.
void Delay(const KitKernelScriptData& s) {
  if (s.DelayMs) Sleep(s.DelayMs);
}

// Out of the entry, past its own catch: what a kernel that fails inside does.
void ThrowWhen(bool throws, const char* entry) {
  if (throws) throw std::runtime_error(std::string("inside ") + entry);
}

}  // namespace

KIT_EXPORT int32_t KitKernelScript(const KitKernelScriptData* d) {
  try {
    // The size check refuses a script from a build with another struct layout. A refused script
    // returns 0 and leaves the current script, log and counts as they were.
    if (!d || d->Size != sizeof(KitKernelScriptData)) return 0;
    State& st = Shared();
    std::lock_guard g(st.lock);
    *st.script = *d;
    // Given back, not kept: long stress runs measure the process's memory.
    std::vector<KitKernelCall>().swap(st.log);
    std::vector<Matrix>().swap(st.matrices);
    // Sequence restarts at 0, so the scripted answers play from the beginning. A call already
    // inside an entry keeps its old number and may still land in the new log.
    std::fill(std::begin(st.counts), std::end(st.counts), 0);
    st.tempCalls = 0;
    return 1;
  } catch (...) {
    return 0;
  }
}

// Copies up to `max` calls into `out`; returns the number logged in all.
KIT_EXPORT int32_t KitKernelLog(KitKernelCall* out, int32_t max) {
  try {
    State& st = Shared();
    std::lock_guard g(st.lock);
    const int32_t n = static_cast<int32_t>(st.log.size());
    // With 5 calls logged and max 3, three are copied and 5 is returned. A null `out` asks for the
    // count only, and a negative max copies nothing.
    if (out) std::copy_n(st.log.begin(), std::clamp(max, 0, n), out);
    return n;
  } catch (...) {
    return -1;
  }
}

KIT_EXPORT int32_t KitKernelBusy() { return busy.load(); }

// The matrix A as CycMat call `call` received it, row by row; returns the
// cell count, or -1 when there is no such call.
KIT_EXPORT int32_t KitKernelMatrix(int32_t call, double* out, int32_t max, int32_t* rows,
                                   int32_t* cols) {
  try {
    State& st = Shared();
    std::lock_guard g(st.lock);
    // `call` is the position in order of storage, which can differ from Sequence when CycMat calls
    // overlap.
    if (call < 0 || call >= static_cast<int32_t>(st.matrices.size())) return -1;
    const Matrix& m = st.matrices[call];
    if (rows) *rows = m.rows;
    if (cols) *cols = m.cols;
    const int32_t n = static_cast<int32_t>(m.cells.size());
    if (out) std::copy_n(m.cells.begin(), std::clamp(max, 0, n), out);
    return n;
  } catch (...) {
    return -1;
  }
}

#ifndef KIT_NO_CYCMAT
KIT_EXPORT bool CycMat(PTA A, int32_t highestBranch, int32_t lMinus1, PTA C, int32_t highestLoop) {
  try {
    BusyScope inside;
    KitKernelCall c = NewCall(kKitCycMat);
    c.HighestBranch = highestBranch;
    c.LMinus1 = lMinus1;
    c.HighestLoop = highestLoop;
    c.A = reinterpret_cast<uint64_t>(A);
    c.C = reinterpret_cast<uint64_t>(C);
    Matrix m;
    if (A) {
      const TA rowsA = *A;
      c.ARows = DynLength(rowsA);
      m.rows = static_cast<int32_t>(c.ARows);
      for (int64_t r = 0; r < c.ARows; ++r) {
        const TI row = rowsA[r];
        const int64_t n = DynLength(row);
        if (r == 0) c.ACols = n;
        // Row 0 sets the expected length, and every row that differs adds its own fault.
        if (n != c.ACols) AddFault(c, L"rows of A differ in length");
        // The copy is as wide as the longest row. Rows of 3 and 2 cells give cols 3 and six cells,
        // the last staying 0.0 as padding.
        m.cols = static_cast<int32_t>(std::max<int64_t>(m.cols, n));
      }
      m.cells.assign(static_cast<size_t>(m.rows) * m.cols, 0.0);
      for (int64_t r = 0; r < c.ARows; ++r) {
        const TI row = rowsA[r];
        for (int64_t k = 0; k < DynLength(row); ++k) m.cells[r * m.cols + k] = row[k];
      }
    } else {
      AddFault(c, L"null A");
    }
    if (C) {
      const TA rowsC = *C;
      c.CRows = DynLength(rowsC);
      // Only the first row of C is measured, and only if there is one.
      c.CCols = c.CRows ? DynLength(rowsC[0]) : 0;
    } else {
      AddFault(c, L"null C");
    }
    const KitKernelScriptData s = Script();
    c.Result = s.CycMatResult;
    {
      State& st = Shared();
      std::lock_guard g(st.lock);
      // Stored before the call is logged, so a test that sees the call in the log can go on to
      // fetch its matrix.
      st.matrices.push_back(std::move(m));
    }
    Append(c);
    return s.CycMatResult != 0;
  } catch (...) {
    return true;
  }
}
#endif

#ifndef KIT_NO_MATHLOCK
// Hands out the handle without acquiring the mutex; waiting and releasing are the caller's part.
// This entry opens no BusyScope, so KitKernelBusy does not count it.
KIT_EXPORT uint64_t MathLock() {
  try {
    KitKernelCall c = NewCall(kKitMathLock);
    uint64_t h = reinterpret_cast<uint64_t>(SharedMutex());
    const uint8_t mode = Script().LockMode;
    if (mode == kKitLockNull) h = 0;
    // A fixed number instead of the mutex handle. It is non-zero, so the call is logged with
    // Result 1.
    if (mode == kKitLockInvalid) h = 0x7ffffff0;
    c.Result = h != 0;
    Append(c);
    return h;
  } catch (...) {
    return 0;
  }
}
#endif

#ifndef KIT_NO_NEWTON
// Logs the block, sleeps, writes the scripted values into it and answers from the script; nothing
// is solved. True means not converged, and an exception in the body gives the same answer.
KIT_EXPORT bool Newton(TBlockPar* block) {
  bool throws = false, notConverged = true;
  try {
    BusyScope inside;
    KitKernelCall c = NewCall(kKitNewton);
    const KitKernelScriptData s = Script();
    CopyBlock(c, block, s);
    Delay(s);
    WriteTemperature(c, block, s);
    WriteVectors(block, s);
    // Clamped so that a wrong count in the script cannot index past the array.
    const int n = std::clamp(s.NewtonCount, 0, kKitMaxSequence);
    // With NewtonCount 3, calls 0 to 2 take their own entries and call 3 onwards takes
    // NewtonDefault.
    notConverged = c.Sequence < n ? s.Newton[c.Sequence] : s.NewtonDefault;
    c.Result = notConverged;
    Append(c);
    throws = c.Sequence == s.NewtonThrowsAt;
  } catch (...) {
    return true;
  }
  // Thrown after the try block, so the catch above cannot swallow it. By then the call is logged
  // and the busy count is back down.
  ThrowWhen(throws, "Newton");
  return notConverged;
}
#endif

#ifndef KIT_NO_CALCIRLIN
// Works like Newton, but returns a number, with -1 for an exception in the body. `a` and `x` are
// only logged.
KIT_EXPORT int32_t CalCirLin(TBlockPar* block, int32_t a, double x) {
  bool throws = false;
  int32_t result = -1;
  try {
    BusyScope inside;
    KitKernelCall c = NewCall(kKitCalCirLin);
    const KitKernelScriptData s = Script();
    CopyBlock(c, block, s);
    c.LinInt = a;
    c.LinDouble = x;
    Delay(s);
    WriteTemperature(c, block, s);
    WriteVectors(block, s);
    const int n = std::clamp(s.CalCirLinCount, 0, kKitMaxSequence);
    c.Result = c.Sequence < n ? s.CalCirLin[c.Sequence] : s.CalCirLinDefault;
    Append(c);
    result = c.Result;
    throws = c.Sequence == s.CalCirLinThrowsAt;
  } catch (...) {
    return -1;
  }
  ThrowWhen(throws, "CalCirLin");
  return result;
}
#endif

#ifndef KIT_NO_FUNCCOMPO
// Logs its arguments, optionally calls the component through TAdr[b], then applies the scripted
// step. True means failed.
KIT_EXPORT bool FuncCompo(TBlockPar* blockCopy, uint16_t TypOp, int32_t ci, TI* Ai, double* iq,
                          int32_t b, bool flag, wchar_t* Ano, int32_t capacity, int16_t* Ok) {
  bool throws = false, failed = true;
  try {
    BusyScope inside;
    KitKernelCall c = NewCall(kKitFuncCompo);
    const KitKernelScriptData s = Script();
    CopyBlock(c, blockCopy, s);
    c.TypOp = TypOp;
    c.c = ci;
    c.b = b;
    c.Flag = flag ? 1 : 0;
    c.Capacity = capacity;
    c.Ai = reinterpret_cast<uint64_t>(Ai);
    c.iq = reinterpret_cast<uint64_t>(iq);
    c.Ok = reinterpret_cast<uint64_t>(Ok);
    c.Ano = reinterpret_cast<uint64_t>(Ano);
    c.AnoEmpty = Ano && Ano[0] == 0;
    // AnoEmpty looks at the first unit only, this at the whole capacity: an empty string followed
    // by old characters sets AnoEmpty but not AnoAllZero.
    c.AnoAllZero =
        Ano && capacity > 0 && std::all_of(Ano, Ano + capacity, [](wchar_t u) { return u == 0; });
    c.AiSeen = Ai ? ElementOrNaN(*Ai, b) : std::numeric_limits<double>::quiet_NaN();
    c.VmSeen = blockCopy ? ElementOrNaN(blockCopy->Vm, b) : std::numeric_limits<double>::quiet_NaN();
    c.ParSeen = blockCopy ? ElementOrNaN(blockCopy->Par, b) : std::numeric_limits<double>::quiet_NaN();
    Delay(s);

    if (s.CallCalCompo && blockCopy) {
      TCalCompo* table = blockCopy->TAdr;
      if (b < 0 || b >= DynLength(table)) {
        AddFault(c, L"b outside TAdr");
      } else if (!table[b]) {
        AddFault(c, L"TAdr[b] is null");
      } else {
        TBlockPar* k = blockCopy;
        c.CalledCalCompo = 1;
        // `b` picks the function and is also passed as its i1, while `ci` becomes i, the index
        // into R. Vm is passed for both Vi and Vm.
        c.CalCompoResult = table[b](TypOp, k->Pa, k->PR, k->NumLg, k->PD, ci, Ai, &k->Vm, iq,
                                    &k->Vm, b, &k->Par, &k->Par2, k->Dxt, k->VTa, k->T, flag,
                                    Ano, capacity, k->C, Ok, k->Parms, k->iB);
      }
    }

    const int n = std::clamp(s.FuncCount, 0, kKitMaxSequence);
    const KitFuncStep& step = c.Sequence < n ? s.Func[c.Sequence] : s.FuncDefault;
    // Written after the component has run, so the script's value replaces any the component
    // stored.
    if (Ok) *Ok = step.Ok;
    const bool everyCall = s.AnoFill == kKitAnoUnterminatedEvery;
    if (Ano && capacity > 0 && s.AnoFill != kKitAnoScripted && (everyCall || c.Sequence == 0)) {
      const auto units = static_cast<size_t>(capacity);
      const bool pieces = s.AnoFill == kKitAnoFullOfPieces;
      // The pieces fill alternates, so a capacity of 6 ends as "x;x;x" plus terminator. The other
      // fills write x throughout and leave no terminator. Except for the every-call fill, only
      // call 0 is filled; later calls append the scripted text.
      for (size_t k = 0; k < units; ++k) Ano[k] = pieces && k % 2 ? L';' : L'x';
      if (pieces) Ano[units - 1] = 0;
      if (everyCall) Ano[units - 1] = L';';
    } else if (Ano && capacity > 0) {
      if (!AppendAno(Ano, static_cast<size_t>(capacity), step.Ano, kKitAnoUnits)) {
        AddFault(c, L"Ano too small");
      }
    }
    c.Result = step.Result;
    Append(c);
    failed = step.Result != 0;
    throws = c.Sequence == s.FuncThrowsAt;
  } catch (...) {
    // An exception from the component also ends here. That call has used up its Sequence but does
    // not appear in the log.
    return true;
  }
  ThrowWhen(throws, "FuncCompo");
  return failed;
}
#endif

// The engine calls through these types; a drift would only show as a crash.
#ifndef KIT_NO_CYCMAT
static_assert(std::is_same_v<decltype(&CycMat), CycMatFn>);
#endif
#ifndef KIT_NO_MATHLOCK
// An extern "C" name says nothing about parameters, so a lookup by name would still succeed after
// a signature change; this comparison stops the build instead.
static_assert(std::is_same_v<decltype(&MathLock), MathLockFn>);
#endif
#ifndef KIT_NO_NEWTON
static_assert(std::is_same_v<decltype(&Newton), NewtonFn>);
#endif
#ifndef KIT_NO_CALCIRLIN
static_assert(std::is_same_v<decltype(&CalCirLin), CalCirLinFn>);
#endif
#ifndef KIT_NO_FUNCCOMPO
static_assert(std::is_same_v<decltype(&FuncCompo), FuncCompoFn>);
#endif
