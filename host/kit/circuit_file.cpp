/*
 * Turns circuit text into a scenario, one line at a time: the first word picks the branch, and the
 * helpers split names and pins. Reading stops at the first bad line, and the record comes back
 * with what was read so far, so callers must look at `error` before using the scenario. What
 * depends on the full list of parts is settled after the last line, which lets a thermometer or
 * temperature line come before the parts.
 */
#include "host/kit/circuit_file.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/kit/kinds.h"
#include "host/kit/text.h"

namespace {

bool KindOf(const std::string& word, uint32_t* k) {
  if (word == "ground") *k = kind::kGround;
  else if (word == "source") *k = kind::kSource;
  else if (word == "resistor") *k = kind::kResistor;
  else if (word == "thermometer") *k = kind::kThermometer;
  else {
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 10);
    // A kind may also be a plain decimal number: "12" is taken, while "12x" is refused because
    // parsing stops at the x. The empty word needs its own test, since it too leaves `end` at the
    // final zero.
    if (word.empty() || *end) return false;
    *k = static_cast<uint32_t>(v);
  }
  return true;
}

// "R12" -> type "R", rank 12.
bool SplitName(const std::string& name, std::wstring* type, uint16_t* rank) {
  // Walks back over the trailing digits: for "R12", p goes from 3 to 1. "A1B2" gives type "A1B"
  // and rank 2; "R" has no rank and "12" no type, so both fail.
  size_t p = name.size();
  while (p > 0 && std::isdigit(static_cast<unsigned char>(name[p - 1]))) --p;
  if (p == 0 || p == name.size()) return false;
  *type = Widen(name.substr(0, p));
  *rank = static_cast<uint16_t>(std::stoul(name.substr(p)));
  return true;
}

// "R12.1" -> "R12", 1.
bool SplitPin(const std::string& word, std::wstring* part, int* pin) {
  const size_t dot = word.rfind('.');
  if (dot == std::string::npos || dot + 1 == word.size()) return false;
  *part = Widen(word.substr(0, dot));
  *pin = std::atoi(word.c_str() + dot + 1);
  return true;
}

}  // namespace

CircuitFile ParseCircuit(const std::string& text) {
  CircuitFile f;
  Scenario& s = f.scenario;
  bool temperature = false;
  double tStart = 0, tStep = 0;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Cutting at the hash first makes a line holding only a comment count as blank. Skipped lines
    // still advance `n`, so error messages give the real line number.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    // Only records the message; each caller must leave the loop itself.
    auto fail = [&](const std::string& why) {
      f.error = "line " + std::to_string(n) + ": " + why;
    };
    if (verb == "part") {
      std::string k, name, opt;
      ScenarioPart p;
      if (!(words >> k >> name) || !KindOf(k, &p.kind) || !SplitName(name, &p.type, &p.rank)) {
        fail("expected: part <kind> <TypeRank> [pins=N] [number=N] [depends=Name]");
        break;
      }
      while (words >> opt) {
        // rfind with position 0 is a prefix test, and substr skips the prefix: "pins=4" leaves
        // "4".
        if (opt.rfind("pins=", 0) == 0) p.pins = static_cast<uint16_t>(std::stoul(opt.substr(5)));
        else if (opt.rfind("number=", 0) == 0) p.number = static_cast<uint16_t>(std::stoul(opt.substr(7)));
        else if (opt.rfind("depends=", 0) == 0) p.dependsOn = Widen(opt.substr(8));
        else {
          fail("unknown option " + opt);
          // A break here would leave only the option loop and go on to store the part.
          return f;
        }
      }
      s.parts.push_back(p);
    } else if (verb == "wire" || verb == "link") {
      std::string a, b;
      ScenarioWire w;
      w.oneWay = verb == "link";
      if (!(words >> a >> b) || !SplitPin(a, &w.a, &w.pinA) || !SplitPin(b, &w.b, &w.pinB)) {
        fail("expected: " + verb + " <Part>.<pin> <Part>.<pin>");
        break;
      }
      s.wires.push_back(w);
    } else if (verb == "thermometer") {
      std::string name;
      if (!(words >> name)) {
        fail("expected: thermometer <Part>");
        break;
      }
      s.thermometer = Widen(name);
    } else if (verb == "param") {
      int i;
      double v;
      if (!(words >> i >> v) || i < 0) {
        fail("expected: param <index> <value>");
        break;
      }
      s.params.emplace_back(i, v);
    } else if (verb == "temperature") {
      if (!(words >> tStart >> tStep)) {
        fail("expected: temperature <start> <step>");
        break;
      }
      temperature = true;
    } else if (verb == "endtime") {
      std::string t;
      if (!(words >> t)) {
        fail("expected: endtime hh:mm:ss:uuuuuu");
        break;
      }
      f.endTime = Widen(t);
    } else {
      fail("unknown line \"" + verb + "\"");
      break;
    }
  }
  // Tested only when no line failed, so the first message survives. It covers both a missing
  // thermometer line and a name that matches no part.
  if (f.error.empty() && s.ThermometerIndex() < 0) f.error = "no thermometer line naming a part";
  if (temperature) s.kernel.Temperature(s.ThermometerIndex(), tStart, tStep);
  return f;
}

CircuitFile ReadCircuitFile(const std::wstring& path) {
  // Binary mode keeps carriage returns, which is harmless because word extraction treats them as
  // white space.
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    CircuitFile f;
    f.error = "cannot open " + Narrow(path);
    return f;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return ParseCircuit(all.str());
}
