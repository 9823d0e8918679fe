// Stand-in for the component module of any schematic kind. Behaviour comes
// from the test's script; every call is logged with what it received. The
// variants that lack an entry are built from this file with KIT_NO_RIN,
// KIT_NO_INIT or KIT_NO_CALC.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "host/ano_text.h"
#include "host/component_script.h"
#include "engine/peer_entries.h"
#include "module/dyn_array_header.h"

#define KIT_EXPORT extern "C" __declspec(dllexport)

namespace {

// The lock guards both the script and the log. It is not recursive, so code that holds it must let
// go before calling Append or ThrowIfScripted.
struct State {
  std::mutex lock;
  std::unique_ptr<KitComponentScriptData> script;
  std::vector<KitComponentCall> log;
  State() : script(std::make_unique<KitComponentScriptData>()) {
    KitDefaultComponentScript(script.get());
  }
};

State& Shared() {
  static State s;
  return s;
}

// Rule and ComponentIndex start at -1 because 0 is a valid position for both. CalCompo looks up
// neither, so its records keep the -1.
KitComponentCall NewCall(KitComponentEntry e) {
  KitComponentCall c;
  std::memset(&c, 0, sizeof c);
  c.Entry = e;
  c.ThreadId = GetCurrentThreadId();
  c.Rule = -1;
  c.ComponentIndex = -1;
  return c;
}

// Joins faults with "; ". InitParCompo can add one per record, so a long run may fill the text,
// after which further faults are dropped.
void AddFault(KitComponentCall& c, const wchar_t* text) {
  const size_t used = std::wcslen(c.Fault);
  if (used + 2 >= kKitFaultUnits) return;
  std::swprintf(c.Fault + used, kKitFaultUnits - used, used ? L"; %ls" : L"%ls", text);
}

// [caller holds State::lock]
int FindRule(const KitComponentScriptData& d, uint32_t kind, int32_t index) {
  const int n = std::clamp(d.RuleCount, 0, kKitMaxRules);
  for (int k = 0; k < n; ++k) {
    const KitComponentRule& r = d.Rules[k];
    if (r.Match == kKitMatchKind && r.Kind == kind) return k;
    // A component that is not in the schematic has index -1 and can only be matched by kind.
    if (r.Match == kKitMatchIndex && index >= 0 && r.Index == index) return k;
  }
  return -1;
}

// The reference points into `d`, so use it under the lock or copy the rule first.
const KitComponentRule& RuleAt(const KitComponentScriptData& d, int k) {
  return k < 0 ? d.Default : d.Rules[k];
}

// Index of `comp` in the host's schematic, -1 when it is not an element.
[[maybe_unused]] int32_t SchematicIndex(uint64_t schematicVar, const AComposant* comp) {
  if (!schematicVar || !comp) return -1;
  // The script holds the address of the host's array variable, not of the array, so the current
  // array is read on each call even if the host has moved it.
  const AComposant* base = *reinterpret_cast<PTAc*>(schematicVar);
  const int64_t n = DynLength(base);
  const auto offset = reinterpret_cast<const char*>(comp) - reinterpret_cast<const char*>(base);
  // A pointer before the array or into the middle of an element is no element. The sign is tested
  // first because the remainder is computed unsigned.
  if (!base || offset < 0 || offset % sizeof(AComposant) != 0) return -1;
  const int64_t i = offset / static_cast<int64_t>(sizeof(AComposant));
  return i < n ? static_cast<int32_t>(i) : -1;
}

[[maybe_unused]] bool NamesComponent(const AComposant& a) { return a.ADonne[1][0] != 0; }

void Append(KitComponentCall c) {
  State& st = Shared();
  uint32_t delay = 0;
  {
    std::lock_guard g(st.lock);
    st.log.push_back(c);
    // The delay is copied under the lock and slept after it, so other threads can log meanwhile.
    // The call is already in the log while its entry still sleeps.
    delay = st.script->DelayMs;
  }
  if (delay) Sleep(delay);
}

// Outside every entry's catch-all, so that the throw leaves the module.
void ThrowIfScripted(KitComponentEntry e) {
  char text[sizeof KitComponentScriptData::ThrowText] = {};
  {
    State& st = Shared();
    std::lock_guard g(st.lock);
    if (st.script->ThrowIn != e) return;
    std::memcpy(text, st.script->ThrowText, sizeof text);
  }
  // Ends the text even if the script filled the whole array.
  text[sizeof text - 1] = '\0';
  throw std::runtime_error(text);
}

}  // namespace

