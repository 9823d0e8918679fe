#!/usr/bin/env python3
"""Writes the netlists of the scale tests and benchmarks with
scripts/scale_netlist.py and runs ngspice on those compared or costed, two
at a time. Usage: scale_oracle.py <source root> <output folder>"""
import concurrent.futures
import os
import subprocess
import sys

# name: shape, resistors, display step, end time. Three display steps are
# enough to measure a display step; ngspice spends about 1 s per time point
# on 10,000 of them.
NETLISTS = {
    "mesh1000": ("mesh", 1000, 0.2, 0.65), "mesh4000": ("mesh", 4000, 0.2, 0.65),
    "mesh10000": ("mesh", 10000, 0.2, 0.65), "ladder1000": ("ladder", 1000, 0.2, 0.65),
    "ladder4000": ("ladder", 4000, 0.2, 0.65), "ladder10000": ("ladder", 10000, 0.2, 0.65),
    "mesh1000long": ("mesh", 1000, 1, 10.5),
}
# The longest first: two at a time.
WITH_NGSPICE = ["mesh10000", "ladder10000", "mesh1000long", "mesh1000", "ladder1000"]


def main():
    root, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    for name, (shape, n, step, tend) in NETLISTS.items():
        subprocess.run([sys.executable, os.path.join(root, "scripts", "scale_netlist.py"), shape,
                        str(n), os.path.join(out, name + ".cir"), "--step", str(step),
                        "--tend", str(tend)], check=True)
    oracle = os.path.join(root, "tests", "reference", "ngspice_oracle.py")

    def run(name):
        subprocess.run([sys.executable, oracle, "--transient-only", "--cost", "--large",
                        os.path.join(out, name + ".cir"), out], check=True, capture_output=True)
        return name

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for name in pool.map(run, WITH_NGSPICE):
            print("ngspice done:", name)


if __name__ == "__main__":
    main()
