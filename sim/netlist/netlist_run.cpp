#include "sim/netlist/netlist_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "host/text.h"
#include "module/host_messages.h"
#include "module/text_ids.h"
#include "sim/netlist/netlist_diagnosis.h"
#include "sim/netlist/netlist_run_journal.h"
#include "sim/netlist/netlist_run_stream.h"

namespace {

constexpr uint16_t kEnglish = 9;
// Beyond this many display steps the last one is found by division.
constexpr double kMostStepsWalked = 1e8;

std::string Seconds(double s) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", s);
  return b;
}

double GroupSeconds(const long long parts[4]) {
  return static_cast<double>(parts[0] * 3600 + parts[1] * 60 + parts[2]) +
         static_cast<double>(parts[3]) / 1e6;
}

// Four groups of digits, any separators between them.
bool FourGroups(const std::wstring& text, long long parts[4]) {
  int n = 0;
  const wchar_t* p = text.c_str();
  while (*p && n < 4) {
    if (!std::iswdigit(*p)) {
      ++p;
      continue;
    }
    wchar_t* after = nullptr;
    parts[n++] = std::wcstoll(p, &after, 10);
    p = after;
  }
  return n == 4;
}

}  // namespace

bool ParsePointLine(const std::wstring& line, NetReading* r) {
  double time = 0;
  std::wstring rest;
  if (!SplitPointLine(line, &time, &rest)) return false;
  const size_t colon = rest.find(L':');
  if (colon == std::wstring::npos) return false;
  if (!ProbeReading(rest.substr(colon + 1), nullptr, &r->celsius)) return false;
  r->time = time;
  return true;
}

std::wstring EndTimeText(double seconds) {
  const long long us = std::llround(seconds * 1e6);
  wchar_t t[40];
  std::swprintf(t, 40, L"%02lld:%02lld:%02lld:%06lld", us / 3600000000LL, us / 60000000LL % 60,
                us / 1000000LL % 60, us % 1000000LL);
  return t;
}

double StampedSeconds(double t) {
  // The thermometer's own split of a time into hours, minutes, seconds and
  // microseconds, each cut, as its journal lines and window show it.
  if (!(t >= 0)) t = 0;
  if (t > 2.0e9) t = 2.0e9;
  const int h = static_cast<int>(t / 3600);
  double r = t - h * 3600.0;
  const int m = static_cast<int>(r / 60);
  r -= m * 60.0;
  const int s = static_cast<int>(r);
  r -= s;
  const long long parts[4] = {h, m, s, static_cast<int>(r * 1000000)};
  return GroupSeconds(parts);
}

bool TimeTextSeconds(const std::wstring& text, double* seconds) {
  long long parts[4] = {};
  if (!FourGroups(text, parts)) return false;
  *seconds = GroupSeconds(parts);
  return true;
}

int ExitStatus(const std::vector<NetEnd>& ends) {
  int status = ends.empty() ? net_exit::kSetUp : net_exit::kGood;
  for (const NetEnd& e : ends) {
    if (!e.stopped) return net_exit::kTimeOut;
    if (!e.byTime) status = net_exit::kOtherEnd;
  }
  return status;
}

NetlistRun::NetlistRun(const Netlist& net, uint16_t lang) : net_(net), lang_(lang) {
  bench_.host.onJournal = [this](const JournalLine& line) { TakeLine(line); };
}

NetlistRun::~NetlistRun() { bench_.host.onJournal = nullptr; }

void NetlistRun::StreamJournal(size_t keep) {
  keep_ = std::max<size_t>(keep, 1);
  spool_ = std::make_unique<JournalSpool>();
  bench_.host.KeepLast(keep_, keep_);
}

void NetlistRun::TakeLine(const JournalLine& line) {
  if (spool_) {
    spool_->Add(Narrow(line.text));
    for (WindowJournal& w : streams_) w.Take(line);
  }
  if (onJournal) onJournal(line);
}

size_t NetlistRun::JournalLineCount() const {
  return spool_ ? spool_->Count() : bench_.host.Buffers().LineCount();
}

bool NetlistRun::ForEachJournalText(const std::function<void(const std::string&)>& each) const {
  if (spool_) return spool_->ForEach(each);
  for (const JournalLine& j : Journal()) each(Narrow(j.text));
  return true;
}

