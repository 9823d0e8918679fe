// Prints what opening a thermometer window costs (open, pump, close) against
// the same 18 controls made by hand with plain CreateWindowExW, side by side
// in one run, and their ratio. Checks only that both windows were made whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "tests/support/bench_timing.h"
#include "module/dyn_array.h"
#include "module/module_state.h"
#include "window/thermo_open.h"
#include "window/thermo_window.h"

namespace {

constexpr wchar_t kHandClass[] = L"BenchHandMadeWindow";

void PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

int CountChildren(HWND parent) {
  int n = 0;
  EnumChildWindows(
      parent, [](HWND, LPARAM l) -> BOOL { return ++*reinterpret_cast<int*>(l), TRUE; },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// The thermometer window as a careful hand would write it: one class with
// its icon, the window made at its place, each control made once with its
// text and size, one font per window and one for the time fields.
class HandMadeWindow {
 public:
  static void RegisterClassOnce() {
    static const bool done = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
      wc.hIcon = static_cast<HICON>(LoadImageW(wc.hInstance, L"THERMO_ICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
      wc.lpszClassName = kHandClass;
      return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
  }

  HWND Open() {
    RegisterClassOnce();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT r{0, 0, 168, 352};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    hwnd_ = CreateWindowExW(exStyle, kHandClass, L"Measure  Thermo4", style, x, y, w, h, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    timeFont_ = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    const HWND status = Make(hwnd_, STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                             0, 333, 168, 19, 1);
    int rights[2] = {400, 800};
    SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    const HWND panel = Make(hwnd_, L"STATIC", L"", SS_NOTIFY | WS_CLIPCHILDREN, 27, 0, 204, 329, 2);
    const HWND bar = Make(hwnd_, PROGRESS_CLASSW, L"", PBS_VERTICAL, 4, 2, 17, 325, 3);
    SendMessageW(bar, PBM_SETRANGE32, 0, 400);
    SendMessageW(bar, PBM_SETPOS, 125, 0);
    const DWORD box = BS_GROUPBOX | WS_CLIPCHILDREN;
    const HWND buttons = Make(panel, L"BUTTON", L"", box, 6, 0, 133, 106, 4);
    const HWND times = Make(panel, L"BUTTON", L"", box, 5, 106, 134, 145, 5);
    const HWND values = Make(panel, L"BUTTON", L" values ", box, 5, 252, 134, 71, 6);
    Make(buttons, L"STATIC", L"Power", SS_LEFT | SS_NOPREFIX, 8, 31, 30, 13, 7);
    Make(buttons, L"BUTTON", L"Off", BS_OWNERDRAW | WS_TABSTOP, 61, 24, 35, 25, 8);
    Make(buttons, L"STATIC", L"Pause", SS_LEFT | SS_NOPREFIX, 8, 64, 30, 13, 9);
    Make(buttons, L"BUTTON", L"||", BS_OWNERDRAW | WS_TABSTOP | WS_DISABLED, 60, 59, 35, 25, 10);
    const DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
    Make(times, L"STATIC", L"T :", SS_LEFT | SS_NOPREFIX, 4, 78, 17, 13, 11);
    const HWND tps = Make(times, L"EDIT", L"00:00:00:000000", edit | WS_DISABLED, 28, 72, 100, 24, 12,
                          WS_EX_CLIENTEDGE, timeFont_);
    Make(times, L"STATIC", L"End :", SS_LEFT | SS_NOPREFIX, 5, 111, 25, 13, 13);
    const HWND t2 = Make(times, L"EDIT", L"00:00:00:000000", edit, 28, 106, 99, 24, 14, WS_EX_CLIENTEDGE,
                         timeFont_);
    for (HWND t : {tps, t2}) SendMessageW(t, EM_LIMITTEXT, 15, 0);
    Make(values, L"EDIT", L"", edit | WS_DISABLED, 8, 16, 65, 21, 15, WS_EX_CLIENTEDGE);
    Make(values, L"STATIC", L"\u00b0K", SS_LEFT | SS_NOPREFIX, 84, 24, 12, 13, 16);
    Make(values, L"EDIT", L"", edit | WS_DISABLED, 8, 41, 65, 21, 17, WS_EX_CLIENTEDGE);
    Make(values, L"STATIC", L"\u00b0C", SS_LEFT | SS_NOPREFIX, 83, 49, 12, 13, 18);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    return hwnd_;
  }

  void Close() {
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);  // DefWindowProc destroys it
    DeleteObject(font_);
    DeleteObject(timeFont_);
  }

 private:
  HWND Make(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
            int id, DWORD exStyle = 0, HFONT font = nullptr) {
    const HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : font_), FALSE);
    return c;
  }

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr, timeFont_ = nullptr;
};

class WindowOpenBench : public ::testing::Test {
 protected:
  void SetUp() override {
    const HDC screen = GetDC(nullptr);
    if (!screen) GTEST_SKIP() << "no display";
    ReleaseDC(nullptr, screen);
    module::SetHostWnd(nullptr);
    module::SetLangNum(9);
    schematic.SetLength(2);
    std::memcpy(schematic[1].RTypCompo, L"Thermo", 7 * sizeof(wchar_t));
    schematic[1].RangCompo = 4;
  }

  SharedVarDll Record() {
    auto r = std::make_shared<TVarDll>();
    r->PA = schematic.Var();
    r->IPosDroit = 1;
    r->INbrComposant = 1;
    return r;
  }

  DynArray<AComposant> schematic;
};

TEST_F(WindowOpenBench, OpenPumpCloseAgainstTheSameControlsByHand) {
  constexpr int kRounds = 200;
  double formMs = 0, handMs = 0;
  int formChildren = -1, handChildren = -1;
  bool allClosed = true;
  // A first window of each kind outside the timing: classes, resources and
  // fonts the process loads once.
  for (int round = -1; round < kRounds; ++round) {
    // Alternating which goes first keeps a drifting machine from favouring one.
    for (int turn = 0; turn < 2; ++turn) {
      const bool form = (turn == 0) == (round % 2 == 0);
      const auto start = BenchClock::now();
      HWND hwnd = nullptr;
      HandMadeWindow hand;
      if (form) {
        const SharedVarDll record = Record();
        OpenThermoWindow(nullptr, record);
        hwnd = record->PThermo->Handle();
      } else {
        hwnd = hand.Open();
      }
      PumpPending();
      if (round < 0) (form ? formChildren : handChildren) = CountChildren(hwnd);
      if (form) {
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
      } else {
        hand.Close();
      }
      PumpPending();
      const double ms = MillisSince(start);
      allClosed = allClosed && !IsWindow(hwnd);
      if (round >= 0) (form ? formMs : handMs) += ms;
    }
  }
  std::printf("window open, pump, close (%d rounds): thermometer window %.2f ms, the same controls by hand "
              "%.2f ms, ratio %.3f\n",
              kRounds, formMs / kRounds, handMs / kRounds, Ratio(formMs, handMs));
  EXPECT_EQ(formChildren, 18);
  EXPECT_EQ(handChildren, 18);
  EXPECT_TRUE(allClosed);
}

}  // namespace
