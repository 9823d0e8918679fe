// hostprobe.dll, the netlist host's own module for the thermometer's probe.
// The reference probe (refprobe.dll, beside this file's DLL) measures; this
// module hands every entry on to it and keeps, on the host's side, what each
// run's probe reads after the last sub-step of every display step. The
// journal carries the same readings only while its switch is on.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "sim/netlist/probe_record.h"
#include "sim/branch_law.h"
#include "sim/kernel/ledger.h"
#include "sim/kernel/checked_arrays.h"
#include "engine/peer_entries.h"

#define MODULE_EXPORT extern "C" __declspec(dllexport)

namespace {

template <class Fn>
Fn Entry(HMODULE m, const char* name) {
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

struct ReferenceProbe {
  RInCompoFn rin = nullptr;
  InitParCompoFn init = nullptr;
  TCalCompo cal = nullptr;
};

// Loaded at the first call, never in DllMain; kept for the process's life.
const ReferenceProbe& Reference() {
  static const ReferenceProbe probe = [] {
    ReferenceProbe p;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&Reference), &self))
      return p;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return p;
    std::wstring folder(path, n);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    const HMODULE m = LoadLibraryW((folder + L"refprobe.dll").c_str());
    p.rin = Entry<RInCompoFn>(m, "RInCompo");
    p.init = Entry<InitParCompoFn>(m, "InitParCompo");
    p.cal = Entry<TCalCompo>(m, "CalCompo");
    return p;
  }();
  return probe;
}

// The reference kernel's error estimate of a state, if the kernel of the
// run is the reference one (it is found by its file name, loaded by the host).
ref::KernelStateErrorFn StateErrorEntry() {
  static const ref::KernelStateErrorFn entry =
      Entry<ref::KernelStateErrorFn>(GetModuleHandleW(L"calvanor.dll"), "KernelStateError");
  return entry;
}

// The error estimate of the measured component's state after this
// sub-step; -1 when the kernel tells none.
double MeasuredError(PTRc* R, int32_t i, TA* TY, TI* Vm) {
  const ref::KernelStateErrorFn entry = StateErrorEntry();
  if (!entry || !Vm) return -1;
  const int32_t link = ref::AtVar(R, i).LienCompo;
  if (link == kNoLink || link == kUnresolvedLink) return -1;
  const int16_t branch = ref::AtVar(R, CheckedAdd<int64_t>(i, link)).Indice;
  double e = -1;
  if (branch < 0 || !entry(TY, *Vm, branch, &e) || !(e >= 0)) return -1;
  return e;
}

struct ProbeTrack {
  uint16_t s;
  std::vector<ProbePoint> points;
};

struct RunRecord {
  DWORD thread;
  // Held open so that no later thread gets the same identifier.
  HANDLE handle;
  std::vector<ProbeTrack> probes;
};

// Far more display steps than a run at the host's pace makes.
constexpr int64_t kMostPoints = int64_t{1} << 22;

struct Record {
  std::mutex lock;
  double displayStep = 0;
  std::vector<RunRecord> runs;
  int64_t kept = 0;
  int64_t dropped = 0;
  int64_t reports = 0;
};

Record& TheRecord() {
  static Record r;
  return r;
}

// [caller holds the lock] The run of the calling thread, or null.
RunRecord* KnownRun(Record& r) {
  const DWORD id = GetCurrentThreadId();
  for (RunRecord& run : r.runs)
    if (run.thread == id) return &run;
  return nullptr;
}

// [caller holds the lock] The run of the calling thread, registered at its
// first call.
RunRecord& ThisRun(Record& r) {
  if (RunRecord* known = KnownRun(r)) return *known;
  const DWORD id = GetCurrentThreadId();
  HANDLE h = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &h, SYNCHRONIZE,
                  FALSE, 0);
  r.runs.push_back({id, h, {}});
  return r.runs.back();
}

// A run the record cannot note is lost to the host, never to itself.
void NoteRun() {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    ThisRun(r);
  } catch (...) {
  }
}

void Keep(uint16_t s, double time, double subStep, double celsius, double errorK) {
  Record& r = TheRecord();
  const std::lock_guard<std::mutex> hold(r.lock);
  // Runs are registered while they reduce the circuit: a run older than the
  // last start stays out of the record.
  RunRecord* run = KnownRun(r);
  if (run && r.reports < INT64_MAX) ++r.reports;
  if (!run || !(r.displayStep > 0) || !std::isfinite(time) || !(subStep > 0)) return;
  // The earlier sub-steps of a display step end at least one sub-step
  // before its end; only the last one is the display step's reading.
  const double steps = std::round(time / r.displayStep);
  if (!(steps >= 1 && steps < 9e18) || std::fabs(time - steps * r.displayStep) > subStep / 2) return;
  const auto step = static_cast<int64_t>(steps);
  ProbeTrack* track = nullptr;
  for (ProbeTrack& t : run->probes)
    if (t.s == s) track = &t;
  if (!track) {
    run->probes.push_back({s, {}});
    track = &run->probes.back();
  }
  // A display step computed again after a refinement keeps its last reading.
  if (!track->points.empty() && track->points.back().step == step) {
    track->points.back() = {time, celsius, step, errorK};
    return;
  }
  if (r.kept >= kMostPoints) {
    ++r.dropped;
    return;
  }
  ++r.kept;
  track->points.push_back({time, celsius, step, errorK});
}

}  // namespace

