// A small text description of a circuit for the demo host and for tests;
// the line format is documented in examples/divider.circuit.
#pragma once

#include <string>

#include "host/kit/scenario.h"

struct CircuitFile {
  Scenario scenario;        // parts, wires, thermometer, params, kernel temperature
  std::wstring endTime;     // "endtime" line, empty when absent
  std::string error;        // "line N: ..." when the text could not be read
};

CircuitFile ParseCircuit(const std::string& text);
CircuitFile ReadCircuitFile(const std::wstring& path);
