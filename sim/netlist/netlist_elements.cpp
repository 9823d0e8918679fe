// Element cards: R, V, I, C and D, any name after the letter.
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "sim/netlist/netlist_reader.h"
#include "sim/netlist/si_number.h"
#include "sim/netlist/source_cards.h"
#include "sim/branch_law.h"

namespace {

// What a name may hold after its letter: no blank, and none of what would
// read as a value or a list.
bool IsNameText(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == '(' || c == ')' || c == ',') return false;
  return true;
}

// A value a scale carried past the largest double means nothing.
bool ElementValue(const std::string& word, double* v) { return ParseSiNumber(word, v) && std::isfinite(*v); }

// The node as first written, whatever its case now.
std::string Node(NetReader& rd, const std::string& node) {
  return rd.nodes.emplace(NameKey(node), node).first->second;
}

// A name is its own whatever its case; a name of letters then a number is
// also the schematic's type name and number, which must be its own.
bool TakeName(NetReader& rd, const NetCard& c, NetElement* e) {
  const std::string& name = c.words[0];
  const auto [it, added] = rd.names.emplace(NameKey(name), std::make_pair(name, c.At()));
  if (!added)
    return rd.Fail(c, it->second.first == name
                          ? "a second element " + name
                          : "a second element " + name + " (" + it->second.first + ", " + it->second.second +
                                ": names are the same whatever their case)");
  e->name = name;
  if (!SplitName(name, &e->type, &e->rank)) {
    e->type = std::string(1, e->letter);
    rd.unnumbered.push_back(rd.r.net.elements.size());
    return true;
  }
  if (std::string same = SameNumber(rd, e->letter, e->rank, name, c.At()); !same.empty())
    return rd.Fail(c, same);
  return true;
}

bool ReadOptions(NetReader& rd, const NetCard& c, size_t k, NetElement* e) {
  std::map<std::string, int> keys;
  if (e->letter == 'R')
    keys = {{"alpha", ref::value::kAlpha}, {"rth", ref::value::kRth}, {"cth", ref::value::kCth}};
  if (e->letter == 'D') keys = {{"is", ref::value::kMain}, {"n", ref::value::kAlpha}};
  const std::vector<std::string>& w = c.words;
  for (; k < w.size(); ++k) {
    const size_t eq = w[k].find('=');
    const auto key = keys.find(NameKey(w[k].substr(0, eq)));
    if (eq == std::string::npos || key == keys.end())
      return rd.Fail(c, "unknown option " + w[k] + " for " + w[0]);
    if (!ElementValue(w[k].substr(eq + 1), &e->values[key->second])) return rd.Fail(c, "bad value in " + w[k]);
  }
  return true;
}

// What a value must be for the element to mean anything.
bool CheckValues(NetReader& rd, const NetCard& c, const NetElement& e) {
  const double* v = e.values;
  const std::string& name = c.words[0];
  switch (e.letter) {
    case 'R':
      if (!(v[ref::value::kMain] > 0)) return rd.Fail(c, "resistance of " + name + " must be above 0");
      if (v[ref::value::kRth] < 0 || v[ref::value::kCth] < 0)
        return rd.Fail(c, "rth and cth of " + name + " must not be below 0");
      return true;
    case 'C':
      if (!(v[ref::value::kMain] > 0)) return rd.Fail(c, "capacitance of " + name + " must be above 0");
      return true;
    case 'D':
      if (!(v[ref::value::kMain] > 0)) return rd.Fail(c, "is of " + name + " must be above 0");
      if (!(v[ref::value::kAlpha] > 0)) return rd.Fail(c, "n of " + name + " must be above 0");
      return true;
    default:
      return true;
  }
}

}  // namespace

