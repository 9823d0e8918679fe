/*
 * Connects the kernel's C entry points with the functions of a single component kind, described by
 * kThisKind. InitParCompo copies a schematic component's values into RDonne; CalCompo later reads
 * them from there, gathers the call's data in a BranchCall and passes it to the function that Op
 * selects. Vi carries data both ways: a state or time comes in at kLawState, and the answers go
 * out in the same array. The results have opposite senses: InitParCompo returns true on success,
 * CalCompo true on failure.
 */
#include "sim/components/component_module.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "sim/kernel/checked_arrays.h"
#include "engine/peer_entries.h"

#define MODULE_EXPORT extern "C" __declspec(dllexport)

namespace ref {

// The reference points into Par2 itself, so a kind changes a temperature by assigning to it,
// although the method is const.
double& BranchCall::Temperature(int64_t k) const { return At(par2, k); }

double BranchCall::SourceValue() const {
  const SourceWave w(donDll);
  return w.Varies() ? w.Value(dxt) : values[value::kMain];
}

}  // namespace ref

// [measuring thread] Every reference component reduces to one element.
MODULE_EXPORT int32_t RInCompo(HWND, AComposant* component, PTabd, PPTp) {
  return component ? 1 : 0;
}

// [measuring thread] Writes the reduced component at *JNbrComposant.
MODULE_EXPORT bool InitParCompo(HWND, uint16_t s, uint16_t* JNbrComposant, PPTa PA, PPTr PR,
                                PTabd, uint16_t*, PPTp, uint16_t, void*, bool) {
  try {
    if (!JNbrComposant) return false;
    const AComposant& a = ref::AtVar(PA, s);
    RComposant& r = ref::AtVar(PR, *JNbrComposant);
    const ref::KindInfo& k = ref::kThisKind;
    // Compared before the first write, so a mismatch leaves the reduced component untouched.
    if (a.RComposant != k.kind || a.RNbBorn != k.pins) return false;
    r.RComposant = k.kind;
    r.RNumCompo = k.number;
    r.AffiCompo = s;
    // A dependent kind needs a real link before operation 6: the probe's Report fails on either of
    // these values.
    r.LienCompo = k.dependent ? kUnresolvedLink : kNoLink;
    r.RangCompo = a.RangCompo;
    r.RNbBorn = k.pins;
    r.RABorn[0] = 0;
    r.RABorn[1] = k.pins > 1 ? 1 : 0;
    static_assert(sizeof(r.RDonne) == ref::kValueCount * sizeof(double));
    static_assert(sizeof(a.ADonDll) >= sizeof(r.RDonne));
    std::memcpy(r.RDonne, a.ADonDll, sizeof(r.RDonne));
    return true;
  } catch (...) {
    return false;
  }
}

