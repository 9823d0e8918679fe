// Random reduced arrays for the differential test: collisions of kind and
// rank, one- and two-pin components, links either way, dangling and self
// links, several grounds, dependent links, parts outside the circuit, nodes
// to drop, and now and then a record that a module should not have left.
#pragma once

#include <cstdint>

#include "tests/support/reduced_circuit.h"

// A small generator of our own, so that a seed replays the same case with
// any standard library.
class CaseRng {
 public:
  explicit CaseRng(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // True `percent` times out of a hundred (tenths allowed: 0.5).
  bool Chance(double percent) { return Below(100000) < static_cast<int>(percent * 1000); }

 private:
  uint64_t s_;
};

struct RandomCase {
  ReducedCircuit circuit;
  int64_t prLength = 0;  // what PR is given; usually circuit.parts.size()
};

RandomCase MakeRandomCase(uint64_t seed);
