// Opening, listing, closing and help of thermometer windows, as a host sees them.
#include <gtest/gtest.h>

#include "host/bench.h"
#include "host/text.h"
#include "module/host_messages.h"

namespace {

// Builds a module table and a schematic with one thermometer but opens no window, so that each
// test controls the opening itself. The tests rely on the order of the table: other.dll takes
// entry 0 and Pradelin.dll entry 1, which they address as bench.table[1].
class Spine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
    product = bench.table.Add(L"other.dll", GetModuleHandleW(nullptr), 77);
    bench.table.Add(L"Pradelin.dll", LoadedProduct().Handle(), kind::kPradelin, 1);
    thermo = bench.schematic.Add(kind::kPradelin, L"THERMO", 7, 2);
    bench.PElectro();
  }
  HWND FindNone() { return FindThermoWindows().empty() ? nullptr : FindThermoWindows()[0]; }
  Bench bench;
  int product = 0;
  int thermo = 0;
};

TEST_F(Spine, TheHostHearsOfTheWindowBeforeItExists) {
  // Starts as true so that the test also fails if the opening notice never arrives.
  bool windowExistedAtNotice = true;
  bench.host.onMessage = [&](const HostMessage& m) {
    // An lParam of 0 marks the notice of an opening; a closing sends the same message with 1.
    if (m.msg == WM_HOST_INSTANCE && m.wParam == kInstanceTag && m.lParam == 0)
      windowExistedAtNotice = !FindThermoWindows().empty();
  };
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w)) << bench.host.Tail();
  EXPECT_FALSE(windowExistedAtNotice);
  EXPECT_EQ(bench.host.Count(WM_HOST_INSTANCE, kInstanceTag), 1);
}

TEST_F(Spine, AFreshWindowIsIdle) {
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  const ThermoState s = ReadState(w);
  // The caption joins the type name THERMO and the number 7, both given to the schematic in SetUp.
  EXPECT_EQ(s.caption, L"Measure  THERMO7");
  EXPECT_EQ(s.powerText, L"Off");
  EXPECT_FALSE(s.powerOn);
  EXPECT_FALSE(s.pauseOn);
  EXPECT_FALSE(s.pauseEnabled);
  EXPECT_EQ(s.time, L"00:00:00:000000");
  EXPECT_EQ(s.endTime, L"00:00:00:000000");
  EXPECT_EQ(s.celsius, L"");
  EXPECT_EQ(s.kelvin, L"");
  EXPECT_EQ(s.status0, L"");
  EXPECT_EQ(s.status1, L"");
  EXPECT_TRUE(w.IsEnabled(kIdT2));
  EXPECT_FALSE(w.IsEnabled(kIdTps));
  EXPECT_EQ(w.Text(kIdPow1), L"Power");
  EXPECT_EQ(w.Text(kIdLabFin), L"End :");
  EXPECT_EQ(w.Text(kIdVal1), L" values ");
}

TEST_F(Spine, TheCaptionTakesTheTypeNameUpToTenUnitsOrAZero) {
  // Ten letters fill the name to its limit, so the number 3 must follow the J directly; TH ends
  // earlier, at its zero.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"ABCDEFGHIJ", L"Measure  ABCDEFGHIJ3"}, {L"TH", L"Measure  TH3"}};
  for (const auto& [type, caption] : cases) {
    const int at = bench.schematic.Add(kind::kPradelin, type, 3, 2);
    ThermoWindow w;
    ASSERT_TRUE(bench.Open(at, &w));
    EXPECT_EQ(w.Caption(), caption);
  }
}

TEST_F(Spine, TextsFollowTheHostsLanguage) {
  ThermoWindow w;
  // The last argument is the host's language: 12 brings the French texts, where the other tests
  // get English ones.
  ASSERT_TRUE(bench.Open(thermo, &w, 12));
  EXPECT_EQ(w.Caption(), L"Mesure  THERMO7");
  EXPECT_EQ(w.Text(kIdLabFin), L"Fin :");
}

TEST_F(Spine, CloseIsRefusedWhilePowerIsOnAndThenNotifiesAndCounts) {
  // A circuit whose run goes on until Power off.
  bench.schematic = Schematic();
  bench.AddComponentModule({kind::kGround, kind::kSource, kind::kThermometer});
  bench.AddKernel();
  bench.PElectro();
  // The plain schematic of SetUp is replaced because the refusal can only be seen while a run is
  // still going when Close arrives.
  const int running = bench.ThreeComponentCircuit();
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(running, &w));
  w.ClickPower();
  w.Close();
  // Pumping gives a wrongly accepted close time to take effect before the window is checked.
  PumpFor(30);
  EXPECT_TRUE(w.IsOpen());
  // Still only the opening notice: a refused close must not tell the host anything.
  EXPECT_EQ(bench.host.Count(WM_HOST_INSTANCE, kInstanceTag), 1);
  w.ClickPower();
  w.Close();
  ASSERT_TRUE(bench.host.Until([&] { return !w.IsOpen(); }, 2000, "the window closed"));
  const auto msgs = bench.host.HostMessages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().msg, WM_HOST_INSTANCE);
  // The closing notice, lParam 1, is the last message the host gets.
  EXPECT_EQ(msgs.back().lParam, 1);
  EXPECT_EQ(bench.table[1].Activate, 0);
}

