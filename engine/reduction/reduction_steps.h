// The steps of circuit reduction, in the order ReduceCircuit runs them, and
// what they hand each other besides the run's own fields.
// [measuring thread] throughout.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_phases.h"
#include "engine/run_parameters.h"

struct ReductionScratch {
  // Lent to every InitParCompo call and never reset between them; later the
  // number part of a dependent-component name.
  uint16_t work = 0;
  // Highest index for which PR has an element.
  int32_t reserve = 0;
};

// Each schematic component through its own module's RInCompo and InitParCompo.
PhaseEnd ReduceComponents(RunState& run, RunPort& port, ReductionScratch& scratch);
// Controlled components linked to the component they name.
void ResolveDependentLinks(RunState& run, ReductionScratch& scratch);
// Schematic pin links copied onto the reduced pins, near side only.
PhaseEnd CopyPinLinks(RunState& run);
