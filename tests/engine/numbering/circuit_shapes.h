// Reduced circuits of known shape, from the worked example (SeriesChain(2))
// to the large cases and the benchmark. Each is a valid circuit of exactly
// the given size.
#pragma once

#include "tests/support/reduced_circuit.h"

inline constexpr uint32_t kShortKind = kTestKind + 1;

// A ground point and `branches` two-pin components in one loop through the
// ground: element i + 1 runs from node i to node i + 1, the last one back
// to node 0. With `shortedAfter` >= 0, a component with both pins on a node
// of its own follows element `shortedAfter` in the same schematic component,
// and a component that nothing links to ends the array.
ReducedCircuit SeriesChain(int branches, int shortedAfter = -1);

// Deep: a chain through `elements` components where every second one is a
// branch and every other one sits with both pins on the node it follows.
// Marking walks it end to end; half as many nodes as elements.
ReducedCircuit DeepChain(int elements);

// Wide: `elements` components on two nodes, every pin on the ground node
// or on one hub node; every second one is a branch between them. With
// `oneIdentity`, all the blades share one kind and rank, so that the hub's
// link names every one of them.
ReducedCircuit WideFan(int elements, bool oneIdentity = false);
