// The examples and netlists of the tests, through Wine's drive for the root.
#pragma once

#include <string>

#include "host/netlist/netlist.h"

inline std::wstring ExampleFile(const std::string& file) {
  const std::string p = std::string(PRADELIN_SOURCE_DIR) + "/examples/" + file;
  return std::wstring(p.begin(), p.end());
}

inline Netlist Example(const std::string& file, std::string* error) {
  NetlistRead r = ReadNetlistFile(ExampleFile(file));
  *error = r.error;
  return r.net;
}

// A netlist from its text.
inline Netlist Parsed(const std::string& text, std::string* error) {
  NetlistRead r = ParseNetlist(text);
  *error = r.error;
  return r.net;
}
