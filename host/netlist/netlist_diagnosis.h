// The host's own reading of the circuit of one thermometer, in SPICE terms,
// for a run that did not end by time: what the engine's circuit checks
// refuse, in the order the engine checks it (the element a thermometer
// measures, the ground, pins with nothing else on their node), then what
// leaves the circuit equations without a solution.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/netlist/netlist.h"

// One finding per line; empty when the netlist shows none.
std::vector<std::string> DiagnoseCircuit(const Netlist& net, size_t thermometer);
