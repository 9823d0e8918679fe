// Power and Pause of the thermometer window, and the work a run hands to the
// window's thread. [UI thread] throughout.
#include <string>

#include "forms/screen_cursor.h"
#include "run/cal_mesure.h"
#include "run/run_control.h"
#include "run/run_messages.h"
#include "window/thermo_window.h"
#include "module/dated_status.h"
#include "module/time_text.h"
#include "module/host_messages.h"
#include "module/journal.h"
#include "module/module_state.h"
#include "module/text_ids.h"
#include "module/texts.h"

namespace {
constexpr COLORREF kPressed = RGB(0, 255, 0);
constexpr COLORREF kReleased = RGB(0, 0, 0);
constexpr float kNothingShown = -273.15f;
constexpr double kNoEndTime = 1e37;
constexpr wchar_t kZeroTime[] = L"00:00:00:000000";
constexpr uint16_t kTextOff = 168, kTextOn = 211;
}  // namespace

void TThermo::ShowIdleButtons() {
  AM.SetDown(false);
  AM.SetCaption(LoadText(kTextOff));
  AM.SetColor(kReleased);
  Pause.SetDown(false);
  Pause.SetColor(kReleased);
  Pause.SetEnabled(false);
}

void TThermo::AMClick() {
  if (!PDDllF) return;  // the window is being destroyed
  TVarDll& v = *PDDllF;
  if (AM.Down()) {
    SendMessageW(module::HostWnd(), WM_HOST_RUNSTATE, 1, 0);
    AM.SetCaption(LoadText(kTextOn));
    AM.SetColor(kPressed);
    Pause.SetEnabled(true);
    Edit1.SetText(L"");
    Tps.SetText(kZeroTime);
    const std::wstring end = T2.Text();
    v.r2 = kNothingShown;
    v.Dft = StrToSec(end);
    if (v.Dft == 0) v.Dft = kNoEndTime;
    Erreur.SetPanelText(0, DatedStatusNow(text_id::kStart));
    SendJournalLine(JournalLine(L"0101", Erreur.PanelText(0)), kLineStartEnd);
    Erreur.SetPanelText(1, L"");
    forms::SetScreenCursor(forms::Cursor::HourGlass);
    // A stopped run still finishing its step hands over to the new one.
    std::shared_ptr<RunControl> previous = Run;
    if (previous && previous->Ended()) previous.reset();
    Run = TCalMesure::Create(PDDllF, Handle(), std::move(previous));
    v.PCalMesure = nullptr;  // the thread frees itself; the window uses Run
  } else {
    if (Run) Run->RequestStop();
    CatchUp();  // the last reading is drawn before the window says Off
    SendMessageW(module::HostWnd(), WM_HOST_RUNSTATE, 0, 0);
    forms::SetScreenCursor(forms::Cursor::Default);
    ShowIdleButtons();
    Erreur.SetPanelText(0, DatedStatusNow(text_id::kEnd));
  }
}

void TThermo::PauseClick() {
  if (Pause.Down()) {
    CatchUp();
    Pause.SetColor(kPressed);
    if (Run) Run->RequestPause();
  } else {
    Pause.SetColor(kReleased);
    if (Run) Run->Resume();
  }
}

LRESULT TThermo::OnRunMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A run the window no longer shows (stopped, then replaced) changes nothing.
  if (!Run || wParam != reinterpret_cast<WPARAM>(Run.get())) return 0;
  switch (msg) {
    case WM_RUN_ENDVIEW:
      if (Run->StopRequested()) return 0;  // Power off has ended it already
      CatchUp();
      ShowIdleButtons();
      Erreur.SetPanelText(0, *reinterpret_cast<const std::wstring*>(lParam));
      return 1;
    case WM_RUN_STATUS:
      Erreur.SetPanelText(0, *reinterpret_cast<const std::wstring*>(lParam));
      return 1;
    case WM_RUN_CURSOR_DEFAULT:
      forms::SetScreenCursor(forms::Cursor::Default);
      return 1;
    default:
      return 0;
  }
}
