// Automation of a thermometer window, the way a user or a screen reader
// reaches it: by window class and control identifiers. Every call is a
// synchronous send on the calling thread, which must be the window's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window/thermo_ids.h"

// [UI thread] Top-level "TThermo" windows of this process, in z-order.
std::vector<HWND> FindThermoWindows();

class ThermoWindow {
 public:
  ThermoWindow() = default;
  explicit ThermoWindow(HWND h) : hwnd_(h) {}

  HWND hwnd() const { return hwnd_; }
  bool IsOpen() const { return hwnd_ && IsWindow(hwnd_); }
  // A control by identifier, searched through every nesting level; null if none.
  HWND Control(int id) const;

  void ClickPower() const { Click(kIdAM); }
  void ClickPause() const { Click(kIdPause); }
  bool IsPowerOn() const { return IsChecked(kIdAM); }
  bool IsPauseOn() const { return IsChecked(kIdPause); }
  bool IsEnabled(int id) const;

  // Types the digits of `text` into T2 one WM_CHAR at a time from position 0;
  // the mask's ":" literals are skipped by the control, so they may be given
  // or left out.
  void TypeEndTime(const std::wstring& text) const;
  // Every character of `text` as WM_CHAR, after the caret is put at `caret`.
  void TypeInto(int id, const std::wstring& text, int caret = 0) const;

  std::wstring Text(int id) const;  // WM_GETTEXT
  std::wstring Caption() const;
  std::wstring Celsius() const { return Text(kIdEdit1); }
  std::wstring Kelvin() const { return Text(kIdEdit2); }
  std::wstring Time() const { return Text(kIdTps); }
  std::wstring EndTime() const { return Text(kIdT2); }
  int BarPos() const;               // PBM_GETPOS, -1 without the bar
  std::wstring Status(int panel) const;  // SB_GETTEXTW

  void Close() const;  // WM_CLOSE, answered before it returns

 private:
  void Click(int id) const;
  bool IsChecked(int id) const;
  HWND hwnd_ = nullptr;
};

// Everything a test usually asserts on, read at one moment.
struct ThermoState {
  bool open = false;
  std::wstring caption, celsius, kelvin, time, endTime, status0, status1;
  std::wstring powerText;
  int bar = -1;
  bool powerOn = false, pauseOn = false, pauseEnabled = false;
};
ThermoState ReadState(const ThermoWindow& w);
