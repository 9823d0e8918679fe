/*
 * Builds circuits whose node and branch numbers can be worked out by hand. The ground point goes
 * in first, as element 0, and components are then appended in loop order, so an element's index
 * follows from the loop counter. A pin holds one link, so a later Link on the same pin replaces
 * the earlier one.
 */
#include "tests/engine/numbering/circuit_shapes.h"

ReducedCircuit SeriesChain(int branches, int shortedAfter) {
  ReducedCircuit c;
  const int g = c.Ground(0);
  int previous = -1;
  for (int b = 0; b < branches; ++b) {
    const int k = c.Add(kTestKind, static_cast<uint16_t>(b + 1), 2, b + 1);
    if (previous < 0) {
      c.Link(k, 0, g, 0);
    } else {
      c.Wire(previous, 1, k, 0);
    }
    previous = k;
    // Shares b + 1 with the branch, which is what brings it into the circuit, since no other
    // element links to it. In a longer chain, shortedAfter 4 makes it element 6 on node 6, just
    // after node 5 on the branch's pin 1.
    if (b == shortedAfter) {
      const int d = c.Add(kShortKind, 1, 2, b + 1);
      c.Wire(d, 0, d, 1);
    }
  }
  // Needs at least one branch, as previous would still be -1 here.
  c.Link(previous, 1, g, 0);
  if (shortedAfter >= 0) c.Add(kShortKind, 2, 2, branches + 1);
  c.thermometer = 1;
  return c;
}

ReducedCircuit DeepChain(int elements) {
  ReducedCircuit c;
  const int g = c.Ground(0);
  int branch = -1;  // the last branch added
  for (int k = 1; k < elements; ++k) {
    const uint16_t rank = static_cast<uint16_t>(k);
    if (k % 2 == 1) {
      // With 6 elements, 1, 3 and 5 are branches, and 2 and 4 sit on nodes 1 and 2.
      const int b = c.Add(kTestKind, rank, 2, k);
      if (branch < 0) {
        c.Link(b, 0, g, 0);
      } else {
        c.Link(b, 0, k - 1, 1);  // the node of the component before
      }
      c.Link(b, 1, g, 0);  // replaced when a component follows
      branch = b;
    } else {
      const int s = c.Add(kShortKind, rank, 2, k);
      c.Link(branch, 1, s, 0);
      c.Link(s, 0, branch, 1);
      c.Link(s, 1, branch, 1);
    }
  }
  c.thermometer = 1;
  return c;
}

ReducedCircuit WideFan(int elements, bool oneIdentity) {
  ReducedCircuit c;
  const int g = c.Ground(0);
  const int hub = c.Add(kTestKind, 1, 2, 1);
  c.Link(hub, 0, g, 0);
  c.Link(hub, 1, g, 0);  // replaced below when the fan has a blade
  for (int k = 2; k < elements; ++k) {
    const int f = c.Add(kTestKind, static_cast<uint16_t>(oneIdentity ? 2 : k), 2, k);
    // An even k runs from ground to hub and is a branch; an odd k has both pins on the hub. With 6
    // elements, 1, 2 and 4 are branches.
    c.Link(f, 0, k % 2 == 0 ? g : hub, k % 2 == 0 ? 0 : 1);
    c.Link(f, 1, hub, 1);
    if (k == 2) c.Link(hub, 1, f, 1);
  }
  c.thermometer = 1;
  return c;
}
