// The floor of circuit reduction and node numbering: the work they cannot
// avoid is what the component modules do when asked, so the floor is every
// schematic component's module found in the table, its two entries looked
// up by name and called, into a PR allocated once at the size the modules
// fill. Nothing of the engine's own bookkeeping is in it.
#pragma once

#include <cstdint>

#include "engine/component_entries.h"
#include "engine/peer_entries.h"
#include "tests/support/bench_timing.h"
#include "module/dyn_array.h"
#include "module/module_state.h"

// Milliseconds of the module calls with their lookups, done alone, over the
// schematic of `v`; `prElements` is how many reduced components they make.
// Returns a negative figure when a module is missing or refuses.
inline double ModuleCallsAloneMs(TVarDll& v, int64_t prElements) {
  const auto t0 = BenchClock::now();
  DynArray<RComposant> pr(prElements);
  uint16_t next = 0;
  uint16_t work = 0;
  for (int32_t s = 0; s <= v.INbrComposant; ++s) {
    const auto handle = FindModuleHandle(v.PD, HostAt(v.PA, s).RComposant);
    if (!handle) return -1;
    const auto rin = LookUpComponentEntry<RInCompoFn>(*handle, "RInCompo");
    if (!rin || rin(module::AppWindow(), &HostAt(v.PA, s), v.PD, v.Parms) < 1) return -1;
    const auto init = LookUpComponentEntry<InitParCompoFn>(*handle, "InitParCompo");
    if (!init || !init(module::AppWindow(), static_cast<uint16_t>(s), &next, v.PA, pr.Var(),
                       v.PD, &work, v.Parms, module::LangNum(), nullptr, false)) {
      return -1;
    }
    ++next;
  }
  return MillisSince(t0);
}

// Where FreshGestMs shows its array, so that no write is left out.
inline TGest* volatile freshGestSeen = nullptr;

// Milliseconds of what node numbering cannot avoid either, beside the
// floor: its Gest, `elements` records of fresh memory, each written once.
// Printed so that the share of the result's own pages is seen.
inline double FreshGestMs(int64_t elements) {
  const auto t0 = BenchClock::now();
  DynArray<TGest> gest(elements);
  for (int64_t k = 0; k < elements; ++k) gest[k].ZeroPot = true;
  freshGestSeen = gest.Data();
  return MillisSince(t0);
}
