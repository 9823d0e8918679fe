// Reference math kernel Calvanor.dll: the loop matrix, the shared lock, the
// integration of each sub-step (tr_bdf2.h) on the run's sparse system
// (sparse_system.h), the direct linear solution of a circuit, and the
// per-branch calls into the component modules. It knows no component kind:
// every branch's behaviour comes from its module's CalCompo (operation codes
// in README.md). No exception leaves an entry.
#include <windows.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/ano_text.h"
#include "sim/branch_law.h"
#include "sim/kernel/checked_arrays.h"
#include "sim/kernel/circuit_step.h"
#include "sim/kernel/ledger.h"
#include "sim/kernel/loop_matrix.h"
#include "engine/peer_entries.h"
#include "module/dyn_array.h"
#include "sim/kernel/run_memo.h"
#include "sim/kernel/sparse_system.h"
#include "sim/kernel/tr_bdf2.h"

#define KERNEL_EXPORT extern "C" __declspec(dllexport)

namespace {

// CalCirLin's results besides 0.
constexpr int32_t kLinSingular = 1;
constexpr int32_t kLinLawFailed = 2;
constexpr int32_t kLinBadBlock = 3;

bool StopAsked(const TBlockPar* b) { return b->Termine && *b->Termine; }

// What the kernel has spent, for the ledger; changed under KernelLock().
ref::LedgerEntry totals;
std::vector<ref::LedgerEntry> ledger;

double Seconds() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Adds the time of one entry's call to the totals on every way out.
class Spent {
 public:
  explicit Spent(bool newton) : newton_(newton), start_(Seconds()) {}
  ~Spent() {
    try {
      const double d = Seconds() - start_;
      std::lock_guard<std::mutex> hold(ref::KernelLock());
      totals.kernel += d;
      if (newton_) totals.newton += d, ++totals.newtonCalls;
    } catch (...) {
      // An account lost is no reason to end a run.
    }
  }
  Spent(const Spent&) = delete;
  Spent& operator=(const Spent&) = delete;

