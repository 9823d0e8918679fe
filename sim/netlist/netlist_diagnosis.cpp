/*
 * Rebuilds the circuit as a list of parts and the nodes they touch, walks it from a thermometer's
 * probe and words the findings as lines of text. Draw puts the elements first, then the
 * thermometers, then the ground point, so part k is element k and thermometer t is part
 * elements.size() + t; the functions below all index by that order. CircuitOf marks the parts one
 * probe reaches. DiagnoseCircuit and the resistor check of DiagnoseKernelEnd look only at marked
 * parts, while FloatingParts reports the elements that no walk has marked.
 */
#include "sim/netlist/netlist_diagnosis.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "module/host_records.h"

namespace {

// A schematic component as the host drew it: an element, a thermometer's
// probe or the ground point.
struct Part {
  std::string name;
  // Stays 0 for the ground point, which has no card.
  int line = 0;
  char letter = 0;  // R, V, I, C, D; 'T' for a probe, 'G' for the ground point
  // Keys from NodeKey; empty for a probe whose target was not found and for the ground point's
  // unused second slot.
  std::string node[2];
  int pins = 2;
  // -1 when nothing matches, and for parts that are not probes.
  int measures = -1;  // a probe: the element it finds by type name and number
};

std::string NodeKey(const std::string& node) { return IsGroundNode(node) ? "0" : node; }

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ", ") + w;
  return s;
}

std::string At(const Part& p) { return p.name + " (line " + std::to_string(p.line) + ")"; }

std::string Number(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// "<card> N (line L)", or the default when no card set it.
std::string CardAt(const Netlist& net, int index, const char* card, double fallback) {
  const int line = net.ParamLine(index);
  return line ? std::string(card) + " " + Number(net.Param(index, fallback)) + " (line " + std::to_string(line) + ")"
              : "the default " + std::string(card) + " " + Number(fallback);
}

struct Drawing {
  std::vector<Part> parts;
  // Because a part is listed for each pin, the size of a list is the number of connections on that
  // node, probes included.
  std::map<std::string, std::vector<int>> onNode;  // node -> parts, once per pin
};

Drawing Draw(const Netlist& net) {
  Drawing d;
  for (const NetElement& e : net.elements)
    d.parts.push_back({e.name, e.line, e.letter, {NodeKey(e.node[0]), NodeKey(e.node[1])}, 2, -1});
  for (const NetThermometer& t : net.thermometers) {
    Part p{t.name, t.line, 'T', {}, 2, -1};
    if (const NetElement* target = net.Find(t.target)) {
      p.node[0] = NodeKey(target->node[0]);
      p.node[1] = NodeKey(target->node[1]);
    }
    // The engine finds the element by the type name and the number of the
    // thermometer's text, the last match winning.
    std::string type;
    uint16_t rank = 0;
    // If the text does not split into a type and a number, measures stays -1 and DiagnoseCircuit
    // reports the probe as an unknown dependent.
    if (SplitName(t.targetRecord.empty() ? t.target : t.targetRecord, &type, &rank))
      for (size_t k = 0; k < net.elements.size(); ++k)
        if (net.elements[k].type == type && net.elements[k].rank == rank) p.measures = static_cast<int>(k);
    d.parts.push_back(p);
  }
  for (size_t k = 0; k < d.parts.size(); ++k)
    for (const std::string& n : d.parts[k].node)
      if (!n.empty()) d.onNode[n].push_back(static_cast<int>(k));
  // The ground point exists only when some part uses node 0. It is added last so that the element
  // and thermometer positions do not shift.
  if (d.onNode.count("0")) {
    d.parts.push_back({"GND0", 0, 'G', {"0", ""}, 1, -1});
    d.onNode["0"].push_back(static_cast<int>(d.parts.size() - 1));
  }
  return d;
}

// The parts the engine's walk reaches from the probe: along pin links, which
// join the pins of a node that has more than one, and from a probe to the
// element it measures.
std::vector<bool> CircuitOf(const Drawing& d, int probe) {
  // Walks with a list of parts still to visit. A part is marked before it is queued, so it is
  // queued once at most and the walk ends even when the circuit has loops.
  std::vector<bool> in(d.parts.size(), false);
  std::vector<int> todo{probe};
  in[static_cast<size_t>(probe)] = true;
  while (!todo.empty()) {
    const Part& p = d.parts[static_cast<size_t>(todo.back())];
    todo.pop_back();
    std::vector<int> next;
    // This step goes one way only: an element does not lead back to its probe except through a
    // shared node.
    if (p.measures >= 0) next.push_back(p.measures);
    for (int pin = 0; pin < p.pins; ++pin) {
      const auto it = d.onNode.find(p.node[pin]);
      // A node with a single entry holds only this part's own pin, so there is no link to follow.
      if (it != d.onNode.end() && it->second.size() > 1) next.insert(next.end(), it->second.begin(), it->second.end());
    }
    for (int k : next)
      if (!in[static_cast<size_t>(k)]) {
        in[static_cast<size_t>(k)] = true;
        todo.push_back(k);
      }
  }
  return in;
}

// Looks up the representative of the group of nodes that n belongs to. A node not met before is
// its own representative. The result is stored for n, which shortens later lookups.
std::string Find(std::map<std::string, std::string>& root, const std::string& n) {
  std::string r = n;
  while (root.count(r) && root[r] != r) r = root[r];
  root[n] = r;
  return r;
}

}  // namespace

