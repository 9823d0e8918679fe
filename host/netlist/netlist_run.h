// One measurement of a netlist through Pradelin.dll, as the host makes it:
// module table of the reference modules, schematic and parameter block,
// PElectro, the menu entry, ChangeCompo, the end time typed into the window,
// Power, and the run left to go until it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/kit/bench.h"
#include "host/netlist/netlist.h"
#include "host/netlist/netlist_circuit.h"

struct NetReading {
  double time = 0;     // simulated seconds
  double celsius = 0;  // the probe's reading
};

// A point line's simulated time and the first number of its message piece;
// false for any other line.
bool ParsePointLine(const std::wstring& line, NetReading* r);

// "hh:mm:ss:uuuuuu" for the window's end-time field.
std::wstring EndTimeText(double seconds);

class NetlistRun {
 public:
  explicit NetlistRun(const Netlist& net, uint16_t lang = 9);

  // Everything up to the open window, end time typed; returns an error text.
  std::string Open();
  // Power on, then pumps until the run ends (the host is told that it
  // stopped) or `timeoutMs` (nominal, scaled) passes; `progress` is called about every 200 ms.
  bool RunToEnd(int timeoutMs, const std::function<void()>& progress = {});

  std::vector<NetReading> Readings() const;
  // The message part of the last point line that is not a reading ("Time
  // reached 1:10:00 PM"): how the run ended. Empty when none came.
  std::wstring EndMessage() const;
  std::vector<JournalLine> Journal() const { return bench_.host.Journal(); }
  const ThermoWindow& Window() const { return window_; }
  Bench& bench() { return bench_; }
  std::string menuCaption;

 private:
  Netlist net_;
  uint16_t lang_;
  Bench bench_;
  NetCircuit circuit_;
  ThermoWindow window_;
};
