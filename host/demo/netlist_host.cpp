// Host stand-in over a SPICE-like netlist: the reference kernel and
// component modules, one thermometer window, one run to its end time. Prints
// the menu entry, a progress line, the readings and the journal; writes the
// readings as CSV, a gnuplot script that plots them, and a picture of the
// window at the end.
//
//   netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] [--lang N]
//
// --pace holds every reading's journal line that long, so that a user can
// watch the window climb: the measuring thread waits for the host.
// <name>.csv, <name>.gp (gnuplot draws <name>-plot.png from it) and
// <name>-window.png are written into the current folder; <name> defaults to
// the netlist's file name without its extension.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/demo/screenshot.h"
#include "host/kit/text.h"
#include "host/kit/wait_scale.h"
#include "host/netlist/netlist_run.h"

namespace {

struct Options {
  std::wstring netlist;
  std::wstring out;
  double hold = 0;       // seconds the window stays after the run, for a user
  int pace = 0;          // milliseconds each reading is held
  double timeout = 300;  // seconds a run may take, times the wait scale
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

bool WriteCsv(const std::string& path, const std::vector<NetReading>& r) {
  std::ofstream f(path, std::ios::binary);
  f << "time_s,temperature_C\n";
  for (const NetReading& x : r) f << Fixed(x.time, 6) << "," << Fixed(x.celsius, 6) << "\n";
  return static_cast<bool>(f);
}

bool WriteGnuplot(const std::string& name, const std::string& title) {
  std::ofstream f(name + ".gp", std::ios::binary);
  f << "set terminal pngcairo size 900,540 font 'sans,11'\n"
    << "set output '" << name << "-plot.png'\n"
    << "set datafile separator ','\n"
    << "set title '" << title << "'\n"
    << "set xlabel 'simulated time (s)'\n"
    << "set ylabel 'temperature (deg C)'\n"
    << "set grid\n"
    << "set key bottom right\n"
    << "plot '" << name << ".csv' skip 1 using 1:2 with lines linewidth 2 title 'thermometer'\n";
  return static_cast<bool>(f);
}

int Run(const Options& opt) {
  const NetlistRead read = ReadNetlistFile(opt.netlist);
  if (!read.error.empty()) {
    Print("netlist " + Narrow(opt.netlist) + ": " + read.error);
    return 2;
  }
  const Netlist& net = read.net;
  NetlistRun run(net, opt.lang);
  // Readings come as a table after the run; the other lines as they arrive.
  run.bench().host.onJournal = [pace = opt.pace](const JournalLine& j) {
    NetReading r;
    if (!ParsePointLine(j.text, &r)) Print("journal: " + Narrow(j.text));
    else if (pace > 0) Sleep(static_cast<DWORD>(pace));
  };
  if (std::string e = run.Open(); !e.empty()) {
    Print("set-up: " + e);
    return 3;
  }
  Print("menu: " + run.menuCaption);
  Print("window: " + Narrow(run.Window().Caption()));
  Print("end time: " + Narrow(run.Window().EndTime()));
  std::string shown;
  const bool ended = run.RunToEnd(static_cast<int>(opt.timeout * 1000), [&] {
    const ThermoWindow& w = run.Window();
    const std::string line = "  running: " + Narrow(w.Time()) + "  " + Narrow(w.Celsius()) + " C";
    if (line != shown) Progress(shown = line);
  });
  const ThermoWindow& w = run.Window();
  Print("status: " + Narrow(w.Status(0)));
  if (const std::wstring end = run.EndMessage(); !end.empty()) Print("end: " + Narrow(end));
  if (!ended)
    Print("the run did not end within " + ScaledText(static_cast<int>(opt.timeout * 1000)));

  const std::string name = Narrow(opt.out);
  const std::string shot = SaveWindowPng(w.hwnd(), Widen(name + "-window.png"));
  const std::vector<NetReading> readings = run.Readings();
  Print("");
  Print("      time (s)   temperature (C)");
  for (const NetReading& r : readings) {
    char row[96];
    std::snprintf(row, sizeof row, "%14.3f  %16.4f", r.time, r.celsius);
    Print(row);
  }
  Print("");
  const std::vector<JournalLine> journal = run.Journal();
  Print("journal (" + std::to_string(journal.size()) + " lines):");
  for (const JournalLine& j : journal) Print("  " + Narrow(j.text));
  Print("");
  if (!readings.empty()) {
    WriteCsv(name + ".csv", readings);
    WriteGnuplot(name, name + ": " + net.thermometer.name + " on " + net.thermometer.target);
    Print("readings: " + name + ".csv (" + std::to_string(readings.size()) + " rows), plot script: " +
          name + ".gp");
  }
  Print(shot.empty() ? "window picture: " + name + "-window.png" : "window picture: " + shot);

  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(opt.hold * 1000);
  while (w.IsOpen() && GetTickCount64() < until) PumpFor(50);
  if (w.IsOpen()) {
    if (w.IsPowerOn()) w.ClickPower();
    PumpFor(100);
    w.Close();
    PumpFor(50);
  }
  return ended ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) {
    Print("usage: netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] "
          "[--lang N]");
    return 1;
  }
  try {
    return Run(opt);
  } catch (const std::exception& e) {
    Print(std::string("netlist_host: ") + e.what());
    return 5;
  }
}
