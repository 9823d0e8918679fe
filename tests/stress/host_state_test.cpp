// The host's own state is its own: locale and number formats, current
// directory, error mode and floating-point control word are the same after
// windows open, runs go and windows close.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfloat>
#include <clocale>
#include <string>

#include "host/bench.h"
#include "host/pump.h"
#include "host/text.h"
#include "module/host_messages.h"

namespace {

// A snapshot held by value. The strings are copied because the text setlocale and localeconv point
// to may be overwritten by a later locale call, and an earlier snapshot must not change with it.
struct HostState {
  std::string cLocale;
  std::string decimalPoint;
  LCID threadLocale = 0;
  std::wstring directory;
  UINT errorMode = 0;
  unsigned int fpControl = 0;

  static HostState Read() {
    HostState s;
    const char* l = std::setlocale(LC_ALL, nullptr);
    s.cLocale = l ? l : "";
    s.decimalPoint = std::localeconv()->decimal_point;
    s.threadLocale = GetThreadLocale();
    wchar_t dir[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, dir);
    s.directory = dir;
    s.errorMode = GetErrorMode();
    // A mask of 0 changes no bits, so this only reads the control word.
    s.fpControl = _controlfp(0, 0);
    return s;
  }
};

// EXPECT rather than ASSERT, so that one changed field does not hide the others; `after` names the
// step that changed it.
void ExpectSame(const HostState& a, const HostState& b, const char* after) {
  EXPECT_EQ(a.cLocale, b.cLocale) << after;
  EXPECT_EQ(a.decimalPoint, b.decimalPoint) << after;
  EXPECT_EQ(a.threadLocale, b.threadLocale) << after;
  EXPECT_EQ(Narrow(a.directory), Narrow(b.directory)) << after;
  EXPECT_EQ(a.errorMode, b.errorMode) << after;
  EXPECT_EQ(a.fpControl, b.fpControl) << after;
}

TEST(HostStateLeftAlone, AfterOpeningRunningAndClosing) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  // A host with settings of its own, unlike the defaults.
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  wchar_t start[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, start);
  ASSERT_TRUE(SetCurrentDirectoryW(temp));
  // SetErrorMode returns the mode it replaces, which Restore needs.
  const UINT startMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const char* startLocale = std::setlocale(LC_NUMERIC, nullptr);
  // Copied before the next setlocale call, which may overwrite the text behind the pointer.
  const std::string numeric = startLocale ? startLocale : "C";
  // Where this locale is installed the decimal point is a comma, so a reset to "C" shows in both
  // cLocale and decimalPoint.
  std::setlocale(LC_NUMERIC, "French_France.1252");
  // Put back on every way out, a failed assertion included, for the tests after this one.
  struct Restore {
    std::string numeric;
    UINT mode;
    // Points into `start`, which is declared earlier and so outlives this object.
    const wchar_t* directory;
    ~Restore() {
      std::setlocale(LC_NUMERIC, numeric.c_str());
      SetErrorMode(mode);
      SetCurrentDirectoryW(directory);
    }
  } restore{numeric, startMode, start};
  // The baseline is read after the host's own changes and before a Bench exists.
  const HostState host = HostState::Read();
  {
    // The inner scope destroys the window object and then the bench before the last comparison,
    // while Restore is still waiting to run.
    Bench bench;
    const int thermo = bench.StandardSetup();
    bench.PElectro();
    ExpectSame(host, HostState::Read(), "PElectro");
    ThermoWindow w;
    ASSERT_TRUE(bench.Open(thermo, &w));
    ExpectSame(host, HostState::Read(), "a window opened");
    w.TypeEndTime(L"00:00:00:300000");
    ASSERT_TRUE(bench.PowerOn(w));
    // Nothing stops this run by hand: it reaches the end time typed above. The second run below is
    // the one that Power off ends.
    ASSERT_TRUE(bench.host.WaitForMessage(WM_HOST_RUNSTATE, 0, 10000)) << bench.host.Tail();
    PumpFor(30);
    ExpectSame(host, HostState::Read(), "a run ended by time");
    ASSERT_TRUE(bench.PowerOn(w));
    ASSERT_TRUE(bench.PowerOff(w));
    ExpectSame(host, HostState::Read(), "Power off");
    w.Close();
    ASSERT_TRUE(PumpUntil([&] { return !w.IsOpen(); }, 2000, "closed"));
    ExpectSame(host, HostState::Read(), "the window closed");
  }
  ExpectSame(host, HostState::Read(), "the bench gone");
}

}  // namespace
