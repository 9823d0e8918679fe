// Eight thermometers at once over the reference kernel and components: real
// Newton steps, every run taking the kernel's one lock call by call. All end
// by time, each window received every display step, and nothing deadlocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/kit/bench.h"
#include "host/kit/pump.h"
#include "host/kit/text.h"
#include "host/netlist/netlist.h"
#include "host/netlist/netlist_circuit.h"
#include "host/netlist/netlist_run.h"
#include "plugin/host_messages.h"
#include "tests/stress/stress_support.h"

namespace {

constexpr int kWindows = 8;
constexpr int kSteps = 2048;  // a display step of 1/1024 s keeps the time exact up to 2 s

// The heater, with a step of 1/1024 s and no point lines.
constexpr char kHeater[] =
    "V1 1 0 12\n"
    "R1 1 0 100 alpha=0.004 rth=40 cth=0.5\n"
    ".thermometer TH1 R1\n"
    ".step 0.0009765625\n"
    ".journal 0\n"
    ".tend 2\n"
    ".end\n";

TEST(EightReferenceWindows, RunAtOnceOverTheReferenceKernelAndEndByTime) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  const NetlistRead read = ParseNetlist(kHeater);
  ASSERT_EQ(read.error, "");
  Bench bench;
  ASSERT_EQ(AddReferenceModules(&bench.table), "");
  bench.AddProduct();
  const NetCircuit circuit = BuildSchematic(read.net, &bench.schematic);
  FillParams(read.net, &bench.params);
  bench.PElectro();
  std::vector<ThermoWindow> w(kWindows);
  std::vector<std::unique_ptr<DisplayCounter>> shown;
  for (auto& one : w) {
    ASSERT_TRUE(bench.Open(static_cast<uint16_t>(circuit.thermometer), &one));
    one.TypeEndTime(EndTimeText(read.net.endTime));
    shown.push_back(std::make_unique<DisplayCounter>(one.hwnd()));
  }
  bench.host.Clear();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto& one : w) one.ClickPower();
  const Wait ended = RunsEnd(bench.host, shown, kWindows, int64_t{kWindows} * kSteps, 10000);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(ended) << ended.report;
  PumpFor(50);
  std::printf("[eight reference windows] %d runs of %d display steps in %.1f s\n", kWindows, kSteps,
              took);
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 1), kWindows);
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 0), kWindows);
  std::wstring first;
  for (int i = 0; i < kWindows; ++i) {
    EXPECT_EQ(shown[i]->Count(), kSteps) << "window " << i;
    const ThermoState s = ReadState(w[i]);
    EXPECT_EQ(s.status0.rfind(L"End ", 0), 0u) << "window " << i;
    EXPECT_FALSE(s.powerOn) << "window " << i;
    // The same circuit gives every run the same reading.
    if (i == 0) first = s.celsius;
    EXPECT_EQ(Narrow(s.celsius), Narrow(first)) << "window " << i;
  }
  std::printf("  every window reads %s\n", Narrow(first).c_str());
}

}  // namespace
