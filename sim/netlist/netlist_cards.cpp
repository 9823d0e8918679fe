// The cards that begin with a dot.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "sim/netlist/netlist_reader.h"
#include "sim/netlist/si_number.h"

namespace {

void SetParam(NetReader& rd, const NetCard& c, int index, double value) {
  Netlist& net = rd.r.net;
  net.params.emplace_back(index, value);
  net.paramLines.push_back(c.line);
  net.paramAt.push_back(c.At());
}

bool Number(const NetCard& c, size_t k, double* out) {
  return c.words.size() > k && ParseSiNumber(c.words[k], out);
}

// A second card for what one card sets is refused, as a second thermometer
// of one name is: which one meant the user?
bool Once(NetReader& rd, const NetCard& c, const std::string& what) {
  const std::string verb = NameKey(c.words[0]);
  const auto [it, added] = rd.once.emplace(what, std::make_pair(verb, c.At()));
  if (added) return true;
  const auto& [first, at] = it->second;
  return rd.Fail(c, first == verb ? "a second " + verb + " (the first is on " + at + ")"
                                  : verb + " sets the " + what + " again: " + first + " on " + at + " set it");
}

// "" when `seconds` fits the window's end-time field, else why not, after
// `field` ("TSTOP 400000").
std::string EndTimeFault(const std::string& field, double seconds) {
  // The window's end time is hh:mm:ss:uuuuuu; 0 there means no end. The
  // bounds hold for the microseconds as written: nothing rounds up to
  // 100:00:00 or down to no end.
  const double raw = seconds * 1e6;
  const long long us = raw < 1e18 ? std::llround(raw) : kLongestEndTimeUs + 1;
  if (us > kLongestEndTimeUs)
    return field + " is beyond the longest end time the window holds, 99:59:59.999999 (359999.999999 s)";
  if (us < 1) return field + " is below 1 us, the window's finest end time";
  return "";
}

bool ReadTend(NetReader& rd, const NetCard& c) {
  double v = 0;
  if (c.words.size() != 2 || !Number(c, 1, &v) || v <= 0) return rd.Fail(c, "expected: .tend <seconds>");
  if (std::string fault = EndTimeFault(".tend " + c.words[1], v); !fault.empty()) return rd.Fail(c, fault);
  if (!Once(rd, c, "end time")) return false;
  rd.r.net.endTime = v;
  return true;
}

// .tran TSTEP TSTOP [TSTART [TMAX]] [uic]: the display step and the end time.
bool ReadTran(NetReader& rd, const NetCard& c) {
  const std::vector<std::string>& w = c.words;
  size_t n = w.size();
  if (n > 1 && NameKey(w[n - 1]) == "uic") --n;  // every run starts from its own state
  const std::string usage = "expected: .tran <step> <end> [<start> [<largest step>]] [uic]";
  if (n < 3 || n > 5) return rd.Fail(c, usage);
  double v[4] = {};
  for (size_t k = 1; k < n; ++k)
    if (!Number(c, k, &v[k - 1])) return rd.Fail(c, "bad value " + w[k] + " in .tran: " + usage);
  if (!(v[0] > 0)) return rd.Fail(c, ".tran TSTEP " + w[1] + " must be above 0");
  if (!(v[1] > 0)) return rd.Fail(c, ".tran TSTOP " + w[2] + " must be above 0");
  if (std::string fault = EndTimeFault(".tran TSTOP " + w[2], v[1]); !fault.empty()) return rd.Fail(c, fault);
  if (n > 3 && !(v[2] >= 0 && v[2] < v[1]))
    return rd.Fail(c, ".tran TSTART " + w[3] + " must be from 0 to below TSTOP");
  if (!Once(rd, c, "end time") || !Once(rd, c, "display step")) return false;
  if (n > 3 && v[2] > 0)
    rd.r.warnings.push_back(c.At() + ": .tran TSTART " + w[3] + " is not used: the readings start at 0");
  if (n > 4)
    rd.r.warnings.push_back(c.At() + ": .tran TMAX " + w[4] +
                            " is not used: the kernel chooses its own steps inside each display step");
  // The host's entry 1 spans thirty display steps.
  SetParam(rd, c, param::kDisplaySpan, v[0] * 30);
  rd.r.net.endTime = v[1];
  return true;
}

bool ReadThermometer(NetReader& rd, const NetCard& c) {
  NetThermometer t;
  if (c.words.size() != 3 || !SplitName(c.words[1], &t.type, &t.rank))
    return rd.Fail(c, "expected: .thermometer <Name> <element it measures>");
  t.line = c.line;
  t.file = c.file;
  t.name = c.words[1];
  t.target = c.words[2];
  if (std::string e = SameNumber(rd, kProbeLetter, t.rank, t.name, c.At()); !e.empty()) return rd.Fail(c, e);
  rd.r.net.thermometers.push_back(t);
  return true;
}

bool ReadParam(NetReader& rd, const NetCard& c) {
  double index = 0, v = 0;
  if (c.words.size() != 3 || !Number(c, 1, &index) || index < 0 || index > 1000 || index != std::floor(index) ||
      !Number(c, 2, &v))
    return rd.Fail(c, "expected: .param <index> <value>");
  SetParam(rd, c, static_cast<int>(index), v);
  return true;
}

// The cards of one value each.
bool ReadValueCard(NetReader& rd, const NetCard& c, const std::string& verb) {
  static const std::map<std::string, int> kCards = {
      {".ambient", param::kAmbient},     {".newton", param::kNewtonMax}, {".substeps", param::kSubStepMax},
      {".tol", param::kPrecision},       {".journal", param::kJournal},  {".step", param::kDisplaySpan}};
  const auto it = kCards.find(verb);
  if (it == kCards.end()) return rd.Fail(c, "unknown card " + c.words[0]);
  double v = 0;
  if (c.words.size() != 2 || !Number(c, 1, &v)) return rd.Fail(c, "expected: " + verb + " <value>");
  if (it->second == param::kDisplaySpan) {
    if (!(v > 0)) return rd.Fail(c, ".step must be above 0");
    if (!Once(rd, c, "display step")) return false;
    v *= 30;  // the host's entry 1 spans thirty display steps
  }
  if (it->second == param::kAmbient && !Once(rd, c, "ambient")) return false;
  SetParam(rd, c, it->second, v);
  return true;
}

// Cards ngspice knows that mean nothing to a thermal run of these elements:
// read past, and said so.
bool KnownButUnused(NetReader& rd, const NetCard& c, const std::string& verb) {
  static const std::set<std::string> kUnused = {
      ".options", ".option", ".opt", ".op",    ".print", ".plot", ".save", ".probe", ".model",
      ".ic",      ".nodeset", ".temp", ".global", ".lib",  ".endl", ".ac",   ".dc",    ".noise",
      ".tf",      ".sens",   ".four", ".meas", ".measure", ".width", ".func", ".csparam", ".disto", ".pz"};
  if (!kUnused.count(verb)) return false;
  std::string why = c.At() + ": " + verb + " is not used by the main job: read past";
  if (verb == ".temp") why += " (the ambient is .ambient)";
  rd.r.warnings.push_back(why);
  return true;
}

}  // namespace

bool ReadDotCard(NetReader& rd, const NetCard& c) {
  const std::string verb = NameKey(c.words[0]);
  if (verb == ".end") {
    if (c.words.size() != 1) return rd.Fail(c, ".end takes nothing");
    if (!c.file.empty()) return rd.Fail(c, ".end ends the netlist itself, not a file it includes");
    rd.ended = true;
    return true;
  }
  if (verb == ".thermometer") return ReadThermometer(rd, c);
  if (verb == ".linear") {
    SetParam(rd, c, param::kSolver, 2.0);
    return true;
  }
  if (verb == ".tend") return ReadTend(rd, c);
  if (verb == ".tran") return ReadTran(rd, c);
  if (verb == ".param") return ReadParam(rd, c);
  if (verb == ".title") {
    const size_t at = c.text.find_first_not_of(" \t", c.words[0].size());
    rd.r.net.title = at == std::string::npos ? "" : c.text.substr(at);
    return true;
  }
  if (verb == ".subckt" || verb == ".ends")
    return rd.Fail(c, "subcircuits are not read: write their elements into the netlist");
  if (KnownButUnused(rd, c, verb)) return true;
  return ReadValueCard(rd, c, verb);
}
