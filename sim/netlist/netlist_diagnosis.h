// The host's own reading of the circuit of one thermometer, in SPICE terms,
// for a run that did not end by time: what the engine's circuit checks
// refuse, in the order the engine checks it (the element a thermometer
// measures, the ground, pins with nothing else on their node), then what
// leaves the circuit equations without a solution.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sim/netlist/netlist.h"

// One finding per line; empty when the netlist shows none.
std::vector<std::string> DiagnoseCircuit(const Netlist& net, size_t thermometer);

// Each element that no thermometer's circuit reaches, with its line and the
// nodes where nothing else connects: no run computes it.
std::vector<std::string> FloatingParts(const Netlist& net);

struct TimedReading {
  double time = 0, celsius = 0;
};

// For a run that ended in the kernel ("CalCompo error5-...", "Number of
// points reached") with nothing wrong in how the netlist is connected: what
// in the netlist most likely ended it (a Newton count or a sub-step limit
// too small, a resistance that its negative alpha drives to zero). Uses the
// thermometer's readings and the window's time `stoppedAt`.
std::vector<std::string> DiagnoseKernelEnd(const Netlist& net, size_t thermometer,
                                           const std::vector<TimedReading>& readings,
                                           const std::string& stoppedAt);
