// The checks that need the whole netlist: every thermometer's element, the
// run's end, and the entries that the last of several cards sets.
#include <cstdio>
#include <string>

#include "sim/netlist/netlist_reader.h"
#include "sim/branch_law.h"

namespace {

// Words for the warning about a thermometer on something other than a resistor; D falls to the
// default.
const char* KindName(char letter) {
  switch (letter) {
    case 'R': return "a resistor";
    case 'V': return "a voltage source";
    case 'I': return "a current source";
    case 'C': return "a capacitor";
    default: return "a diode";
  }
}

std::string Seconds(double s) {
  char b[64];
  std::snprintf(b, sizeof b, "%g s", s);
  return b;
}

// "line 2", "line 2 of parts.inc".
std::string Where(const std::string& file, int line) {
  std::string at = AtLine(file, line);
  at.resize(at.size() - 2);
  return at;
}

// "line 4: " of the last card that set entry `index`, "" if none did.
std::string ParamAt(const Netlist& net, int index) {
  std::string at;
  // Runs to the end so that the place named belongs to the card whose value Param returns, the
  // last one.
  for (size_t k = 0; k < net.params.size() && k < net.paramAt.size(); ++k)
    if (net.params[k].first == index) at = net.paramAt[k] + ": ";
  return at;
}

// Returns "" when the thermometer is sound. It also fills in t.targetRecord, so it must run after
// the unnumbered elements have their ranks, which Record() includes.
std::string ThermometerFault(const Netlist& net, NetThermometer& t) {
  const std::string at = AtLine(t.file, t.line);
  const NetElement* e = net.Find(t.target);
  if (!e) return at + "no element " + t.target + " to measure";
  t.targetRecord = e->Record();
  // Compares the whole name, while the loop below compares type and rank. The two differ for an
  // element such as "Rload", whose rank was given to it: a thermometer can clash with its number
  // without sharing its name.
  if (net.Find(t.name)) return at + t.name + " is already an element";
  // A thermometer's element is found by type name and number.
  for (const NetElement& o : net.elements)
    if (NameKey(o.type) == NameKey(t.type) && o.rank == t.rank)
      return at + t.name + " and " + o.name + " (" + Where(o.file, o.line) + ") have the same type name and number: the schematic could not tell them apart";
  return "";
}

// A run must end, and show at least one display step before it does.
std::string TimeFault(const NetReader& rd) {
  const Netlist& net = rd.r.net;
  const std::string stepAt = ParamAt(net, param::kDisplaySpan);
  // Entry 1 spans thirty display steps, so .step 0.5 is stored as 15 and comes back as 0.5 s. With
  // no card the default 3.0 gives 0.1 s.
  const double step = net.Param(param::kDisplaySpan, 3.0) / 30;
  // .step and .tran refuse such a step themselves, but .param 1 0 reaches the entry without that
  // check.
  if (!stepAt.empty() && !(step > 0)) return stepAt + "the display step (entry 1) must be above 0";
  const auto end = rd.once.find("end time");
  // An end time is required only of a netlist to be run. Without one there is nothing to compare
  // the step with, so the remaining checks are passed over.
  if (end == rd.once.end())
    return rd.toRun ? "no end time: give one with .tran <step> <end> or .tend <seconds>" : "";
  // Blames the card that set the step, or the end-time card when the step is the default.
  const std::string at = stepAt.empty() ? end->second.second + ": " : stepAt;
  if (step < 1e-6) return at + "the display step, " + Seconds(step) + ", is below 1 us, the window's finest time";
  // With .tend 0.05 and no step card, the default 0.1 s is longer than the run, so the netlist is
  // refused and the message says the step is the default. When a step card is blamed instead, the
  // end-time card is added in brackets.
  if (step > net.endTime)
    return at + "the display step, " + Seconds(step) + (stepAt.empty() ? " (the default)" : "") +
           ", is longer than the end time, " + Seconds(net.endTime) +
           (at == end->second.second + ": " ? "" : " (" + end->second.second + ")");
  return "";
}

// Entries no run can mean anything with, whichever card set them.
std::string ParamFault(const Netlist& net) {
  // Each check here applies only if a card set the entry, so the defaults passed to Param never
  // cause a fault. The negated comparisons also refuse a NaN, which would slip past a plain "less
  // than".
  const double ambient = net.Param(param::kAmbient, 20);
  if (const std::string at = ParamAt(net, param::kAmbient); !at.empty() && !(ambient >= -273.15)) {
    char b[64];
    std::snprintf(b, sizeof b, "%g", ambient);
    return at + "the ambient, " + b + " C, is below absolute zero, -273.15 C";
  }
  if (const std::string at = ParamAt(net, param::kNewtonMax); !at.empty() && !(net.Param(param::kNewtonMax, 20) >= 1))
    return at + "the Newton iterations per sub-step (.newton, entry 3) must be 1 or more";
  if (const std::string at = ParamAt(net, param::kSubStepMax); !at.empty() && !(net.Param(param::kSubStepMax, 64) >= 1))
    return at + "the sub-steps per display step (.substeps, entry 4) must be 1 or more";
  if (const std::string at = ParamAt(net, param::kPrecision); !at.empty() && !(net.Param(param::kPrecision, 1e-9) > 0))
    return at + "the Newton tolerance (.tol, entry 5) must be above 0";
  return "";
}

void Warn(NetlistRead& r) {
  Netlist& net = r.net;
  // ParamLine gives 0 when no card set the entry, which skips the warning. The value must be
  // exactly 2, as .linear sets it; .param can set it too.
  if (const int at = net.ParamLine(param::kSolver); at && net.Param(param::kSolver, 0) == 2.0)
    r.warnings.push_back(ParamAt(net, param::kSolver) +
                         "the linear solution computes no temperatures: every thermometer shows the "
                         "ambient throughout, and no reading is recorded");
  if (const int at = net.ParamLine(param::kJournal); at) {
    const double j = net.Param(param::kJournal, 1);
    if (j != 0 && j != 1) r.warnings.push_back(ParamAt(net, param::kJournal) + "the journal is on only at exactly 1: it is off");
  }
  for (const NetThermometer& t : net.thermometers) {
    // Find cannot return null here: CheckWhole has already refused a thermometer whose element is
    // missing.
    const NetElement& e = *net.Find(t.target);
    const std::string at = AtLine(t.file, t.line);
    if (e.letter != 'R')
      r.warnings.push_back(at + t.name + " measures " + e.name + ", " + KindName(e.letter) +
                           ", which does not heat: " + t.name + " shows the ambient");
    else if (!(e.values[ref::value::kRth] > 0))
      r.warnings.push_back(at + t.name + " measures " + e.name + ", which has no rth= and so does not heat: " +
                           t.name + " shows the ambient");
  }
}

}  // namespace

// Stops at the first fault, in the order thermometers, single entries, times. Warn runs last, so
// only a netlist that passed gets its warnings.
void CheckWhole(NetReader& rd) {
  NetlistRead& r = rd.r;
  Netlist& net = r.net;
  if (net.thermometers.empty()) {
    r.error = "no .thermometer card";
    return;
  }
  for (NetThermometer& t : net.thermometers)
    if (std::string fault = ThermometerFault(net, t); !fault.empty()) {
      r.error = fault;
      return;
    }
  if (std::string fault = ParamFault(net); !fault.empty()) {
    r.error = fault;
    return;
  }
  if (std::string fault = TimeFault(rd); !fault.empty()) {
    r.error = fault;
    return;
  }
  // Copied after the loop above, so that the copy carries the targetRecord filled in there.
  net.thermometer = net.thermometers.front();
  Warn(r);
}
