// The host's side of hostprobe.dll's record (probe_record.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "sim/netlist/probe_record.h"

class ProbeRecorder {
 public:
  ProbeRecorder() = default;
  // The record entries of the loaded module `m`; Ok() tells whether all are there.
  explicit ProbeRecorder(HMODULE m);
  bool Ok() const { return start_ && runs_ && read_ && dropped_ && reports_; }

  void Start(double displayStep) const;
  int Runs() const;
  // Readings of run `run` (0 for the first run seen) of the probe at
  // schematic index `s`; empty for no such run.
  std::vector<ProbePoint> Read(int run, uint16_t s) const;
  int64_t Dropped() const;
  int64_t Reports() const;

 private:
  ProbeRecordStartFn start_ = nullptr;
  ProbeRecordRunsFn runs_ = nullptr;
  ProbeRecordReadFn read_ = nullptr;
  ProbeRecordDroppedFn dropped_ = nullptr;
  ProbeRecordReportsFn reports_ = nullptr;
};
