#!/usr/bin/env python3
"""Fails on an include that crosses between the product, the main job, the
host stand-in and the tests the wrong way.

    check_rooms.py ROOT      checks the tree under ROOT
    check_rooms.py --self    checks that a planted include of each kind is caught

The rooms: the product (its floors, checked by check_floors.py), sim/ (the
main job a user runs: netlist reader, reference kernel and components, the
program), host/ (the host stand-in that the main job and the tests drive the
DLL through) and tests/ (the suites, the scriptable stand-ins, the test-only
helpers). The product includes none of sim/, host/ or tests/. sim/ and host/
include of the product only its binary contract: the records, the messages,
the export and entry signatures, the text and control identifiers and the
host's dynamic arrays with their checked access. host/ does not include sim/.
Nothing outside tests/ includes tests/.
"""
import os
import re
import sys

import house_check

PRODUCT = ("plugin", "window", "run", "engine", "module", "forms", "base")
# What a peer of the DLL may know of it.
CONTRACT = {
    "module/host_records.h",
    "module/engine_records.h",
    "module/host_messages.h",
    "module/text_ids.h",
    "module/dyn_array_header.h",
    "module/dyn_array.h",    # the host's array layout
    "module/host_array.h",   # its checked access
    "base/range_error.h",    # what a failed check raises
    "plugin/exports.h",
    "engine/peer_entries.h",
    "window/thermo_ids.h",
}
SOURCE = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def sources(root):
    for first in sorted(os.listdir(root)):
        full = os.path.join(root, first)
        if not os.path.isdir(full) or first.startswith(".") or first == "build":
            continue
        for folder, dirs, files in os.walk(full):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def why_not(here, there, target):
    if here in PRODUCT and there in ("sim", "host", "tests"):
        return "the product includes nothing outside itself"
    if here in ("sim", "host") and there in PRODUCT and target not in CONTRACT:
        return "outside the product, only its binary contract"
    if here == "host" and there == "sim":
        return "the host stand-in does not know the main job"
    if here != "tests" and there == "tests":
        return "only the tests include the tests' support"
    return None


def faults(root):
    found = []
    for rel in sources(root):
        here = rel.split("/")[0]
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            there = target.split("/")[0] if "/" in target else here
            why = why_not(here, there, target) if there != here else None
            if why:
                line = text.count("\n", 0, m.start()) + 1
                found.append(f"{rel}:{line}: includes \"{target}\": {why}")
    return found


def self_test():
    plants = {
        "run/cal.cpp": '#include "host/kinds.h"\n',                    # product -> host
        "sim/kernel/k.cpp": '#include "engine/run_state.h"\n',         # an inside
        "host/bench.cpp": '#include "sim/netlist/netlist.h"\n',        # host -> sim
        "sim/app/main.cpp": '#include "tests/support/seeded_rng.h"\n',  # -> tests
        "sim/netlist/ok.cpp": '#include "module/host_records.h"\n#include "host/bench.h"\n',
        "tests/e2e/ok.cpp": '#include "sim/netlist/netlist.h"\n#include "engine/run_state.h"\n',
    }
    want = ["run/cal.cpp:1:", "sim/kernel/k.cpp:1:", "host/bench.cpp:1:", "sim/app/main.cpp:1:"]
    return house_check.self_test(plants, faults, want)


def main(argv):
    return house_check.main(argv, __doc__, faults, self_test,
                            "{n} include(s) across the rooms the wrong way",
                            "every room includes only what it may")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
