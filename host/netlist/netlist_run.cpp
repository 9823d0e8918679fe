#include "host/netlist/netlist_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "host/kit/text.h"
#include "module/host_messages.h"
#include "host/netlist/netlist_diagnosis.h"

namespace {

constexpr wchar_t kPointHead[] = L"0132;Pradelin.dll;";
constexpr uint16_t kTextTimeReached = 145;
constexpr uint16_t kEnglish = 9;
// Beyond this many display steps the last one is found by division.
constexpr double kMostStepsWalked = 1e8;

// Up to four groups of digits from `p` to `end`.
int DigitGroups(const wchar_t* p, const wchar_t* end, long long parts[4]) {
  int n = 0;
  while (p < end && n < 4) {
    if (!std::iswdigit(*p)) {
      ++p;
      continue;
    }
    wchar_t* after = nullptr;
    parts[n++] = std::wcstoll(p, &after, 10);
    p = after;
  }
  return n;
}

double GroupSeconds(const long long parts[4]) {
  return static_cast<double>(parts[0] * 3600 + parts[1] * 60 + parts[2]) +
         static_cast<double>(parts[3]) / 1e6;
}

// A point line's time and the text after its "*"; false for other lines.
bool SplitPointLine(const std::wstring& line, double* time, std::wstring* rest) {
  const size_t head = std::wcslen(kPointHead);
  if (line.rfind(kPointHead, 0) != 0) return false;
  const size_t star = line.find(L'*', head);
  if (star == std::wstring::npos) return false;
  long long parts[4] = {};
  if (DigitGroups(line.c_str() + head, line.c_str() + star, parts) != 4) return false;
  *time = GroupSeconds(parts);
  *rest = line.substr(star + 1);
  return true;
}

// "<name> <value> C" after the caption: the name and the value.
bool ReadPiece(const std::wstring& piece, std::wstring* name, double* celsius) {
  const size_t space = piece.find(L' ');
  if (space == std::wstring::npos) return false;
  wchar_t* after = nullptr;
  const double v = std::wcstod(piece.c_str() + space + 1, &after);
  if (after == piece.c_str() + space + 1) return false;
  if (name) *name = piece.substr(0, space);
  *celsius = v;
  return true;
}

// The point lines of the run of the window captioned `caption`: time and piece.
std::vector<std::pair<double, std::wstring>> RunLines(const std::vector<JournalLine>& journal,
                                                      const std::wstring& caption) {
  std::vector<std::pair<double, std::wstring>> lines;
  const std::wstring prefix = caption + L":";
  for (const JournalLine& j : journal) {
    double t = 0;
    std::wstring rest;
    if (!SplitPointLine(j.text, &t, &rest) || rest.rfind(prefix, 0) != 0) continue;
    lines.emplace_back(t, rest.substr(prefix.size()));
  }
  return lines;
}

}  // namespace

bool ParsePointLine(const std::wstring& line, NetReading* r) {
  double time = 0;
  std::wstring rest;
  if (!SplitPointLine(line, &time, &rest)) return false;
  const size_t colon = rest.find(L':');
  if (colon == std::wstring::npos) return false;
  if (!ReadPiece(rest.substr(colon + 1), nullptr, &r->celsius)) return false;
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
  if (DigitGroups(text.c_str(), text.c_str() + text.size(), parts) != 4) return false;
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

NetlistRun::NetlistRun(const Netlist& net, uint16_t lang) : net_(net), lang_(lang) {}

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
  }
  runOf_.assign(windows_.size(), -1);
  unrecorded_.assign(windows_.size(), {});
  stopped_.assign(windows_.size(), false);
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
  return bench_.params[param::kDisplaySpan] / 30;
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
  const std::wstring target = Widen(net_.thermometers.at(k).target);
  for (const auto& [time, piece] : RunLines(Journal(), windows_[k].Caption())) {
    std::wstring name;
    double celsius = 0;
    if (!ReadPiece(piece, &name, &celsius) || name != target) continue;
    // Two thermometers on one element: both pieces carry the same reading.
    if (!r.empty() && r.back().time == time) continue;
    r.push_back({time, celsius, -1});
  }
  return r;
}

std::wstring NetlistRun::EndMessage(size_t k) const {
  std::wstring end;
  if (k >= windows_.size()) return end;
  for (const auto& [time, piece] : RunLines(Journal(), windows_[k].Caption())) {
    double celsius = 0;
    if (!ReadPiece(piece, nullptr, &celsius)) end = piece;
  }
  return end;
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

  // The run ends by time right after showing the last display step before
  // the end time, and at no other moment: the window's time tells it.
  double endTime = 0, shown = 0;
  if (!TimeTextSeconds(w.EndTime(), &endTime) || !TimeTextSeconds(e.lastTime, &shown)) return e;
  const double dt = DisplayStep();
  // An end time of 0 is no end: such a run never ends by time.
  if (endTime == 0 || !(dt > 0)) return e;
  bool atLastStep = false;
  if (endTime / dt <= kMostStepsWalked) {
    // The engine's own repeated addition, so that both see the same sums.
    double lastStep = dt;
    for (double x = dt + dt; !(x > endTime); x += dt) lastStep = x;
    atLastStep = StampedSeconds(lastStep) == shown;
  } else {
    atLastStep = std::fabs(std::floor(endTime / dt) * dt - shown) < dt / 2;
  }
  if (!atLastStep) return e;
  if (!e.journal) {
    e.byTime = true;
    return e;
  }
  // With the journal on its message must say so, in the window's language.
  const wchar_t* text = nullptr;
  int n = LoadStringW(product_, lang_ * 1000u + kTextTimeReached, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0) n = LoadStringW(product_, kEnglish * 1000u + kTextTimeReached, reinterpret_cast<LPWSTR>(&text), 0);
  e.byTime = n > 0 && text && e.message.rfind(std::wstring(text, static_cast<size_t>(n)), 0) == 0;
  return e;
}

std::vector<std::string> NetlistRun::Diagnosis(size_t k) const {
  return DiagnoseCircuit(net_, k);
}