// [measuring thread] The reference probe's, with the run noted.
MODULE_EXPORT int32_t RInCompo(HWND app, AComposant* component, PTabd PD, PPTp Parms) {
  try {
    NoteRun();
    const ReferenceProbe& p = Reference();
    return p.rin ? p.rin(app, component, PD, Parms) : 0;
  } catch (...) {
    return 0;
  }
}

// [measuring thread] The reference probe's, with the run noted.
MODULE_EXPORT bool InitParCompo(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA, PPTr PR,
                                PTabd PD, uint16_t* work, PPTp Parms, uint16_t NumLg,
                                void* reserved, bool flag) {
  try {
    NoteRun();
    const ReferenceProbe& p = Reference();
    return p.init && p.init(app, s, JNbrComposant, PA, PR, PD, work, Parms, NumLg, reserved, flag);
  } catch (...) {
    return false;
  }
}

// [measuring thread, kernel's lock held] The reference probe's; after its
// report (operation 6) the reading it wrote into Par2 is kept. A reading the
// record cannot keep is lost to the host, never to the run.
MODULE_EXPORT bool CalCompo(uint16_t Op, PTAc* A, PTRc* R, uint16_t NumLg, TabDll* TBDll, int32_t i,
                            TI* Ai, TI* Vi, double* iq, TI* Vm, int32_t i1, TI* Par, TI* Par2,
                            double Dxt, double Ta, double T, bool Def, wchar_t* Ano, int32_t N,
                            TA* TY, int16_t* Ok, PTPa* Parm, int32_t iB) {
  bool failed = true;
  try {
    const ReferenceProbe& p = Reference();
    if (!p.cal) return true;
    failed = p.cal(Op, A, R, NumLg, TBDll, i, Ai, Vi, iq, Vm, i1, Par, Par2, Dxt, Ta, T, Def, Ano, N,
                   TY, Ok, Parm, iB);
  } catch (...) {
    return true;
  }
  try {
    if (failed || Op != ref::kOpReport || !R || !Par2) return failed;
    const int32_t s = ref::AtVar(R, i).AffiCompo;
    if (s >= 0 && s <= UINT16_MAX)
      Keep(static_cast<uint16_t>(s), Dxt, T, ref::AtVar(Par2, s), MeasuredError(R, i, TY, Vm));
  } catch (...) {
  }
  return failed;
}

// [UI thread] See probe_record.h.
MODULE_EXPORT void ProbeRecordStart(double displayStep) {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    for (RunRecord& run : r.runs)
      if (run.handle) CloseHandle(run.handle);
    r.runs.clear();
    r.kept = 0;
    r.dropped = 0;
    r.reports = 0;
    r.displayStep = displayStep;
  } catch (...) {
  }
}

MODULE_EXPORT int32_t ProbeRecordRuns() {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    return static_cast<int32_t>(r.runs.size());
  } catch (...) {
    return 0;
  }
}

MODULE_EXPORT int64_t ProbeRecordRead(int32_t run, uint16_t s, ProbePoint* out, int64_t capacity) {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (run < 0 || static_cast<size_t>(run) >= r.runs.size()) return -1;
    for (const ProbeTrack& t : r.runs[static_cast<size_t>(run)].probes) {
      if (t.s != s) continue;
      const auto n = static_cast<int64_t>(t.points.size());
      for (int64_t k = 0; out && k < n && k < capacity; ++k) out[k] = t.points[static_cast<size_t>(k)];
      return n;
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

MODULE_EXPORT int64_t ProbeRecordDropped() {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    return r.dropped;
  } catch (...) {
    return 0;
  }
}

MODULE_EXPORT int64_t ProbeRecordReports() {
  try {
    Record& r = TheRecord();
    const std::lock_guard<std::mutex> hold(r.lock);
    return r.reports;
  } catch (...) {
    return 0;
  }
}

static_assert(std::is_same_v<decltype(&RInCompo), RInCompoFn>);
static_assert(std::is_same_v<decltype(&InitParCompo), InitParCompoFn>);
static_assert(std::is_same_v<decltype(&CalCompo), TCalCompo>);
static_assert(std::is_same_v<decltype(&ProbeRecordStart), ProbeRecordStartFn>);
static_assert(std::is_same_v<decltype(&ProbeRecordRuns), ProbeRecordRunsFn>);
static_assert(std::is_same_v<decltype(&ProbeRecordRead), ProbeRecordReadFn>);
static_assert(std::is_same_v<decltype(&ProbeRecordDropped), ProbeRecordDroppedFn>);
static_assert(std::is_same_v<decltype(&ProbeRecordReports), ProbeRecordReportsFn>);
