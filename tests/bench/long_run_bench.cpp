// A long run of the netlist host through Pradelin.dll with the reference
// kernel: 40,000 display steps of a tiny circuit with the journal on beside
// the same run with `.journal 0`, and the memory of runs of 1,000, 10,000 and
// 40,000 steps. Figures only; it checks that every step was done.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cwchar>
#include <string>
#include <thread>

#include "tests/support/bench_timing.h"
#include "tests/support/process_counters.h"
#include "host/host_window.h"
#include "host/pump.h"
#include "host/wait_scale.h"
#include "module/host_messages.h"
#include "host/env_number.h"
#include "sim/netlist/netlist_run.h"

namespace {

struct Memory {
  double workingMb = 0, peakWorkingMb = 0, committedMb = 0;
};

Memory ReadMemory() {
  Memory m;
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) {
    m.workingMb = static_cast<double>(c.WorkingSetSize) / (1 << 20);
    m.peakWorkingMb = static_cast<double>(c.PeakWorkingSetSize) / (1 << 20);
  }
  m.committedMb = static_cast<double>(CommittedPrivateBytes()) / (1 << 20);
  return m;
}

struct LongRun {
  bool ended = false;
  size_t readings = 0, journalLines = 0, buffersHeld = 0;
  double ms = 0;
  double handlingMs = 0;  // the host window's own handling of host messages
  Memory most;  // the largest seen while it ran and at its end
  std::string report;
};

// The heater at a display step of 10 ms for `steps` steps.
LongRun RunFor(int steps, bool journal) {
  const std::string text = "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.01\n.tend " +
                           std::to_string(steps / 100.0 + 0.005) + "\n.journal " + (journal ? "1" : "0") + "\n";
  const NetlistRead read = ParseNetlist(text);
  LongRun r;
  if (!read.error.empty()) {
    r.report = read.error;
    return r;
  }
  NetlistRun run(read.net);
  run.StreamJournal();
  if (std::string e = run.Open(); !e.empty()) {
    r.report = e;
    return r;
  }
  auto sample = [&] {
    const Memory now = ReadMemory();
    r.most.workingMb = std::max(r.most.workingMb, now.workingMb);
    r.most.peakWorkingMb = std::max(r.most.peakWorkingMb, now.peakWorkingMb);
    r.most.committedMb = std::max(r.most.committedMb, now.committedMb);
  };
  const auto start = BenchClock::now();
  const bool stopped = run.RunToEnd(3600000, sample);
  r.ms = MillisSince(start);
  sample();
  const NetEnd end = run.End();
  r.ended = stopped && end.byTime;
  r.readings = run.Readings().size();
  r.journalLines = run.JournalLineCount();
  r.handlingMs = run.bench().host.HandlingMs();
  r.buffersHeld = run.bench().host.Buffers().Held();
  r.report = end.message.empty() ? run.bench().host.Tail() : std::string();
  return r;
}

}  // namespace

TEST(LongRunBench, JournalOnBesideOffAndTheMemoryOverTheRunsLength) {
  const int longest = static_cast<int>(EnvNumber("PRADELIN_LONG_RUN_STEPS", 40000));
  std::printf("%-8s %8s %8s %10s %8s %10s %12s %12s %14s %18s\n", "journal", "steps", "readings", "time",
              "per step", "lines", "buffers held", "working set", "committed priv.", "host handling/step");
  double onMs = 0, offMs = 0;
  for (const bool journal : {true, false}) {
    for (int steps : {1000, 10000, longest}) {
      if (!journal && steps != longest) continue;
      const LongRun r = RunFor(steps, journal);
      ASSERT_TRUE(r.ended) << steps << " steps: " << r.report;
      EXPECT_GE(r.readings + 1, static_cast<size_t>(steps)) << steps;
      std::printf("%-8s %8d %8zu %8.1f s %6.2f ms %10zu %12zu %9.1f MB %11.1f MB %14.1f us   (peak working set %.1f MB)\n",
                  journal ? "on" : "off", steps, r.readings, r.ms / 1000, r.ms / steps, r.journalLines,
                  r.buffersHeld, r.most.workingMb, r.most.committedMb, 1000 * r.handlingMs / steps,
                  r.most.peakWorkingMb);
      if (steps == longest) (journal ? onMs : offMs) = r.ms;
    }
  }
  std::printf("%d display steps: journal on / off = %.2f (goal 1.5 at most)\n", longest, Ratio(onMs, offMs));
}

// What a journal line costs the module's protocol alone, under this Wine:
// a measuring thread's four sends per line (the caption, GETBUFFER,
// JOURNAL, FREEBUFFER) to the host's thread as it pumps, beside the host's
// own handling of them.
TEST(LongRunBench, TheFourSendsOfAJournalLine) {
  HostWindow host;
  host.KeepLast(256, 256);
  const HWND h = host.hwnd();
  constexpr int kLines = 10000;
  std::atomic<bool> done{false};
  const auto start = BenchClock::now();
  // Each send is bounded, so that the thread ends (and is joined) even when
  // the host stops pumping after a failed wait.
  const UINT sendMs = static_cast<UINT>(ScaledMs(5000));
  std::thread module([&] {
    auto send = [&](UINT msg, WPARAM w, LPARAM l, DWORD_PTR* result) {
      return SendMessageTimeoutW(h, msg, w, l, SMTO_NORMAL, sendMs, result) != 0;
    };
    wchar_t caption[64];
    DWORD_PTR r = 0;
    for (int i = 0; i < kLines; ++i) {
      if (!send(WM_GETTEXT, 64, reinterpret_cast<LPARAM>(caption), &r)) break;
      if (!send(WM_HOST_GETBUFFER, 10000, 0, &r) || r == 0) break;
      auto* buf = reinterpret_cast<wchar_t*>(r);
      std::wcscpy(buf, L"0132;Pradelin.dll;00:00:01:000000*Measure  TH1:R1 20.5 C 1:00:00 PM");
      if (!send(WM_HOST_JOURNAL, reinterpret_cast<WPARAM>(buf), 0, &r)) break;
      if (!send(WM_HOST_FREEBUFFER, reinterpret_cast<WPARAM>(buf), 0, &r)) break;
    }
    done = true;
  });
  const Wait w = PumpUntil([&] { return done.load(); }, 600000, "the lines sent");
  module.join();
  const double ms = MillisSince(start);
  ASSERT_TRUE(w.ok) << w.report;
  EXPECT_EQ(host.Buffers().Recorded(), kLines);
  EXPECT_TRUE(host.Faults().empty());
  std::printf("%d lines of four sends from another thread: %.1f us a line, of which the host's handling %.1f us\n",
              kLines, 1000 * ms / kLines, 1000 * host.HandlingMs() / kLines);
}
