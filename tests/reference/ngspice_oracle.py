#!/usr/bin/env python3
"""Runs ngspice on the examples: the oracle that the reference kernel is
compared with. For each netlist with a ground it writes, into the output
folder,
  <name>.op      "v(<node>) value" and "i(<element>) value" at the operating
                 point, resistances taken at the ambient temperature;
  <name>.tran    "time temperature" of the thermometer's element, from the
                 coupled electro-thermal circuit (a behavioural resistor whose
                 value follows its thermal node);
  <name>.analog  for a resistor with alpha = 0: the same from the thermal
                 analogue alone (the dissipated power as a current source into
                 Rth in parallel with Cth).
  <name>.cost    for --cost: ngspice's own time per transient time point,
                 "seconds_per_point <s> points <n> seconds <s>"
Usage: ngspice_oracle.py [--transient-only] [--cost] [--large] [--fine] <netlist>... <output folder>
--transient-only skips the operating point; --large loosens the transient's
tolerances to reltol 1e-6, abstol 1e-12, vntol 1e-9 and its largest step to a
tenth of the display step, still far below what the comparisons tell apart:
at 1e-7 ngspice iterates 37 times per time point on a mesh of 1,000 heating
resistors."""
import os
import re
import subprocess
import sys

SCALE = {"t": 1e12, "g": 1e9, "k": 1e3, "m": 1e-3, "u": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}


def value(word):
    m = re.match(r"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)(meg|[tgkmunpf])?[a-z]*$", word.lower())
    if not m:
        raise ValueError(word)
    x = float(m.group(1))
    if m.group(2) == "meg":
        return x * 1e6
    return x * SCALE.get(m.group(2) or "", 1.0)


def read(path):
    net = {"elements": [], "ambient": 20.0, "step": None, "tend": None, "thermo": None,
           "thermos": []}
    for raw in open(path):
        line = raw.split(";")[0].split()
        if not line or line[0].startswith("*"):
            continue
        card = line[0].lower()
        if card == ".thermometer":
            if not net["thermo"]:
                net["thermo"] = line[2]
            net["thermos"].append((line[1], line[2]))
        elif card == ".ambient":
            net["ambient"] = value(line[1])
        elif card == ".step":
            net["step"] = value(line[1])
        elif card == ".tend":
            net["tend"] = value(line[1])
        elif card == ".param" and int(float(line[1])) == 0:
            net["ambient"] = value(line[2])
        elif card.startswith("."):
            continue
        else:
            opts = {}
            rest = line[3:]
            main = None
            if card[0] in "vi" and wave(line[3:]):
                # A wave goes to ngspice as written: it reads the same cards.
                net["elements"].append({"name": line[0], "kind": card[0], "n": [node(line[1]), node(line[2])],
                                        "value": None, "wave": " ".join(line[3:]), "opts": {}})
                continue
            if card[0] in "vi" and line[3].lower() == "dc":
                line = line[:3] + line[4:]
            if card[0] != "d":
                main = value(line[3])
                rest = line[4:]
            for o in rest:
                k, v = o.split("=")
                opts[k.lower()] = value(v)
            net["elements"].append({"name": line[0], "kind": card[0], "n": [node(line[1]), node(line[2])],
                                    "value": main, "opts": opts})
    return net


WAVES = ("pulse", "sin", "pwl")


def wave(words):
    return any(w.lower().split("(")[0] in WAVES for w in words)


def wave_fields(text):
    return [value(w) for w in re.split(r"[\s(),]+", text.split("=")[0]) if w and w.lower() not in WAVES
            and not w.lower() in ("r", "td", "dc")]


WAVE_SHARE = 100
# --fine: ngspice again at a tenth of that largest step, <name>.fine, the
# reference that the kernel's error estimate is held against (at the step
# above, ngspice's own error is up to ten times the kernel's on the first
# display steps of an RC).
FINER = 10


def finest_step(net):
    """The longest time step that still resolves every source's wave: a
    fiftieth of the display step, a hundredth of a sine's period, of a pulse's
    width and period and of a PWL segment: at a tenth of a pulse's width,
    ngspice at these tolerances is 0.4 % of the rise off a pulse train of ten
    periods a display step, and 0.04 % at a hundredth (against a fourth-order
    integration of the same heater at 2,000 steps a period)."""
    step, tend = net["step"], net["tend"]
    finest = step / 50
    for e in net["elements"]:
        text = e.get("wave")
        if not text:
            continue
        kind = next(k for k in WAVES if k in text.lower())
        f = wave_fields(text)
        if kind == "sin":
            freq = f[2] if len(f) > 2 and f[2] > 0 else 1 / tend
            finest = min(finest, 1 / freq / WAVE_SHARE)
        elif kind == "pulse":
            # ngspice stops on every corner: an edge is followed whatever its length.
            spans = [x if x > 0 else tend for x in (f[5:7] + [0, 0])[:2]]
            finest = min([finest] + [x / WAVE_SHARE for x in spans if x > 0])
        else:
            times = f[0::2]
            gaps = [b - a for a, b in zip(times, times[1:]) if b > a]
            finest = min([finest] + [g / WAVE_SHARE for g in gaps])
    return finest


