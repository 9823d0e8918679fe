#!/usr/bin/env python3
"""Writes a netlist of N self-heating resistors in a mesh or a ladder, fed by
a voltage source and a current source, with the thermometer on the resistor
next to the voltage source (the one that heats most). The format is the one
told at the top of examples/heater.cir.

  mesh    a square grid of nodes, a resistor on every edge, the source
          across it from one corner to the opposite one (the ground)
  ladder  a series resistor and a shunt resistor to the ground per rung

Usage: scale_netlist.py mesh|ladder N out.cir [--step s] [--tend s]"""
import argparse


def resistor(k, a, b):
    # Values vary from one resistor to the next, so that no two heat alike.
    r0 = 10.0 * (1 + (k % 5) / 10.0)
    rth = 20 + k % 10
    return "R%d %s %s %g alpha=0.0039 rth=%g cth=0.1" % (k, a, b, r0, rth)


def mesh(n):
    # The largest square grid with at most n edges; the resistors left over
    # go in parallel with the first edges, so that no node hangs loose.
    side = 2
    while 2 * (side + 1) * side <= n:
        side += 1
    node = lambda r, c: "0" if (r, c) == (side - 1, side - 1) else "m%d_%d" % (r, c)
    edges = [((r, c), (r2, c2)) for r in range(side) for c in range(side)
             for (r2, c2) in ((r, c + 1), (r + 1, c)) if r2 < side and c2 < side]
    lines = []
    for k in range(1, n + 1):
        a, b = edges[(k - 1) % len(edges)]
        lines.append(resistor(k, node(*a), node(*b)))
    centre = node(side // 2, side // 2)
    return ["V1 %s 0 50" % node(0, 0), "I1 0 %s 0.2" % centre] + lines


def ladder(n):
    # A series and a shunt resistor per rung; an odd one out is a second
    # shunt on the last rung.
    lines, rungs = [], max(1, n // 2)
    for k in range(1, n + 1):
        rung = min((k + 1) // 2, rungs)
        if k % 2 == 1 and k < 2 * rungs:
            lines.append(resistor(k, "l%d" % (rung - 1), "l%d" % rung))
        else:
            lines.append(resistor(k, "l%d" % rung, "0"))
    return ["V1 l0 0 50", "I1 0 l%d 0.05" % max(1, rungs // 2)] + lines


def main():
    p = argparse.ArgumentParser(description="netlists of many self-heating resistors")
    p.add_argument("shape", choices=["mesh", "ladder"])
    p.add_argument("resistors", type=int)
    p.add_argument("out")
    p.add_argument("--step", type=float, default=1.0, help="display step, s")
    p.add_argument("--tend", type=float, default=3.0, help="end time, s")
    a = p.parse_args()
    # Below a grid of 3 x 3 nodes the centre is the ground corner.
    if a.shape == "mesh" and a.resistors < 12:
        p.error("a mesh needs at least 12 resistors")
    body = (mesh if a.shape == "mesh" else ladder)(a.resistors)
    with open(a.out, "w") as f:
        f.write("* %d self-heating resistors in a %s, written by scripts/scale_netlist.py\n"
                % (a.resistors, a.shape))
        f.write("\n".join(body) + "\n")
        f.write(".thermometer TH1 R1\n.step %g\n.tend %g\n.end\n" % (a.step, a.tend))


if __name__ == "__main__":
    main()