// [measuring thread, kernel's lock held] See README.md for the operations.
MODULE_EXPORT bool CalCompo(uint16_t Op, PTAc* A, PTRc* R, uint16_t, TabDll*, int32_t i, TI* Ai,
                            TI* Vi, double*, TI* Vm, int32_t i1, TI* Par, TI* Par2, double Dxt,
                            double Ta, double T, bool, wchar_t* Ano, int32_t N, TA*, int16_t* Ok,
                            PTPa*, int32_t) {
  try {
    // Vi is not tested here because a report works without it; the other operations test it
    // themselves.
    if (!R || !Ai || !Vm || !Par || !Par2 || !Ok) return true;
    ref::BranchCall call;
    call.op = Op;
    // Three index spaces meet here: i counts reduced components, i1 counts branches, and AffiCompo
    // is the schematic index for Par2 and ADonDll.
    call.rc = &ref::AtVar(R, i);
    call.c = i;
    call.s = call.rc->AffiCompo;
    call.v = ref::AtVar(Vm, i1);
    call.i = ref::AtVar(Ai, i1);
    call.par = &ref::AtVar(Par, i1);
    call.par2 = *Par2;
    call.pr = *R;
    call.schematic = A ? *A : nullptr;
    call.ta = Ta;
    call.t = T;
    call.dxt = Dxt;
    std::memcpy(call.values, call.rc->RDonne, sizeof(call.values));
    if (ref::kThisKind.timed) {
      static_assert(sizeof(call.donDll) == sizeof(AComposant::ADonDll));
      // Without the schematic the source is its main value, as before waves.
      if (call.schematic) std::memcpy(call.donDll, ref::At(call.schematic, call.s).ADonDll, sizeof(call.donDll));
      else call.donDll[0] = call.values[ref::value::kMain];
    }
    call.ano = Ano;
    call.anoUnits = N;
    if ((Op == ref::kOpLaw || Op == ref::kOpAccept) && Vi) call.x = ref::AtVar(Vi, ref::kLawState);
    switch (Op) {
      case ref::kOpLaw:
      case ref::kOpDcLaw: {
        if (!Vi) return true;
        const ref::BranchLaw law = ref::Law(call);
        // The order must follow the kLaw indices by which CircuitStep reads the array. The nine
        // results fill slots 0 to 8, so the state in slot 9 survives.
        const double out[] = {law.dv, law.di, law.f, law.scale, law.dx,
                              law.g, law.gv, law.gi, law.gx};
        static_assert(std::size(out) == ref::kLawState);
        for (int k = 0; k < ref::kLawState; ++k) {
          if (!std::isfinite(out[k])) return true;
          ref::AtVar(Vi, k) = out[k];
        }
        *Ok = ref::kOkNothing;
        return false;
      }
      case ref::kOpState: {
        if (!Vi) return true;
        const ref::BranchState st = ref::State(call);
        ref::AtVar(Vi, ref::kStateHas) = st.has ? 1.0 : 0.0;
        ref::AtVar(Vi, ref::kStateValue) = st.x;
        ref::AtVar(Vi, ref::kStateReference) = st.reference;
        ref::AtVar(Vi, ref::kStateAbsolute) = st.absolute;
        ref::AtVar(Vi, ref::kStateVaries) =
            ref::kThisKind.timed && ref::SourceWave(call.donDll).Varies() ? 1.0 : 0.0;
        *Ok = ref::kOkNothing;
        // The slots are filled even on failure, and only x is tested here; ReadStates also tests
        // the reference and the absolute value.
        return !std::isfinite(st.x);
      }
      case ref::kOpTiming: {
        if (!Vi) return true;
        const double t = ref::AtVar(Vi, ref::kLawState);
        // A corner of -1 stands for none ahead, as an infinite one is not passed on;
        // CircuitStep::Timing turns it into HUGE_VAL for t from 0 on.
        double corner = -1, longest = 0;
        if (ref::kThisKind.timed) {
          const ref::SourceWave w(call.donDll);
          const double next = w.NextCorner(t);
          if (std::isfinite(next)) corner = next;
          longest = w.LongestStep(t);
        }
        if (!std::isfinite(t) || !std::isfinite(longest)) return true;
        ref::AtVar(Vi, ref::kTimingCorner) = corner;
        ref::AtVar(Vi, ref::kTimingLongest) = longest;
        *Ok = ref::kOkNothing;
        return false;
      }
      case ref::kOpAccept:
        // Tested before Accept, because a kind may store x straight into Par2, as the resistor
        // with thermal mass does.
        if (!Vi || !std::isfinite(call.x)) return true;
        *Ok = ref::Accept(call);
        return false;
      case ref::kOpReport:
        *Ok = ref::kOkNothing;
        return !ref::Report(call);
      default:
        return true;
    }
  } catch (...) {
    return true;
  }
}

// Names exported as extern "C" carry no parameter types, so these checks stop the build when a
// signature drifts from the type its callers use.
static_assert(std::is_same_v<decltype(&RInCompo), RInCompoFn>);
static_assert(std::is_same_v<decltype(&InitParCompo), InitParCompoFn>);
static_assert(std::is_same_v<decltype(&CalCompo), TCalCompo>);
