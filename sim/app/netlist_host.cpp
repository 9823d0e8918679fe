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
//   netlist_host.exe --help | -h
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
// error of the host itself; 6 a run that ended otherwise; 7 an output that
// could not be written, when the runs alone would have given 0.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/app/netlist_host_options.h"
#include "sim/app/screenshot.h"
#include "host/text.h"
#include "host/wait_scale.h"
#include "sim/netlist/netlist_output.h"
#include "sim/netlist/netlist_run.h"

namespace {

// The progress line is rewritten in place; anything else printed while it
// shows starts on a line of its own.
bool progressShown = false;

void Print(const std::string& s) {
  if (progressShown) std::fputc('\n', stdout);
  progressShown = false;
  // All of it: a netlist's text quoted in a message may hold a NUL.
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Progress(const std::string& s) {
  std::fputs(("\r" + s).c_str(), stdout);
  std::fflush(stdout);
  progressShown = true;
}

std::string Label(const NetlistRun& run, size_t k) {
  return run.Count() == 1 ? "" : " " + run.Thermometer(k).name;
}

std::string WindowPicture(const NetlistRun& run, const std::string& name, size_t k) {
  return run.Count() == 1 ? name + "-window.png" : name + "-window-" + run.Thermometer(k).name + ".png";
}

// What the host wrote and what it could not write.
struct Outputs {
  bool failed = false;

  // True when written; else the failure is printed, naming the file.
  bool Write(const std::string& path, const std::string& text) {
    const std::string e = WriteTextFile(Widen(path), text);
    if (e.empty()) return true;
    Print("output: " + e);
    failed = true;
    return false;
  }
};

// What an earlier run left must not pass for this one's.
void RemoveEarlierOutputs(const std::string& name, const Netlist& net) {
  for (const std::string& file : {name + ".csv", name + ".gp", name + "-plot.png", name + "-window.png"})
    DeleteFileW(Widen(file).c_str());
  for (const NetThermometer& t : net.thermometers)
    DeleteFileW(Widen(name + "-window-" + t.name + ".png").c_str());
}

void TellOpenWindows(const NetlistRun& run) {
  Print("menu: " + run.menuCaption);
  for (size_t k = 0; k < run.Count(); ++k)
    Print("window" + Label(run, k) + ": " + Narrow(run.Window(k).Caption()));
  Print("end time: " + Narrow(run.Window().EndTime()));
}

// Power on, and a progress line until every run has stopped or the time-out.
bool Measure(NetlistRun& run, double timeout) {
  std::string shown;
  return run.RunToEnd(static_cast<int>(timeout * 1000), [&] {
    std::string line = "  running:";
    for (size_t k = 0; k < run.Count(); ++k) {
      const ThermoWindow& w = run.Window(k);
      line += Label(run, k) + " " + Narrow(w.Time()) + "  " + Narrow(w.Celsius()) + " C ";
    }
    if (line != shown) Progress(shown = line);
  });
}

void TellEndLine(const NetEnd& e, const ThermoWindow& w, const std::string& label) {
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
  if (!e.remark.empty()) Print("end" + label + ": " + e.remark);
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
  TellEndLine(e, w, label);
  if (e.byTime) return e;
  const std::vector<std::string> found = run.Diagnosis(k);
  for (const std::string& d : found) Print("diagnosis" + label + ": " + d);
  if (found.empty()) Print("diagnosis" + label + ": the host finds no fault in how the netlist is connected");
  return e;
}

void TakePictures(NetlistRun& run, const std::string& name, Outputs* out) {
  for (size_t k = 0; k < run.Count(); ++k) {
    const ThermoWindow& w = run.Window(k);
    SetWindowPos(w.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(100);
    const std::string file = WindowPicture(run, name, k);
    const std::string e = SaveWindowPng(w.hwnd(), Widen(file));
    if (e.empty()) {
      Print("window picture: " + file);
    } else {
      // A picture begun and not finished must not pass for one.
      DeleteFileW(Widen(file).c_str());
      Print("output: cannot write " + file + ": " + e);
      out->failed = true;
    }
  }
}

ReadingTable Table(const NetlistRun& run, bool errors) {
  std::vector<std::string> names;
  std::vector<std::vector<NetReading>> columns;
  for (size_t k = 0; k < run.Count(); ++k) {
    names.push_back(run.Thermometer(k).name);
    columns.push_back(run.Readings(k));
  }
  ReadingTable table = MakeTable(names, columns);
  table.withErrors = errors;
  return table;
}

void PrintReadingsAndJournal(const NetlistRun& run, const ReadingTable& table) {
  Print("");
  for (const std::string& line : TableLines(table)) Print(line);
  Print("");
  Print("journal (" + std::to_string(run.JournalLineCount()) + " lines):");
  if (!run.ForEachJournalText([](const std::string& text) { Print("  " + text); }))
    Print("journal: the rest of its lines could not be read back from the host's temporary file");
  Print("");
  if (run.ReadingsDropped() > 0)
    Print("readings: " + std::to_string(run.ReadingsDropped()) + " beyond the host's record were not kept");
}

void WriteReadings(const Netlist& net, const ReadingTable& table, const std::string& name, Outputs* out) {
  if (table.rows.empty()) {
    Print(net.Param(param::kSolver, 0) == 2.0 ? "readings: none, as the linear solution computes no temperatures"
                                              : "readings: none, as no run reached its first display step");
    return;
  }
  const std::string rows = " (" + std::to_string(table.rows.size()) + " rows)";
  if (out->Write(name + ".csv", CsvText(table))) Print("readings: " + name + ".csv" + rows);
  // The netlist's own title line names the plot where it has one.
  std::string title = (net.title.empty() ? name : net.title) + ":";
  std::vector<std::string> labels;
  for (const NetThermometer& t : net.thermometers) {
    labels.push_back(t.name + " on " + t.target);
    title += (labels.size() > 1 ? ", " : " ") + labels.back();
  }
  if (out->Write(name + ".gp", GnuplotText(name, title, table, labels, net.Param(param::kAmbient, 20))))
    Print("plot script: " + name + ".gp");
}

// The windows stay up for `hold` seconds, unless the user closes them; then
// each is switched off and closed.
void HoldAndClose(NetlistRun& run, double hold) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(hold * 1000);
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
}

int Run(const HostOptions& opt) {
  const NetlistRead read = ReadNetlistFile(opt.netlist);
  if (!read.error.empty()) {
    Print("netlist " + Narrow(opt.netlist) + ": " + read.error);
    return net_exit::kBadNetlist;
  }
  for (const std::string& w : read.warnings) Print("warning: " + w);
  const Netlist& net = read.net;
  const std::string name = Narrow(opt.out);
  RemoveEarlierOutputs(name, net);

  NetlistRun run(net, opt.lang);
  // Nothing of the journal is kept but what the printout and the end need.
  run.StreamJournal();
  // Readings come as a table after the run; the other lines as they arrive.
  run.onJournal = [pace = opt.pace](const JournalLine& j) {
    NetReading r;
    if (!ParsePointLine(j.text, &r)) Print("journal: " + Narrow(j.text));
    else if (pace > 0) Sleep(static_cast<DWORD>(pace));
  };
  if (std::string e = run.Open(); !e.empty()) {
    Print("set-up: " + e);
    return net_exit::kSetUp;
  }
  TellOpenWindows(run);
  const bool stopped = Measure(run, opt.timeout);
  std::vector<NetEnd> ends;
  for (size_t k = 0; k < run.Count(); ++k) ends.push_back(TellEnd(run, k, opt.timeout));

  Outputs out;
  const ReadingTable table = Table(run, opt.errors);
  PrintReadingsAndJournal(run, table);
  WriteReadings(net, table, name, &out);
  TakePictures(run, name, &out);
  HoldAndClose(run, opt.hold);
  const int status = stopped ? ExitStatus(ends) : net_exit::kTimeOut;
  return status == net_exit::kGood && out.failed ? net_exit::kOutput : status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    HostOptions opt;
    if (const std::string e = ParseHostOptions(argc, argv, &opt); !e.empty()) {
      const std::string usage = HostUsage();
      Print("netlist_host: " + e);
      Print(usage.substr(0, usage.find('\n')) + " (--help tells the options and the exit statuses)");
      return net_exit::kUsage;
    }
    if (opt.help) {
      std::fputs(HostUsage().c_str(), stdout);
      return net_exit::kGood;
    }
    return Run(opt);
  } catch (const std::exception& e) {
    Print(std::string("netlist_host: ") + e.what());
    return net_exit::kHostError;
  }
}