def node(n):
    return "0" if n.lower() in ("0", "gnd") else n


def resistance_at(e, t):
    return e["value"] * (1 + e["opts"].get("alpha", 0.0) * (t - 20.0))


def element_lines(net, thermal):
    out, models, heated = [], [], []
    for e in net["elements"]:
        a, b = e["n"]
        k = e["kind"]
        if k == "r":
            rth = e["opts"].get("rth", 0.0)
            if thermal and rth > 0:
                t = "t_" + e["name"]
                heated.append(e)
                r = "(%r*(1+%r*(V(%s)-20)))" % (e["value"], e["opts"].get("alpha", 0.0), t)
                out.append("B%s %s %s I=V(%s,%s)/%s" % (e["name"], a, b, a, b, r))
                out.append("BP%s ta %s I=V(%s,%s)*V(%s,%s)/%s" % (e["name"], t, a, b, a, b, r))
                out.append("RTH%s %s ta %r" % (e["name"], t, rth))
                out.append("CTH%s %s ta %r ic=0" % (e["name"], t, e["opts"].get("cth", 0.0)))
            else:
                out.append("%s %s %s %r" % (e["name"], a, b, resistance_at(e, net["ambient"])))
        elif k in "vi" and e.get("wave"):
            out.append("%s %s %s %s" % (e["name"], a, b, e["wave"]))
        elif k in "vi":
            out.append("%s %s %s dc %r" % (e["name"], a, b, e["value"]))
        elif k == "c":
            out.append("%s %s %s %r" % (e["name"], a, b, e["value"]))
        elif k == "d":
            models.append(".model dm_%s D(IS=%r N=%r)" % (e["name"], e["opts"].get("is", 1e-14),
                                                           e["opts"].get("n", 1.0)))
            out.append("%s %s %s dm_%s" % (e["name"], a, b, e["name"]))
    if heated:
        out.append("VTA ta 0 dc %r" % net["ambient"])
    return out + models


OPTIONS = ".options temp=27 tnom=27 reltol=1e-9 abstol=1e-15 vntol=1e-12 gmin=1e-18 numdgt=15"
# Gear's second order: the trapezoidal rule rings on a current source into a
# resistor that heats fast, and ngspice then crawls through 300,000 steps.
TRAN_OPTIONS = OPTIONS.replace("reltol=1e-9", "reltol=1e-7") + " method=gear"


# A deck that hangs ends the oracle with its name, not by the test's timeout.
def ngspice(deck, work, timeout=60):
    with open(work, "w") as f:
        f.write(deck)
    r = subprocess.run(["ngspice", "-b", work], capture_output=True, text=True, timeout=timeout)
    return r.stdout + r.stderr


