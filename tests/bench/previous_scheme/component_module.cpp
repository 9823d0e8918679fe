/*
 * Gives a component module its exported entries, while the component's own source supplies
 * kThisKind, Law, Accept and Report. InitParCompo turns a schematic component into a reduced one,
 * whose values CalCompo later hands to those functions in a BranchCall. Exceptions end here as a
 * failure result, and the two entries signal it oppositely: InitParCompo returns false, CalCompo
 * true.
 */
#include "tests/bench/previous_scheme/component_module.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "host/reference/kernel/checked_arrays.h"
#include "engine/peer_entries.h"

#define MODULE_EXPORT extern "C" __declspec(dllexport)

namespace ref {

// Indexed by schematic component, unlike Par, which goes by branch. The reference lets Accept and
// Report store a new temperature.
double& BranchCall::Temperature(int64_t k) const { return At(par2, k); }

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
    if (a.RComposant != k.kind || a.RNbBorn != k.pins) return false;
    r.RComposant = k.kind;
    r.RNumCompo = k.number;
    r.AffiCompo = s;
    // A dependent component starts unresolved, and the probe's Report fails while this mark
    // stands.
    r.LienCompo = k.dependent ? kUnresolvedLink : kNoLink;
    r.RangCompo = a.RangCompo;
    r.RNbBorn = k.pins;
    r.RABorn[0] = 0;
    // Two pins give entries 0 and 1; the one-pin ground gives 0 and 0.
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
    if (!R || !Ai || !Vm || !Par || !Par2 || !Ok) return true;
    ref::BranchCall call;
    call.op = Op;
    call.rc = &ref::AtVar(R, i);
    call.c = i;
    // Three indices meet here: i is the reduced component, i1 the branch and s the schematic
    // component.
    call.s = call.rc->AffiCompo;
    call.v = ref::AtVar(Vm, i1);
    call.i = ref::AtVar(Ai, i1);
    // A pointer, not a copy like v and i, so that what Accept writes lasts into the next sub-step.
    call.par = &ref::AtVar(Par, i1);
    call.par2 = *Par2;
    call.pr = *R;
    call.schematic = A ? *A : nullptr;
    call.ta = Ta;
    call.t = T;
    call.dxt = Dxt;
    std::memcpy(call.values, call.rc->RDonne, sizeof(call.values));
    call.ano = Ano;
    call.anoUnits = N;
    switch (Op) {
      case ref::kOpLaw:
      case ref::kOpDcLaw: {
        if (!Vi) return true;
        const ref::BranchLaw law = ref::Law(call);
        ref::AtVar(Vi, ref::kLawDv) = law.dv;
        ref::AtVar(Vi, ref::kLawDi) = law.di;
        ref::AtVar(Vi, ref::kLawF) = law.f;
        ref::AtVar(Vi, ref::kLawScale) = law.scale;
        *Ok = ref::kOkNothing;
        // An infinite or NaN law counts as failed, which keeps it out of the linear system.
        return !(std::isfinite(law.f) && std::isfinite(law.dv) && std::isfinite(law.di));
      }
      case ref::kOpAccept:
        *Ok = ref::Accept(call);
        return false;
      case ref::kOpReport:
        *Ok = ref::kOkNothing;
        // Report returns true on success, hence the inversion.
        return !ref::Report(call);
      default:
        return true;
    }
  } catch (...) {
    return true;
  }
}

// Exported C names carry no parameter types, so a mismatch with the engine's pointer types must be
// caught here.
static_assert(std::is_same_v<decltype(&RInCompo), RInCompoFn>);
static_assert(std::is_same_v<decltype(&InitParCompo), InitParCompoFn>);
static_assert(std::is_same_v<decltype(&CalCompo), TCalCompo>);
