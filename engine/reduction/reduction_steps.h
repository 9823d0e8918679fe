// The steps of circuit reduction, in the order ReduceCircuit runs them, and
// what they hand each other besides the run's own fields.
// [measuring thread] throughout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_phases.h"
#include "engine/reduction/schematic_index.h"
#include "engine/run_parameters.h"

struct ReductionScratch {
  // Lent to every InitParCompo call and never reset between them; later the
  // number part of a dependent-component name.
  uint16_t work = 0;
  // Highest index for which PR has an element.
  int32_t reserve = 0;
};

// What the dependent names ask for, read in index order before the
// schematic is indexed.
struct DependentNames {
  struct Asking {
    int32_t i;  // the controlled element
    int32_t s;  // its schematic component
  };
  std::vector<Asking> asking;
  std::vector<TwoPinKey> keys;  // one per asking element
  // The first controlled element whose schematic component is beyond the
  // schematic (a range error once the names before it are resolved), or -1.
  int32_t unreadableAt = -1;
};

// Each schematic component through its own module's RInCompo and InitParCompo.
PhaseEnd ReduceComponents(RunState& run, RunPort& port, ReductionScratch& scratch);
// The names of the controlling components, leaving s1, TVarDll.l and the
// work number as resolving them one by one does.
DependentNames ReadDependentNames(RunState& run, ReductionScratch& scratch);
// Controlled components linked to the component they name.
void ResolveDependentLinks(RunState& run, const DependentNames& names,
                           const SchematicIndex& index);
// Schematic pin links copied onto the reduced pins, near side only.
PhaseEnd CopyPinLinks(RunState& run, const SchematicIndex& index);
