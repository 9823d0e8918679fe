// Power off, Pause and close at random moments while the run is inside a
// kernel call, inside its display send or inside a component module, and a
// run finishing after its window closed: nothing hangs, the host hears of
// each stop once, and the window is back to Idle or gone.
#include <gtest/gtest.h>

#include <windows.h>
// needs windows.h first
#include <commctrl.h>

#include <cstdio>
#include <functional>

#include "host/bench.h"
#include "host/pump.h"
#include "tests/support/seeded_rng.h"
#include "module/host_messages.h"
#include "tests/support/process_counters.h"
#include "tests/stress/stress_support.h"

namespace {

// The last enumerator of each serves as the bound of the random draw and as an array size; the
// order must match the name tables below.
enum Where { kInKernel, kInDisplaySend, kInComponent, kWhereCount };
enum What { kPowerOff, kPauseThenOff, kCloseRefusedThenOffAndClose, kWhatCount };
const char* const kWhereNames[] = {"kernel call", "display send", "component module"};
const char* const kWhatNames[] = {"Power off", "Pause then Power off", "close refused, off, close"};

// Runs `act` once inside the window's handling of its `at`-th display message,
// while the run waits in its send.
class ActInDisplay {
 public:
  ActInDisplay(HWND w, int at, std::function<void()> act) : w_(w), at_(at), act_(std::move(act)) {
    // Windows tells subclasses apart by procedure and id together. `this` travels as the reference
    // data, so the object must stay at one address, hence no copies.
    SetWindowSubclass(w_, Proc, 2, reinterpret_cast<DWORD_PTR>(this));
  }
  ~ActInDisplay() {
    // The action may have closed the window, in which case Proc has already taken itself off.
    if (IsWindow(w_)) RemoveWindowSubclass(w_, Proc, 2);
  }
  ActInDisplay(const ActInDisplay&) = delete;
  ActInDisplay& operator=(const ActInDisplay&) = delete;
  bool Done() const { return done_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR p) {
    auto* self = reinterpret_cast<ActInDisplay*>(p);
    // Messages are counted until the action has run: with `at_` 3 it runs in the third display
    // message.
    if (msg == WM_AFFMESTD && !self->done_ && ++self->seen_ >= self->at_) {
      // Set before the call, because the action may pump messages and a further display message
      // can enter here again; set later, the action could run twice.
      self->done_ = true;
      try {
        self->act_();
      } catch (...) {
        ADD_FAILURE() << "the action inside the display send raised";
      }
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, Proc, 2);
    // The message goes on to the window after the action, so the window handles it in the state
    // the action left.
    return DefSubclassProc(h, msg, wp, lp);
  }
  HWND w_;
  int at_;
  int seen_ = 0;
  bool done_ = false;
  std::function<void()> act_;
};

TEST(RandomStops, AtRandomMomentsNothingHangsAndEveryStopIsHeardOnce) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  // The seed is part of each label, so a failure names the run to replay.
  const uint64_t seed = StressSeed("random stops");
  const int rounds = StressCount("PRADELIN_STRESS_STOPS", 90);
  SeededRng rng(seed);
  Bench bench;
  const int thermo = bench.StandardSetup();
  bench.params[param::kDisplaySpan] = 0.03;
  bench.PElectro();
  // Taken before the first window opens, as the baseline for the check after the last round.
  const uint32_t threads = ThreadsOfThisProcess();
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  int counts[kWhereCount][kWhatCount] = {};
  for (int round = 0; round < rounds; ++round) {
    // Three draws per round, in this order. Adding, dropping or moving one changes what an old
    // seed replays.
    const auto where = static_cast<Where>(rng.Below(kWhereCount));
    const auto what = static_cast<What>(rng.Below(kWhatCount));
    const int delay = rng.Below(12);
    ++counts[where][what];
    const std::string label = std::string("round ") + std::to_string(round) + " (" +
                              kWhatNames[what] + " in " + kWhereNames[where] + ", seed " +
                              std::to_string(seed) + ")";
    KernelScript k;
    ComponentScript c;
    if (where == kInKernel) k.Data().DelayMs = 8;
    if (where == kInComponent) c.Data().DelayMs = 8;
    // Both scripts are sent each round, also when they hold no delay, so that the delay of the
    // round before does not linger.
    ASSERT_TRUE(bench.Script(LoadedKernel(), k));
    ASSERT_TRUE(bench.Script(LoadedComponentModule(), c));
    // The round before may have ended by closing the window.
    if (!w.IsOpen()) {
      ASSERT_TRUE(bench.Open(thermo, &w)) << label;
    }
    // Cleared before the run starts, so that the counts of one start and one stop below belong to
    // this round alone.
    bench.host.Clear();

    bool refused = true;
    auto act = [&] {
      if (what == kPauseThenOff) {
        w.ClickPause();
        PumpFor(delay);
      }
      if (what == kCloseRefusedThenOffAndClose) {
        w.Close();
        // Read straight after the close and before Power off: the window must still be open
        // because the run is on.
        refused = w.IsOpen();
      }
      w.ClickPower();
      if (what != kCloseRefusedThenOffAndClose) return;
      // The run may still be finishing. Inside the display send the close
      // comes the way a user's does, through the window's own pump.
      if (where == kInDisplaySend)
        PostMessageW(w.hwnd(), WM_CLOSE, 0, 0);
      else
        w.Close();
    };
    // In place before Power is clicked, so that the first display message counts. A delay of 0
    // acts in the first message, 11 in the twelfth. In the other two cases the action is empty. It
    // is declared after what `act` refers to, and so goes first.
    ActInDisplay inDisplay(
        w.hwnd(), 1 + delay, where == kInDisplaySend ? std::function<void()>(act) : [] {});
    w.ClickPower();
    if (where == kInDisplaySend) {
      // The action runs inside this pump, in the window procedure, not after it.
      ASSERT_TRUE(PumpUntil([&] { return inDisplay.Done(); }, 5000, "a display send")) << label;
    } else if (where == kInKernel) {
      ASSERT_TRUE(PumpUntil([] { return LoadedKernel().Busy() > 0; }, 5000, "a kernel call"))
          << label;
      // Varies the moment within the 8 ms the kernel call is scripted to take: a delay of 11 pumps
      // for 3 ms.
      PumpFor(delay % 8);
      act();
    } else {
      PumpFor(delay % 8);
      act();
    }
    ASSERT_TRUE(bench.host.WaitForMessage(WM_HOST_RUNSTATE, 0, 5000)) << label;
    ASSERT_TRUE(PumpUntil([] { return LoadedKernel().Busy() == 0; }, 5000, "out of the kernel"))
        << label;
    // A second stop message would have time to arrive before the counts are checked;
    // WaitForMessage alone would be content with the first.
    PumpFor(15);
    EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 1), 1) << label;
    EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 0), 1) << label;
    EXPECT_TRUE(bench.host.Faults().empty()) << label;
    if (what == kCloseRefusedThenOffAndClose) {
      EXPECT_TRUE(refused) << label << ": closed while running";
      EXPECT_TRUE(PumpUntil([&] { return !w.IsOpen(); }, 2000, "closed")) << label;
    } else {
      ASSERT_TRUE(w.IsOpen()) << label;
      EXPECT_FALSE(w.IsPowerOn()) << label;
      EXPECT_FALSE(w.IsPauseOn()) << label;
      EXPECT_FALSE(w.IsEnabled(kIdPause)) << label;
    }
  }
  // One thread above the baseline is accepted; the result is checked after the printout, so that
  // the figures appear either way.
  const bool settled = WaitForThreads(threads + 1, 5000);
  std::printf("[random stops] %d rounds:", rounds);
  for (int a = 0; a < kWhereCount; ++a)
    for (int b = 0; b < kWhatCount; ++b) std::printf(" %d", counts[a][b]);
  std::printf(" (where x what); threads %u -> %u\n", threads, ThreadsOfThisProcess());
  EXPECT_TRUE(settled);
}

}  // namespace
