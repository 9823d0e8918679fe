// What the netlist host's probe module (hostprobe.dll) records of each run
// and how the host reads it: plain C entries and one fixed record, since the
// module and the host each have their own C++ runtime.
#pragma once

#include <cstddef>
#include <cstdint>

// One reading: the probe's temperature at the end of a display step.
struct ProbePoint {
  double time;     // the sub-step's end, as the kernel hands it (Dxt)
  double celsius;  // what the probe wrote into its Par2 entry
  int64_t step;    // display step number, 1 for the first
  double errorK;   // the kernel's error estimate of the measured state (K); -1: none told
};
static_assert(sizeof(ProbePoint) == 32);
static_assert(offsetof(ProbePoint, time) == 0);
static_assert(offsetof(ProbePoint, celsius) == 8);
static_assert(offsetof(ProbePoint, step) == 16);
static_assert(offsetof(ProbePoint, errorK) == 24);

// [UI thread] Forgets every run; from now on a reading is kept when its
// sub-step ends on a multiple of `displayStep` seconds.
using ProbeRecordStartFn = void (*)(double displayStep);
// [any thread] Runs seen since the start, in the order their measuring
// threads first called the module.
using ProbeRecordRunsFn = int32_t (*)();
// [any thread] Readings of run `run` of the probe at schematic index `s`:
// copies up to `capacity` into `out` and returns how many there are, -1 for
// no such run.
using ProbeRecordReadFn = int64_t (*)(int32_t run, uint16_t s, ProbePoint* out, int64_t capacity);
// [any thread] Readings not kept because the record was full.
using ProbeRecordDroppedFn = int64_t (*)();
// [any thread] Reports (operation 6) seen since the start: one per accepted
// sub-step and probe, more than the readings where display steps were refined.
using ProbeRecordReportsFn = int64_t (*)();
