// How a run reports: journal lines, component messages, the end of a run and
// the display message. Window work is handed to the window's own thread.
#include <string>

#include "run/cal_mesure.h"
#include "run/run_messages.h"
#include "module/dated_status.h"
#include "module/time_text.h"
#include "module/host_messages.h"
#include "module/journal.h"
#include "module/module_state.h"
#include "base/range_error.h"
#include "module/text_ids.h"

std::wstring TCalMesure::WindowCaption() const {
  // Sent to the window's thread, which owns the caption.
  wchar_t buf[256];
  const LRESULT n = SendMessageW(Hwdle, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf));
  return std::wstring(buf, n > 0 && n < 256 ? static_cast<size_t>(n) : 0);
}

void TCalMesure::EcritJournal() {
  if (s1.empty()) return;
  s1 = WindowCaption() + L":" + s1;
  if (PDDllT->ActivJournal) {
    SendJournalLine(JournalLine(L"0132", SecToStr(PDDllT->Dxt) + L"*" + s1 + L" " + NowLongTime()),
                    kLinePoint);
  }
}

void TCalMesure::EcritMessages() {
  while (!s2.empty()) {
    const size_t at = s2.find(L';');
    if (at == std::wstring::npos) {
      // An unclosed last piece is still the component's message: report it.
      s1 = s2;
      s2.clear();
    } else {
      i2 = static_cast<int32_t>(at + 1);
      s1 = s2.substr(0, at);
      s2.erase(0, at + 1);
    }
    EcritJournal();
  }
}

void TCalMesure::FinMesure() {
  // A run stopped by Power off ends quietly: the window has shown its end.
  if (Terminated()) return;
  const std::wstring status = DatedStatusNow(text_id::kEnd);
  // Power off may come between the test above and this send: the window then
  // refuses the end, and the host is told only once that the run stopped.
  if (!SendMessageW(Hwdle, WM_RUN_ENDVIEW, RunId(), reinterpret_cast<LPARAM>(&status))) return;
  PDDllT->ActivJournal = PtInter;
  EcritJournal();
  SendMessageW(module::HostWnd(), WM_HOST_RUNSTATE, 0, 0);
  SendMessageW(Hwdle, WM_RUN_CURSOR_DEFAULT, RunId(), 0);
  if (PDDllT->ActivJournal) SendJournalLine(JournalLine(L"0101", status), kLineStartEnd);
}

void TCalMesure::ReportMissingKernelEntry(KernelEntry entry) {
  static constexpr const wchar_t* kLines[] = {
      L"CycMat=nil, error = 1",    L"MathLock=nil, error = 2",  L"Newton=nil, error = 3",
      L"FuncCompo=nil, error = 4", L"CalCirLin=nil, error = 6",
  };
  const auto k = static_cast<size_t>(entry);
  if (k >= std::size(kLines)) throw RangeError("unknown kernel entry");
  SendJournalLine(JournalLine(L"0101", kLines[k]), kLinePoint);
}

void TCalMesure::ShowStatus(const std::wstring& text) {
  SendMessageW(Hwdle, WM_RUN_STATUS, RunId(), reinterpret_cast<LPARAM>(&text));
}

void TCalMesure::SendDisplay() {
  SafePoint();
  TVarDll& v = *PDDllT;
  v.r1 = static_cast<float>(VTp2[v.IPosDroit]);
  SendMessageW(Hwdle, WM_AFFMESTD, static_cast<WPARAM>(v.ri), 0);
}
