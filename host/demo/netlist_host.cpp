// Host stand-in over a SPICE-like netlist: the reference kernel and
// component modules, one thermometer window per .thermometer card, all
// powered on together and left to run to their end time. Prints the menu
// entry, a progress line, how each run ended (with the host's diagnosis of
// the circuit when it did not end by time), the readings and the journal;
// writes the readings as CSV (one column per thermometer), a gnuplot script
// that plots them, and a picture of each window at the end.
//
//   netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] [--lang N]
//
// --pace holds every reading's journal line that long, so that a user can
// watch the window climb: the measuring thread waits for the host (with the
// journal on). <name>.csv, <name>.gp (gnuplot draws <name>-plot.png from
// it) and <name>-window.png (<name>-window-<thermometer>.png for several)
// are written into the current folder; <name> defaults to the netlist's file
// name without its extension.
//
// Exit status: 0 when every run ended by "Time reached"; 1 usage; 2 a
// netlist that cannot be read; 3 set-up (a module, Pradelin.dll, a window
// that never opened); 4 a run that did not end within the time-out; 5 an
// error of the host itself; 6 a run that ended otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/demo/screenshot.h"
#include "host/kit/text.h"
#include "host/netlist/netlist_run.h"

namespace {

enum Exit { kGood = 0, kUsage = 1, kBadNetlist = 2, kSetUp = 3, kTimeOut = 4, kHostError = 5, kOtherEnd = 6 };

struct Options {
  std::wstring netlist;
  std::wstring out;
  double hold = 0;       // seconds the window stays after the run, for a user
  int pace = 0;          // milliseconds each reading is held
  double timeout = 300;  // seconds a run may take
  uint16_t lang = 9;
};

bool ParseOptions(int argc, wchar_t** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--out" && i + 1 < argc) o->out = argv[++i];
    else if (a == L"--hold" && i + 1 < argc) o->hold = _wtof(argv[++i]);
    else if (a == L"--pace" && i + 1 < argc) o->pace = _wtoi(argv[++i]);
    else if (a == L"--timeout" && i + 1 < argc) o->timeout = _wtof(argv[++i]);
    else if (a == L"--lang" && i + 1 < argc) o->lang = static_cast<uint16_t>(_wtoi(argv[++i]));
    else if (o->netlist.empty() && a.rfind(L"--", 0) != 0) o->netlist = a;
    else return false;
  }
  if (o->out.empty()) {
    std::wstring base = o->netlist.substr(o->netlist.find_last_of(L"\\/") + 1);
    o->out = base.substr(0, base.rfind(L'.'));
  }
  return !o->netlist.empty();
}

// The progress line is rewritten in place; anything else printed while it
// shows starts on a line of its own.
bool progressShown = false;

