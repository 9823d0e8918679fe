// Eight thermometers at once over the reference kernel and components: real
// Newton steps, every run taking the kernel's one lock call by call. All end
// by time, each window received every display step, and nothing deadlocks.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/bench.h"
#include "host/pump.h"
#include "host/text.h"
#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "sim/netlist/netlist_run.h"
#include "module/host_messages.h"
#include "tests/stress/eight_windows.h"

namespace {

constexpr int kWindows = EightWindows::kCount;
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
  EightWindows w;
  ASSERT_TRUE(w.Open(bench, static_cast<uint16_t>(circuit.thermometer), EndTimeText(read.net.endTime)));
  w.PowerOn(bench);
  const Wait ended = w.WaitEnded(bench, int64_t{kWindows} * kSteps, 10000);
  ASSERT_TRUE(ended) << ended.report;
  PumpFor(50);
  std::printf("[eight reference windows] %d runs of %d display steps in %.1f s\n", kWindows, kSteps,
              w.Seconds());
  w.ExpectEndedByTime(bench, kSteps);
  // The same circuit gives every run the same reading.
  const std::wstring first = ReadState(w[0]).celsius;
  for (int i = 1; i < kWindows; ++i)
    EXPECT_EQ(Narrow(ReadState(w[i]).celsius), Narrow(first)) << "window " << i;
  std::printf("  every window reads %s\n", Narrow(first).c_str());
}

}  // namespace
