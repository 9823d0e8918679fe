// One run over hostile input through the DLL, with guard zones around the
// host's three arrays: the run may end as it likes, but it ends (by itself or
// at Power off), nothing hangs, and nothing outside the arrays was written.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "host/bench.h"

struct HostileEnd {
  bool byItself = false;             // the run sent WM_HOST_RUNSTATE(0) itself
  bool quietly = false;              // the run's thread ended without a word
  std::vector<std::wstring> points;  // texts of the "0132" journal lines
  std::wstring status0;
  double seconds = 0;
  std::string unended;               // why the wait for the end gave up, if it did
  bool Says(const std::wstring& message) const;  // some point line carries ":message"
  std::string Text() const;
};

// Host messages a hostile run may send before it counts as runaway: many
// times the most a case sends (a kernel whose Ano is full of pieces: about
// 7,500).
constexpr int64_t kHostileMessageLimit = 100000;

// Opens a window over the bench's circuit, Power on, waits for the run's end
// (a message or its thread gone) for as long as host messages keep coming,
// at most `bound_ms` (nominal, scaled) without one, else Power off; `inbr`
// as for Bench::Open; then checks that it settled.
::testing::AssertionResult RunHostile(Bench& b, int thermo, const std::wstring& endTime,
                                      HostileEnd* out, int bound_ms = 4000, int inbr = -1);

// Names each instance of a table after its case's `name`, letters and
// digits kept, so that one case can be run alone with --gtest_filter.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};
