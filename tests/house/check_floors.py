#!/usr/bin/env python3
"""Fails on an include that runs from a floor of the module up to a higher one.

    check_floors.py ROOT      checks the module's folders under ROOT
    check_floors.py --self    checks that a planted upward include is caught

The floors, from the top: the face, the window, the run, the four phases side
by side, what the phases share, what every floor shares, the form library and
the base checks. A folder includes only folders on lower floors and its own;
a phase includes no other phase; the module includes nothing of sim/, host/ or
tests/. Every source folder of the module must stand on a floor, so that a new
one is placed here before it is used.
"""
import os
import re
import sys

import house_check

# Folder -> floor, highest first. The phases share a floor: beside each other.
FLOORS = {
    "plugin": 8,
    "window": 7,
    "run": 6,
    "engine/reduction": 5,
    "engine/numbering": 5,
    "engine/setup": 5,
    "engine/loop": 5,
    "engine": 4,
    "module": 3,
    "forms": 2,
    "base": 1,
}
# Folders of the tree that are not the module's; nothing of the module may
# include them.
OUTSIDE = ("sim", "host", "tests", "build", "examples", "scripts", "cmake", "resources")
SOURCE = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def room(path):
    """The floor's folder a path (relative, with '/') stands in, or None.

    Its own folder only: a new subfolder does not stand on its parent's floor.
    """
    folder = path.rpartition("/")[0]
    return folder if folder in FLOORS else None


def faults(root):
    found = []
    for top in sorted(os.listdir(root)):
        full = os.path.join(root, top)
        if not os.path.isdir(full) or top.startswith(".") or top in OUTSIDE:
            continue
        for folder, dirs, files in os.walk(full):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                here = room(rel)
                if here is None:
                    found.append(f"{rel}: folder stands on no floor (add it to {__file__})")
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    target = m.group(1)
                    line = text.count("\n", 0, m.start()) + 1
                    if "/" not in target:
                        continue  # beside the file itself
                    if target.split("/")[0] in OUTSIDE:
                        found.append(f"{rel}:{line}: includes \"{target}\", outside the module")
                        continue
                    there = room(target)
                    if there is None or there == here:
                        continue
                    if FLOORS[there] >= FLOORS[here]:
                        way = "beside it" if FLOORS[there] == FLOORS[here] else "above it"
                        found.append(f"{rel}:{line}: includes \"{target}\", "
                                     f"{there}/ stands {way} ({here}/ on floor {FLOORS[here]}, "
                                     f"{there}/ on floor {FLOORS[there]})")
    return found


def self_test():
    """A tree with one arrow of each kind the check must catch, and one it must pass."""
    plants = {
        "module/texts.h": '#include "window/thermo_window.h"\n',         # up
        "engine/loop/step.cpp": '#include "engine/setup/entries.h"\n',   # beside
        "engine/run_state.h": '#include "host/kinds.h"\n',           # outside
        "run/cal.cpp": '#include "engine/engine_phases.h"\n#include "module/texts.h"\n',  # fine
        "engine/extra/x.cpp": "",                                         # unplaced
    }
    want = ["module/texts.h:1:", "engine/loop/step.cpp:1:", "engine/run_state.h:1:",
            "engine/extra/x.cpp: folder stands on no floor"]
    return house_check.self_test(plants, faults, want)


def main(argv):
    return house_check.main(argv, __doc__, faults, self_test,
                            "{n} include(s) against the floors",
                            "every include runs down or stays in its folder")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
