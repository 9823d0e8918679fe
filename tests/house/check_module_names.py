#!/usr/bin/env python3
"""Fails where module/ names a type of the window or the run.

    check_module_names.py ROOT      checks module/ under ROOT
    check_module_names.py --self    checks that a planted use is caught

What every floor shares knows of no window and no run. The one exception is
the instance record, whose layout the host pins: it holds a pointer to its
window and to its last run, so module/ may declare such a type without its
body and hold a pointer to it as a field, and do nothing else with it.
"""
import os
import re
import sys

import house_check

ABOVE = ("window", "run")  # the floors whose types module/ must not name
SOURCE = (".h", ".hpp", ".cpp", ".cc")
DEFINED = re.compile(r"^\s*(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]", re.M)
COMMENT = re.compile(r"//.*?$|/\*.*?\*/", re.M | re.S)
STRING = re.compile(r'L?"(?:\\.|[^"\\])*"')


def sources(root, folder):
    top = os.path.join(root, folder)
    for here, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE):
                full = os.path.join(here, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def types_above(root):
    """Type name -> the file of window/ or run/ that gives it a body."""
    found = {}
    for folder in ABOVE:
        for rel, full in sources(root, folder):
            with open(full, encoding="utf-8", errors="replace") as f:
                for m in DEFINED.finditer(f.read()):
                    found.setdefault(m.group(1), rel)
    return found


def allowed(line, name):
    """A declaration without body, or a pointer field of a record."""
    n = re.escape(name)
    return bool(re.fullmatch(rf"\s*(?:class|struct)\s+{n}\s*;\s*", line) or
                re.fullmatch(rf"\s*{n}\s*\*\s*\w+\s*;\s*", line))


def faults(root):
    names = types_above(root)
    if not names:
        return []
    word = re.compile(r"\b(" + "|".join(map(re.escape, sorted(names))) + r")\b")
    found = []
    for rel, full in sources(root, "module"):
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        # Comments and strings keep their line breaks so that lines still count.
        code = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
        code = STRING.sub('""', code)
        for number, line in enumerate(code.split("\n"), 1):
            for m in word.finditer(line):
                if not allowed(line, m.group(1)):
                    found.append(f"{rel}:{number}: names {m.group(1)} "
                                 f"({names[m.group(1)]}): {line.strip()}")
    return found


def self_test():
    plants = {
        "window/thermo_window.h": "struct TThermo : Form {\n  int x;\n};\n",
        "run/run_control.h": "class RunControl {\n};\n",
        "module/host_records.h": ("struct TThermo;\nclass RunControl;\nstruct TVarDll {\n"
                                  "  TThermo* PThermo;  // RunControl is named in a comment\n"
                                  "  RunControl* Last;\n};\n"),
        "module/bad.h": ("struct TThermo;\nvoid Show(TThermo& w);\n"
                         "inline int Bar(const TThermo* w) { return 0; }\n"),
        "module/bad.cpp": '#include "run/run_control.h"\nRunControl control;\n'
                          'const char* t = "TThermo";\n',
    }
    want = ["module/bad.cpp:2: names RunControl", "module/bad.h:2: names TThermo",
            "module/bad.h:3: names TThermo"]
    return house_check.self_test(plants, faults, want)


def main(argv):
    return house_check.main(argv, __doc__, faults, self_test,
                            "{n} place(s) where module/ names a window or run type",
                            "module/ names no window or run type beyond the record's pointers")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
