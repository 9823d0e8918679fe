// One measurement of a netlist through Pradelin.dll, as the host makes it:
// module table of the reference modules (with the host's own probe module),
// schematic and parameter block, PElectro, the menu entry, one window per
// thermometer (ChangeCompo), the end time typed into each, Power on all of
// them, and the runs left to go until they end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/bench.h"
#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "sim/netlist/probe_recorder.h"

class JournalSpool;
class WindowJournal;

struct NetReading {
  double time = 0;     // simulated seconds, as the journal stamps them
  double celsius = 0;  // the probe's reading
  double errorK = -1;  // the kernel's error estimate of it (K); -1: none told
};

// A point line that carries a probe's reading ("<element> <value> C"): its
// simulated time and the value; false for any other line.
bool ParsePointLine(const std::wstring& line, NetReading* r);

// "hh:mm:ss:uuuuuu" for the window's end-time field.
std::wstring EndTimeText(double seconds);

// A simulated time as the thermometer writes it (whole microseconds, cut
// rather than rounded), back in seconds.
double StampedSeconds(double seconds);

// The four digit groups of a time text (hh mm ss uuuuuu, any separators) in
// seconds; false when there are not four.
bool TimeTextSeconds(const std::wstring& text, double* seconds);

// How one window's run ended.
struct NetEnd {
  bool stopped = false;   // the run stopped by itself within the time-out
  bool byTime = false;    // it ended by "Time reached", the one good end
  bool journal = false;   // the journal switch was on: `message` came from it
  std::wstring message;   // the end message in full; empty with the journal off
  std::wstring lastTime;  // the window's time: the last display step it showed
  std::string unrecorded;  // why the host has no readings of this run; empty when it has
  std::string remark;      // what the user may not expect of an end by time; empty if nothing
};

// The netlist host's exit status.
namespace net_exit {
inline constexpr int kGood = 0;        // every run ended by "Time reached"
inline constexpr int kUsage = 1;
inline constexpr int kBadNetlist = 2;  // the netlist cannot be read
inline constexpr int kSetUp = 3;       // a module, Pradelin.dll, a window that never opened
inline constexpr int kTimeOut = 4;     // a run did not end within the time-out
inline constexpr int kHostError = 5;   // an error of the host itself
inline constexpr int kOtherEnd = 6;    // a run ended otherwise than by time
inline constexpr int kOutput = 7;      // every run ended by time, but an output could not be written
}  // namespace net_exit

// kGood only when every run ended by time; a run that never stopped weighs
// more than one that ended otherwise.
int ExitStatus(const std::vector<NetEnd>& ends);

class NetlistRun {
 public:
  explicit NetlistRun(const Netlist& net, uint16_t lang = 9);
  ~NetlistRun();
  NetlistRun(const NetlistRun&) = delete;
  NetlistRun& operator=(const NetlistRun&) = delete;

  // Before Open, for a run of any length: the journal is read as it
  // arrives and its texts spooled to a file; the host window keeps only
  // its last `keep` messages and lines (Journal() holds those).
  void StreamJournal(size_t keep = 256);
  // Called with each journal line as it arrives.
  std::function<void(const JournalLine&)> onJournal;
  // Every journal line's text (narrowed), in order, streamed or not; false
  // when the spool could not be read back whole.
  size_t JournalLineCount() const;
  bool ForEachJournalText(const std::function<void(const std::string&)>& each) const;

  // Everything up to the open windows, end time typed; returns an error text.
  std::string Open();
  // Power on in every window, each as soon as the run before has begun,
  // then pumps until every run has stopped or `timeoutMs` (nominal, scaled)
  // passes; `progress` is called about every 200 ms. True when every run stopped.
  bool RunToEnd(int timeoutMs, const std::function<void()>& progress = {});

  size_t Count() const { return windows_.size(); }
  const NetThermometer& Thermometer(size_t k = 0) const { return net_.thermometers.at(k); }
  const ThermoWindow& Window(size_t k = 0) const { return windows_.at(k); }

  // Thermometer k's reading at every display step, as its probe module
  // recorded it: the same whatever the journal switch says.
  std::vector<NetReading> Readings(size_t k = 0) const;
  // The same from the point lines of window k's run that name k's element;
  // empty with the journal off.
  std::vector<NetReading> JournalReadings(size_t k = 0) const;
  // The message of the point line that window k's run sent at its end
  // ("Time reached 1:10:00 PM"), followed in the journal by its end line.
  // Empty when none came.
  std::wstring EndMessage(size_t k = 0) const;
  NetEnd End(size_t k = 0) const;
  // The host's own reading of the circuit of thermometer k, in SPICE terms:
  // what the engine's circuit checks refuse, and more; with nothing wrong in
  // how it is connected, what in its values most likely ended the run; then
  // the parts that no thermometer's circuit reaches.
  std::vector<std::string> Diagnosis(size_t k = 0) const;
  // The display step in seconds and whether the journal switch is on, as
  // the parameter block has them.
  double DisplayStep() const;
  bool JournalOn() const;
  int64_t ReadingsDropped() const { return recorder_.Dropped(); }
  // The probes' reports of every accepted sub-step, readings or not.
  int64_t ProbeReports() const { return recorder_.Reports(); }

  std::vector<JournalLine> Journal() const { return bench_.host.Journal(); }
  Bench& bench() { return bench_; }
  std::string menuCaption;

 private:
  void ArrangeWindows() const;
  // Text `number` of the string table in the run's language, else English.
  std::wstring Text(uint16_t number) const;
  double LastStepShown(size_t k, double lastStep) const;
  bool EndedAtLastStep(size_t k, double endTime) const;
  void TakeLine(const JournalLine& line);

  Netlist net_;
  uint16_t lang_;
  Bench bench_;
  NetCircuit circuit_;
  ProbeRecorder recorder_;
  HMODULE product_ = nullptr;
  std::vector<ThermoWindow> windows_;
  std::vector<int> runOf_;       // the recorder's run of each window, -1 if none began
  std::vector<bool> stopped_;    // each window's run stopped by itself
  std::vector<std::wstring> startStatus_;  // status panel 0 of each window right after Power on
  std::vector<std::string> unrecorded_;  // what the wait for a run to begin saw, when it failed
  size_t keep_ = 0;  // streaming: lines and messages the host window keeps
  std::unique_ptr<JournalSpool> spool_;
  std::vector<WindowJournal> streams_;  // streaming: each window's journal
};