 private:
  bool newton_;
  double start_;
};

double Entry(const TBlockPar& b, int index) {
  if (!b.Parms || !*b.Parms || DynLength(*b.Parms) <= index) return 0;
  const double v = (*b.Parms)[index];
  return std::isfinite(v) && v > 0 ? v : 0;
}

double LocalTolerance(const TBlockPar& b) {
  const double v = Entry(b, ref::kParamLocalTolerance);
  return v > 0 ? v : ref::kDefaultLocalTolerance;
}

// The run's system, built at its first call. A system that memory cannot
// hold (or that exceeds the budget of parameter entry 21) is refused: the
// memo keeps why, and operation 5 tells it.
ref::SparseSystem* SystemOf(const TBlockPar& b, ref::RunMemo& memo) {
  if (!memo.refusal.empty()) return nullptr;
  if (memo.system && memo.system->Matches(b)) return memo.system.get();
  // Another system: nothing of the old one's sub-steps holds for it.
  memo = ref::RunMemo{};
  const int32_t branches = CheckedAdd<int32_t>(b.j, 1);
  double need = 0;
  try {
    memo.system = std::make_unique<ref::SparseSystem>(b, ref::IncidenceOf(b.A, branches, CheckedAdd<int32_t>(b.l, 1)));
    need = memo.system->Bytes();
  } catch (const std::bad_alloc&) {
    memo.system.reset();
  }
  const double budget = Entry(b, ref::kParamMemoryBudget) * 1048576.0;
  if (memo.system && !(budget > 0 && need > budget)) return memo.system.get();
  memo.system.reset();
  wchar_t text[200];
  if (need > 0)
    std::swprintf(text, 200, L"Calvanor: %d branches need %.3g MB, more than the %.3g MB allowed;",
                  branches, need / 1048576.0, budget / 1048576.0);
  else
    std::swprintf(text, 200, L"Calvanor: %d branches, too large for the memory;", branches);
  memo.refusal = text;
  return nullptr;
}

// The error estimate of every state after a sub-step from `start`: what its
// steps made before, carried over the sub-step, plus what the sub-step made.
// A sub-step the engine hands again (refined, or after a failure elsewhere)
// starts from where its first try started.
void AddErrors(ref::RunMemo& memo, double start, bool follows, const ref::StepOutcome& r) {
  const size_t n = r.madeErrors.size();
  if (r.carry.size() != n || r.madeSizes.size() != n || r.newtonErrors.size() != n) return;
  if (!follows && memo.errorStart == start && memo.carriedBefore.size() == n) {
    memo.carried = memo.carriedBefore;
    memo.sizes = memo.sizesBefore;
    memo.newton = memo.newtonBefore;
  }
  if (memo.carried.size() != n || memo.sizes.size() != n || memo.newton.size() != n) {
    memo.carried.assign(n, 0.0);
    memo.sizes.assign(n, 0.0);
    memo.newton.assign(n, 0.0);
  }
  memo.carriedBefore = memo.carried;
  memo.sizesBefore = memo.sizes;
  memo.newtonBefore = memo.newton;
  memo.errorStart = start;
  memo.error.resize(n);
  for (size_t k = 0; k < n; ++k) {
    memo.carried[k] = memo.carried[k] * r.carry[k] + r.madeErrors[k];
    memo.sizes[k] = memo.sizes[k] * r.carry[k] + r.madeSizes[k];
    memo.newton[k] += r.newtonErrors[k];
    memo.error[k] = ref::StateErrorEstimate(memo.carried[k], memo.sizes[k], memo.newton[k]);
  }
}

// The whole sub-step from Dxt - T to Dxt, to the kernel's own tolerances.
bool SolveSubStep(TBlockPar& b) {
  ref::RunMemo& memo = ref::MemoOf(ref::KeyOf(b));
  ref::SparseSystem* system = SystemOf(b, memo);
  // A refused run "converges" so that the engine reaches operation 5, where
  // the kernel tells why and fails.
  if (!system) return true;
  ref::CircuitStep step(b, *system);
  const double start = b.Dxt - b.T;
  // The engine calls again for a sub-step that failed: the answer is the same.
  if (b.T > 0 && memo.failedStart == start && memo.failedSpan == b.T) return false;
  ref::StepControl control;
  control.newtonTol = ref::Tolerance(b.VPci);
  control.localTol = LocalTolerance(b);
  const bool follows =
      memo.end >= 0 && std::fabs(memo.end - start) <= 1e-9 * std::fmax(std::fabs(start), b.T);
  if (follows) control.hint = memo.hint;
  std::vector<double> states;
  const ref::StepOutcome r = ref::AdvanceSubStep(step, control, &states);
  totals.internalSteps += r.steps;
  if (r.converged) {
    // Vj is the kernel's own: it carries the end states to operation 5.
    for (int32_t k = 0; k < step.Branches(); ++k) ref::At(b.Vj, k) = states[k];
    if (b.T > 0) {
      AddErrors(memo, start, follows, r);
      memo.end = b.Dxt;
      memo.hint = r.nextHint;
      memo.failedStart = memo.failedSpan = -1;
    }
  } else if (b.T > 0 && r.started) {
    memo.failedStart = start;
    memo.failedSpan = b.T;
  }
  return r.converged;
}

}  // namespace