std::vector<std::string> DiagnoseCircuit(const Netlist& net, size_t thermometer) {
  std::vector<std::string> found;
  if (thermometer >= net.thermometers.size()) return found;
  const Drawing d = Draw(net);
  // Thermometers follow the elements in the drawing, hence the offset.
  const int probe = static_cast<int>(net.elements.size() + thermometer);
  const std::vector<bool> in = CircuitOf(d, probe);
  const std::string& who = net.thermometers[thermometer].name;

  // A set, so each node is reported once and findings come in the order of node names.
  std::set<std::string> nodes;
  std::vector<std::string> elements;
  for (size_t k = 0; k < d.parts.size(); ++k) {
    if (!in[k]) continue;
    const Part& p = d.parts[k];
    for (int pin = 0; pin < p.pins; ++pin)
      if (!p.node[pin].empty()) nodes.insert(p.node[pin]);
    if (p.letter != 'T' && p.letter != 'G') elements.push_back(p.name);
  }

  for (size_t k = 0; k < d.parts.size(); ++k) {
    const Part& p = d.parts[k];
    // Subtracting the element count turns the part's position back into its thermometer's.
    if (in[k] && p.letter == 'T' && p.measures < 0)
      found.push_back("unknown dependent: " + At(p) + " measures " +
                      net.thermometers[k - net.elements.size()].target +
                      ", but no two-pin component of the schematic has that type name and number");
  }
  // With V1 and R1 both between a and b, the text in brackets reads "V1, R1 on nodes a, b".
  if (!nodes.count("0")) {
    std::vector<std::string> named(nodes.begin(), nodes.end());
    found.push_back("no ground: the circuit of " + who + " (" + Joined(elements) + " on node" +
                    (named.size() > 1 ? "s " : " ") + Joined(named) +
                    ") does not reach node 0, so all of its nodes float; tie one of them to 0 (or gnd)");
  }
  for (const std::string& n : nodes) {
    const std::vector<int>& at = d.onNode.at(n);
    // Node 0 cannot be reported here, since the ground point's pin gives it a second entry.
    if (at.size() != 1 || !in[static_cast<size_t>(at[0])]) continue;
    const Part& p = d.parts[static_cast<size_t>(at[0])];
    found.push_back("dangling: node " + n + " has a single connection, " + At(p) +
                    "; connect more to node " + n + " or take " + p.name + " out");
  }
  // Voltage sources that close a loop among themselves fix each other's
  // voltages; current sources alone on a node fix each other's currents.
  std::map<std::string, std::string> root;
  // Each voltage source joins the groups of its two nodes; one whose nodes already share a group
  // closes a loop. With V1 a-0, V2 b-a and V3 b-0, the first two put a and b in the group of 0, so
  // V3 is the one reported.
  for (size_t k = 0; k < net.elements.size(); ++k) {
    const Part& p = d.parts[k];
    if (!in[k] || p.letter != 'V') continue;
    const std::string a = Find(root, p.node[0]), b = Find(root, p.node[1]);
    if (a == b)
      found.push_back("voltage source loop: " + At(p) +
                      " closes a loop made of voltage sources only; the circuit equations have no solution");
    else
      root[a] = b;
  }
  for (const std::string& n : nodes) {
    // The ground point can take up current at node 0, so the rule does not apply there.
    if (n == "0") continue;
    std::vector<std::string> sources;
    bool other = false;
    for (int k : d.onNode.at(n)) {
      const Part& p = d.parts[static_cast<size_t>(k)];
      // A probe does not count as a path for current: a node with I1 and a probe is still
      // reported. A node with I1 alone is reported both here and as dangling.
      if (p.letter == 'I') sources.push_back(p.name);
      else if (p.letter != 'T') other = true;
    }
    if (!other && !sources.empty())
      found.push_back("current sources only: node " + n + " connects nothing but " + Joined(sources) +
                      ", whose currents cannot flow anywhere else");
  }
  return found;
}

