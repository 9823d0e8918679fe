// Not built yet: the run passes through.
#include "instrument/engine_phases.h"

PhaseEnd NumberNodes(RunState&, RunPort&) { return PhaseEnd::kGoOn; }
