// The parts of the time loop, each in its own file; RunTimeLoop (time_loop.cpp)
// strings them together display step by display step. [measuring thread]
#pragma once

#include <cstdint>

#include "engine/engine_phases.h"
#include "engine/peer_entries.h"

namespace time_loop {

// Parameter entry `index` of the host's block, read through its variable now.
double Param(const TVarDll& record, int index);

// Ends the run after a wait for the kernel's lock that failed outright: no
// kernel computed this step, so nothing of it may be shown. Quiet when a stop
// was requested meanwhile.
PhaseEnd LockFailed(RunState& run, RunPort& port);

// block_fill.cpp: BlkPar before a Newton (iteration `n`) or a CalCirLin call.
void FillBlockForNewton(RunState& run, RunPort& port, int32_t n);
void FillBlockForLinear(RunState& run, RunPort& port);

// step_arrays.cpp: TV, TP, Ai and TP2 into and out of their saved copies.
void SaveStep(RunState& run);
void RestoreStep(RunState& run);

// linear_step.cpp, newton_step.cpp: one display step's computation.
PhaseEnd LinearStep(RunState& run, RunPort& port);
PhaseEnd NewtonStep(RunState& run, RunPort& port);

// func_compo_pass.cpp: FuncCompo with operation `op` for every branch.
PhaseEnd FuncCompoPass(RunState& run, RunPort& port, uint16_t op, FuncCompoFn funcCompo);

// loop_display.cpp: the reading to the window, then the time advances.
PhaseEnd ShowDisplayStep(RunState& run, RunPort& port);

}  // namespace time_loop
