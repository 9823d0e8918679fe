// The window automation against a stand-in window of the same class and
// control identifiers, with controls nested as in the real layout.
#include "host/thermo_ui.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "host/pump.h"

namespace {

// Everything is left to the default handling, so a click changes only the button itself and
// WM_CLOSE destroys the window, which CloseEndsTheWindow relies on.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

class StandInThermo {
 public:
  StandInThermo() {
    static const bool registered = [] {
      INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
      InitCommonControlsEx(&icc);
      WNDCLASSW wc{};
      wc.lpfnWndProc = PlainProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kThermoClassName;
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd = CreateWindowExW(0, kThermoClassName, L"Measure  TH1", WS_OVERLAPPED, 0, 0, 200, 380,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Panel and group put the buttons and edits three levels below the window, out of reach of
    // GetDlgItem, which looks at direct children only.
    HWND panel = Child(L"STATIC", L"", 0, hwnd, 1);
    HWND group = Child(L"BUTTON", L"", BS_GROUPBOX, panel, 2);
    // An auto check box flips its own check when clicked, so it latches without help from the
    // parent's window procedure.
    Child(L"BUTTON", L"Off", BS_AUTOCHECKBOX | BS_PUSHLIKE, group, kIdAM);
    HWND pause = Child(L"BUTTON", L"||", BS_AUTOCHECKBOX | BS_PUSHLIKE, group, kIdPause);
    EnableWindow(pause, FALSE);
    Child(L"EDIT", L"", ES_AUTOHSCROLL, group, kIdT2);
    Child(L"EDIT", L"+21.5", 0, group, kIdEdit1);
    HWND bar = Child(PROGRESS_CLASSW, L"", 0, hwnd, kIdBarTher);
    // The range must come first: with the default of 0 to 100 the position 122 would be held at
    // 100.
    SendMessageW(bar, PBM_SETRANGE32, 0, 400);
    SendMessageW(bar, PBM_SETPOS, 122, 0);
    HWND sb = Child(STATUSCLASSNAMEW, L"", 0, hwnd, kIdErreur);
    // The -1 runs the second part to the right edge. Both parts must exist before the text of part
    // 1 is set below.
    int parts[2] = {100, -1};
    SendMessageW(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageW(sb, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Start x"));
    SendMessageW(sb, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"second"));
  }
  ~StandInThermo() {
    // The window may be gone already, as after CloseEndsTheWindow.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;

 private:
  static HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 60, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  }
};

TEST(ThermoUi, FindsTheWindowAndItsNestedControls) {
  StandInThermo s;
  ASSERT_NE(s.hwnd, nullptr);
  const auto found = FindThermoWindows();
  ASSERT_EQ(found.size(), 1u);
  ThermoWindow w(found[0]);
  EXPECT_EQ(w.Caption(), L"Measure  TH1");
  EXPECT_NE(w.Control(kIdAM), nullptr);
  EXPECT_EQ(GetDlgItem(s.hwnd, kIdAM), nullptr);  // why the search is recursive
  EXPECT_EQ(w.Control(kIdTps), nullptr);
}

TEST(ThermoUi, ButtonsLatchAndStateReads) {
  StandInThermo s;
  ThermoWindow w(s.hwnd);
  EXPECT_FALSE(w.IsPowerOn());
  w.ClickPower();
  EXPECT_TRUE(w.IsPowerOn());
  w.ClickPower();
  EXPECT_FALSE(w.IsPowerOn());
  EXPECT_FALSE(w.IsEnabled(kIdPause));
  EXPECT_TRUE(w.IsEnabled(kIdAM));
  const ThermoState st = ReadState(w);
  EXPECT_TRUE(st.open);
  EXPECT_EQ(st.celsius, L"+21.5");
  EXPECT_EQ(st.bar, 122);
  EXPECT_EQ(st.status0, L"Start x");
  EXPECT_EQ(st.status1, L"second");
  EXPECT_EQ(st.powerText, L"Off");
}

TEST(ThermoUi, EndTimeIsTypedDigitByDigitFromTheStart) {
  StandInThermo s;
  ThermoWindow w(s.hwnd);
  // The old text shows where the digits land: in front of it, with the twelve digits entered and
  // the three colons left out.
  SetWindowTextW(w.Control(kIdT2), L"tail");
  w.TypeEndTime(L"00:00:00:350000");
  EXPECT_EQ(w.EndTime(), L"000000350000tail");  // a plain edit has no mask
}

TEST(ThermoUi, CloseEndsTheWindow) {
  StandInThermo s;
  ThermoWindow w(s.hwnd);
  EXPECT_TRUE(w.IsOpen());
  w.Close();
  // This thread owns the window, so a posted close takes effect only when its queue is pumped.
  PumpPending();
  EXPECT_FALSE(w.IsOpen());
  EXPECT_TRUE(ReadState(w).caption.empty());
}

}  // namespace
