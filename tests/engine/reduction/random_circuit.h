// Random circuits for comparing the reduction with its literal reference:
// colliding kinds, ranks and type names, one- and two-pin components, several
// reduced elements per component, links both ways, dangling and self links,
// dependent names of every form, and modules that fail or misbehave at
// random points.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/module_table.h"
#include "host/param_block.h"
#include "host/schematic.h"
#include "tests/support/seeded_rng.h"
#include "tests/engine/reduction/stand_in_module.h"

struct RandomCircuit {
  Schematic schematic;
  ModuleTable table;
  ParamBlock params;
  uint16_t inbr = 0;  // INbrComposant
  std::vector<StandInComponent> plan;
  int stopAtSafePoint = -1;
};

// Modules the table may name besides the stand-in: loaded kit variants that
// lack an entry.
struct ModuleHandles {
  HMODULE standIn;
  HMODULE noRInCompo;
  HMODULE noInitParCompo;
};

void MakeRandomCircuit(SeededRng& rng, const ModuleHandles& modules, RandomCircuit* c);
