// Numbers as SPICE decks write them: "4.7k", "10meg", "2.2uF", "1e-3",
// "10µ", and "4k7" (the scale letter standing for the decimal point).
#pragma once

#include <string_view>

// Scale suffixes f p n u (or µ) m k meg g t mil in any case; letters after
// the number and its suffix are units and ignored ("1kohm", "10uF", and so
// "1F" is a femto, as in SPICE). Digits right after the suffix of a whole
// number are its decimals: "4k7" is 4700 (ngspice would read 4000). False
// for anything else, and for a value that is not finite.
bool ParseSiNumber(std::string_view word, double* value);