std::vector<std::string> FloatingParts(const Netlist& net) {
  std::vector<std::string> found;
  const Drawing d = Draw(net);
  std::vector<bool> reached(d.parts.size(), false);
  // Combines the walks of all thermometers. With no thermometer nothing is reached, so every
  // element is listed.
  for (size_t t = 0; t < net.thermometers.size(); ++t) {
    const std::vector<bool> in = CircuitOf(d, static_cast<int>(net.elements.size() + t));
    for (size_t k = 0; k < in.size(); ++k) reached[k] = reached[k] || in[k];
  }
  for (size_t k = 0; k < net.elements.size(); ++k) {
    if (reached[k]) continue;
    const Part& p = d.parts[k];
    std::string alone;
    for (const std::string& n : p.node)
      if (d.onNode.at(n).size() == 1) alone += (alone.empty() ? "" : ", ") + std::string("node ") + n;
    found.push_back("floating: " + At(p) + " on nodes " + p.node[0] + ", " + p.node[1] +
                    " is in no thermometer's circuit, so no run computes it" +
                    (alone.empty() ? "" : "; nothing else connects to " + alone));
  }
  return found;
}

std::vector<std::string> DiagnoseKernelEnd(const Netlist& net, size_t thermometer,
                                           const std::vector<TimedReading>& readings,
                                           const std::string& stoppedAt) {
  std::vector<std::string> found;
  if (thermometer >= net.thermometers.size()) return found;
  // The count is rounded up before the tests: 0.5 counts as 1 and gets the milder text, 4.2 counts
  // as 5 and gets none. The negated comparison also catches a value that is not a number.
  const double newton = std::ceil(net.Param(param::kNewtonMax, 20));
  if (!(newton >= 1))
    found.push_back("Newton count: " + CardAt(net, param::kNewtonMax, ".newton", 20) +
                    " allows no Newton iteration, so no sub-step can converge; the default is 20");
  else if (newton < 5)
    found.push_back("Newton count: " + CardAt(net, param::kNewtonMax, ".newton", 20) +
                    " allows only " + Number(newton) + " iteration(s) a sub-step, likely too few to "
                    "converge; the default is 20");
  // The fallbacks 20 and 64 repeat the defaults of FillParams and must change together with them,
  // or the text would name the wrong default.
  if (!(std::ceil(net.Param(param::kSubStepMax, 64)) >= 2))
    found.push_back("sub-steps: " + CardAt(net, param::kSubStepMax, ".substeps", 64) +
                    " leaves no room to refine a display step that does not converge; the default is 64");
  const Drawing d = Draw(net);
  const std::vector<bool> in = CircuitOf(d, static_cast<int>(net.elements.size() + thermometer));
  const std::string& target = net.thermometers[thermometer].target;
  for (size_t k = 0; k < net.elements.size(); ++k) {
    const NetElement& e = net.elements[k];
    const double alpha = e.values[ref::value::kAlpha];
    // Passing only a negative alpha also keeps the division below from dividing by zero.
    if (!in[k] || e.letter != 'R' || !(alpha < 0)) continue;
    // R = R0 (1 + alpha (T - 20 C)) falls to zero where 1 + alpha (T - 20) = 0.
    const double zeroAt = ref::kResistorReferenceC - 1 / alpha;
    // Without a reading, the time named is one display step, a thirtieth of the span: 1 s for the
    // fallback of 30.
    std::string when = readings.empty() ? "the run stopped within its first display step, " +
                                              Number(net.Param(param::kDisplaySpan, 30) / 30) + " s"
                                        : "the run stopped at " + stoppedAt;
    // The readings are those of the measured element, so the resistance can be worked out for that
    // one only. A 100 ohm resistor with alpha = -0.004, last read at 220 C, is left with 100 * (1
    // - 0.8) = 20 ohm.
    if (e.name == target && !readings.empty()) {
      const TimedReading& last = readings.back();
      const double r = e.values[ref::value::kMain] * (1 + alpha * (last.celsius - ref::kResistorReferenceC));
      when = "its last reading, " + Number(last.celsius) + " C at " + Number(last.time) + " s, left it " +
             Number(r) + " ohm, and " + when;
    }
    found.push_back("runaway: " + At(d.parts[k]) + " has alpha=" + Number(alpha) +
                    ", a resistance that falls as it heats and reaches zero at " + Number(zeroAt) +
                    " C; " + when + ", where the kernel could not follow it (give alpha=0 or above, or "
                    "a smaller rth=)");
  }
  return found;
}