KIT_EXPORT int32_t KitComponentScript(const KitComponentScriptData* d) {
  try {
    // A script of another size is refused with 0, and the previous script and log stay in place.
    if (!d || d->Size != sizeof(KitComponentScriptData)) return 0;
    State& st = Shared();
    std::lock_guard g(st.lock);
    *st.script = *d;
    // Given back, not kept: long stress runs measure the process's memory.
    std::vector<KitComponentCall>().swap(st.log);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Copies up to `max` calls into `out`; returns the number logged in all.
KIT_EXPORT int32_t KitComponentLog(KitComponentCall* out, int32_t max) {
  try {
    State& st = Shared();
    std::lock_guard g(st.lock);
    const int32_t n = static_cast<int32_t>(st.log.size());
    // A null `out` asks for the count only; a negative max copies nothing.
    if (out) std::copy_n(st.log.begin(), std::clamp(max, 0, n), out);
    return n;
  } catch (...) {
    return -1;
  }
}

#ifndef KIT_NO_RIN
// Finds the rule for the component and returns its RInCount, or 0 if something throws in the body.
KIT_EXPORT int32_t RInCompo(HWND app, AComposant* component, PTabd PD, PPTp Parms) {
  ThrowIfScripted(kKitRInCompo);
  KitComponentCall c = NewCall(kKitRInCompo);
  try {
    c.App = reinterpret_cast<uint64_t>(app);
    c.Component = reinterpret_cast<uint64_t>(component);
    c.PD = reinterpret_cast<uint64_t>(PD);
    c.Parms = reinterpret_cast<uint64_t>(Parms);
    State& st = Shared();
    {
      // Held across the lookup because RuleAt returns a reference into the shared script. The
      // block ends before Append, which takes the same lock and would otherwise deadlock.
      std::lock_guard g(st.lock);
      c.ComponentIndex = SchematicIndex(st.script->Schematic, component);
      if (component) c.ComponentKind = component->RComposant;
      else AddFault(c, L"null component");
      c.Rule = FindRule(*st.script, c.ComponentKind, c.ComponentIndex);
      c.Result = RuleAt(*st.script, c.Rule).RInCount;
    }
    Append(c);
    return c.Result;
  } catch (...) {
    return 0;
  }
}
#endif

#ifndef KIT_NO_INIT
// Writes the rule's reduced records into PR from *JNbrComposant onwards, then stores the new
// position as JnbrMode says. A null JNbrComposant makes it start at 0.
KIT_EXPORT bool InitParCompo(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA, PPTr PR,
                             PTabd PD, uint16_t* work, PPTp Parms, uint16_t NumLg,
                             void* reserved, bool flag) {
  ThrowIfScripted(kKitInitParCompo);
  KitComponentCall c = NewCall(kKitInitParCompo);
  try {
    c.App = reinterpret_cast<uint64_t>(app);
    c.s = s;
    c.JnbrPtr = reinterpret_cast<uint64_t>(JNbrComposant);
    c.PA = reinterpret_cast<uint64_t>(PA);
    c.PR = reinterpret_cast<uint64_t>(PR);
    c.PD = reinterpret_cast<uint64_t>(PD);
    c.WorkPtr = reinterpret_cast<uint64_t>(work);
    c.Parms = reinterpret_cast<uint64_t>(Parms);
    c.NumLg = NumLg;
    c.Reserved = reinterpret_cast<uint64_t>(reserved);
    c.Flag = flag ? 1 : 0;
    // The incoming values are logged before the code below overwrites them.
    if (JNbrComposant) c.JnbrIn = *JNbrComposant;
    if (work) c.WorkIn = *work;
    c.PRLength = PR ? DynLength(*PR) : -1;

    const AComposant* comp = nullptr;
    if (PA && s < DynLength(*PA)) comp = &(*PA)[s];
    else AddFault(c, L"s outside the schematic");

    State& st = Shared();
    std::unique_lock g(st.lock);
    c.Rule = FindRule(*st.script, comp ? comp->RComposant : 0, s);
    // Copied so that the lock can be released before the records are written and before Append
    // takes it again.
    const KitComponentRule r = RuleAt(*st.script, c.Rule);
    g.unlock();

    const int n = std::clamp(r.ReducedCount, 0, kKitMaxReduced);
    const int64_t first = c.JnbrIn;
    for (int k = 0; k < n; ++k) {
      const int64_t at = first + k;
      // Checked for each record, and a bad one is skipped: starting at 4 with three records and a
      // PR of length 6, positions 4 and 5 are written and 6 becomes a fault.
      if (!PR || !*PR || at >= DynLength(*PR)) {
        wchar_t text[64];
        std::swprintf(text, 64, L"write at %lld beyond PR of %lld", static_cast<long long>(at),
                      static_cast<long long>(c.PRLength));
        AddFault(c, text);
        continue;
      }
      // The scripted record is the template; the flags in `a` replace single fields with values
      // from the actual component.
      RComposant rec = r.Reduced[k];
      const uint32_t a = r.Auto[k];
      if (comp) {
        if (a & kKitAutoKind) rec.RComposant = comp->RComposant;
        if (a & kKitAutoNum) rec.RNumCompo = comp->RNumCompo;
        if (a & kKitAutoRank) rec.RangCompo = comp->RangCompo;
        // Capped at kReducedPins, however many pins the component has.
        if (a & kKitAutoPins) rec.RNbBorn = std::min<uint16_t>(comp->RNbBorn, kReducedPins);
        if (a & kKitAutoLien) rec.LienCompo = NamesComponent(*comp) ? kUnresolvedLink : kNoLink;
      }
      // Needs only `s`, so it applies even when no component was found.
      if (a & kKitAutoAffi) rec.AffiCompo = s;
      (*PR)[at] = rec;
    }

    if (JNbrComposant) {
      // Position of the last record, counting skipped ones: start 4 with three records gives 6,
      // and with no records it stays 4. The one-too-far mode would then store 7 for the three
      // records.
      const uint16_t last = static_cast<uint16_t>(first + (n > 0 ? n - 1 : 0));
      switch (r.JnbrMode) {
        case kKitJnbrUnchanged: break;
        case kKitJnbrOneTooFar: *JNbrComposant = static_cast<uint16_t>(last + 1); break;
        case kKitJnbrSet: *JNbrComposant = r.JnbrValue; break;
        default: *JNbrComposant = last; break;
      }
      c.JnbrOut = *JNbrComposant;
    } else {
      AddFault(c, L"null JNbrComposant");
    }
    if (work) {
      if (r.SetWork) *work = r.WorkValue;
      c.WorkOut = *work;
    }
    c.Result = r.InitResult;
    Append(c);
    return r.InitResult != 0;
  } catch (...) {
    // The same answer as a scripted InitResult of 0.
    return false;
  }
}
#endif

#ifndef KIT_NO_CALC
// Logs its arguments and the record at R[i], then answers from the script's Calc part. True is the
// answer for any non-zero result and for an exception in the body.
KIT_EXPORT bool CalCompo(uint16_t Op, PTAc* A, PTRc* R, uint16_t NumLg, TabDll* TBDll, int32_t i,
                         TI* Ai, TI* Vi, double* iq, TI* Vm, int32_t i1, TI* Par, TI* Par2,
                         double Dxt, double Ta, double T, bool Def, wchar_t* Ano, int32_t N,
                         TA* TY, int16_t* Ok, PTPa* Parm, int32_t iB) {
  ThrowIfScripted(kKitCalCompo);
  KitComponentCall c = NewCall(kKitCalCompo);
  try {
    c.Op = Op;
    c.NumLg = NumLg;
    c.i = i;
    c.i1 = i1;
    c.N = N;
    c.iB = iB;
    c.Dxt = Dxt;
    c.Ta = Ta;
    c.T = T;
    c.Def = Def ? 1 : 0;
    c.A = reinterpret_cast<uint64_t>(A);
    c.R = reinterpret_cast<uint64_t>(R);
    c.TBDll = reinterpret_cast<uint64_t>(TBDll);
    c.Ai = reinterpret_cast<uint64_t>(Ai);
    c.Vi = reinterpret_cast<uint64_t>(Vi);
    c.iq = reinterpret_cast<uint64_t>(iq);
    c.Vm = reinterpret_cast<uint64_t>(Vm);
    c.Par = reinterpret_cast<uint64_t>(Par);
    c.Par2 = reinterpret_cast<uint64_t>(Par2);
    c.Ano = reinterpret_cast<uint64_t>(Ano);
    c.TY = reinterpret_cast<uint64_t>(TY);
    c.Ok = reinterpret_cast<uint64_t>(Ok);
    c.Parm = reinterpret_cast<uint64_t>(Parm);
    c.PRLength = R ? DynLength(*R) : -1;
    if (R && *R && i >= 0 && i < DynLength(*R)) {
      c.Seen = (*R)[i];
      // Tells a record that really is all zero from one that could not be read.
      c.SeenValid = 1;
    } else {
      AddFault(c, L"i outside R");
    }

    KitCalcScript calc;
    {
      State& st = Shared();
      std::lock_guard g(st.lock);
      calc = st.script->Calc;
    }
    // Without SetOk the caller's value is left untouched.
    if (calc.SetOk && Ok) *Ok = calc.Ok;
    // An empty scripted text leaves the buffer as it was.
    if (Ano && N > 0 && calc.Ano[0]) {
      if (!AppendAno(Ano, static_cast<size_t>(N), calc.Ano, std::size(calc.Ano))) {
        AddFault(c, L"Ano too small");
      }
    }
    c.Result = calc.Result;
    Append(c);
    return calc.Result != 0;
  } catch (...) {
    return true;
  }
}
#endif

// The host's modules are built against these types; a drift would only show
// as a crash in the engine.
#ifndef KIT_NO_RIN
static_assert(std::is_same_v<decltype(&RInCompo), RInCompoFn>);
#endif
#ifndef KIT_NO_INIT
static_assert(std::is_same_v<decltype(&InitParCompo), InitParCompoFn>);
#endif
#ifndef KIT_NO_CALC
static_assert(std::is_same_v<decltype(&CalCompo), TCalCompo>);
#endif
