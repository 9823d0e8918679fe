// The examples of the tests (those of the reference tests) and netlists
// from their text.
#pragma once

#include <string>

#include "sim/netlist/netlist.h"
#include "tests/reference/reference_files.h"

// A netlist from its text.
inline Netlist Parsed(const std::string& text, std::string* error) {
  NetlistRead r = ParseNetlist(text);
  *error = r.error;
  return r.net;
}
