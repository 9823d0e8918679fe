// Host stand-in over a SPICE-like netlist: the reference kernel and
// component modules, one thermometer window per .thermometer card, all
// powered on together and left to run to their end time. Prints the menu
// entry, a progress line, how each run ended (with the host's diagnosis of
// the circuit when it did not end by time), the readings and the journal;
// writes the readings as CSV (one column per thermometer), a gnuplot script
// that plots them, and a picture of each window at the end.
//
//   netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] [--lang N]
//                    [--no-error]
//
// Beside each reading the CSV carries the kernel's estimate of its error in
// kelvin and the plot a shaded band; --no-error leaves both out.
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/demo/screenshot.h"
#include "host/kit/text.h"
#include "host/kit/wait_scale.h"
#include "host/netlist/netlist_output.h"
#include "host/netlist/netlist_run.h"

namespace {

struct Options {
  std::wstring netlist;
  std::wstring out;
  double hold = 0;       // seconds the window stays after the run, for a user
  int pace = 0;          // milliseconds each reading is held
  double timeout = 300;  // seconds a run may take, times the wait scale
  uint16_t lang = 9;
  bool errors = true;    // the CSV's error columns and the plot's bands
};

bool ParseOptions(int argc, wchar_t** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--out" && i + 1 < argc) {
      o->out = argv[++i];
    } else if (a == L"--hold" && i + 1 < argc) {
      // A tick count holds it; below 0 (or not a number) is no hold.
      const double v = _wtof(argv[++i]);
      o->hold = v > 0 ? std::min(v, 86400.0) : 0.0;
    } else if (a == L"--pace" && i + 1 < argc) {
      o->pace = _wtoi(argv[++i]);
    } else if (a == L"--timeout" && i + 1 < argc) {
      // Within what a time in milliseconds holds, whatever the scale; a
      // text that is not a number is the shortest.
      const double v = _wtof(argv[++i]);
      o->timeout = v >= 1 ? std::min(v, 86400.0) : 1.0;
    } else if (a == L"--no-error") {
      o->errors = false;
    } else if (a == L"--lang" && i + 1 < argc) {
      o->lang = static_cast<uint16_t>(_wtoi(argv[++i]));
    } else if (o->netlist.empty() && a.rfind(L"--", 0) != 0) {
      o->netlist = a;
    } else {
      return false;
    }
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

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

std::string Label(const NetlistRun& run, size_t k) {
  return run.Count() == 1 ? "" : " " + run.Thermometer(k).name;
}

std::string WindowPicture(const NetlistRun& run, const std::string& name, size_t k) {
  return run.Count() == 1 ? name + "-window.png" : name + "-window-" + run.Thermometer(k).name + ".png";
}

// How window k's run ended, told in full.
NetEnd TellEnd(NetlistRun& run, size_t k, double timeout) {
  const NetEnd e = run.End(k);
  const ThermoWindow& w = run.Window(k);
  const std::string label = Label(run, k);
  Print("status" + label + ": " + Narrow(w.Status(0)));
  if (!e.unrecorded.empty()) Print("readings" + label + ": none recorded, " + e.unrecorded);
  if (!e.stopped) {
    Print("end" + label + ": the run did not end within " +
          ScaledText(static_cast<int>(timeout * 1000)) + "; the window shows " + Narrow(e.lastTime));
    return e;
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
  if (e.byTime) return e;
  const std::vector<std::string> found = run.Diagnosis(k);
  for (const std::string& d : found) Print("diagnosis" + label + ": " + d);
  if (found.empty()) Print("diagnosis" + label + ": the host finds no fault in how the netlist is connected");
  return e;
}

int Run(const Options& opt) {
  const NetlistRead read = ReadNetlistFile(opt.netlist);
  if (!read.error.empty()) {
    Print("netlist " + Narrow(opt.netlist) + ": " + read.error);
    return net_exit::kBadNetlist;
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
    return net_exit::kSetUp;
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
  std::vector<NetEnd> ends;
  for (size_t k = 0; k < run.Count(); ++k) ends.push_back(TellEnd(run, k, opt.timeout));

  std::vector<std::string> shots;
  for (size_t k = 0; k < run.Count(); ++k) {
    const ThermoWindow& w = run.Window(k);
    SetWindowPos(w.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(100);
    const std::string file = WindowPicture(run, name, k);
    const std::string e = SaveWindowPng(w.hwnd(), Widen(file));
    shots.push_back(e.empty() ? file : e);
  }
  std::vector<std::string> names;
  std::vector<std::vector<NetReading>> columns;
  for (size_t k = 0; k < run.Count(); ++k) {
    names.push_back(run.Thermometer(k).name);
    columns.push_back(run.Readings(k));
  }
  ReadingTable table = MakeTable(names, columns);
  table.withErrors = opt.errors;
  Print("");
  for (const std::string& line : TableLines(table)) Print(line);
  Print("");
  const std::vector<JournalLine> journal = run.Journal();
  Print("journal (" + std::to_string(journal.size()) + " lines):");
  for (const JournalLine& j : journal) Print("  " + Narrow(j.text));
  Print("");
  if (run.ReadingsDropped() > 0)
    Print("readings: " + std::to_string(run.ReadingsDropped()) + " beyond the host's record were not kept");
  if (!table.rows.empty()) {
    WriteFile(name + ".csv", CsvText(table));
    std::string title = name + ":";
    std::vector<std::string> labels;
    for (const NetThermometer& t : net.thermometers) {
      labels.push_back(t.name + " on " + t.target);
      title += (labels.size() > 1 ? ", " : " ") + labels.back();
    }
    WriteFile(name + ".gp", GnuplotText(name, title, table, labels, net.Param(param::kAmbient, 20)));
    Print("readings: " + name + ".csv (" + std::to_string(table.rows.size()) + " rows), plot script: " +
          name + ".gp");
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
  return stopped ? ExitStatus(ends) : net_exit::kTimeOut;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) {
    Print("usage: netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] "
          "[--lang N] [--no-error]");
    return net_exit::kUsage;
  }
  try {
    return Run(opt);
  } catch (const std::exception& e) {
    Print(std::string("netlist_host: ") + e.what());
    return net_exit::kHostError;
  }
}