TEST_F(Spine, ClosingLowersTheFirstOwnEntryWithACount) {
  // With its count at 0, entry 1 has nothing to lower and must be passed over. The next entry
  // naming the module, found although its name is in capitals, goes from 2 to 1.
  bench.table[1].Activate = 0;
  const int second = bench.table.Add(L"PRADELIN.DLL", LoadedProduct().Handle(), 99, 2);
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  w.Close();
  ASSERT_TRUE(bench.host.Until([&] { return !w.IsOpen(); }, 2000, "the window closed"));
  EXPECT_EQ(bench.table[1].Activate, 0);
  EXPECT_EQ(bench.table[second].Activate, 1);
}

TEST_F(Spine, HelpSendsTheIndexOfTheOwnEntryFromEntryOneOn) {
  bench.table.Add(L"x.dll", GetModuleHandleW(nullptr), 5);
  const int own = bench.table.Add(L"pradelin.dll", LoadedProduct().Handle(), 6);  // index 3
  // The search must now pass entries 1 and 2 and stop at 3, whose lower-case name still matches.
  bench.table[1].Name[0] = L'q';  // entry 1 no longer names the module
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  // F1 is sent once to a control and once to the window itself; the test asks for at least one
  // help message and checks the index in each one received.
  SendMessageW(w.Control(kIdT2), WM_KEYDOWN, VK_F1, 0);
  SendMessageW(w.hwnd(), WM_KEYDOWN, VK_F1, 0);
  PumpFor(20);
  EXPECT_GE(bench.host.Count(WM_HOST_HELP, 0), 1);
  for (const auto& m : bench.host.HostMessages()) {
    if (m.msg == WM_HOST_HELP) {
      EXPECT_EQ(m.lParam, own);
    }
  }
}

TEST_F(Spine, HelpWithoutAnOwnEntrySendsNothing) {
  // Entry 1 was the only one naming the module, so the search finds no index to send.
  bench.table[1].Name[0] = L'q';
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  SendMessageW(w.hwnd(), WM_KEYDOWN, VK_F1, 0);
  PumpFor(20);
  EXPECT_EQ(bench.host.Count(WM_HOST_HELP), 0);
}

TEST_F(Spine, BadSchematicsOpenNoWindowAndNeverFaultTheHost) {
  ProductDll& dll = LoadedProduct();
  // Three bad inputs in turn: an index beyond the schematic, a null schematic behind a valid
  // pointer, and null for all three tables. Each call must return 0 without opening a window.
  EXPECT_EQ(dll.ChangeCompo(bench.host.hwnd(), 40, 40, bench.schematic.Var(), bench.table.Var(),
                            bench.params.Var(), 9), 0);
  PTAc none = nullptr;
  EXPECT_EQ(dll.ChangeCompo(bench.host.hwnd(), 0, 0, &none, bench.table.Var(),
                            bench.params.Var(), 9), 0);
  EXPECT_EQ(dll.ChangeCompo(bench.host.hwnd(), 0, 0, nullptr, nullptr, nullptr, 9), 0);
  PumpFor(20);
  EXPECT_TRUE(FindThermoWindows().empty());
  // Three calls, three notices: the host is told before the input is found to be unusable, so a
  // notice alone does not prove that a window exists.
  EXPECT_EQ(bench.host.Count(WM_HOST_INSTANCE, kInstanceTag), 3);
}

TEST_F(Spine, ANullModuleTableIsHarmlessAtHelpAndClose) {
  ThermoWindow w;
  // Calls the export directly in order to pass null for the module table. The call returns 0 even
  // on success, so the window has to be looked up afterwards.
  ASSERT_TRUE(LoadedProduct().ChangeCompo(bench.host.hwnd(), thermo, thermo,
                                          bench.schematic.Var(), nullptr, bench.params.Var(),
                                          9) == 0);
  ASSERT_FALSE(FindThermoWindows().empty());
  w = ThermoWindow(FindThermoWindows()[0]);
  SendMessageW(w.hwnd(), WM_KEYDOWN, VK_F1, 0);
  w.Close();
  ASSERT_TRUE(bench.host.Until([&] { return !w.IsOpen(); }, 2000, "the window closed"));
  EXPECT_EQ(bench.host.Count(WM_HOST_HELP), 0);
}

TEST_F(Spine, ListingAndMenuThroughTheExports) {
  ProductDll& dll = LoadedProduct();
  EXPECT_EQ(dll.GetTypOp(), 16);
  EXPECT_EQ(dll.GetMaxCompo(), 0);
  // Six units hold the five letters of the expected text and its closing zero.
  wchar_t caption[6];
  HBITMAP bmp = nullptr;
  dll.GetMenuCompo(caption, 6, &bmp, 9);
  EXPECT_EQ(std::wstring(caption), L"Therm");
  ASSERT_NE(bmp, nullptr);
  // Takes the address of the handle because it also sets the caller's variable to null.
  dll.SupImage(&bmp);
  EXPECT_EQ(bmp, nullptr);
}

TEST_F(Spine, ManyWindowsAtOnceEachWithItsOwnRecord) {
  std::vector<ThermoWindow> open(5);
  for (auto& w : open) ASSERT_TRUE(bench.Open(thermo, &w));
  // Powers a window in the middle, so that run state shared between windows would show in those
  // opened before and after it.
  open[2].ClickPower();
  for (size_t k = 0; k < open.size(); ++k) {
    if (k != 2) {
      EXPECT_FALSE(open[k].IsPowerOn());
    }
  }
  // Needed before the closing loop: a window whose power is on refuses to close.
  open[2].ClickPower();
  for (auto& w : open) w.Close();
  ASSERT_TRUE(bench.host.Until([] { return FindThermoWindows().empty(); }, 3000, "all closed"));
  // Five opening and five closing notices.
  EXPECT_EQ(bench.host.Count(WM_HOST_INSTANCE, kInstanceTag), 10);
}

}  // namespace
