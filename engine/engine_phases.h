// The four phases of a run, in the order Execute performs them. Each works
// on the run's state and reaches its thread only through the port.
#pragma once

#include <string>
#include <utility>

#include "engine/run_port.h"
#include "engine/run_state.h"

enum class PhaseEnd {
  kGoOn,         // the next phase follows
  kWithMessage,  // s1 holds the message; FinMesure ends the run
  kQuietly,      // the run ends without a message
};

// Puts `message` into s1 for FinMesure, which ends the run with it.
inline PhaseEnd EndWithMessage(RunState& run, std::wstring message) {
  run.s1 = std::move(message);
  return PhaseEnd::kWithMessage;
}

PhaseEnd ReduceCircuit(RunState& run, RunPort& port);  // circuit_reduction.cpp
PhaseEnd NumberNodes(RunState& run, RunPort& port);    // node_numbering.cpp
PhaseEnd SetUpSolver(RunState& run, RunPort& port);    // solver_setup.cpp
PhaseEnd RunTimeLoop(RunState& run, RunPort& port);    // time_loop.cpp
