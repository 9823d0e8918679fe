// The run parameters taken from the host's parameter block, read through its
// variable at each call so that the host may change them while a run goes on.
// [measuring thread]
#pragma once

#include "engine/run_state.h"

// Entries 0, 3 and 9 into the instance record, and the run's journal switch:
// at the start of a run and again at every display step.
void ReadStepParameters(RunState& run);
// Entry 1 (the display span, taken once per run), then the step parameters.
void ReadStartParameters(RunState& run);
