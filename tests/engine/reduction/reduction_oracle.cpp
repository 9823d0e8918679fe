/*
 * Builds the reduced circuit run.PR from the schematic v.PA in steps that depend on their order.
 * Each component's module says how many elements it needs, then writes them; PR is set to the
 * final count; dependent names become relative links; pin links between components become links
 * between elements. AiRi[s], the first element of component s, is set while the modules run and
 * read by both link steps. A failure returns kWithMessage with its text in s1, or throws
 * RangeError where a number leaves its range.
 */
#include "tests/engine/reduction/reduction_oracle.h"

#include <windows.h>

#include <cmath>
#include <string>

#include "base/checked_round.h"
#include "engine/peer_entries.h"
#include "module/host_array.h"
#include "module/module_state.h"
#include "module/texts.h"

namespace {

// Stops at capacity as well as at a zero, because a full field has no terminator.
std::wstring TextOf(const wchar_t* units, int capacity) {
  std::wstring t;
  for (int k = 0; k < capacity && units[k] != 0; ++k) t += units[k];
  return t;
}

PhaseEnd Fail(RunState& run, const wchar_t* message) {
  run.s1 = message;
  return PhaseEnd::kWithMessage;
}

// StrToInt into the 16-bit work number: false where the conversion fails.
bool ToWorkNumber(const std::wstring& digits, uint16_t* work) {
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (wchar_t c : digits) {
    v = v * 10 + static_cast<uint64_t>(c - L'0');
    // Tested at each digit, so v stays below 655360 and cannot overflow however long the text is.
    // On failure work keeps its old value.
    if (v > 65535) return false;
  }
  *work = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

PhaseEnd OracleReduceCircuit(RunState& run, RunPort& port) {
  TVarDll& v = run.Var();

  // Step 1.
  v.JNbrComposant = 0;
  // Lives through the whole reduction: modules get its address in step 2, and in step 4 a name
  // made of digits only is compared with whatever value was left here.
  uint16_t work = 0;
  int32_t reserve = 0;
  v.VTa = HostAt(v.Parms, 0);
  v.Dt = HostAt(v.Parms, 1);
  v.Ni = CeilToInt32(HostAt(v.Parms, 3));
  const double journal = HostAt(v.Parms, 9);
  v.ActivJournal = !std::isnan(journal) && journal == 1.0;
  run.PtInter = v.ActivJournal;
  run.AiRi.SetLength(v.INbrComposant + 1);

  // Step 2.
  for (int32_t s = 0; s <= v.INbrComposant; ++s) {
    int64_t entry = -1;
    const int64_t entries = HostLength(v.PD);
    for (int64_t k = 0; k < entries; ++k) {
      if (HostAt(v.PD, k).Composant == HostAt(v.PA, s).RComposant) {
        entry = k;
        break;
      }
    }
    if (entry < 0) return Fail(run, L"TabDll error");
    const HMODULE lib = reinterpret_cast<HMODULE>(HostAt(v.PD, entry).Handle);
    auto rin = reinterpret_cast<RInCompoFn>(reinterpret_cast<void*>(GetProcAddress(lib, "RInCompo")));
    if (!rin) return Fail(run, L"RInCompo pointer error");
    port.SafePoint();
    const int32_t r = rin(module::AppWindow(), &HostAt(v.PA, s), v.PD, v.Parms);
    if (r < 1) return Fail(run, L"RInCompo error");
    auto init = reinterpret_cast<InitParCompoFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, "InitParCompo")));
    if (!init) return Fail(run, L"InitParCompo pointer error");
    run.AiRi[s] = v.JNbrComposant;
    // The last index must fit 16 bits: from 65530, r = 6 ends at 65535 and passes, r = 7 throws.
    if (int64_t{v.JNbrComposant} + r - 1 > 65535) throw RangeError("beyond 16 bits");
    // Grows only when the free part is no larger than r. With reserve 5 and one element used, r =
    // 1 keeps the length, while r = 4 makes reserve 9 and PR 10 long.
    if (reserve - v.JNbrComposant <= r) {
      reserve = CheckedAdd(reserve, r);
      run.PR.SetLength(reserve + 1);
    }
    if (run.PR.Length() < int64_t{v.JNbrComposant} + r) throw RangeError("PR too short");
    port.SafePoint();
    run.Err = init(module::AppWindow(), static_cast<uint16_t>(s), &v.JNbrComposant, v.PA,
                   run.PR.Var(), v.PD, &work, v.Parms, module::LangNum(), nullptr, false);
    if (!run.Err) return Fail(run, L"InitParCompo error");
    if (v.JNbrComposant == 65535) throw RangeError("JNbrComposant overflows");
    // The module leaves the index of its last element; one more is the next free index and, after
    // the loop, the count.
    v.JNbrComposant = static_cast<uint16_t>(v.JNbrComposant + 1);
  }

  // Step 3.
  if (v.JNbrComposant < 2) {
    run.s1 = LoadText(1);
    return PhaseEnd::kWithMessage;
  }
  run.PR.SetLength(v.JNbrComposant);
  v.JNbrComposant = static_cast<uint16_t>(v.JNbrComposant - 1);

  // Step 4.
  for (int32_t i = 0; i <= v.JNbrComposant; ++i) {
    if (run.PR[i].LienCompo != 999999) continue;
    const int32_t s = run.PR[i].AffiCompo;
    run.s1 = TextOf(HostAt(v.PA, s).ADonne[1], 16);
    v.l = static_cast<int32_t>(run.s1.size());
    int32_t p = v.l;  // 1-based position of the last character that is no digit
    while (p >= 1 && run.s1[p - 1] >= L'0' && run.s1[p - 1] <= L'9') --p;
    if (p >= 1) {
      if (!ToWorkNumber(run.s1.substr(p), &work)) continue;  // stays unresolved
      run.s1 = run.s1.substr(0, p);
    }
    for (int32_t k = 0; k <= v.INbrComposant; ++k) {
      if (k == s) continue;
      const AComposant& c = HostAt(v.PA, k);
      // No break, so the last of several matches wins. The link is an offset: element 5 naming a
      // component that starts at element 2 gets -3.
      if (c.RNbBorn == 2 && TextOf(c.RTypCompo, 10) == run.s1 && c.RangCompo == work)
        run.PR[i].LienCompo = run.AiRi[k] - i;
    }
  }

  // Step 5.
  for (int32_t s = 0; s <= v.INbrComposant; ++s) {
    for (int32_t p = 0; p < HostAt(v.PA, s).RNbBorn; ++p) {
      if (p > 60) throw RangeError("pin above 60");
      const TBorne L = HostAt(v.PA, s).RBorne[p];
      if (L.LComposant == 0) continue;
      int32_t t = -1;
      // Here the first match wins, and a link that names no component is skipped without error.
      for (int32_t k = 0; k <= v.INbrComposant; ++k) {
        if (HostAt(v.PA, k).RComposant == L.LComposant &&
            HostAt(v.PA, k).RangCompo == L.LRangCompo) {
          t = k;
          break;
        }
      }
      if (t < 0) continue;
      const int32_t q = L.LBorne;
      if (t == s && q == p) return Fail(run, L"Same link error");
      int32_t h = run.AiRi[s];
      for (;;) {
        // An element of one pin is matched by RABorn[0] alone. The walk ends at the first element
        // of another owner, so a component's elements must stand together.
        if (run.PR[h].RABorn[0] == p || (run.PR[h].RABorn[1] == p && run.PR[h].RNbBorn != 1))
          break;
        h = h + 1;
        if (h > v.JNbrComposant || run.PR[h].AffiCompo != s) return Fail(run, L"Link error");
      }
      v.l = run.AiRi[t];
      for (;;) {
        if (run.PR[v.l].RABorn[0] == q ||
            (run.PR[v.l].RABorn[1] == q && run.PR[v.l].RNbBorn != 1))
          break;
        v.l = v.l + 1;
        if (v.l > v.JNbrComposant || run.PR[v.l].AffiCompo != t) return Fail(run, L"link error");
      }
      const int32_t g = v.l;
      const int x = run.PR[h].RABorn[0] == p ? 0 : 1;
      run.PR[h].RBorne[x].LComposant = run.PR[g].RComposant;
      run.PR[h].RBorne[x].LRangCompo = run.PR[g].RangCompo;
      // The link holds the side of the target element, 0 or 1, and no longer the schematic pin q.
      run.PR[h].RBorne[x].LBorne = run.PR[g].RABorn[0] == q ? 0 : 1;
    }
  }
  return PhaseEnd::kGoOn;
}
