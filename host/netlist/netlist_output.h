// What the netlist host writes of a measurement: the readings as CSV, one
// column per thermometer, and a gnuplot script that plots them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/netlist/netlist_run.h"

// One row per display time, one column per thermometer; a run that ended
// early leaves its later cells empty.
struct ReadingTable {
  std::vector<std::string> names;  // the thermometers
  std::vector<std::vector<NetReading>> columns;
  std::map<double, std::vector<std::optional<double>>> rows;
};

ReadingTable MakeTable(const std::vector<std::string>& names,
                       const std::vector<std::vector<NetReading>>& columns);

// "time_s,temperature_C" for one thermometer, "time_s,TH1_C,TH2_C" for
// several; six decimals.
std::string CsvText(const ReadingTable& t);

// A script that draws <name>-plot.png: each curve starts at t = 0 with the
// ambient, the state before the first step, and is labelled; titles and
// names are printed as they are (no markup); a curve of a single reading
// shows its point. The data are in the script.
std::string GnuplotText(const std::string& name, const std::string& title, const ReadingTable& t,
                        const std::vector<std::string>& labels, double ambient);

// Writes `text` into the file `path` and closes it, every step checked;
// empty when done, else what failed, naming the path. A file only partly
// written is removed, so that it cannot pass for the readings.
std::string WriteTextFile(const std::wstring& path, const std::string& text);

// The readings as the host prints them, a row per display time.
std::vector<std::string> TableLines(const ReadingTable& t);
