// The oracle: node numbering written as literally as its rules read, with
// linear scans from index 0 and recursive walks. Tests only, to compare the
// phase against. Quadratic, and as deep as the circuit: run large cases on a
// thread with a big stack. It must stay below 9,999 nodes, where it would
// take node 9999 for an unnumbered pin and walk forever.
#pragma once

#include "engine/engine_phases.h"
#include "engine/run_state.h"

PhaseEnd LiteralNumberNodes(RunState& run);

// The same without the dropping of nodes, to tell whether a case had any.
PhaseEnd LiteralNumberNodesKeepingNodes(RunState& run);
