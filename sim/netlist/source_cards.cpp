#include "sim/netlist/source_cards.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "sim/source_wave.h"

namespace {

// The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words, with '(', ')' and '=' as words of their own and commas as spaces.
std::vector<std::string> Tokens(const std::vector<std::string>& words) {
  // "PULSE(0,5" becomes PULSE, (, 0, 5. Empty pieces are dropped, so no token is ever empty and ",
  // ," adds nothing.
  std::vector<std::string> t;
  for (const std::string& w : words) {
    std::string cur;
    for (char c : w) {
      if (c == '(' || c == ')' || c == '=' || c == ',') {
        if (!cur.empty()) t.push_back(cur), cur.clear();
        if (c != ',') t.emplace_back(1, c);
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) t.push_back(cur);
  }
  return t;
}

// These words end a list whose length is not given: the numbers after AC and the fields of a wave
// without parentheses.
bool IsKeyword(const std::string& w) {
  const std::string l = Lower(w);
  return l == "dc" || l == "ac" || l == "pulse" || l == "sin" || l == "pwl" || l == "r" || l == "td";
}

// Indexed by a field's place on the card, for messages. The order must stay that of
// SourceSpec::fields and of the indexes in ref::pulse and ref::sine.
const char* const kPulseNames[] = {"V1", "V2", "TD", "TR", "TF", "PW", "PER", "NP"};
const char* const kSineNames[] = {"VO", "VA", "FREQ", "TD", "THETA", "PHASE"};

}  // namespace

// On an error *out is left as it was, but warnings found before it have already been appended.
std::string ReadSourceValue(const std::string& element, bool voltage,
                            const std::vector<std::string>& words, const ValueReader& value,
                            SourceSpec* out, std::vector<std::string>* warnings) {
  SourceSpec s;
  const std::vector<std::string> t = Tokens(words);
  bool haveDc = false, haveWave = false, haveRepeat = false, haveDelay = false;
  // Leaves k where it is; the caller steps past the word. The finite check is needed because a
  // scale can overflow a number that was finite: "1e305meg" comes back as infinity.
  auto number = [&](size_t k, const std::string& field, double* v) -> std::string {
    if (k >= t.size()) return "expected a value for " + field + " of " + element;
    if (!value(t[k], v) || !std::isfinite(*v))
      return "bad value " + t[k] + " for " + field + " of " + element;
    return "";
  };
  if (t.empty()) return "expected a value for " + element;
  size_t k = 0;
  while (k < t.size()) {
    const std::string w = Lower(t[k]);
    // A bare value counts as DC only as the very first token: "5 SIN(0 1)" is read, while in
    // "SIN(0 1) 5" the 5 is refused as unexpected.
    if (w == "dc" || (k == 0 && !IsKeyword(w))) {
      if (w == "dc") ++k;
      if (haveDc) return "a second DC value for " + element;
      if (std::string e = number(k, "DC", &s.dc); !e.empty()) return e;
      haveDc = true;
      ++k;
    } else if (w == "ac") {
      // ngspice's small-signal analysis: nothing here runs one.
      ++k;
      // Takes none, one or two numbers. They are checked although they are dropped, and a keyword
      // ends them, so "AC 1 PULSE(0 5)" goes on to the wave.
      for (int n = 0; n < 2 && k < t.size() && !IsKeyword(t[k]) && t[k] != "("; ++n, ++k) {
        double v = 0;
        if (std::string e = number(k, "AC", &v); !e.empty()) return e;
      }
      warnings->push_back("AC of " + element + " is for a small-signal analysis: not used here");
    } else if (w == "pulse" || w == "sin" || w == "pwl") {
      if (haveWave) return "a second wave (" + t[k] + ") for " + element;
      haveWave = true;
      s.kind = w == "pulse" ? SourceSpec::kPulse : w == "sin" ? SourceSpec::kSine : SourceSpec::kPwl;
      const std::string name = Lower(t[k]) == "sin" ? "SIN" : Lower(t[k]) == "pwl" ? "PWL" : "PULSE";
      ++k;
      const bool paren = k < t.size() && t[k] == "(";
      if (paren) ++k;
      std::vector<double> f;
      // Inside parentheses only ")" ends the list, so a keyword there is read as a value. Without
      // them the next keyword ends it, as in "PWL 0 0 1 5 td=2".
      for (; k < t.size() && t[k] != ")" && !(IsKeyword(t[k]) && !paren); ++k) {
        double v = 0;
        // PWL names count from 1: with three numbers read, the next is "v2" (3 is odd, 3 / 2 + 1 =
        // 2).
        const std::string field =
            s.kind == SourceSpec::kPulse && f.size() < 8   ? kPulseNames[f.size()]
            : s.kind == SourceSpec::kSine && f.size() < 6  ? kSineNames[f.size()]
            : s.kind == SourceSpec::kPwl                   ? (f.size() % 2 ? "v" : "t") +
                                                 std::to_string(f.size() / 2 + 1)
                                                           : "field " + std::to_string(f.size() + 1);
        if (t[k] == "(" || t[k] == "=") return "misplaced " + t[k] + " in " + name + " of " + element;
        if (std::string e = number(k, field, &v); !e.empty()) return e;
        f.push_back(v);
      }
      if (paren) {
        if (k >= t.size()) return "no ) closing " + name + " of " + element;
        ++k;
      }
      const size_t n = f.size();
      // The lower bound also protects WriteSourceWave, which reads fields[0] and fields[1] without
      // checking the size.
      if (s.kind == SourceSpec::kPulse && (n < 2 || n > 8))
        return name + " of " + element + " takes 2 to 8 fields (V1 V2 TD TR TF PW PER NP), not " +
               std::to_string(n);
      if (s.kind == SourceSpec::kSine && (n < 2 || n > 6))
        return name + " of " + element + " takes 2 to 6 fields (VO VA FREQ TD THETA PHASE), not " +
               std::to_string(n);
      if (s.kind == SourceSpec::kPwl) {
        if (n < 2 || n % 2)
          return name + " of " + element + " takes pairs of time and value, not " + std::to_string(n) +
                 " fields";
        if (n / 2 > static_cast<size_t>(ref::pwl::kMostPoints))
          return name + " of " + element + " has " + std::to_string(n / 2) + " points; at most " +
                 std::to_string(ref::pwl::kMostPoints) + " fit the source's record";
        for (size_t j = 0; j < n; j += 2) s.points.emplace_back(f[j], f[j + 1]);
      } else {
        s.fields = f;
      }
    } else if (w == "r" || w == "td") {
      // The kind is set as the wave is read, so r= or td= written ahead of its PWL is refused.
      if (s.kind != SourceSpec::kPwl) return t[k] + "= of " + element + " belongs after a PWL";
      if (!voltage) return t[k] + "= of " + element + ": ngspice reads r= and td= on voltage sources only";
      const std::string key = w;
      ++k;
      if (k >= t.size() || t[k] != "=") return "expected " + key + "=<value> for " + element;
      ++k;
      double v = 0;
      if (std::string e = number(k, key + "=", &v); !e.empty()) return e;
      ++k;
      if (key == "r") {
        if (haveRepeat) return "a second r= for " + element;
        haveRepeat = true;
        s.repeat = v;
      } else {
        if (haveDelay) return "a second td= for " + element;
        haveDelay = true;
        s.delay = v;
      }
    } else {
      return "unexpected " + t[k] + " in the value of " + element;
    }
  }

  const std::vector<double>& f = s.fields;
  if (s.kind == SourceSpec::kPulse) {
    // Starts at TD: the levels V1 and V2 may be negative.
    for (size_t j = 2; j < f.size(); ++j)
      if (f[j] < 0) return std::string(kPulseNames[j]) + " of " + element + " is below 0";
    if (f.size() > 7 && f[7] != std::floor(f[7]))
      return "NP of " + element + " must be a whole number of pulses";
    // A PW or PER of 0 means its default, known only at write time, so the two are compared only
    // when both are given.
    if (f.size() > 6 && f[5] > 0 && f[6] > 0 && f[5] > f[6])
      warnings->push_back("PW of " + element + " is longer than its PER: each period starts again at V1");
  } else if (s.kind == SourceSpec::kSine) {
    if (f.size() > 2 && f[2] < 0) return "FREQ of " + element + " is below 0";
    if (f.size() > 3 && f[3] < 0) return "TD of " + element + " is below 0";
  } else if (s.kind == SourceSpec::kPwl) {
    // Equal times are allowed and make a step; only a time running backwards is an error.
    for (size_t j = 1; j < s.points.size(); ++j) {
      if (s.points[j].first < s.points[j - 1].first)
        return "PWL of " + element + " goes back in time at t" + std::to_string(j + 1);
      if (s.points[j].first == s.points[j - 1].first)
        warnings->push_back("PWL of " + element + " has t" + std::to_string(j) + " = t" +
                            std::to_string(j + 1) + ": the value jumps there");
    }
    if (s.delay < 0) return "td= of " + element + " is below 0";
    // The exact comparison works because r= and the times go through the same reader. Staying
    // before the last point keeps the repeated span above zero: times 0, 1, 3 with r=1 repeat a
    // span of 2.
    if (haveRepeat) {
      bool point = false;
      for (const auto& p : s.points) point = point || p.first == s.repeat;
      if (!point || s.repeat >= s.points.back().first)
        return "r= of " + element + " must be one of its PWL times before the last";
    }
  }
  if (s.kind != SourceSpec::kConstant) {
    // The wave at 0 stands for the source where no time is asked (the
    // operating point); no default changes it.
    double d[ref::kDonDllDoubles] = {};
    // Replaces any DC value given beside the wave: SIN(1 2 50 0 0 90) stores 1 + 2 sin(90°) = 3.
    WriteSourceWave(s, 1, 1, d);
    s.dc = d[0];
  }
  *out = s;
  return "";
}

void WriteSourceWave(const SourceSpec& s, double tstep, double tstop, double* donDll) {
  double* w = donDll + ref::kWaveFirst;
  // Clears what a longer wave may have left behind. Entries 1 to 3 are not touched.
  for (int k = ref::kWaveKind; k < ref::kDonDllDoubles; ++k) donDll[k] = 0;
  // Must stay above zero: it serves as the default width and period, and divides in the default
  // frequency.
  const double end = tstop > 0 ? tstop : 360000.0;
  // A written 0 counts as left out: a TR of 0 becomes tstep. V1, V2, VO and VA bypass this, since
  // a level of 0 is meant as such.
  auto field = [&](size_t k, double otherwise) {
    return k < s.fields.size() && s.fields[k] != 0 ? s.fields[k] : otherwise;
  };
  donDll[0] = s.dc;
  switch (s.kind) {
    case SourceSpec::kConstant:
      donDll[ref::kWaveKind] = ref::wave::kConstant;
      return;
    case SourceSpec::kPulse:
      donDll[ref::kWaveKind] = ref::wave::kPulse;
      w[ref::pulse::kV1] = s.fields[0];
      w[ref::pulse::kV2] = s.fields[1];
      w[ref::pulse::kTd] = field(2, 0);
      w[ref::pulse::kTr] = field(3, tstep);
      w[ref::pulse::kTf] = field(4, tstep);
      w[ref::pulse::kPw] = field(5, end);
      w[ref::pulse::kPer] = field(6, end);
      w[ref::pulse::kCount] = field(7, 0);
      break;
    case SourceSpec::kSine:
      donDll[ref::kWaveKind] = ref::wave::kSine;
      w[ref::sine::kVo] = s.fields[0];
      w[ref::sine::kVa] = s.fields[1];
      // The default is one period over the whole run: an end time of 0.02 gives 50.
      w[ref::sine::kFreq] = field(2, 1 / end);
      w[ref::sine::kTd] = field(3, 0);
      w[ref::sine::kTheta] = field(4, 0);
      w[ref::sine::kPhaseDeg] = field(5, 0);
      break;
    case SourceSpec::kPwl:
      donDll[ref::kWaveKind] = ref::wave::kPwl;
      w[ref::pwl::kCount] = static_cast<double>(s.points.size());
      w[ref::pwl::kTd] = s.delay;
      w[ref::pwl::kRepeat] = s.repeat;
      for (size_t k = 0; k < s.points.size() && k < static_cast<size_t>(ref::pwl::kMostPoints); ++k) {
        // Time and value alternate: the second point lands in donDll[10] and donDll[11].
        w[ref::pwl::kPoints + 2 * k] = s.points[k].first;
        w[ref::pwl::kPoints + 2 * k + 1] = s.points[k].second;
      }
      break;
  }
  // Has to come last, since Value reads back the kind and fields written above.
  donDll[0] = ref::SourceWave(donDll).Value(0);
}