std::string NetlistRun::Open() {
  if (std::string e = AddReferenceModules(&bench_.table, L"hostprobe.dll"); !e.empty()) return e;
  recorder_ = ProbeRecorder(GetModuleHandleW(L"hostprobe.dll"));
  if (!recorder_.Ok()) return "hostprobe.dll has no record entries";
  ProductDll& dll = bench_.AddProduct();
  if (!dll.Ok()) return "Pradelin.dll: " + dll.Error();
  product_ = dll.Handle();
  circuit_ = BuildSchematic(net_, &bench_.schematic);
  FillParams(net_, &bench_.params);
  bench_.PElectro(lang_);
  wchar_t caption[64] = {};
  HBITMAP bitmap = nullptr;
  dll.GetMenuCompo(caption, 64, &bitmap, lang_);
  dll.SupImage(&bitmap);
  menuCaption = Narrow(caption);
  for (size_t k = 0; k < circuit_.thermometers.size(); ++k) {
    ThermoWindow w;
    const auto at = static_cast<uint16_t>(circuit_.thermometers[k]);
    if (Wait opened = bench_.Open(at, &w, lang_); !opened.ok)
      return "ChangeCompo for " + net_.thermometers.at(k).name + ": " + opened.report;
    if (net_.endTime > 0) w.TypeEndTime(EndTimeText(net_.endTime));
    windows_.push_back(w);
    if (spool_) {
      const NetThermometer& t = net_.thermometers.at(k);
      streams_.emplace_back(w.Caption(), Widen(t.targetRecord.empty() ? t.target : t.targetRecord));
    }
  }
  runOf_.assign(windows_.size(), -1);
  unrecorded_.assign(windows_.size(), {});
  stopped_.assign(windows_.size(), false);
  startStatus_.assign(windows_.size(), {});
  ArrangeWindows();
  return "";
}

