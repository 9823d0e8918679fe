// Circuit reduction written as literally as it reads: every search a linear
// scan from index 0, PR resized exactly at every reservation. Kept in the
// tests only, as the reference the product's phase is compared with.
#pragma once

#include "engine/engine_phases.h"

PhaseEnd OracleReduceCircuit(RunState& run, RunPort& port);
