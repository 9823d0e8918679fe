#include "host/netlist/netlist_run.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "host/kit/text.h"
#include "plugin/host_messages.h"

bool ParsePointLine(const std::wstring& line, NetReading* r) {
  static const std::wstring kHead = L"0132;Pradelin.dll;";
  if (line.rfind(kHead, 0) != 0) return false;
  const size_t star = line.find(L'*', kHead.size());
  if (star == std::wstring::npos) return false;
  // The time is four groups of digits, hh mm ss uuuuuu, whatever the
  // regional separators between them.
  long long parts[4] = {};
  int n = 0;
  const wchar_t* p = line.c_str() + kHead.size();
  const wchar_t* end = line.c_str() + star;
  while (p < end && n < 4) {
    if (!std::iswdigit(*p)) {
      ++p;
      continue;
    }
    wchar_t* after = nullptr;
    parts[n++] = std::wcstoll(p, &after, 10);
    p = after;
  }
  if (n != 4) return false;
  r->time = static_cast<double>(parts[0] * 3600 + parts[1] * 60 + parts[2]) +
            static_cast<double>(parts[3]) / 1e6;
  // After the caption: "<name> <value> C".
  const size_t colon = line.find(L':', star);
  if (colon == std::wstring::npos) return false;
  const size_t space = line.find(L' ', colon);
  if (space == std::wstring::npos) return false;
  wchar_t* after = nullptr;
  r->celsius = std::wcstod(line.c_str() + space + 1, &after);
  return after != line.c_str() + space + 1;
}

std::wstring EndTimeText(double seconds) {
  const long long us = std::llround(seconds * 1e6);
  wchar_t t[40];
  std::swprintf(t, 40, L"%02lld:%02lld:%02lld:%06lld", us / 3600000000LL, us / 60000000LL % 60,
                us / 1000000LL % 60, us % 1000000LL);
  return t;
}

NetlistRun::NetlistRun(const Netlist& net, uint16_t lang) : net_(net), lang_(lang) {}

std::string NetlistRun::Open() {
  if (std::string e = AddReferenceModules(&bench_.table); !e.empty()) return e;
  ProductDll& dll = bench_.AddProduct();
  if (!dll.Ok()) return "Pradelin.dll: " + dll.Error();
  circuit_ = BuildSchematic(net_, &bench_.schematic);
  FillParams(net_, &bench_.params);
  bench_.PElectro(lang_);
  wchar_t caption[64] = {};
  HBITMAP bitmap = nullptr;
  dll.GetMenuCompo(caption, 64, &bitmap, lang_);
  dll.SupImage(&bitmap);
  menuCaption = Narrow(caption);
  if (Wait w = bench_.Open(static_cast<uint16_t>(circuit_.thermometer), &window_, lang_); !w.ok)
    return "ChangeCompo: " + w.report;
  if (net_.endTime > 0) window_.TypeEndTime(EndTimeText(net_.endTime));
  return "";
}

bool NetlistRun::RunToEnd(int timeoutMs, const std::function<void()>& progress) {
  const int before = bench_.host.Count(WM_HOST_RUNSTATE, 0);
  window_.ClickPower();
  ULONGLONG last = 0;
  const Wait w = PumpUntil(
      [&] {
        const ULONGLONG now = GetTickCount64();
        if (progress && now - last >= 200) {
          last = now;
          progress();
        }
        return bench_.host.Count(WM_HOST_RUNSTATE, 0) > before;
      },
      timeoutMs, "the run to end");
  // The end line follows the run-state message; a quiet end has none.
  if (w.ok) PumpUntil([&] { return !EndMessage().empty(); }, 1000, "the end line");
  return w.ok;
}

std::vector<NetReading> NetlistRun::Readings() const {
  std::vector<NetReading> r;
  for (const JournalLine& j : bench_.host.Journal()) {
    NetReading x;
    if (ParsePointLine(j.text, &x)) r.push_back(x);
  }
  return r;
}

std::wstring NetlistRun::EndMessage() const {
  std::wstring last;
  for (const JournalLine& j : bench_.host.Journal()) {
    NetReading x;
    if (j.text.rfind(L"0132;", 0) != 0 || ParsePointLine(j.text, &x)) continue;
    const size_t star = j.text.find(L'*');
    const size_t colon = star == std::wstring::npos ? star : j.text.find(L':', star);
    if (colon != std::wstring::npos) last = j.text.substr(colon + 1);
  }
  return last;
}
