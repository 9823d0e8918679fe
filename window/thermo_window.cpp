/*
 * Builds the thermometer window, answers its close, destroy and help events, and passes private
 * messages on to the display and run handlers. The constructor binds controls and event handlers
 * first; Construct then leads to FormCreate, which fills the design from the instance record in
 * PDDllF. FormDestroy empties PDDllF, so handlers that use the record test it first. Exceptions
 * from the two message handlers end in HandleMessage.
 */
#include "window/thermo_window.h"

#include <string>

#include "window/thermo_ids.h"
#include "module/host_array.h"
#include "module/host_messages.h"
#include "module/module_name.h"
#include "module/module_state.h"
#include "base/fault_trace.h"
#include "base/range_error.h"
#include "module/texts.h"

namespace {
constexpr wchar_t kZeroTime[] = L"00:00:00:000000";
constexpr wchar_t kLayoutName[] = L"TTHERMO";
constexpr LPARAM kClosing = 1;
constexpr COLORREF kReleased = RGB(0, 0, 0);
}  // namespace

TThermo::TThermo(HWND owner, SharedVarDll record) : PDDllF(std::move(record)) {
  Bind(L"Erreur", Erreur, kIdErreur);
  Bind(L"Panel3", Panel3, kIdPanel3);
  Bind(L"GroupBox8", GroupBox8, kIdGroupBox8);
  Bind(L"GroupBox3", GroupBox3, kIdGroupBox3);
  Bind(L"Val1", Val1, kIdVal1);
  Bind(L"VaV1", VaV1, kIdVaV1);
  Bind(L"Edit1", Edit1, kIdEdit1);
  Bind(L"T2", T2, kIdT2);
  Bind(L"LabFin", LabFin, kIdLabFin);
  Bind(L"AM", AM, kIdAM);
  Bind(L"Pow1", Pow1, kIdPow1);
  Bind(L"Tps", Tps, kIdTps);
  Bind(L"LabT", LabT, kIdLabT);
  Bind(L"Paus2", Paus2, kIdPaus2);
  Bind(L"Pause", Pause, kIdPause);
  Bind(L"Edit2", Edit2, kIdEdit2);
  Bind(L"Label1", Label1, kIdLabel1);
  Bind(L"BarTher", BarTher, kIdBarTher);

  // Set before Construct, because FormCreate has to run through OnPrepare while the window is
  // being built.
  OnPrepare = [this](Design& design) { FormCreate(design); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](forms::CloseAction& action) { FormClose(action); };
  OnDestroy = [this] { FormDestroy(); };
  OnHelp = [this](WORD command, LONG_PTR data, bool& callHelp) { return FormHelp(command, data, callHelp); };
  AM.OnClick = [this] { AMClick(); };
  Pause.OnClick = [this] { PauseClick(); };

  Construct(owner, kThermoClassName, kLayoutName);
}

TThermo::~TThermo() = default;

void TThermo::FormCreate(Design& design) {
  if (!PDDllF) throw RangeError("thermometer window without instance record");
  TVarDll& v = *PDDllF;
  const AComposant& compo = HostAt(v.PA, v.IPosDroit);
  design.Window().caption = LoadText(188) + L" " + std::wstring(FixedText(compo.RTypCompo, kTypeNameUnits)) +
                            std::to_wstring(compo.RangCompo);

  design[Val1].caption = LoadText(162);
  design[VaV1].caption = LoadText(163);
  design[Label1].caption = LoadText(56);
  design[Pow1].caption = LoadText(167);
  design[AM].caption = LoadText(168);
  design[Paus2].caption = LoadText(169);
  design[LabT].caption = LoadText(186);
  design[LabFin].caption = LoadText(187);

  // An end time that parses to 0 is replaced by 1e37 in AMClick, so a run started with this field
  // unchanged has no practical end.
  design[T2].caption = kZeroTime;
  design[Edit1].caption = L"";
  design[Edit2].caption = L"";
  design[Tps].caption = kZeroTime;
  // The status panels are made empty, and both buttons released.

  design[AM].color = kReleased;
  design[Pause].color = kReleased;
  design[Pause].enabled = false;
  v.IDt = 0;
}

// Power must be released before the window can close, even while paused. A run that ends by itself
// releases it through ShowIdleButtons.
void TThermo::FormCloseQuery(bool& CanClose) { CanClose = !AM.Down(); }

void TThermo::FormClose(forms::CloseAction& Action) {
  SendMessageW(module::HostWnd(), WM_HOST_INSTANCE, kInstanceTag, kClosing);
  Action = forms::CloseAction::Free;
}

// Moving the record out makes PDDllF null at once, so a late reading or click returns early, while
// the local copy keeps the record alive for the table walk.
void TThermo::FormDestroy() {
  // Released on the way out, whatever the walk below meets.
  const SharedVarDll record = std::move(PDDllF);
  if (!record) return;
  try {
    const PTabd table = record->PD;
    const int64_t count = HostLength(table);
    for (int64_t i = 0; i < count; ++i) {
      TabLibDll& entry = HostAt(table, i);
      // Gives back one activation at most. Matching entries already at 0 are passed over: with
      // counts 0 and 2, the second becomes 1 and the walk stops.
      if (NamesModule(entry, kOwnModuleName) && entry.Activate > 0) {
        --entry.Activate;
        break;
      }
    }
  } catch (const RangeError&) {
    // The host's table changed under us; the window goes all the same.
    TraceCaughtFault(L"TThermo::FormDestroy");
  }
}

bool TThermo::FormHelp(WORD, LONG_PTR, bool& CallHelp) {
  CallHelp = false;
  if (!PDDllF) return false;
  try {
    const PTabd table = PDDllF->PD;
    const int64_t count = HostLength(table);
    // Entry 0 is never examined.
    for (int64_t i = 1; i < count; ++i) {
      if (NamesModule(HostAt(table, i), kOwnModuleName)) {
        // The host receives the table index of the first match, so a match at entry 3 sends 3.
        SendMessageW(module::HostWnd(), WM_HOST_HELP, 0, static_cast<LPARAM>(i));
        break;
      }
    }
  } catch (const RangeError&) {
    // No help rather than a fault in the window procedure.
    TraceCaughtFault(L"TThermo::FormHelp");
  }
  return false;
}

// True means the message is consumed and result holds the reply; false leaves it unhandled here.
bool TThermo::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_AFFMESTD) {
    result = 0;
    try {
      WMAffMesTd(wParam, lParam);
    } catch (...) {
      // A reading that cannot be shown is dropped; the run goes on.
      TraceCaughtFault(L"TThermo::WMAffMesTd");
    }
    return true;
  }
  // Covers WM_APP to WM_APP + 63. Messages in this range that OnRunMessage does not know are still
  // consumed, with reply 0.
  if (msg >= WM_APP && msg < WM_APP + 64) {
    result = 0;
    try {
      result = OnRunMessage(msg, wParam, lParam);
    } catch (...) {
      TraceCaughtFault(L"TThermo::OnRunMessage");
      result = 0;
    }
    return true;
  }
  return false;
}
