// The value fields of a V or I card as ngspice reads them: a plain value or
// `DC v` for a constant, `PULSE(V1 V2 TD TR TF PW PER NP)`,
// `SIN(VO VA FREQ TD THETA PHASE)` and `PWL(t1 v1 t2 v2 ...)` with `r=` and
// `td=` after it on a voltage source; parentheses and commas optional.
// Defaults that depend on the run (a rise time of 0 or left out is the
// display step, ngspice's TSTEP; a width or period of 0 or left out is the
// end time, TSTOP) are resolved when the wave is written for the modules.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SourceSpec {
  enum Kind { kConstant, kPulse, kSine, kPwl };
  Kind kind = kConstant;
  double dc = 0;                // the constant, or the wave at t = 0
  std::vector<double> fields;   // PULSE or SIN as written; those left out are absent
  std::vector<std::pair<double, double>> points;  // PWL
  double delay = 0;             // PWL td=
  double repeat = -1;           // PWL r=; -1: none
};

// Reads a SPICE value with its scale suffix; false when it is none.
using ValueReader = std::function<bool(const std::string& word, double* value)>;

// `words` are the card's words after its two nodes, split at white space as
// the reader splits a card. Returns "" or what is wrong (the field named);
// warnings are appended without a line. `voltage` is false on an I card.
std::string ReadSourceValue(const std::string& element, bool voltage,
                            const std::vector<std::string>& words, const ValueReader& value,
                            SourceSpec* out, std::vector<std::string>* warnings);

// The wave as the source modules read it (sim/source_wave.h),
// into the 40 doubles of ADonDll; entry 0 is the wave at t = 0. `tstep` and
// `tstop` are the display step and the end time.
void WriteSourceWave(const SourceSpec& s, double tstep, double tstop, double* donDll);
