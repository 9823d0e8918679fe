// Faults the DLL contains, as the host has always seen them (a run that ends
// quietly, a message that does nothing), and the line on the debug channel
// that says what was caught and where.
#include <gtest/gtest.h>

#include <cstring>

#include "host/bench.h"
#include "module/host_messages.h"
#include "tests/support/debug_output.h"

namespace {

constexpr wchar_t kTraced[] = L"pradelin.dll: fault caught in ";

struct EntryCase {
  const char* name;
  KitComponentEntry entry;
  const char* text;
  const wchar_t* line;
};

TEST(FaultTrace, AThrowingComponentModuleIsTracedAndTheRunEndsQuietly) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const EntryCase cases[] = {
      {"RInCompo", kKitRInCompo, "planted in RInCompo",
       L"pradelin.dll: fault caught in the measuring thread: planted in RInCompo\n"},
      {"InitParCompo", kKitInitParCompo, "planted in InitParCompo",
       L"pradelin.dll: fault caught in the measuring thread: planted in InitParCompo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const int thermo = bench.StandardSetup();
    bench.PElectro();
    ThermoWindow w;
    ASSERT_TRUE(bench.Open(thermo, &w));
    ComponentScript script;
    script.Data().ThrowIn = c.entry;
    std::strncpy(script.Data().ThrowText, c.text, sizeof script.Data().ThrowText - 1);
    ASSERT_TRUE(bench.Script(LoadedComponentModule(), script));
    DebugOutput debug;
    ASSERT_TRUE(debug.Installed());
    ASSERT_TRUE(bench.PowerOn(w));
    EXPECT_TRUE(PumpUntil([&] { return !debug.StartingWith(kTraced).empty(); }, 5000,
                          "the trace line"));
    EXPECT_EQ(debug.StartingWith(kTraced), c.line);
    EXPECT_TRUE(w.IsPowerOn()) << "a quiet end leaves Power as it was";
    ASSERT_TRUE(bench.PowerOff(w));
    EXPECT_TRUE(bench.host.Faults().empty()) << bench.host.Tail();
    ASSERT_TRUE(bench.Script(LoadedComponentModule(), ComponentScript()));
  }
}

TEST(FaultTrace, AWindowHandlerThatMeetsARangeErrorIsTracedAndTheWindowGoesOn) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  Bench bench;
  const int thermo = bench.StandardSetup();
  bench.PElectro();
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  DebugOutput debug;
  ASSERT_TRUE(debug.Installed());
  // A reading wider than the record's 32 bits.
  EXPECT_EQ(SendMessageW(w.hwnd(), WM_AFFMESTD, WPARAM{1} << 40, 0), 0);
  EXPECT_EQ(debug.StartingWith(kTraced),
            L"pradelin.dll: fault caught in TThermo::WMAffMesTd: display value wider than 32 "
            L"bits\n");
  const std::wstring traced = debug.StartingWith(kTraced);
  // The window still runs, and a clean run adds nothing to the trace.
  ASSERT_TRUE(bench.PowerOn(w));
  ASSERT_TRUE(bench.PowerOff(w));
  EXPECT_EQ(debug.StartingWith(kTraced), traced);
  EXPECT_TRUE(bench.host.Faults().empty()) << bench.host.Tail();
}

}  // namespace