// A V or I card's value: a constant (`DC` allowed) or a wave, in ngspice's
// syntax; values take the reader's suffixes (4k7 too).
bool ReadSource(NetReader& rd, const NetCard& c, size_t* k, NetElement* e) {
  const std::vector<std::string>& w = c.words;
  std::vector<std::string> notes;
  if (std::string why = ReadSourceValue(w[0], e->letter == 'V', {w.begin() + static_cast<std::ptrdiff_t>(*k), w.end()},
                                        ElementValue, &e->source, &notes);
      !why.empty())
    return rd.Fail(c, why);
  for (const std::string& note : notes) rd.r.warnings.push_back(AtLine(c.file, c.line) + note);
  e->values[ref::value::kMain] = e->source.dc;
  *k = w.size();
  return true;
}

std::string SameNumber(NetReader& rd, char letter, uint16_t rank, const std::string& name,
                       const std::string& at) {
  const auto [it, added] = rd.numbered.emplace(std::make_pair(letter, rank), std::make_pair(name, at));
  if (added) return "";
  if (NameKey(it->second.first) == NameKey(name))
    return letter == kProbeLetter ? "a second thermometer " + name + " (the first is on " + it->second.second + ")"
                                  : "a second element " + name;
  return name + " and " + it->second.first + " (" + it->second.second +
         (letter == kProbeLetter ? ") are thermometers of the same number" : ") have the same letter and number") +
         ": the schematic could not tell them apart";
}

bool ReadElement(NetReader& rd, const NetCard& c) {
  const std::vector<std::string>& w = c.words;
  NetElement e;
  e.line = c.line;
  e.file = c.file;
  e.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
  if (std::string("RVICD").find(e.letter) == std::string::npos)
    return rd.Fail(c, "unknown element " + w[0] + " (R, V, I, C or D)");
  if (!IsNameText(w[0]))
    return rd.Fail(c, "element name " + w[0] + " holds a character a name may not: = ( ) , or a control byte");
  if (!TakeName(rd, c, &e)) return false;
  const bool diode = e.letter == 'D';
  if (w.size() < (diode ? 3u : 4u))
    return rd.Fail(c, diode ? "expected: " + w[0] + " <anode> <cathode> [is=] [n=]"
                            : "expected: " + w[0] + " <node> <node> <value>");
  e.node[0] = Node(rd, w[1]);
  e.node[1] = Node(rd, w[2]);
  if (e.node[0] == e.node[1] || (IsGroundNode(e.node[0]) && IsGroundNode(e.node[1])))
    return rd.Fail(c, w[0] + " has both pins on node " + w[2]);
  size_t k = 3;
  if (diode) {
    e.values[ref::value::kMain] = 1e-14;
    e.values[ref::value::kAlpha] = 1;
  } else if (e.letter == 'V' || e.letter == 'I') {
    if (!ReadSource(rd, c, &k, &e)) return false;
  } else if (!ElementValue(w[k++], &e.values[ref::value::kMain])) {
    return rd.Fail(c, "bad value " + w[3] + " for " + w[0]);
  }
  if (!ReadOptions(rd, c, k, &e) || !CheckValues(rd, c, e)) return false;
  rd.r.net.elements.push_back(e);
  return true;
}

void NumberTheUnnumbered(NetReader& rd) {
  Netlist& net = rd.r.net;
  // A thermometer named as an element would be (R5) keeps its number too.
  std::map<std::pair<char, uint16_t>, bool> taken;
  for (const auto& [key, who] : rd.numbered) taken[key] = true;
  for (const NetThermometer& t : net.thermometers)
    if (t.type.size() == 1) taken[{static_cast<char>(std::toupper(static_cast<unsigned char>(t.type[0]))), t.rank}] = true;
  for (size_t i : rd.unnumbered) {
    if (i >= net.elements.size()) continue;
    NetElement& e = net.elements[i];
    uint16_t rank = 1;
    while (taken.count({e.letter, rank}) && rank < 65535) ++rank;
    if (taken.count({e.letter, rank})) {
      rd.r.error = AtLine(e.file, e.line) + "no number is left for " + e.name + ": every one of " +
                   std::string(1, e.letter) + "1 to " + std::string(1, e.letter) + "65535 is taken";
      return;
    }
    e.rank = rank;
    taken[{e.letter, rank}] = true;
  }
}
