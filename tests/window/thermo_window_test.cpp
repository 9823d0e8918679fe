/*
 * Opens real TThermo windows in the test's own process over a small made-up schematic and module
 * table, and checks how they look, what they tell the host and when they let go of their record.
 * The fixture fills the arrays, Record() ties them into a shared record, and Open() builds the
 * window from it. Tests then send messages straight to the window or its buttons and read the
 * outcome from the controls, from the table or from the recording host window. The host and the
 * language must be set before a window opens, and a test that destroys its window itself must
 * clear the pointer, because TearDown destroys whatever it still holds.
 */
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <memory>

#include "tests/forms/forms_fixture.h"
#include "tests/forms/message_census.h"
#include "window/thermo_ids.h"
#include "window/thermo_open.h"
#include "window/thermo_window.h"
#include "module/dyn_array.h"
#include "module/host_messages.h"
#include "module/module_state.h"
#include "base/range_error.h"
#include "module/texts.h"
#include "host/host_window.h"

namespace {

// Zeroing the whole field first means a shorter name leaves nothing of the earlier one behind:
// "other.dll" over "Pradelin.DLL" would otherwise keep its last three letters. Names are cut after
// 17 units.
void SetName(TabLibDll& e, const wchar_t* name) {
  std::memset(e.Name, 0, sizeof(e.Name));
  for (size_t i = 0; i < 17 && name[i]; ++i) e.Name[i] = name[i];
}

class ThermoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display for windows";
    module::SetHostWnd(host.hwnd());
    module::SetLangNum(9);
    schematic.SetLength(3);
    table.SetLength(4);
    params.SetLength(20);
    // Seven units are the six letters and the closing zero.
    std::memcpy(schematic[1].RTypCompo, L"Thermo", 7 * sizeof(wchar_t));
    schematic[1].RangCompo = 4;
    SetName(table[0], L"pradelin.dll");  // never examined by help
    SetName(table[1], L"other.dll");
    SetName(table[2], L"Pradelin.DLL");
    SetName(table[3], L"calvanor.dll");
  }
  // Destroys the window while the arrays its record points into still exist; as members of the
  // fixture they go only after TearDown.
  void TearDown() override {
    DestroyForm(window);
    module::SetHostWnd(nullptr);
  }

  // The record only points into the fixture's arrays, so it must not be used after them. `pos` is
  // the index of the component in the schematic and is not checked here, which lets a test pass a
  // bad one such as 3.
  SharedVarDll Record(uint16_t pos) {
    auto r = std::make_shared<TVarDll>();
    r->PA = schematic.Var();
    r->PD = table.Var();
    r->Parms = params.Var();
    r->IPosDroit = pos;
    r->INbrComposant = 2;
    // Any value but 0 will do: FreshWindowIsIdle expects to find 0 after opening, so the 77 shows
    // that opening resets it.
    r->IDt = 77;
    return r;
  }

  // Not shown: hiding a shown window costs Wine seconds without a window manager.
  TThermo* Open(uint16_t pos = 1) {
    // The local share ends with this function; from then on the window's own share keeps the
    // record alive.
    SharedVarDll r = Record(pos);
    window = new TThermo(nullptr, r);
    r->PThermo = window;
    return window;
  }

  // Each comparison adds 0 or 1, so only messages that match in all three values are counted.
  size_t Count(UINT msg, WPARAM w, LPARAM l) const {
    size_t n = 0;
    for (const auto& m : host.HostMessages()) n += m.msg == msg && m.wParam == w && m.lParam == l;
    return n;
  }

  HostWindow host;
  DynArray<AComposant> schematic;
  DynArray<TabLibDll> table;
  DynArray<double> params;
  // Not owned by a smart pointer: set it to null after closing the window in a test, or TearDown
  // will use a window that is gone.
  TThermo* window = nullptr;
};

std::wstring Text(HWND h) {
  wchar_t buf[256] = {};
  GetWindowTextW(h, buf, 256);
  return buf;
}

