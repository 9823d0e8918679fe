// A component module inside the test executable itself: RInCompo and
// InitParCompo are exported from the executable and answer from the plan
// that the test installs. Its table entry's Handle is GetModuleHandleW(nullptr).
// Calls come from the test's own thread only (phases run in-process).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "module/engine_records.h"

struct StandInComponent {
  enum class Jnbr { kLast, kUnchanged, kOneTooFar, kSet };
  int32_t rin = 1;          // RInCompo's answer
  bool initResult = true;   // InitParCompo's answer
  // Written whole from JNbrComposant on; what PR cannot hold is counted, not
  // written.
  std::vector<RComposant> elements;
  // Written from PR's header length on, as a module that breaks the contract
  // does: the caller keeps them inside the storage the engine has taken.
  std::vector<RComposant> pastLength;
  Jnbr jnbr = Jnbr::kLast;  // how JNbrComposant is left
  uint16_t jnbrValue = 0;   // for kSet
  std::optional<uint16_t> work;  // left in the work number
  bool raises = false;            // InitParCompo throws after writing its elements
};

struct StandInCall {
  bool init = false;  // InitParCompo, else RInCompo
  int32_t s = -1;     // schematic index (RInCompo: from the address received)
  uint16_t jnbrIn = 0;
  uint16_t jnbrOut = 0;
  uint16_t workIn = 0;
  int64_t prLength = -1;  // PR's header length at entry
  int32_t outside = 0;    // elements that PR could not hold
  // The arguments, as received.
  HWND app = nullptr;
  const AComposant* component = nullptr;
  PTabd PD = nullptr;
  PPTp Parms = nullptr;
  uint16_t* jnbrPtr = nullptr;
  PPTa PA = nullptr;
  PPTr PR = nullptr;
  uint16_t* workPtr = nullptr;
  uint16_t numLg = 0;
  void* reserved = nullptr;
  bool flag = false;
};

// One element standing for the whole of schematic component `s`, as a plain
// module writes it: kind, number, rank and pins (at most 2) of the
// component, pins 0 and 1, and 999999 when the component names another.
RComposant ElementFor(const AComposant& c, int32_t s);

class StandInModule {
 public:
  static StandInModule& Get();

  // Components without a plan get one ElementFor element each.
  void Install(PPTa schematic, std::vector<StandInComponent> plan);
  // A plan entry for `s`, made on first use with one ElementFor element.
  StandInComponent& Plan(int32_t s);
  HMODULE Handle() const { return GetModuleHandleW(nullptr); }

  std::vector<StandInCall> calls;
  bool logCalls = true;

  // [the exports]
  int32_t RIn(HWND app, AComposant* component, PTabd PD, PPTp Parms);
  bool Init(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA, PPTr PR, PTabd PD,
            uint16_t* work, PPTp Parms, uint16_t NumLg, void* reserved, bool flag);

 private:
  const StandInComponent* Find(int32_t s) const;
  void Log(StandInCall c, HWND app, PTabd PD, PPTp Parms, uint16_t* JNbrComposant, PPTa PA,
           PPTr PR, uint16_t* work, uint16_t NumLg, void* reserved, bool flag);
  int32_t IndexOf(const AComposant* component) const;
  PPTa schematic_ = nullptr;
  std::vector<std::optional<StandInComponent>> plan_;
};
