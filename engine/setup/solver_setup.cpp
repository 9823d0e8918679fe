// Solver set-up: the incidence matrix, the component modules' per-step
// entries, the loop matrix from the kernel, the solver vectors and the
// kernel's shared lock. [measuring thread]
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/range_error.h"
#include "engine/component_entries.h"
#include "engine/engine_phases.h"
#include "engine/kernel_entries.h"
#include "engine/peer_entries.h"
#include "module/texts.h"

namespace {

constexpr uint16_t kTextShortCircuit = 101;
constexpr uint16_t kTextCycMat = 102;

// Fixed English texts, the same in every language.
constexpr const wchar_t* kSizingTA = L"! Error SetLength TA";
constexpr const wchar_t* kSizingTC = L"! Error SetLength TC";
constexpr const wchar_t* kSizingVectors = L"! Error SetLength TV at Ai";
constexpr const wchar_t* kSizingTP2 = L"! Error SetLength TP2 \u00e0 VTp2";
constexpr const wchar_t* kSizingTP = L"! Error SetLength TP \u00e0 VTp";

// Sizes one group of arrays: `bytes` weighs the group against the run's
// budget and `allocate` runs only when they fit. Any error raised on the way
// (no room, no memory, a size below 0, a size that overflows) fails the
// whole group; what it allocated goes with the run.
template <class Bytes, class Allocate>
bool SizeGroup(MemoryBudget& budget, Bytes bytes, Allocate allocate) {
  try {
    if (!budget.Take(bytes())) return false;
    allocate();
    return true;
  } catch (const RangeError&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// Fills every element of a freshly sized array with `value`.
void Fill(DynArray<double>& a, double value) { std::fill_n(a.Data(), a.Length(), value); }

// The incidence matrix and the table of per-step entries: one row per
// branch, in index order. Fresh rows are zero already: only the two entries
// of each row are written.
PhaseEnd IncidenceMatrix(RunState& run) {
  TVarDll& v = run.Var();
  const int32_t B = run.Branches;
  if (!SizeGroup(
          run.Budget,
          [&] {
            return CheckedAdd(MatrixBytes(B, CheckedAdd(v.l, 1)), ArrayBytes(B, sizeof(TCalCompo)));
          },
          [&] {
            run.TA.SetSize(B, CheckedAdd(v.l, 1));
            run.TAdr.SetLength(B);
          })) {
    return EndWithMessage(run, kSizingTA);
  }
  run.BlkPar.TAdr = run.TAdr.Data();

  int32_t k = -1;  // the branch number
  for (int32_t c = 0; c <= v.JNbrComposant; ++c) {
    const TGest& g = run.Gest[c];
    if (g.ZeroPot) continue;
    k = CheckedAdd(k, 1);
    // Every entry is scanned, those whose Handle is 0 included.
    const std::optional<uint64_t> module = FindModuleHandle(v.PD, run.PR[c].RComposant);
    if (!module) return PhaseEnd::kQuietly;
    run.TAdr[k] = LookUpComponentEntry<TCalCompo>(*module, "CalCompo");
    run.TA.At(k, g.Sommet[0]) -= 1.0;
    run.TA.At(k, g.Sommet[1]) += 1.0;
  }
  if (k == -1) return EndWithMessage(run, LoadText(kTextShortCircuit));
  run.BlkPar.A = run.TA.Var();
  return PhaseEnd::kGoOn;
}

// The loop matrix, sized and zero; its content is the kernel's.
PhaseEnd LoopMatrix(RunState& run, RunPort& port) {
  const int32_t B = run.Branches;
  const int32_t l = run.Var().l;
  int32_t loops = 0;
  if (!SizeGroup(
          run.Budget,
          [&] {
            loops = CheckedCast<int32_t>(int64_t{B} - l);
            return MatrixBytes(B, loops);
          },
          [&] { run.TC.SetSize(B, loops); })) {
    return EndWithMessage(run, kSizingTC);
  }
  run.BlkPar.C = run.TC.Var();

  port.SafePoint();
  const auto cycMat = LookUpKernelEntry<CycMatFn>("CycMat");
  if (!cycMat) {
    port.ReportMissingKernelEntry(KernelEntry::CycMat);
    return PhaseEnd::kQuietly;
  }
  run.Err = cycMat(run.BlkPar.A, CheckedAdd(B, -1), CheckedAdd(l, -1), run.BlkPar.C,
                   CheckedAdd(loops, -1));
  if (run.Err) return EndWithMessage(run, LoadText(kTextCycMat));
  return PhaseEnd::kGoOn;
}

// The per-branch vectors, and the temperatures per schematic component
// (TP2, VTp2), starting at the ambient.
PhaseEnd SolverVectors(RunState& run) {
  TVarDll& v = run.Var();
  const int32_t B = run.Branches;
  DynArray<double>* const vectors[] = {&run.TV, &run.TVj, &run.AV, &run.AVj,
                                       &run.TX, &run.TVp, &run.Ai};
  if (!SizeGroup(
          run.Budget,
          [&] { return CheckedMul<uint64_t>(std::size(vectors), ArrayBytes(B, sizeof(double))); },
          [&] {
            for (auto* a : vectors) a->SetLength(B);
          })) {
    return EndWithMessage(run, kSizingVectors);
  }
  run.BlkPar.Vm = run.TV.Data();
  run.BlkPar.Vj = run.TVj.Data();
  run.BlkPar.Am = run.AV.Data();
  run.BlkPar.Aj = run.AVj.Data();

  const int64_t schematic = int64_t{v.INbrComposant} + 1;
  if (!SizeGroup(
          run.Budget,
          [&] { return CheckedMul<uint64_t>(2, ArrayBytes(schematic, sizeof(double))); },
          [&] {
            run.TP2.SetLength(schematic);
            run.VTp2.SetLength(schematic);
          })) {
    return EndWithMessage(run, kSizingTP2);
  }
  Fill(run.TP2, v.VTa);
  Fill(run.VTp2, v.VTa);

  if (!SizeGroup(
          run.Budget, [&] { return CheckedMul<uint64_t>(2, ArrayBytes(B, sizeof(double))); },
          [&] {
            run.TP.SetLength(B);
            run.VTp.SetLength(B);
          })) {
    return EndWithMessage(run, kSizingTP);
  }
  run.BlkPar.Par = run.TP.Data();
  run.BlkPar.Par2 = run.TP2.Data();
  return PhaseEnd::kGoOn;
}

// The handle is kept for the whole run; the lock itself is not taken here.
PhaseEnd KernelLockHandle(RunState& run, RunPort& port) {
  port.SafePoint();
  const auto mathLock = LookUpKernelEntry<MathLockFn>("MathLock");
  if (!mathLock) {
    port.ReportMissingKernelEntry(KernelEntry::MathLock);
    return PhaseEnd::kQuietly;
  }
  run.hMutex = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(mathLock()));
  return PhaseEnd::kGoOn;
}

}  // namespace

PhaseEnd SetUpSolver(RunState& run, RunPort& port) {
  run.BlkPar.Gest = run.Gest.Data();
  if (const PhaseEnd e = IncidenceMatrix(run); e != PhaseEnd::kGoOn) return e;
  if (const PhaseEnd e = LoopMatrix(run, port); e != PhaseEnd::kGoOn) return e;
  if (const PhaseEnd e = SolverVectors(run); e != PhaseEnd::kGoOn) return e;
  // The first display point lies one display step after time 0.
  TVarDll& v = run.Var();
  v.Dxt = v.Dt / param::kDisplayStepsPerSpan;
  v.Dxt2 = v.Dxt;
  return KernelLockHandle(run, port);
}