HWND FindById(HWND root, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  // EnumChildWindows also visits children of children, so controls inside the group boxes are
  // found. The callback stops at the first match; without one the result stays null.
  EnumChildWindows(
      root,
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (GetDlgCtrlID(h) != s->id) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Other test programs may have windows of the same class open meanwhile.
int ThreadWindowsOfClass(const wchar_t* cls) {
  struct Count {
    const wchar_t* cls;
    int n;
  } count{cls, 0};
  // Visits only the top-level windows of the calling thread, which is the thread the tests open
  // their windows on.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<Count*>(l);
        wchar_t buf[64] = {};
        GetClassNameW(h, buf, 64);
        if (wcscmp(buf, c->cls) == 0) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[64] = {};
  GetClassNameW(h, buf, 64);
  return buf;
}

TEST_F(ThermoWindowTest, CaptionOfAShortTypeName) {
  SharedVarDll r = Record(1);
  OpenThermoWindow(nullptr, r);
  window = r->PThermo;
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_EQ(LoadText(188), L"Measure ");
  // There are two spaces because text 188 already ends in one and another stands before the name:
  // "Measure " + " " + "Thermo" + "4".
  EXPECT_EQ(window->Caption(), L"Measure  Thermo4");
  EXPECT_EQ(window->PDDllF->PThermo, window);
}

TEST_F(ThermoWindowTest, CaptionOfATypeNameFillingAllTenUnits) {
  // Ten units fill the name with no closing zero, so the caption must stop by length and not by
  // looking for a zero.
  std::memcpy(schematic[2].RTypCompo, L"ABCDEFGHIJ", 10 * sizeof(wchar_t));
  schematic[2].RangCompo = 65535;
  schematic[2].RInterdit[0] = 'Z';  // right behind the name: must not show
  Open(2);
  EXPECT_EQ(window->Caption(), L"Measure  ABCDEFGHIJ65535");
}

TEST_F(ThermoWindowTest, EveryControlHasItsIdAndParent) {
  Open();
  HWND w = window->Handle();
  wchar_t cls[32] = {};
  GetClassNameW(w, cls, 32);
  EXPECT_STREQ(cls, kThermoClassName);
  struct Case {
    int id;
    int parentId;  // 0: the window
    const wchar_t* cls;
  };
  const Case cases[] = {
      {kIdErreur, 0, STATUSCLASSNAMEW},     {kIdPanel3, 0, L"Static"},
      {kIdBarTher, 0, PROGRESS_CLASSW},     {kIdGroupBox3, kIdPanel3, L"Button"},
      {kIdGroupBox8, kIdPanel3, L"Button"}, {kIdVal1, kIdPanel3, L"Button"},
      {kIdPow1, kIdGroupBox3, L"Static"},   {kIdAM, kIdGroupBox3, L"Button"},
      {kIdPaus2, kIdGroupBox3, L"Static"},  {kIdPause, kIdGroupBox3, L"Button"},
      {kIdLabT, kIdGroupBox8, L"Static"},   {kIdTps, kIdGroupBox8, L"Edit"},
      {kIdLabFin, kIdGroupBox8, L"Static"}, {kIdT2, kIdGroupBox8, L"Edit"},
      {kIdEdit2, kIdVal1, L"Edit"},         {kIdLabel1, kIdVal1, L"Static"},
      {kIdEdit1, kIdVal1, L"Edit"},         {kIdVaV1, kIdVal1, L"Static"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "control id " << c.id);
    HWND parent = c.parentId ? FindById(w, c.parentId) : w;
    ASSERT_NE(parent, nullptr);
    // GetDlgItem looks at direct children only, so this proves the parent, while the search
    // through the whole tree below proves that no earlier control has the same id.
    HWND h = GetDlgItem(parent, c.id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FindById(w, c.id), h);  // one control per id
    EXPECT_EQ(_wcsicmp(ClassOf(h).c_str(), c.cls), 0);
  }
  EXPECT_EQ(GetDlgItem(GetDlgItem(GetDlgItem(w, kIdPanel3), kIdGroupBox3), kIdAM), window->AM.Handle());
}

TEST_F(ThermoWindowTest, ClientSizeAndStyleAsDesigned) {
  Open();
  RECT r;
  GetClientRect(window->Handle(), &r);
  EXPECT_EQ(r.right, window->Scale(168));
  EXPECT_EQ(r.bottom, window->Scale(352));
  if (window->Dpi() == 96) {
    EXPECT_EQ(r.right, 168);
    EXPECT_EQ(r.bottom, 352);
  }
  EXPECT_TRUE(GetWindowLongPtrW(window->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(window->HelpContext(), 15);
  EXPECT_EQ(window->Color(), RGB(128, 128, 128));
  RECT am;
  GetWindowRect(window->AM.Handle(), &am);
  EXPECT_EQ(am.right - am.left, window->Scale(35));
  EXPECT_EQ(am.bottom - am.top, window->Scale(25));
  // The window sits in the middle of the screen.
  RECT wr;
  GetWindowRect(window->Handle(), &wr);
  // Halving whole numbers drops fractions on both sides, hence the tolerance of two pixels.
  const int cx = (wr.left + wr.right) / 2, sx = GetSystemMetrics(SM_CXSCREEN) / 2;
  EXPECT_LE(std::abs(cx - sx), 2);
}

TEST_F(ThermoWindowTest, FreshWindowIsIdle) {
  Open();
  TThermo& t = *window;
  EXPECT_EQ(t.Val1.Caption(), LoadText(162));
  EXPECT_EQ(t.VaV1.Caption(), LoadText(163));
  EXPECT_EQ(t.Label1.Caption(), LoadText(56));
  EXPECT_EQ(t.Pow1.Caption(), L"Power");
  EXPECT_EQ(t.Paus2.Caption(), L"Pause");
  EXPECT_EQ(t.LabT.Caption(), L"T :");
  EXPECT_EQ(t.LabFin.Caption(), L"End :");
  EXPECT_EQ(t.AM.Caption(), L"Off");
  EXPECT_FALSE(t.AM.Down());
  EXPECT_EQ(SendMessageW(t.AM.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(t.AM.Color(), RGB(0, 0, 0));
  EXPECT_TRUE(t.AM.Enabled());
  EXPECT_FALSE(t.Pause.Down());
  EXPECT_EQ(t.Pause.Color(), RGB(0, 0, 0));
  EXPECT_FALSE(t.Pause.Enabled());
  EXPECT_EQ(t.Pause.Caption(), L"||");
  EXPECT_EQ(t.T2.Text(), L"00:00:00:000000");
  EXPECT_EQ(Text(t.T2.Handle()), L"00:00:00:000000");
  EXPECT_TRUE(t.T2.Enabled());
  EXPECT_EQ(t.Tps.Text(), L"00:00:00:000000");
  EXPECT_FALSE(t.Tps.Enabled());
  EXPECT_EQ(t.Edit1.Text(), L"");
  EXPECT_EQ(t.Edit2.Text(), L"");
  EXPECT_FALSE(t.Edit1.Enabled());
  EXPECT_FALSE(t.Edit2.Enabled());
  ASSERT_EQ(t.Erreur.PanelCount(), 2u);
  EXPECT_EQ(t.Erreur.PanelText(0), L"");
  EXPECT_EQ(t.Erreur.PanelText(1), L"");
  EXPECT_EQ(t.BarTher.Min(), 0);
  EXPECT_EQ(t.BarTher.Max(), 400);
  EXPECT_EQ(t.BarTher.Position(), 125);
  EXPECT_TRUE(GetWindowLongPtrW(t.BarTher.Handle(), GWL_STYLE) & PBS_VERTICAL);
  EXPECT_EQ(t.PDDllF->IDt, 0);
}

TEST_F(ThermoWindowTest, TimeFieldsShowTheirWholeValue) {
  Open();
  for (HWND h : {window->T2.Handle(), window->Tps.Handle()}) {
    RECT room{};
    SendMessageW(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    HDC dc = GetDC(h);
    // A fresh device context has the system font selected, so the edit's own font must go in
    // before measuring, or the width would be that of other letters.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, L"88:88:88:888888", 15, &size);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    EXPECT_LE(size.cx, room.right - room.left);
  }
}

// What a label needs to show `text` on one line in its own font.
SIZE DrawnSize(HWND label, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT r{};
  // DT_CALCRECT draws nothing and only sets the rectangle. An empty text is measured as a space to
  // get a line's height, and its width is then reported as 0.
  DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{text.empty() ? 0 : r.right, r.bottom};
}

// Opening costs the window its controls and little more: each window made
// once, where it stays, with the text and size it shows in the language of
// the moment, and the icon shown by the class.
TEST_F(ThermoWindowTest, EveryWindowIsMadeOnceInEveryLanguage) {
  for (uint16_t lang : {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57}) {
    SCOPED_TRACE(testing::Message() << "language " << lang);
    module::SetLangNum(lang);
    // Must be listening before Open(), since what it counts happens while the window is being
    // made.
    MessageCensus census;
    ASSERT_TRUE(census.Listening());
    Open();
    // One more than the eighteen controls listed in EveryControlHasItsIdAndParent, which leaves
    // room for the window itself and for no control made twice.
    EXPECT_EQ(census.MadeIn(window->Handle()), 19);
    EXPECT_EQ(census.retexts, std::vector<std::wstring>{});
    EXPECT_EQ(census.moves, std::vector<std::wstring>{});
    EXPECT_EQ(census.icons, 0);
    EXPECT_NE(GetClassLongPtrW(window->Handle(), GCLP_HICONSM), 0);
    EXPECT_NE(GetClassLongPtrW(window->Handle(), GCLP_HICON), 0);
    const struct {
      forms::Label& label;
      uint16_t text;
    } labels[] = {{window->Pow1, 167}, {window->Paus2, 169}, {window->LabT, 186},
                  {window->LabFin, 187}, {window->Label1, 56}, {window->VaV1, 163}};
    for (const auto& l : labels) {
      SCOPED_TRACE(testing::Message() << "text " << l.text);
      EXPECT_EQ(l.label.Caption(), LoadText(l.text));
      RECT r{};
      GetClientRect(l.label.Handle(), &r);
      const SIZE drawn = DrawnSize(l.label.Handle(), LoadText(l.text));
      EXPECT_EQ(r.right, drawn.cx);
      EXPECT_EQ(r.bottom, drawn.cy);
    }
    // Each round needs its own window; without this the next Open() would overwrite the pointer
    // and leave the old window standing.
    DestroyForm(window);
    window = nullptr;
  }
  module::SetLangNum(9);
}

TEST_F(ThermoWindowTest, FrenchTexts) {
  module::SetLangNum(12);
  Open();
  EXPECT_EQ(window->Caption(), L"Mesure  Thermo4");
  EXPECT_EQ(window->LabFin.Caption(), L"Fin :");
  module::SetLangNum(9);
}

TEST_F(ThermoWindowTest, CloseIsRefusedWhilePowerIsOn) {
  Open();
  // Only the button's state is set, with no run behind it, so the refusal depends on the button
  // alone.
  window->AM.SetDown(true);
  HWND hwnd = window->Handle();
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(Count(WM_HOST_INSTANCE, 27, 1), 0u);
}

TEST_F(ThermoWindowTest, ClosingTellsTheHostAndFreesTheRecord) {
  table[1].Activate = 5;  // not ours
  SetName(table[2], L"pradelin.dll");
  table[2].Activate = 0;  // ours, but already 0: passed over
  SetName(table[3], L"PRADELIN.DLL");
  table[3].Activate = 2;
  // A weak pointer watches the record without keeping it alive; the inner block drops the test's
  // own share.
  std::weak_ptr<TVarDll> record;
  {
    SharedVarDll r = Record(1);
    record = r;
    window = new TThermo(nullptr, r);
  }
  EXPECT_FALSE(record.expired());
  HWND hwnd = window->Handle();
  SendMessageW(window->AM.Handle(), BM_CLICK, 0, 0);  // on
  SendMessageW(window->AM.Handle(), BM_CLICK, 0, 0);  // off again
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  window = nullptr;
  EXPECT_EQ(Count(WM_HOST_INSTANCE, 27, 1), 1u);
  // The run holds the record until it has ended.
  PumpFor(2000, [&] { return record.expired(); });
  EXPECT_TRUE(record.expired());
  EXPECT_EQ(table[0].Activate, 0);
  EXPECT_EQ(table[1].Activate, 5);
  EXPECT_EQ(table[2].Activate, 0);
  // Down from 2 to 1 although the name is in capitals: the table is matched without regard to
  // case.
  EXPECT_EQ(table[3].Activate, 1);
}

TEST_F(ThermoWindowTest, DestroyWithoutModuleTableStillFreesTheRecord) {
  std::weak_ptr<TVarDll> record;
  {
    SharedVarDll r = Record(1);
    r->PD = nullptr;
    record = r;
    window = new TThermo(nullptr, r);
  }
  // Goes past WM_CLOSE. No run was started, so the record must be free at once, without pumping.
  DestroyWindow(window->Handle());
  window = nullptr;
  EXPECT_TRUE(record.expired());
}

TEST_F(ThermoWindowTest, HelpGoesToTheHostWithTheModuleIndex) {
  SetName(table[2], L"other.dll");
  SetName(table[3], L"PRADELIN.dll");
  Open();
  // Sent to an edit field, not the window, so the request has to find its way up from a child. The
  // 3 expected below is the index of the entry with the module's name.
  SendMessageW(window->T2.Handle(), WM_HELP, 0, 0);
  EXPECT_EQ(Count(WM_HOST_HELP, 0, 3), 1u);
}

TEST_F(ThermoWindowTest, HelpWithoutOwnEntrySendsNothing) {
  // Now only entry 0 bears the module's name, and help does not look at that one.
  SetName(table[2], L"other.dll");
  Open();
  SendMessageW(window->Handle(), WM_HELP, 0, 0);
  for (const auto& m : host.HostMessages()) EXPECT_NE(m.msg, WM_HOST_HELP);
}

TEST_F(ThermoWindowTest, BadSchematicIndexFailsConstructionWithoutLeaks) {
  // The schematic has three entries, 0 to 2, so 3 is the first index past the end.
  SharedVarDll r = Record(3);
  EXPECT_THROW(OpenThermoWindow(nullptr, r), RangeError);
  // A count of 1 means that the failed window kept no share of the record.
  EXPECT_EQ(r.use_count(), 1);
  EXPECT_EQ(r->PThermo, nullptr);
  EXPECT_EQ(ThreadWindowsOfClass(kThermoClassName), 0);

  SharedVarDll none = Record(0);
  // Index 0 would be valid, so here the missing schematic alone must raise the error.
  none->PA = nullptr;
  EXPECT_THROW(OpenThermoWindow(nullptr, none), RangeError);
  EXPECT_EQ(none.use_count(), 1);
}

// The value sent is wider than the 32 bits of a float, and its low 32 bits, all ones, read as a
// float are not a number.
TEST_F(ThermoWindowTest, OwnMessagesAreTakenByTheWindow) {
  Open();
  // The display and run handlers may be stubs here; what matters is that
  // the messages reach the window and nothing escapes it.
  EXPECT_EQ(SendMessageW(window->Handle(), WM_AFFMESTD, 0xFFFFFFFFFFull, 0), 0);
  SendMessageW(window->Handle(), WM_APP + 5, 0, 0);
  EXPECT_TRUE(IsWindow(window->Handle()));
}

}  // namespace
