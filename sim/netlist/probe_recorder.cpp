/*
 * Calls the probe module's record through entries looked up by name at construction. A null module
 * or an absent entry leaves a null pointer, and the methods then answer with zero or nothing.
 */
#include "sim/netlist/probe_recorder.h"

namespace {

template <class Fn>
Fn Entry(HMODULE m, const char* name) {
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

}  // namespace

ProbeRecorder::ProbeRecorder(HMODULE m)
    : start_(Entry<ProbeRecordStartFn>(m, "ProbeRecordStart")),
      runs_(Entry<ProbeRecordRunsFn>(m, "ProbeRecordRuns")),
      read_(Entry<ProbeRecordReadFn>(m, "ProbeRecordRead")),
      dropped_(Entry<ProbeRecordDroppedFn>(m, "ProbeRecordDropped")),
      reports_(Entry<ProbeRecordReportsFn>(m, "ProbeRecordReports")) {}

void ProbeRecorder::Start(double displayStep) const {
  if (start_) start_(displayStep);
}

int ProbeRecorder::Runs() const { return runs_ ? runs_() : 0; }

std::vector<ProbePoint> ProbeRecorder::Read(int run, uint16_t s) const {
  if (!read_) return {};
  // The run may still be adding readings: read until the count holds.
  std::vector<ProbePoint> points;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The first pass has no room and only learns the count. If it is 3000, the buffer grows to
    // 4024; should the next pass report 3010, that fits and is trimmed to 3010.
    const int64_t n = read_(run, s, points.data(), static_cast<int64_t>(points.size()));
    if (n < 0) return {};
    if (static_cast<uint64_t>(n) <= points.size()) {
      points.resize(static_cast<size_t>(n));
      return points;
    }
    points.resize(static_cast<size_t>(n) + 1024);
  }
  // A count that outgrew the buffer eight times yields nothing rather than a partial list.
  return {};
}

int64_t ProbeRecorder::Dropped() const { return dropped_ ? dropped_() : 0; }

int64_t ProbeRecorder::Reports() const { return reports_ ? reports_() : 0; }
