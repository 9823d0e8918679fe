// The last step of node numbering: nodes that no branch touches are dropped
// and the numbers above them move down.
#pragma once

#include <cstdint>

#include "engine/run_state.h"

// [measuring thread] Over Gest and PR elements 0 to `last`, after the
// branches are marked; lowers TVarDll.l by the number of dropped nodes.
void DropUntouchedNodes(RunState& run, int32_t last);
