// The eight-window set-up both eight-window stress runs share: eight
// thermometer windows of one schematic on one bench, each counting the
// display steps it receives, switched on together and awaited together.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/bench.h"
#include "module/host_messages.h"
#include "tests/stress/stress_support.h"

class EightWindows {
 public:
  static constexpr int kCount = 8;

  // Opens the windows on the thermometer at `thermo`, each with `endTime`
  // typed. The bench has had PElectro.
  ::testing::AssertionResult Open(Bench& bench, uint16_t thermo, const std::wstring& endTime) {
    for (int i = 0; i < kCount; ++i) {
      ThermoWindow one;
      if (Wait open = bench.Open(thermo, &one); !open)
        return ::testing::AssertionFailure() << "window " << i << ": " << open.report;
      one.TypeEndTime(endTime);
      shown_.push_back(std::make_unique<DisplayCounter>(one.hwnd()));
      windows_.push_back(one);
    }
    return ::testing::AssertionSuccess();
  }

  // Power on in every window, on a cleared host log.
  void PowerOn(Bench& bench) {
    bench.host.Clear();
    start_ = std::chrono::steady_clock::now();
    for (const ThermoWindow& one : windows_) one.ClickPower();
  }

  // Until every run has told the host it ended, for as long as display steps
  // keep coming (at most `stallMs`, nominal, without one); more than twice
  // `steps` shown in all is a runaway.
  Wait WaitEnded(Bench& bench, int64_t steps, int stallMs) {
    Wait ended = RunsEnd(bench.host, shown_, kCount, steps, stallMs);
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return ended;
  }
  // From PowerOn to the end of WaitEnded.
  double Seconds() const { return seconds_; }

  // Every run started and ended once, by time, and its window received all
  // `steps` display steps and shows Power off.
  void ExpectEndedByTime(const Bench& bench, int steps) const {
    EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 1), kCount);
    EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 0), kCount);
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(shown_[i]->Count(), steps) << "window " << i;
      const ThermoState s = ReadState(windows_[i]);
      EXPECT_EQ(s.status0.rfind(L"End ", 0), 0u) << "window " << i;
      EXPECT_FALSE(s.powerOn) << "window " << i;
    }
  }

  const ThermoWindow& operator[](int i) const { return windows_[static_cast<size_t>(i)]; }

 private:
  std::vector<ThermoWindow> windows_;
  std::vector<std::unique_ptr<DisplayCounter>> shown_;
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
};
