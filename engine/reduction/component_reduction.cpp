// Each schematic component handed to its own module, which writes its
// reduced components into PR.
#include <cstdint>

#include "engine/component_entries.h"
#include "engine/peer_entries.h"
#include "engine/reduction/reduction_steps.h"
#include "module/host_array.h"
#include "module/module_state.h"

namespace {

constexpr wchar_t kNoModule[] = L"TabDll error";
constexpr wchar_t kNoRInCompo[] = L"RInCompo pointer error";
constexpr wchar_t kRInCompoRefused[] = L"RInCompo error";
constexpr wchar_t kNoInitParCompo[] = L"InitParCompo pointer error";
constexpr wchar_t kInitParCompoFailed[] = L"InitParCompo error";

// PR's header length follows the reserve mark exactly (modules may read it),
// while its storage is taken at once for one element per component, the
// usual case, and grows geometrically beyond: fresh pages cost more than
// the module calls that fill them, and every copy touches new ones.
void ReserveFor(RunState& run, ReductionScratch& scratch, int32_t r) {
  const int64_t next = run.Var().JNbrComposant;
  // A module reports its last index in 16 bits: it could not report these.
  if (next + r - 1 > UINT16_MAX) throw RangeError("reduced components beyond a 16-bit index");
  if (scratch.reserve - next <= r) {
    scratch.reserve = CheckedAdd(scratch.reserve, r);
    run.PR.GrowTo(int64_t{scratch.reserve} + 1, int64_t{run.Var().INbrComposant} + 2);
  }
  // An earlier module that left JNbrComposant past its own elements would
  // make this one write beyond PR.
  if (run.PR.Length() < next + r) throw RangeError("JNbrComposant beyond the reduced components");
}

}  // namespace

PhaseEnd ReduceComponents(RunState& run, RunPort& port, ReductionScratch& scratch) {
  TVarDll& v = run.Var();
  const int32_t last = v.INbrComposant;
  for (int32_t s = 0; s <= last; ++s) {
    const std::optional<uint64_t> handle = FindModuleHandle(v.PD, HostAt(v.PA, s).RComposant);
    if (!handle) return EndWithMessage(run, kNoModule);

    const auto rin = LookUpComponentEntry<RInCompoFn>(*handle, "RInCompo");
    if (!rin) return EndWithMessage(run, kNoRInCompo);
    port.SafePoint();
    const int32_t r = rin(module::AppWindow(), &HostAt(v.PA, s), v.PD, v.Parms);
    if (r < 1) return EndWithMessage(run, kRInCompoRefused);

    const auto init = LookUpComponentEntry<InitParCompoFn>(*handle, "InitParCompo");
    if (!init) return EndWithMessage(run, kNoInitParCompo);
    run.AiRi[s] = v.JNbrComposant;
    ReserveFor(run, scratch, r);
    port.SafePoint();
    run.Err = init(module::AppWindow(), static_cast<uint16_t>(s), &v.JNbrComposant, v.PA,
                   run.PR.Var(), v.PD, &scratch.work, v.Parms, module::LangNum(), nullptr,
                   false);
    if (!run.Err) return EndWithMessage(run, kInitParCompoFailed);
    v.JNbrComposant = CheckedAdd<uint16_t>(v.JNbrComposant, 1);
  }
  return PhaseEnd::kGoOn;
}
