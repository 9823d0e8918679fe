// Not built yet: the run passes through.
#include "instrument/engine_phases.h"

PhaseEnd RunTimeLoop(RunState&, RunPort&) { return PhaseEnd::kGoOn; }
