"""What the house checks share: a self-test on a planted tree, and the
command line (ROOT to check a tree, --self to check the check)."""
import os
import tempfile


def self_test(plants, faults, want):
    """Runs `faults` over a tree of `plants` (path -> text); passes when it
    finds exactly the faults that start with the texts in `want`."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in plants.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        got = faults(root)
    ok = len(got) == len(want) and all(any(g.startswith(w) for g in got) for w in want)
    for g in got:
        print("caught:", g)
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def main(argv, doc, faults, self_check, counted, clean):
    """`counted` says what n faults are ("{n} ..."), `clean` what a tree without any is."""
    if argv[1:] == ["--self"]:
        return self_check()
    if len(argv) != 2:
        print(doc)
        return 2
    found = faults(argv[1])
    for f in found:
        print(f)
    if found:
        print(counted.format(n=len(found)))
        return 1
    print(clean)
    return 0
