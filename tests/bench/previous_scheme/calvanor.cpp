// Reference math kernel Calvanor.dll: the loop matrix, the shared lock, the
// Newton iteration and the direct linear solution of a circuit, and the
// per-branch calls into the component modules. It knows no component kind:
// every branch's behaviour comes from its module's CalCompo (operation codes
// in README.md). No exception leaves an entry.
#include <windows.h>

#include <type_traits>

#include "tests/bench/previous_scheme/branch_law.h"
#include "host/reference/kernel/checked_arrays.h"
#include "tests/bench/previous_scheme/circuit_step.h"
#include "host/reference/kernel/loop_matrix.h"
#include "engine/peer_entries.h"
#include "module/dyn_array.h"

#define KERNEL_EXPORT extern "C" __declspec(dllexport)

namespace {

// CalCirLin's results besides 0.
constexpr int32_t kLinSingular = 1;
constexpr int32_t kLinLawFailed = 2;
constexpr int32_t kLinBadBlock = 3;

bool StopAsked(const TBlockPar* b) { return b->Termine && *b->Termine; }

}  // namespace

// [any thread, no lock needed] True when the loop matrix cannot be built.
KERNEL_EXPORT bool CycMat(PTA A, int32_t highestBranch, int32_t lMinus1, PTA C,
                          int32_t highestLoop) {
  try {
    if (!A || !C) return true;
    const int32_t branches = CheckedAdd<int32_t>(highestBranch, 1);
    const int32_t nodes = CheckedAdd<int32_t>(lMinus1, 2);  // ground included
    const int32_t loops = CheckedAdd<int32_t>(highestLoop, 1);
    if (branches < 1 || nodes < 1 || loops != branches - (nodes - 1)) return true;
    ref::BranchGraph g;
    g.nodes = nodes;
    for (int32_t k = 0; k < branches; ++k) {
      TI row = ref::AtVar(A, k);
      if (DynLength(row) != nodes) return true;
      int32_t from = -1, to = -1;
      for (int32_t n = 0; n < nodes; ++n) {
        const double x = ref::At(row, n);
        if (x == -1.0 && from < 0) from = n;
        else if (x == 1.0 && to < 0) to = n;
        else if (x != 0.0) return true;
      }
      if (from < 0 || to < 0) return true;
      g.from.push_back(from);
      g.to.push_back(to);
    }
    std::vector<ref::Loop> found;
    if (!ref::FundamentalLoops(g, &found) || static_cast<int32_t>(found.size()) != loops) return true;
    for (int32_t k = 0; k < branches; ++k) {
      TI row = ref::AtVar(C, k);
      if (DynLength(row) != loops) return true;
      for (int32_t c = 0; c < loops; ++c) ref::At(row, c) = 0;
    }
    // A tree branch is met once per loop at most: the path to the common
    // ancestor never goes back on itself.
    for (int32_t c = 0; c < loops; ++c)
      for (const auto& [branch, sign] : found[c].branches) ref::At(ref::AtVar(C, branch), c) = sign;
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

// [caller holds the lock] One Newton iteration over Vm and Am; true while the
// branch laws do not yet hold within parameter entry 5.
KERNEL_EXPORT bool Newton(TBlockPar* b) {
  if (!b) return true;
  try {
    if (StopAsked(b)) {
      b->Err = true;
      return true;
    }
    ref::CircuitStep step(*b);
    const bool converged = step.EvaluateLaws(ref::kOpLaw) && step.Update() &&
                           step.EvaluateLaws(ref::kOpLaw) && step.LawsHold(ref::Tolerance(b->VPci));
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
  try {
    ref::CircuitStep step(*b);
    if (!step.EvaluateLaws(ref::kOpDcLaw)) return kLinLawFailed;
    return step.Update() ? 0 : kLinSingular;
  } catch (...) {
    return kLinBadBlock;
  }
}

// [caller holds the lock] Operation TypOp of branch b (reduced component c)
// through its module's CalCompo; true when it failed.
KERNEL_EXPORT bool FuncCompo(TBlockPar* blk, uint16_t TypOp, int32_t c, TI* Ai, double* iq,
                             int32_t b, bool flag, wchar_t* Ano, int32_t capacity, int16_t* Ok) {
  if (!blk || !Ai || !Ok) return true;
  try {
    if (b < 0 || b > blk->j || !blk->PR) return true;
    ref::AtVar(blk->PR, c);
    TCalCompo entry = ref::At(blk->TAdr, b);
    if (!entry) return true;
    // The engine's Ai carries the accepted currents from here on.
    if (TypOp == ref::kOpAccept) ref::AtVar(Ai, b) = ref::At(blk->Am, b);
    DynArray<double> scratch(ref::kLawLength);
    return entry(TypOp, blk->Pa, blk->PR, blk->NumLg, blk->PD, c, Ai, scratch.Var(), iq,
                 &blk->Vm, b, &blk->Par, &blk->Par2, blk->Dxt, blk->VTa, blk->T, flag, Ano,
                 capacity, blk->A, Ok, blk->Parms, blk->iB);
  } catch (...) {
    return true;
  }
}

static_assert(std::is_same_v<decltype(&CycMat), CycMatFn>);
static_assert(std::is_same_v<decltype(&MathLock), MathLockFn>);
static_assert(std::is_same_v<decltype(&Newton), NewtonFn>);
static_assert(std::is_same_v<decltype(&CalCirLin), CalCirLinFn>);
static_assert(std::is_same_v<decltype(&FuncCompo), FuncCompoFn>);
