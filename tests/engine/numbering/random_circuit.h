// Random reduced arrays for the differential test: collisions of kind and
// rank, one- and two-pin components, links either way, dangling and self
// links, several grounds, dependent links, parts outside the circuit, nodes
// to drop, and now and then a record that a module should not have left.
#pragma once

#include <cstdint>

#include "tests/support/seeded_rng.h"
#include "tests/support/reduced_circuit.h"

struct RandomCase {
  ReducedCircuit circuit;
  int64_t prLength = 0;  // what PR is given; usually circuit.parts.size()
};

RandomCase MakeRandomCase(uint64_t seed);