def operating_point(net, name, out):
    lines = element_lines(net, thermal=False)
    nodes = sorted({n for e in net["elements"] for n in e["n"] if n != "0"})
    probes = ["v(%s)" % n for n in nodes]
    currents = []
    for e in net["elements"]:
        k = e["kind"]
        if k == "v":
            currents.append((e["name"], "i(%s)" % e["name"]))
        elif k == "r":
            currents.append((e["name"], "@%s[i]" % e["name"].lower()))
        elif k == "d":
            currents.append((e["name"], "@%s[id]" % e["name"].lower()))
    deck = "* %s\n%s\n%s\n.control\nset numdgt=15\nop\nprint %s\nprint %s\n.endc\n.end\n" % (
        name, "\n".join(lines), OPTIONS, " ".join(probes), " ".join(c for _, c in currents))
    text = ngspice(deck, os.path.join(out, name + ".op.cir"))
    found = dict(re.findall(r"^(\S+)\s+=\s+([-+0-9.eE]+)\s*$", text, re.M))
    lower = {k.lower(): v for k, v in found.items()}
    rows = []
    for n in nodes:
        rows.append("v(%s) %s" % (n, lower["v(%s)" % n.lower()]))
    for e, c in currents:
        key = c.lower()
        if key not in lower and key.startswith("i("):
            key = e.lower() + "#branch"
        rows.append("i(%s) %s" % (e, lower[key]))
    for e in net["elements"]:
        if e["kind"] == "i" and e["value"] is not None:
            rows.append("i(%s) %r" % (e["name"], e["value"]))
        elif e["kind"] == "c":
            rows.append("i(%s) 0" % e["name"])
    with open(os.path.join(out, name + ".op"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return {r.split()[0]: float(r.split()[1]) for r in rows}


LARGE_OPTIONS = TRAN_OPTIONS.replace("reltol=1e-7 abstol=1e-15 vntol=1e-12",
                                     "reltol=1e-6 abstol=1e-12 vntol=1e-9")


def transient(net, name, out, lines, node, suffix, cost=False, large=False, fine=False):
    step, tend = net["step"], net["tend"]
    tmax = step / 10 if large else finest_step(net) / (FINER if fine else 1)
    deck = ("* %s\n%s\n%s\n.ic v(%s)=%r\n.control\nset numdgt=15\ntran %r %r 0 %r uic\n"
            "rusage trantime tranpoints\n"
            "linearize v(%s)\nwrdata %s v(%s)\n.endc\n.end\n") % (
        name, "\n".join(lines), LARGE_OPTIONS if large else TRAN_OPTIONS, node,
        net["ambient"], step, tend, tmax, node,
        os.path.join(out, name + suffix + ".raw"), node)
    log = ngspice(deck, os.path.join(out, name + suffix + ".cir"),
                  timeout=600 if large else 20 if fine else 60)
    if cost:
        seconds = re.search(r"Transient analysis time\s*=\s*([-+0-9.eE]+)", log)
        points = re.search(r"Transient timepoints\s*=\s*(\d+)", log)
        if not seconds or not points:
            raise RuntimeError("ngspice told no transient time for %s:\n%s" % (name, log))
        s, n = float(seconds.group(1)), int(points.group(1))
        with open(os.path.join(out, name + ".cost"), "w") as f:
            f.write("seconds_per_point %r points %d seconds %r\n" % (s / max(n, 1), n, s))
    raw = os.path.join(out, name + suffix + ".raw")
    if "simulation(s) aborted" in log:
        raise RuntimeError("ngspice gave up on %s:\n%s" % (name, log))
    if not os.path.exists(raw):
        raise RuntimeError("ngspice wrote no data for %s:\n%s" % (name, log))
    with open(raw) as f, open(os.path.join(out, name + suffix), "w") as o:
        for row in f:
            p = row.split()
            if len(p) >= 2:
                o.write("%s %s\n" % (p[0], p[1]))


def main():
    args = sys.argv[1:]
    transient_only = "--transient-only" in args
    cost = "--cost" in args
    large = "--large" in args
    fine = "--fine" in args
    *paths, out = [a for a in args if not a.startswith("--")]
    os.makedirs(out, exist_ok=True)
    for path in paths:
        net = read(path)
        name = os.path.splitext(os.path.basename(path))[0]
        if not any("0" in e["n"] for e in net["elements"]):
            continue  # no ground: no operating point to compare
        op = {} if transient_only else operating_point(net, name, out)
        target = next((e for e in net["elements"] if e["name"] == net["thermo"]), None)
        if not target or target["kind"] != "r" or not net["step"] or not net["tend"]:
            continue
        if target["opts"].get("rth", 0.0) <= 0:
            continue
        t = "t_" + target["name"]
        transient(net, name, out, element_lines(net, thermal=True), t, ".tran", cost, large)
        if fine:
            try:
                transient(net, name, out, element_lines(net, thermal=True), t, ".fine", fine=True)
            except subprocess.TimeoutExpired:
                # ngspice crawls on some current-source circuits at the finer
                # step: no .fine, and the comparison says so.
                print("no finer run of", name, "within the time-out")
        # Every further thermometer on a heating resistor: <name>_<thermometer>.tran.
        for thermo, element in net["thermos"][1:]:
            other = next((e for e in net["elements"] if e["name"] == element), None)
            if other and other["kind"] == "r" and other["opts"].get("rth", 0.0) > 0:
                transient(net, name + "_" + thermo, out, element_lines(net, thermal=True),
                          "t_" + other["name"], ".tran")
                if fine:
                    transient(net, name + "_" + thermo, out, element_lines(net, thermal=True),
                              "t_" + other["name"], ".fine", fine=True)
        steady = not any(e.get("wave") for e in net["elements"])
        if target["opts"].get("alpha", 0.0) == 0 and not transient_only and steady:
            a, b = target["n"]
            va = op.get("v(%s)" % a, 0.0) if a != "0" else 0.0
            vb = op.get("v(%s)" % b, 0.0) if b != "0" else 0.0
            p = (va - vb) * op["i(%s)" % target["name"]]
            analog = ["I1 0 t dc %r" % p, "R1 t ta %r" % target["opts"]["rth"],
                      "C1 t ta %r ic=0" % target["opts"].get("cth", 0.0), "VTA ta 0 dc %r" % net["ambient"]]
            transient(net, name, out, analog, "t", ".analog")
    print("oracle written to", out)


if __name__ == "__main__":
    main()
