/*
 * Drives and reads thermometer windows through window messages. FindThermoWindows supplies the
 * handles, and a ThermoWindow wraps one of them. Its operations look the control up again by
 * identifier on each call, so no child handle is kept between calls, and a missing control gives
 * an empty, false or -1 result or makes the action do nothing.
 */
#include "host/thermo_ui.h"

#include <commctrl.h>

#include <cwctype>

namespace {

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<ChildSearch*>(p);
  if (GetDlgCtrlID(h) == s->id) {
    s->found = h;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectThermo(HWND h, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  // EnumWindows covers the whole desktop; windows of other processes with the same class name are
  // passed over here.
  if (pid != GetCurrentProcessId()) return TRUE;
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  if (std::wstring(cls) == kThermoClassName) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  return TRUE;
}

std::wstring WindowText(HWND h) {
  if (!h) return {};
  const LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the terminator in the buffer size but not in its result, hence the extra
  // unit here and the trim to the returned count below.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = SendMessageW(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(got));
  return s;
}

}  // namespace

std::vector<HWND> FindThermoWindows() {
  std::vector<HWND> found;
  EnumWindows(CollectThermo, reinterpret_cast<LPARAM>(&found));
  return found;
}

// EnumChildWindows walks every level, so controls inside group boxes and
// panels are found as well, where GetDlgItem sees direct children only.
HWND ThermoWindow::Control(int id) const {
  if (!IsOpen()) return nullptr;
  ChildSearch s{id, nullptr};
  EnumChildWindows(hwnd_, MatchChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool ThermoWindow::IsEnabled(int id) const {
  HWND c = Control(id);
  return c && IsWindowEnabled(c);
}

void ThermoWindow::Click(int id) const {
  if (HWND c = Control(id)) SendMessageW(c, BM_CLICK, 0, 0);
}

bool ThermoWindow::IsChecked(int id) const {
  HWND c = Control(id);
  return c && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ThermoWindow::TypeEndTime(const std::wstring& text) const {
  std::wstring digits;
  // "12:30" and "1230" both send the four characters 1, 2, 3, 0.
  for (wchar_t ch : text)
    if (std::iswdigit(ch)) digits += ch;
  TypeInto(kIdT2, digits, 0);
}

void ThermoWindow::TypeInto(int id, const std::wstring& text, int caret) const {
  HWND c = Control(id);
  if (!c) return;
  // Equal start and end place the caret without selecting anything, so the first character typed
  // does not replace a selection.
  SendMessageW(c, EM_SETSEL, caret, caret);
  for (wchar_t ch : text) SendMessageW(c, WM_CHAR, ch, 1);
}

std::wstring ThermoWindow::Text(int id) const { return WindowText(Control(id)); }

std::wstring ThermoWindow::Caption() const { return IsOpen() ? WindowText(hwnd_) : L""; }

int ThermoWindow::BarPos() const {
  HWND c = Control(kIdBarTher);
  return c ? static_cast<int>(SendMessageW(c, PBM_GETPOS, 0, 0)) : -1;
}

std::wstring ThermoWindow::Status(int panel) const {
  HWND c = Control(kIdErreur);
  if (!c) return {};
  const LRESULT len = SendMessageW(c, SB_GETTEXTLENGTHW, panel, 0);
  // The low word holds the text length; the high word holds the panel's drawing style and must be
  // masked off, here and in the reply below.
  std::wstring s(LOWORD(len) + 1, L'\0');
  const LRESULT got = SendMessageW(c, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(s.data()));
  s.resize(LOWORD(got));
  return s;
}

void ThermoWindow::Close() const {
  if (IsOpen()) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

ThermoState ReadState(const ThermoWindow& w) {
  ThermoState s;
  s.open = w.IsOpen();
  // A closed window leaves the other fields at their defaults, with bar at -1.
  if (!s.open) return s;
  s.caption = w.Caption();
  s.celsius = w.Celsius();
  s.kelvin = w.Kelvin();
  s.time = w.Time();
  s.endTime = w.EndTime();
  s.status0 = w.Status(0);
  s.status1 = w.Status(1);
  s.powerText = w.Text(kIdAM);
  s.bar = w.BarPos();
  s.powerOn = w.IsPowerOn();
  s.pauseOn = w.IsPauseOn();
  s.pauseEnabled = w.IsEnabled(kIdPause);
  return s;
}
