// Where the reference tests find the examples and the oracle's output.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/netlist/netlist.h"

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
  return NetlistAt(ExamplePath(file), error);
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

// The largest deviation of the readings (each with its time and celsius)
// from the oracle's rows, one per display step from 0, as a share of each
// row's rise above 20 degrees (a thousandth of a degree at least). Why a
// reading has no row at its time goes to `error`.
template <class Reading>
double WorstDeviation(const std::vector<Reading>& readings,
                      const std::vector<std::pair<std::string, double>>& oracle, std::string* error) {
  error->clear();
  if (oracle.size() < 2) {
    *error = "the oracle has fewer than two rows";
    return 0;
  }
  const double step = std::stod(oracle[1].first);
  double worst = 0;
  for (const Reading& x : readings) {
    const size_t k = static_cast<size_t>(std::llround(x.time / step));
    if (k >= oracle.size() || !(std::fabs(std::stod(oracle[k].first) - x.time) <= 1e-6)) {
      *error = "the oracle has no row at " + std::to_string(x.time) + " s";
      return worst;
    }
    const double rise = std::fmax(std::fabs(oracle[k].second - 20), 1e-3);
    worst = std::fmax(worst, std::fabs(x.celsius - oracle[k].second) / rise);
  }
  return worst;
}