// [any thread, no lock needed] True when the loop matrix cannot be built.
KERNEL_EXPORT bool CycMat(PTA A, int32_t highestBranch, int32_t lMinus1, PTA C,
                          int32_t highestLoop) {
  try {
    if (!A || !C) return true;
    {
      // Every run's set-up comes here with the A its blocks will carry: a
      // new run on the arrays of an earlier one inherits nothing of it (a
      // refusal made under another budget, a sub-step that failed).
      std::lock_guard<std::mutex> hold(ref::KernelLock());
      ref::ForgetRunsOn(A);
    }
    const int32_t branches = CheckedAdd<int32_t>(highestBranch, 1);
    const int32_t nodes = CheckedAdd<int32_t>(lMinus1, 2);  // ground included
    const int32_t loops = CheckedAdd<int32_t>(highestLoop, 1);
    if (branches < 1 || nodes < 1 || loops != branches - (nodes - 1)) return true;
    ref::BranchGraph g;
    if (!ref::ReadIncidence(A, branches, nodes, &g)) return true;
    std::vector<ref::Loop> found;
    if (!ref::FundamentalLoops(g, &found) || static_cast<int32_t>(found.size()) != loops) return true;
    for (int32_t k = 0; k < branches; ++k) {
      TI row = ref::AtVar(C, k);
      if (DynLength(row) != loops) return true;
      // The engine hands TC filled with zeros: pages that are only read stay
      // unwritten, which matters at tens of thousands of branches.
      for (int32_t c = 0; c < loops; ++c)
        if (row[c] != 0) row[c] = 0;
    }
    // A tree branch is met once per loop at most: the path to the common
    // ancestor never goes back on itself.
    for (int32_t c = 0; c < loops; ++c)
      for (const auto& [branch, sign] : found[c].branches) ref::At(ref::AtVar(C, branch), c) = sign;
    // The run's sparse system takes A as read here.
    std::lock_guard<std::mutex> hold(ref::KernelLock());
    ref::KeepIncidence(A, std::move(g));
    return false;
  } catch (...) {
    return true;
  }
}

// [any thread] The one lock of every user of the kernel in this process.
KERNEL_EXPORT uint64_t MathLock() {
  static const HANDLE lock = CreateMutexW(nullptr, FALSE, nullptr);
  return reinterpret_cast<uint64_t>(lock);
}

// [caller holds the lock] The whole sub-step from Dxt - T to Dxt (tr_bdf2.h),
// into Vm and Am; true when it could not be solved.
KERNEL_EXPORT bool Newton(TBlockPar* b) {
  if (!b) return true;
  const Spent spent(true);
  try {
    if (StopAsked(b)) {
      b->Err = true;
      return true;
    }
    std::lock_guard<std::mutex> hold(ref::KernelLock());
    const bool converged = SolveSubStep(*b);
    b->Err = !converged;
    return !converged;
  } catch (...) {
    b->Err = true;
    return true;
  }
}

// [caller holds the lock] The operating point of a linear circuit in one
// solution, into Vm and Am; 0 on success.
KERNEL_EXPORT int32_t CalCirLin(TBlockPar* b, int32_t, double) {
  if (!b) return kLinBadBlock;
  const Spent spent(false);
  try {
    std::lock_guard<std::mutex> hold(ref::KernelLock());
    ref::RunMemo& memo = ref::MemoOf(ref::KeyOf(*b));
    ref::SparseSystem* system = SystemOf(*b, memo);
    if (!system) return kLinBadBlock;
    ref::CircuitStep step(*b, *system);
    const std::vector<double> noStates(step.Branches(), 0.0);
    if (!step.EvaluateLaws(ref::kOpDcLaw, noStates, b->Dxt)) return kLinLawFailed;
    std::vector<ref::LinearRow> rows(step.Branches());
    for (int32_t k = 0; k < step.Branches(); ++k) {
      const ref::BranchLaw& l = step.Law(k);
      rows[k] = {l.dv, l.di, -l.f};
    }
    std::vector<double> dv, di;
    return step.Update(rows, &dv, &di) ? 0 : kLinSingular;
  } catch (...) {
    return kLinBadBlock;
  }
}

