// Where the reference tests find the examples and the oracle's output.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/netlist/netlist.h"

// The source tree through Wine's drive for the root.
inline std::wstring ExamplePath(const std::string& file) {
  const std::string p = std::string(PRADELIN_SOURCE_DIR) + "/examples/" + file;
  return std::wstring(p.begin(), p.end());
}

// The netlists drawn for the comparisons with ngspice, beside the tests.
inline std::wstring CasePath(const std::string& file) {
  const std::string p = std::string(PRADELIN_SOURCE_DIR) + "/tests/reference/cases/" + file;
  return std::wstring(p.begin(), p.end());
}

inline Netlist NetlistAt(const std::wstring& path, std::string* error) {
  NetlistRead r = ReadNetlistFile(path);
  *error = r.error;
  return r.net;
}

inline Netlist ExampleNetlist(const std::string& file, std::string* error) {
  NetlistRead r = ReadNetlistFile(ExamplePath(file));
  *error = r.error;
  return r.net;
}

// Two columns per line, as the oracle writes them.
inline std::vector<std::pair<std::string, double>> ReadPairs(const std::string& path) {
  std::vector<std::pair<std::string, double>> rows;
  std::ifstream in(path);
  std::string key;
  double v;
  while (in >> key >> v) rows.emplace_back(key, v);
  return rows;
}
