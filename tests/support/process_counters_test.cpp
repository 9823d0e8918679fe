// The leak checks' counter, against objects planted for it: every kind must
// see each object planted, name its kind once they stay, and be back within
// its margin once they go. A probe that missed them would let a leak pass.
#include "tests/support/process_counters.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/wait_scale.h"

namespace {

struct Planted {
  const char* kind;  // as CountersGrown names it
  uint64_t at_least;  // what the count must have grown by
  uint64_t (*count)(const ProcessCounters&);
  std::function<void()> plant, release;
};

constexpr int kObjects = 50;

DWORD WINAPI Waiter(void* stop) {
  WaitForSingleObject(static_cast<HANDLE>(stop), static_cast<DWORD>(ScaledMs(30000)));
  return 0;
}

}  // namespace

TEST(ProcessCounters, EveryKindSeesWhatIsPlantedAndWhatGoes) {
  std::vector<HANDLE> events, threads;
  std::vector<HGDIOBJ> brushes;
  std::vector<HMENU> menus;
  std::vector<HWND> windows;
  void* block = nullptr;
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(stop, nullptr);
  const std::vector<Planted> kinds = {
      {"handles", kObjects, [](const ProcessCounters& c) -> uint64_t { return c.handles; },
       [&] { for (int k = 0; k < kObjects; ++k) events.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr)); },
       [&] { for (HANDLE h : events) CloseHandle(h); }},
      {"GDI", kObjects, [](const ProcessCounters& c) -> uint64_t { return c.gdi; },
       [&] { for (int k = 0; k < kObjects; ++k) brushes.push_back(CreateSolidBrush(RGB(k, 0, 0))); },
       [&] { for (HGDIOBJ b : brushes) DeleteObject(b); }},
      {"USER", kObjects, [](const ProcessCounters& c) -> uint64_t { return c.user; },
       [&] { for (int k = 0; k < kObjects; ++k) menus.push_back(CreateMenu()); },
       [&] { for (HMENU m : menus) DestroyMenu(m); }},
      {"private bytes", 32u << 20, [](const ProcessCounters& c) -> uint64_t { return c.privateBytes; },
       [&] { block = VirtualAlloc(nullptr, 32u << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); },
       [&] { VirtualFree(block, 0, MEM_RELEASE); }},
      {"threads", 4, [](const ProcessCounters& c) -> uint64_t { return c.threads; },
       [&] { for (int k = 0; k < 4; ++k) threads.push_back(CreateThread(nullptr, 0, Waiter, stop, 0, nullptr)); },
       [&] {
         SetEvent(stop);
         for (HANDLE t : threads) {
           EXPECT_EQ(WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(10000))), WAIT_OBJECT_0);
           CloseHandle(t);
         }
       }},
      {"windows", 3, [](const ProcessCounters& c) -> uint64_t { return c.windows; },
       [&] {
         for (int k = 0; k < 3; ++k)
           windows.push_back(CreateWindowExW(0, L"STATIC", L"planted", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                             nullptr, nullptr));
       },
       [&] { for (HWND w : windows) DestroyWindow(w); }},
  };
  // The first of each kind makes what Wine keeps for the process from then
  // on (stock objects, a thread of its own): once, before the baseline.
  for (const Planted& p : kinds) {
    p.plant();
    p.release();
  }
  events.clear(), brushes.clear(), menus.clear(), windows.clear(), threads.clear();
  ResetEvent(stop);
  const ProcessCounters before = ReadProcessCounters();
  for (const Planted& p : kinds) {
    SCOPED_TRACE(p.kind);
    p.plant();
    const ProcessCounters held = ReadProcessCounters();
    EXPECT_GE(p.count(held), p.count(before) + p.at_least) << before.Text() << "\n" << held.Text();
    EXPECT_NE(CountersGrown(before, held).find(p.kind), std::string::npos) << CountersGrown(before, held);
    p.release();
  }
  const ProcessCounters gone = ReadProcessCounters();
  EXPECT_EQ(CountersGrown(before, gone), "") << before.Text() << "\n" << gone.Text();
  CloseHandle(stop);
}