void Print(const std::string& s) {
  if (progressShown) std::fputc('\n', stdout);
  progressShown = false;
  std::fputs(s.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Progress(const std::string& s) {
  std::fputs(("\r" + s).c_str(), stdout);
  std::fflush(stdout);
  progressShown = true;
}

std::string Fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// One row per display time, one column per thermometer; a run that ended
// early leaves its later cells empty.
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<NetReading>> columns;
  std::map<double, std::vector<std::optional<double>>> rows;
  size_t Rows() const { return rows.size(); }
};

Table MakeTable(const NetlistRun& run) {
  Table t;
  for (size_t k = 0; k < run.Count(); ++k) {
    t.names.push_back(run.Thermometer(k).name);
    t.columns.push_back(run.Readings(k));
  }
  for (size_t k = 0; k < t.columns.size(); ++k)
    for (const NetReading& r : t.columns[k]) {
      std::vector<std::optional<double>>& row = t.rows[r.time];
      row.resize(t.columns.size());
      row[k] = r.celsius;
    }
  return t;
}

bool WriteCsv(const std::string& path, const Table& t) {
  std::ofstream f(path, std::ios::binary);
  f << "time_s";
  if (t.names.size() == 1) f << ",temperature_C";
  else
    for (const std::string& n : t.names) f << "," << n << "_C";
  f << "\n";
  for (const auto& [time, row] : t.rows) {
    f << Fixed(time, 6);
    for (const std::optional<double>& v : row) f << "," << (v ? Fixed(*v, 6) : "");
    f << "\n";
  }
  return static_cast<bool>(f);
}

// A gnuplot string in single quotes, where only a quote needs doubling.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// Each curve starts at t = 0 with the ambient, the state before the first
// step; titles and names are printed as they are (no markup); a curve of a
// single reading shows its point.
bool WriteGnuplot(const std::string& name, const std::string& title, const Table& t,
                  const std::vector<std::string>& labels, double ambient) {
  std::ofstream f(name + ".gp", std::ios::binary);
  f << "set terminal pngcairo size 900,540 font 'sans,11' noenhanced\n"
    << "set output " << Quoted(name + "-plot.png") << "\n"
    << "set title " << Quoted(title) << "\n"
    << "set xlabel 'simulated time (s)'\n"
    << "set ylabel 'temperature (deg C)'\n"
    << "set grid\n"
    << "set key bottom right\n";
  std::string plot;
  for (size_t k = 0; k < t.columns.size(); ++k) {
    if (t.columns[k].empty()) continue;
    const std::string block = "$thermometer" + std::to_string(k + 1);
    f << block << " << EOD\n" << Fixed(0, 6) << " " << Fixed(ambient, 6) << "\n";
    for (const NetReading& r : t.columns[k]) f << Fixed(r.time, 6) << " " << Fixed(r.celsius, 6) << "\n";
    f << "EOD\n";
    const std::string style = t.columns[k].size() == 1 ? "linespoints pointtype 7 pointsize 1.5" : "lines";
    plot += std::string(plot.empty() ? "plot " : ", \\\n     ") + block + " using 1:2 with " + style +
            " linewidth 2 title " + Quoted(labels[k]);
  }
  f << plot << "\n";
  return static_cast<bool>(f);
}

std::string Label(const NetlistRun& run, size_t k) {
  return run.Count() == 1 ? "" : " " + run.Thermometer(k).name;
}

std::string WindowPicture(const NetlistRun& run, const std::string& name, size_t k) {
  return run.Count() == 1 ? name + "-window.png" : name + "-window-" + run.Thermometer(k).name + ".png";
}

// How window k's run ended, told in full; true when it ended by time.
bool TellEnd(NetlistRun& run, size_t k, double timeout) {
  const NetEnd e = run.End(k);
  const ThermoWindow& w = run.Window(k);
  const std::string label = Label(run, k);
  Print("status" + label + ": " + Narrow(w.Status(0)));
  if (!e.stopped) {
    Print("end" + label + ": the run did not end within " + Fixed(timeout, 0) + " s; the window shows " +
          Narrow(e.lastTime));
    return false;
  }
  if (e.journal) {
    Print("end" + label + ": " + (e.message.empty() ? "stopped, and no message reached the journal"
                                                    : Narrow(e.message)));
  } else if (e.byTime) {
    Print("end" + label + ": Time reached (the journal is off: the window's time, " + Narrow(e.lastTime) +
          ", is the last display step before the end time " + Narrow(w.EndTime()) + ")");
  } else {
    Print("end" + label + ": stopped at " + Narrow(e.lastTime) + ", before the end time " +
          Narrow(w.EndTime()) + "; the journal is off (.journal 0), so the message did not reach "
          "the host (.journal 1 shows it)");
  }
  if (e.byTime) return true;
  const std::vector<std::string> found = run.Diagnosis(k);
  for (const std::string& d : found) Print("diagnosis" + label + ": " + d);
  if (found.empty()) Print("diagnosis" + label + ": the host finds no fault in how the netlist is connected");
  return false;
}

int Run(const Options& opt) {
  const NetlistRead read = ReadNetlistFile(opt.netlist);
  if (!read.error.empty()) {
    Print("netlist " + Narrow(opt.netlist) + ": " + read.error);
    return kBadNetlist;
  }
  for (const std::string& w : read.warnings) Print("warning: " + w);
  const Netlist& net = read.net;
  const std::string name = Narrow(opt.out);
  // What an earlier run left must not pass for this one's.
  for (const std::string& file : {name + ".csv", name + ".gp", name + "-plot.png", name + "-window.png"})
    DeleteFileW(Widen(file).c_str());
  for (const NetThermometer& t : net.thermometers)
    DeleteFileW(Widen(name + "-window-" + t.name + ".png").c_str());

  NetlistRun run(net, opt.lang);
  // Readings come as a table after the run; the other lines as they arrive.
  run.bench().host.onJournal = [pace = opt.pace](const JournalLine& j) {
    NetReading r;
    if (!ParsePointLine(j.text, &r)) Print("journal: " + Narrow(j.text));
    else if (pace > 0) Sleep(static_cast<DWORD>(pace));
  };
  if (std::string e = run.Open(); !e.empty()) {
    Print("set-up: " + e);
    return kSetUp;
  }
  Print("menu: " + run.menuCaption);
  for (size_t k = 0; k < run.Count(); ++k)
    Print("window" + Label(run, k) + ": " + Narrow(run.Window(k).Caption()));
  Print("end time: " + Narrow(run.Window().EndTime()));
  std::string shown;
  const bool stopped = run.RunToEnd(static_cast<int>(opt.timeout * 1000), [&] {
    std::string line = "  running:";
    for (size_t k = 0; k < run.Count(); ++k) {
      const ThermoWindow& w = run.Window(k);
      line += Label(run, k) + " " + Narrow(w.Time()) + "  " + Narrow(w.Celsius()) + " C ";
    }
    if (line != shown) Progress(shown = line);
  });
  bool allByTime = true;
  for (size_t k = 0; k < run.Count(); ++k) allByTime = TellEnd(run, k, opt.timeout) && allByTime;

  std::vector<std::string> shots;
  for (size_t k = 0; k < run.Count(); ++k) {
    const ThermoWindow& w = run.Window(k);
    SetWindowPos(w.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(100);
    const std::string file = WindowPicture(run, name, k);
    const std::string e = SaveWindowPng(w.hwnd(), Widen(file));
    shots.push_back(e.empty() ? file : e);
  }
  const Table table = MakeTable(run);
  Print("");
  std::string head = "      time (s)";
  for (const std::string& n : table.names) {
    const std::string h = table.names.size() == 1 ? "temperature (C)" : n + " (C)";
    head += std::string(h.size() < 16 ? 18 - h.size() : 2, ' ') + h;
  }
  Print(head);
  for (const auto& [time, row] : table.rows) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%14.3f", time);
    std::string line = cell;
    for (const std::optional<double>& v : row) {
      if (v) std::snprintf(cell, sizeof cell, "  %16.4f", *v);
      else std::snprintf(cell, sizeof cell, "  %16s", "");
      line += cell;
    }
    Print(line);
  }
  Print("");
  const std::vector<JournalLine> journal = run.Journal();
  Print("journal (" + std::to_string(journal.size()) + " lines):");
  for (const JournalLine& j : journal) Print("  " + Narrow(j.text));
  Print("");
  if (run.ReadingsDropped() > 0)
    Print("readings: " + std::to_string(run.ReadingsDropped()) + " beyond the host's record were not kept");
  if (table.Rows() > 0) {
    WriteCsv(name + ".csv", table);
    std::string title = name + ":";
    std::vector<std::string> labels;
    for (const NetThermometer& t : net.thermometers) {
      labels.push_back(t.name + " on " + t.target);
      title += (labels.size() > 1 ? ", " : " ") + labels.back();
    }
    WriteGnuplot(name, title, table, labels, net.Param(param::kAmbient, 20));
    Print("readings: " + name + ".csv (" + std::to_string(table.Rows()) + " rows), plot script: " + name +
          ".gp");
  } else if (net.Param(param::kSolver, 0) == 2.0) {
    Print("readings: none, as the linear solution computes no temperatures");
  } else {
    Print("readings: none, as no run reached its first display step");
  }
  for (const std::string& s : shots) Print("window picture: " + s);

  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(opt.hold * 1000);
  auto anyOpen = [&] {
    for (size_t k = 0; k < run.Count(); ++k)
      if (run.Window(k).IsOpen()) return true;
    return false;
  };
  while (anyOpen() && GetTickCount64() < until) PumpFor(50);
  for (size_t k = 0; k < run.Count(); ++k) {
    const ThermoWindow& w = run.Window(k);
    if (!w.IsOpen()) continue;
    if (w.IsPowerOn()) w.ClickPower();
    PumpFor(100);
    w.Close();
    PumpFor(50);
  }
  if (!stopped) return kTimeOut;
  return allByTime ? kGood : kOtherEnd;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) {
    Print("usage: netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] "
          "[--lang N]");
    return kUsage;
  }
  try {
    return Run(opt);
  } catch (const std::exception& e) {
    Print(std::string("netlist_host: ") + e.what());
    return kHostError;
  }
}