// [caller holds the lock] Operation TypOp of branch b (reduced component c)
// through its module's CalCompo; true when it failed.
KERNEL_EXPORT bool FuncCompo(TBlockPar* blk, uint16_t TypOp, int32_t c, TI* Ai, double* iq,
                             int32_t b, bool flag, wchar_t* Ano, int32_t capacity, int16_t* Ok) {
  if (!blk || !Ai || !Ok) return true;
  const Spent spent(false);
  try {
    if (b < 0 || b > blk->j || !blk->PR) return true;
    ref::AtVar(blk->PR, c);
    TCalCompo entry = ref::At(blk->TAdr, b);
    if (!entry) return true;
    DynArray<double> scratch(ref::kLawLength);
    if (TypOp == ref::kOpAccept) {
      std::lock_guard<std::mutex> hold(ref::KernelLock());
      const ref::RunMemo* memo = ref::FindMemo(ref::KeyOf(*blk));
      if (memo && !memo->refusal.empty()) {
        if (Ano && capacity > 0)
          AppendAno(Ano, static_cast<size_t>(capacity), memo->refusal.c_str(), memo->refusal.size() + 1);
        return true;
      }
      // The engine's Ai carries the accepted currents from here on; the state
      // at the end of the sub-step is where the last Newton call left it.
      ref::AtVar(Ai, b) = ref::At(blk->Am, b);
      scratch[ref::kLawState] = ref::At(blk->Vj, b);
    }
    const bool failed = entry(TypOp, blk->Pa, blk->PR, blk->NumLg, blk->PD, c, Ai, scratch.Var(),
                              iq, &blk->Vm, b, &blk->Par, &blk->Par2, blk->Dxt, blk->VTa, blk->T,
                              flag, Ano, capacity, blk->A, Ok, blk->Parms, blk->iB);
    if (TypOp == ref::kOpReport && b == blk->j) {
      try {
        std::lock_guard<std::mutex> hold(ref::KernelLock());
        ref::LedgerEntry e = totals;
        e.wall = Seconds();
        e.factorisations = ref::SparseSystem::Factorisations();
        if (ledger.size() < static_cast<size_t>(ref::kLedgerMax)) ledger.push_back(e);
      } catch (...) {
        // An account lost is no reason to fail the component's call.
      }
    }
    return failed;
  } catch (...) {
    return true;
  }
}

// [any thread] The error estimate of branch `branch`'s state as the last
// solved sub-step of the run with these A and Vm left it, in the state's
// unit (kelvin for a temperature); false when the kernel knows none.
KERNEL_EXPORT bool KernelStateError(const void* a, const void* vm, int32_t branch, double* error) {
  try {
    if (!error) return false;
    std::lock_guard<std::mutex> hold(ref::KernelLock());
    const ref::RunMemo* memo = ref::FindMemoOn(a, vm);
    if (!memo || branch < 0 || static_cast<size_t>(branch) >= memo->error.size()) return false;
    *error = memo->error[static_cast<size_t>(branch)];
    return std::isfinite(*error);
  } catch (...) {
    return false;
  }
}

// [any thread] The kernel's account of its time: see ledger.h.
KERNEL_EXPORT int32_t KernelLedger(ref::LedgerEntry* entries, int32_t capacity) {
  try {
    std::lock_guard<std::mutex> hold(ref::KernelLock());
    const int32_t held = static_cast<int32_t>(ledger.size());
    if (!entries) {
      ledger.clear();
      return 0;
    }
    for (int32_t k = 0; k < held && k < capacity; ++k) entries[k] = ledger[k];
    return held;
  } catch (...) {
    return 0;
  }
}

static_assert(std::is_same_v<decltype(&KernelLedger), ref::KernelLedgerFn>);
static_assert(std::is_same_v<decltype(&KernelStateError), ref::KernelStateErrorFn>);
static_assert(std::is_same_v<decltype(&CycMat), CycMatFn>);
static_assert(std::is_same_v<decltype(&MathLock), MathLockFn>);
static_assert(std::is_same_v<decltype(&Newton), NewtonFn>);
static_assert(std::is_same_v<decltype(&CalCirLin), CalCirLinFn>);
static_assert(std::is_same_v<decltype(&FuncCompo), FuncCompoFn>);
