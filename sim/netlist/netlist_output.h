// What the netlist host writes of a measurement: the readings as CSV, one
// column per thermometer, and a gnuplot script that plots them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/netlist/netlist_run.h"

// One row per display time, one column per thermometer; a run that ended
// early leaves its later cells empty.
struct ReadingTable {
  std::vector<std::string> names;  // the thermometers
  std::vector<std::vector<NetReading>> columns;
  std::map<double, std::vector<std::optional<double>>> rows;
  // Each reading's error estimate, in the rows' shape; a cell is empty where
  // the kernel told none.
  std::map<double, std::vector<std::optional<double>>> errors;
  bool withErrors = true;  // the CSV's error columns and the plot's bands
};

ReadingTable MakeTable(const std::vector<std::string>& names,
                       const std::vector<std::vector<NetReading>>& columns);

// "time_s,temperature_C,temperature_err_K" for one thermometer,
// "time_s,TH1_C,TH1_err_K,TH2_C,TH2_err_K" for several; without the error
// columns when withErrors is off or no reading has an estimate (a kernel
// that tells none, readings from the journal). Six decimals, the errors in
// three significant digits.
std::string CsvText(const ReadingTable& t);

// A script that draws <name>-plot.png: each curve starts at t = 0 with the
// ambient, the state before the first step, and is labelled; titles and
// names are printed as they are (no markup); a curve of a single reading
// shows its point; with withErrors each curve has its error estimate drawn
// as a shaded band round it, labelled in the key. The data are in the script.
std::string GnuplotText(const std::string& name, const std::string& title, const ReadingTable& t,
                        const std::vector<std::string>& labels, double ambient);

// Writes `text` into the file `path` and closes it, every step checked;
// empty when done, else what failed, naming the path. A file only partly
// written is removed, so that it cannot pass for the readings.
std::string WriteTextFile(const std::wstring& path, const std::string& text);

// The readings as the host prints them, a row per display time.
std::vector<std::string> TableLines(const ReadingTable& t);
