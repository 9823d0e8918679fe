/*
 * Turns netlist text into elements, thermometers and parameter entries, one line at a time, and
 * stops at the first line it cannot accept. Lines that start with a dot are cards, the others are
 * elements; both have their numbers read by one value parser and their names split into type and
 * number. Once every line has passed, a second pass checks what needs the whole netlist and adds
 * warnings for circuits that run but may surprise. An error comes back together with whatever was
 * read before it, so callers must look at the error text before they use the netlist.
 */
#include "host/netlist/netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/reference/branch_law.h"

namespace {

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "4.7k", "10meg", "2.2uF", "1e-3": SPICE's scale suffixes, trailing unit
// letters ignored.
bool ParseValue(const std::string& word, double* v) {
  // For "2.2uF" strtod stops at "uF", 'u' gives 1e-6 and the "f" left over is ignored as a unit.
  // The scale letter is looked up first, so "1F" is 1e-15, not 1. `*v` is written only on success.
  const char* s = word.c_str();
  char* end = nullptr;
  const double x = std::strtod(s, &end);
  if (end == s || !std::isfinite(x)) return false;
  std::string rest = Lower(end);
  double scale = 1;
  // Must come before the single letters, or "10meg" would match 'm' and become 0.01.
  if (rest.rfind("meg", 0) == 0) {
    scale = 1e6;
    rest.erase(0, 3);
  } else if (!rest.empty()) {
    static const std::map<char, double> kScale = {{'t', 1e12}, {'g', 1e9}, {'k', 1e3},
                                                  {'m', 1e-3}, {'u', 1e-6}, {'n', 1e-9},
                                                  {'p', 1e-12}, {'f', 1e-15}};
    if (auto it = kScale.find(rest[0]); it != kScale.end()) {
      scale = it->second;
      rest.erase(0, 1);
    }
  }
  // Only letters may follow the scale: "1k5" leaves "5" and is refused.
  if (!std::all_of(rest.begin(), rest.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return false;
  *v = x * scale;
  return true;
}

}  // namespace

bool SplitName(const std::string& name, std::string* type, uint16_t* rank) {
  // Walks back over the trailing digits, so `p` ends at the length of the letter part: "R12" stops
  // at 1, giving "R" and 12. Leading zeros vanish in the number, so "R01" has rank 1.
  size_t p = name.size();
  while (p > 0 && std::isdigit(static_cast<unsigned char>(name[p - 1]))) --p;
  // At most five digits keeps stoul from overflowing; 65536 to 99999 still get through here and
  // are refused by the range check below.
  if (p == 0 || p == name.size() || p > kTypeNameUnits || name.size() - p > 5) return false;
  if (!std::all_of(name.begin(), name.begin() + p, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return false;
  const unsigned long r = std::stoul(name.substr(p));
  if (r > 65535) return false;
  *type = name.substr(0, p);
  *rank = static_cast<uint16_t>(r);
  return true;
}

bool IsGroundNode(const std::string& node) { return node == "0" || Lower(node) == "gnd"; }

double Netlist::Param(int index, double otherwise) const {
  double v = otherwise;
  // Runs to the end instead of stopping at the first match, because a later card overrides an
  // earlier one for the same entry.
  for (const auto& [i, x] : params)
    if (i == index) v = x;
  return v;
}

int Netlist::ParamLine(int index) const {
  // 0 can stand for "not set" because the parser counts lines from 1.
  int line = 0;
  for (size_t k = 0; k < params.size() && k < paramLines.size(); ++k)
    if (params[k].first == index) line = paramLines[k];
  return line;
}

const NetElement* Netlist::Find(const std::string& name) const {
  // Matches the name as written, case included. The pointer goes into `elements` and is invalid
  // once that vector grows.
  for (const NetElement& e : elements)
    if (e.name == name) return &e;
  return nullptr;
}

namespace {

const char* KindName(char letter) {
  switch (letter) {
    case 'R': return "a resistor";
    case 'V': return "a voltage source";
    case 'I': return "a current source";
    case 'C': return "a capacitor";
    default: return "a diode";
  }
}

std::string LineText(int n) { return "line " + std::to_string(n) + ": "; }

// Thermometers are all of the probe's kind, whatever their letters.
constexpr char kProbeLetter = '.';

// The checks that need the whole netlist: every thermometer's element, and
// the entries that the last of several cards sets.
void CheckWhole(NetlistRead& r) {
  // Runs only after every line was accepted. Errors are all settled first, since the warnings
  // further down rely on them, for example on every target being found.
  Netlist& net = r.net;
  if (net.thermometers.empty()) {
    r.error = "no .thermometer card";
    return;
  }
  for (const NetThermometer& t : net.thermometers) {
    if (!net.Find(t.target)) {
      r.error = LineText(t.line) + "no element " + t.target + " to measure";
      return;
    }
    // Compares whole names; the loop below also catches pairs such as thermometer R01 and element
    // R1, which differ as text but split into the same type and number.
    if (net.Find(t.name)) {
      r.error = LineText(t.line) + t.name + " is already an element";
      return;
    }
    // A thermometer's element is found by type name and number.
    for (const NetElement& e : net.elements)
      if (e.type == t.type && e.rank == t.rank) {
        r.error = LineText(t.line) + t.name + " and " + e.name + " (line " + std::to_string(e.line) +
                  ") have the same type name and number: the schematic could not tell them apart";
        return;
      }
  }
  // Tests the value that finally holds, so a bad entry that a later card overrides does no harm.
  // `.step` refuses such values itself; `.param` does not.
  if (const int at = net.ParamLine(param::kDisplaySpan); at && !(net.Param(param::kDisplaySpan, 0) > 0)) {
    r.error = LineText(at) + "the display step (entry 1) must be above 0";
    return;
  }
  net.thermometer = net.thermometers.front();

  if (const int at = net.ParamLine(param::kSolver); at && net.Param(param::kSolver, 0) == 2.0)
    r.warnings.push_back(LineText(at) +
                         "the linear solution computes no temperatures: every thermometer shows the "
                         "ambient throughout, and no reading is recorded");
  if (const int at = net.ParamLine(param::kJournal); at) {
    const double j = net.Param(param::kJournal, 1);
    if (j != 0 && j != 1)
      r.warnings.push_back(LineText(at) + "the journal is on only at exactly 1: it is off");
  }
  for (const NetThermometer& t : net.thermometers) {
    // Find cannot return null here: a thermometer with an unknown target has already ended the
    // check with an error.
    const NetElement& e = *net.Find(t.target);
    if (e.letter != 'R')
      r.warnings.push_back(LineText(t.line) + t.name + " measures " + e.name + ", " +
                           KindName(e.letter) + ", which does not heat: " + t.name +
                           " shows the ambient");
    else if (!(e.values[ref::value::kRth] > 0))
      r.warnings.push_back(LineText(t.line) + t.name + " measures " + e.name +
                           ", which has no rth= and so does not heat: " + t.name +
                           " shows the ambient");
  }
}

}  // namespace

NetlistRead ParseNetlist(const std::string& text) {
  NetlistRead r;
  Netlist& net = r.net;
  std::istringstream in(text);
  std::string line;
  bool ended = false;
  // The schematic links pins by kind and number: two elements of one letter
  // and number (R1 and RX1, R1 and R01), or two such thermometers, would be
  // one component to it.
  std::map<std::pair<char, uint16_t>, std::pair<std::string, int>> numbered;
  for (int n = 1; std::getline(in, line); ++n) {
    // Returns a copy of the result with the error set, so `return fail(...)` ends the parse at
    // this line.
    auto fail = [&](const std::string& why) {
      r.error = LineText(n) + why;
      return r;
    };
    // A name is always the same letter and number, so a repeated name is
    // found here too, without a walk over all those read before.
    auto sameNumber = [&](char letter, uint16_t rank, const std::string& name) -> std::string {
      // emplace leaves an existing entry alone, so `it` then points at the first holder of the
      // number and the message can name its line. Thermometers share the map under '.', which is
      // no element letter, so they never clash with elements here.
      const auto [it, added] = numbered.emplace(std::make_pair(letter, rank), std::make_pair(name, n));
      if (added) return "";
      if (it->second.first == name)
        return letter == kProbeLetter ? "a second thermometer " + name + " (the first is on line " +
                                            std::to_string(it->second.second) + ")"
                                      : "a second element " + name;
      return name + " and " + it->second.first + " (line " + std::to_string(it->second.second) +
             (letter == kProbeLetter ? ") are thermometers of the same number"
                                     : ") have the same letter and number") +
             ": the schematic could not tell them apart";
    };
    // A semicolon starts a comment anywhere in a line, while '*' does so only at the start of the
    // first word.
    if (const size_t semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // Comes before the `ended` test, so blank lines and comments may still follow .end.
    if (w.empty() || w[0][0] == '*') continue;
    if (ended) return fail("text after .end");
    const std::string verb = Lower(w[0]);
    if (verb[0] == '.') {
      double v = 0;
      auto number = [&](size_t k, double* out) { return w.size() > k && ParseValue(w[k], out); };
      // The two vectors must grow together: ParamLine pairs them by position.
      auto setParam = [&](int index, double value) {
        net.params.emplace_back(index, value);
        net.paramLines.push_back(n);
      };
      if (verb == ".end") {
        if (w.size() != 1) return fail(".end takes nothing");
        ended = true;
      } else if (verb == ".thermometer") {
        NetThermometer t;
        if (w.size() != 3 || !SplitName(w[1], &t.type, &t.rank))
          return fail("expected: .thermometer <Name> <element it measures>");
        t.line = n;
        t.name = w[1];
        t.target = w[2];
        if (std::string e = sameNumber(kProbeLetter, t.rank, t.name); !e.empty()) return fail(e);
        net.thermometers.push_back(t);
      } else if (verb == ".linear") {
        setParam(param::kSolver, 2.0);
      } else if (verb == ".tend") {
        if (w.size() != 2 || !number(1, &v) || v <= 0) return fail("expected: .tend <seconds>");
        // The window's end time is hh:mm:ss:uuuuuu; 0 there means no end. The
        // bounds hold for the microseconds as written: nothing rounds up to
        // 100:00:00 or down to no end.
        const double raw = v * 1e6;
        // llround has no defined result for values beyond long long, so anything from 1e18 up is
        // replaced by one past the limit and fails the next test.
        const long long us = raw < 1e18 ? std::llround(raw) : kLongestEndTimeUs + 1;
        if (us > kLongestEndTimeUs)
          return fail(".tend " + w[1] + " is beyond the longest end time the window holds, "
                      "99:59:59.999999 (359999.999999 s)");
        // For example, 4e-7 s is 0.4 us, which rounds to 0 and is refused instead of meaning no
        // end.
        if (us < 1) return fail(".tend " + w[1] + " is below 1 us, the window's finest end time");
        net.endTime = v;
      } else if (verb == ".param") {
        double index = 0;
        // The index goes through ParseValue as a double, so it must be proved whole and within 0
        // to 1000 before the cast to int.
        if (w.size() != 3 || !number(1, &index) || index < 0 || index > 1000 ||
            index != std::floor(index) || !number(2, &v))
          return fail("expected: .param <index> <value>");
        setParam(static_cast<int>(index), v);
      } else {
        static const std::map<std::string, int> kCards = {
            {".ambient", param::kAmbient},    {".newton", param::kNewtonMax},
            {".substeps", param::kSubStepMax}, {".tol", param::kPrecision},
            {".journal", param::kJournal},    {".step", param::kDisplaySpan}};
        const auto it = kCards.find(verb);
        if (it == kCards.end()) return fail("unknown card " + w[0]);
        if (w.size() != 2 || !number(1, &v)) return fail("expected: " + verb + " <value>");
        // The host's entry 1 spans thirty display steps.
        if (it->second == param::kDisplaySpan) {
          if (!(v > 0)) return fail(".step must be above 0");
          // `.step 0.001` thus stores 0.03, whereas `.param` writes the same entry as given,
          // without the factor.
          v *= 30;
        }
        setParam(it->second, v);
      }
      continue;
    }
    NetElement e;
    e.line = n;
    // Only the letter is folded to upper case; name and type keep the user's spelling. "r1" and
    // "R1" therefore share one number and the second is refused.
    e.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
    if (std::string("RVICD").find(e.letter) == std::string::npos)
      return fail("unknown element " + w[0] + " (R, V, I, C or D)");
    if (!SplitName(w[0], &e.type, &e.rank))
      return fail("element name " + w[0] + " must be letters then a number, e.g. R1");
    if (std::string same = sameNumber(e.letter, e.rank, w[0]); !same.empty()) return fail(same);
    e.name = w[0];
    const bool diode = e.letter == 'D';
    if (w.size() < (diode ? 3u : 4u))
      return fail(diode ? "expected: " + w[0] + " <anode> <cathode> [is=] [n=]"
                        : "expected: " + w[0] + " <node> <node> <value>");
    e.node[0] = w[1];
    e.node[1] = w[2];
    if (e.node[0] == e.node[1]) return fail(w[0] + " has both pins on node " + e.node[0]);
    // `k` is the first word that may be an option: word 3 for a diode, word 4 after the value of a
    // resistor or capacitor, and past the end for a source, whose reader is given all the
    // remaining words.
    size_t k = 3;
    if (diode) {
      // Defaults that `is=` and `n=` below may replace.
      e.values[ref::value::kMain] = 1e-14;
      e.values[ref::value::kAlpha] = 1;
    } else if (e.letter == 'V' || e.letter == 'I') {
      std::vector<std::string> notes;
      if (std::string why = ReadSourceValue(w[0], e.letter == 'V', {w.begin() + 3, w.end()},
                                            ParseValue, &e.source, &notes);
          !why.empty())
        return fail(why);
      for (const std::string& note : notes) r.warnings.push_back(LineText(n) + note);
      e.values[ref::value::kMain] = e.source.dc;
      k = w.size();
    } else if (!ParseValue(w[k++], &e.values[ref::value::kMain])) {
      return fail("bad value " + w[3] + " for " + w[0]);
    }
    // Stays empty for a capacitor, so any option on one is refused as unknown.
    std::map<std::string, int> keys;
    if (e.letter == 'R')
      keys = {{"alpha", ref::value::kAlpha}, {"rth", ref::value::kRth}, {"cth", ref::value::kCth}};
    if (diode) keys = {{"is", ref::value::kMain}, {"n", ref::value::kAlpha}};
    for (; k < w.size(); ++k) {
      const size_t eq = w[k].find('=');
      // Without '=' the whole word is looked up, and the test below refuses it even if it matches
      // a key. An option given twice keeps its last value.
      const auto key = keys.find(Lower(w[k].substr(0, eq)));
      if (eq == std::string::npos || key == keys.end())
        return fail("unknown option " + w[k] + " for " + w[0]);
      if (!ParseValue(w[k].substr(eq + 1), &e.values[key->second]))
        return fail("bad value in " + w[k]);
    }
    // Written as !(x > 0) so that zero and negative values both fail.
    if (e.letter == 'R' && !(e.values[ref::value::kMain] > 0))
      return fail("resistance of " + w[0] + " must be above 0");
    // Zero passes, being also the value when the option is absent; a thermometer on a resistor
    // with zero rth gets a warning later.
    if (e.letter == 'R' && (e.values[ref::value::kRth] < 0 || e.values[ref::value::kCth] < 0))
      return fail("rth and cth of " + w[0] + " must not be below 0");
    if (diode && !(e.values[ref::value::kMain] > 0 && e.values[ref::value::kAlpha] > 0))
      return fail("is and n of " + w[0] + " must be above 0");
    // Added only after every check, so a refused element never reaches the list.
    net.elements.push_back(e);
  }
  CheckWhole(r);
  return r;
}

NetlistRead ReadNetlistFile(const std::wstring& path) {
  // Binary mode leaves the carriage returns of Windows line ends in the text; the word splitting
  // treats them as blanks.
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    NetlistRead r;
    r.error = "cannot open the netlist";
    return r;
  }
  std::ostringstream all;
  // An empty file gives empty text, which the parser then refuses for want of a thermometer.
  all << in.rdbuf();
  return ParseNetlist(all.str());
}