void NetlistRun::ArrangeWindows() const {
  // Side by side, in netlist order, so that each can be watched and pictured.
  if (windows_.size() < 2) return;
  RECT first{};
  GetWindowRect(windows_.front().hwnd(), &first);
  const int width = first.right - first.left + 8;
  const int height = first.bottom - first.top + 8;
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  const int perRow = std::max(1, (screen - static_cast<int>(first.left)) / std::max(1, width));
  for (size_t k = 1; k < windows_.size(); ++k) {
    const int col = static_cast<int>(k % static_cast<size_t>(perRow));
    const int row = static_cast<int>(k / static_cast<size_t>(perRow));
    SetWindowPos(windows_[k].hwnd(), nullptr, first.left + col * width, first.top + row * height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PumpFor(50);
}

double NetlistRun::DisplayStep() const {
  return bench_.params[param::kDisplaySpan] / param::kDisplayStepsPerSpan;
}

bool NetlistRun::JournalOn() const {
  return bench_.params[param::kJournal] == 1.0;
}

bool NetlistRun::RunToEnd(int timeoutMs, const std::function<void()>& progress) {
  recorder_.Start(DisplayStep());
  const int before = bench_.host.Count(WM_HOST_RUNSTATE, 0);
  for (size_t k = 0; k < windows_.size(); ++k) {
    // The recorder tells runs apart by their threads; the host learns which
    // thread is which window's by starting them one at a time.
    const int runs = recorder_.Runs();
    windows_[k].ClickPower();
    // Read before any message of the run is served: the start's own status.
    startStatus_[k] = windows_[k].Status(0);
    const Wait begun =
        PumpUntil([&] { return recorder_.Runs() > runs || !windows_[k].IsPowerOn(); }, 5000,
                  "the run of " + net_.thermometers.at(k).name + " to begin");
    if (recorder_.Runs() > runs) runOf_[k] = runs;
    else if (!begun) unrecorded_[k] = begun.report;
  }
  ULONGLONG last = 0;
  const int want = static_cast<int>(windows_.size());
  const Wait w = PumpUntil(
      [&] {
        const ULONGLONG now = GetTickCount64();
        if (progress && now - last >= 200) {
          last = now;
          progress();
        }
        for (const ThermoWindow& window : windows_)
          if (window.IsPowerOn()) return false;
        return bench_.host.Count(WM_HOST_RUNSTATE, 0) - before >= want;
      },
      timeoutMs, "every run to end");
  // The end lines follow the run-state messages; a quiet end, or any end with
  // the journal off, has none.
  if (w.ok && JournalOn())
    PumpUntil([&] {
      for (size_t k = 0; k < windows_.size(); ++k)
        if (!windows_[k].IsPowerOn() && EndMessage(k).empty()) return false;
      return true;
    }, 1000, "the end lines");
  for (size_t k = 0; k < windows_.size(); ++k) stopped_[k] = !windows_[k].IsPowerOn();
  return w.ok;
}

std::vector<NetReading> NetlistRun::Readings(size_t k) const {
  std::vector<NetReading> r;
  if (k >= runOf_.size() || runOf_[k] < 0 || k >= circuit_.thermometers.size()) return r;
  const auto s = static_cast<uint16_t>(circuit_.thermometers[k]);
  for (const ProbePoint& p : recorder_.Read(runOf_[k], s))
    r.push_back({StampedSeconds(p.time), p.celsius, p.errorK});
  return r;
}

std::vector<NetReading> NetlistRun::JournalReadings(size_t k) const {
  std::vector<NetReading> r;
  if (k >= windows_.size()) return r;
  if (spool_) return k < streams_.size() ? streams_[k].Readings() : r;
  // The journal names the element as the schematic does.
  const NetThermometer& t = net_.thermometers.at(k);
  const std::wstring target = Widen(t.targetRecord.empty() ? t.target : t.targetRecord);
  for (const RunPointLine& line : RunPointLines(Journal(), windows_[k].Caption())) {
    std::wstring name;
    double celsius = 0;
    if (!ProbeReading(line.message, &name, &celsius) || name != target) continue;
    // Two thermometers on one element: both pieces carry the same reading.
    if (!r.empty() && r.back().time == line.time) continue;
    r.push_back({line.time, celsius, -1});
  }
  return r;
}

std::wstring NetlistRun::EndMessage(size_t k) const {
  if (k >= windows_.size()) return {};
  // Until the run's end writes its status, panel 0 holds the start's, whose
  // journal line is of the same kind.
  const std::wstring status = windows_[k].Status(0);
  if (k < startStatus_.size() && status == startStatus_[k]) return {};
  if (spool_) return k < streams_.size() ? streams_[k].EndMessage(status) : std::wstring();
  return EndLineMessage(Journal(), windows_[k].Caption(), status);
}

std::wstring NetlistRun::Text(uint16_t number) const {
  const wchar_t* text = nullptr;
  int n = LoadStringW(product_, lang_ * 1000u + number, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0) n = LoadStringW(product_, kEnglish * 1000u + number, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

double NetlistRun::LastStepShown(size_t k, double lastStep) const {
  // The window's field holds up to 99:59:59.999999; beyond it the time of
  // the probe's last reading, taken at the same display, tells.
  double shown = -1;
  if (lastStep * 1e6 < static_cast<double>(kLongestEndTimeUs)) {
    TimeTextSeconds(windows_.at(k).Time(), &shown);
    return shown;
  }
  const std::vector<NetReading> r = Readings(k);
  return r.empty() ? shown : r.back().time;
}

bool NetlistRun::EndedAtLastStep(size_t k, double endTime) const {
  // The run ends by time right after showing the last display step before
  // the end time, or its first step when that is already past it, and at no
  // other moment.
  const double dt = DisplayStep();
  double lastStep = std::floor(endTime / dt) * dt;
  if (endTime / dt > kMostStepsWalked)
    return std::fabs(lastStep - LastStepShown(k, lastStep)) < dt / 2;
  // The engine's own repeated addition, so that both see the same sums.
  lastStep = dt;
  for (double x = dt + dt; !(x > endTime); x += dt) lastStep = x;
  return StampedSeconds(lastStep) == LastStepShown(k, lastStep);
}

NetEnd NetlistRun::End(size_t k) const {
  NetEnd e;
  if (k >= windows_.size()) return e;
  const ThermoWindow& w = windows_[k];
  e.stopped = stopped_.at(k);
  e.journal = JournalOn();
  e.message = EndMessage(k);
  e.lastTime = w.Time();
  e.unrecorded = unrecorded_.at(k);
  if (!e.stopped) return e;
  double endTime = 0;
  const double dt = DisplayStep();
  // An end time of 0 is no end: such a run never ends by time.
  if (!TimeTextSeconds(w.EndTime(), &endTime) || endTime == 0 || !(dt > 0)) return e;
  // With the journal on the run's own end line says how it ended.
  e.byTime = e.journal ? IsEndText(e.message, Text(text_id::kTimeReached)) : EndedAtLastStep(k, endTime);
  if (e.byTime && dt > endTime)
    e.remark = "the first display step, " + Seconds(dt) + " s, already passed the end time " +
               Seconds(endTime) + " s: the run ended after one step";
  return e;
}

std::vector<std::string> NetlistRun::Diagnosis(size_t k) const {
  std::vector<std::string> found = DiagnoseCircuit(net_, k);
  // Nothing wrong in how it is connected: then what in its values ended it.
  if (found.empty() && k < windows_.size()) {
    std::vector<TimedReading> readings;
    for (const NetReading& r : Readings(k)) readings.push_back({r.time, r.celsius});
    found = DiagnoseKernelEnd(net_, k, readings, Narrow(windows_[k].Time()));
  }
  for (std::string& f : FloatingParts(net_)) found.push_back(std::move(f));
  return found;
}
