// The journal switch of a run while one sub-step's FuncCompo passes run: only
// the last sub-step of a display step journals its components' messages.
#pragma once

#include "module/host_records.h"

class ScopedJournalSwitch {
 public:
  // Sets ActivJournal to `during`; puts back `after` on every way out.
  ScopedJournalSwitch(TVarDll& record, bool during, bool after) : record_(record), after_(after) {
    record_.ActivJournal = during;
  }
  ~ScopedJournalSwitch() { record_.ActivJournal = after_; }
  ScopedJournalSwitch(const ScopedJournalSwitch&) = delete;
  ScopedJournalSwitch& operator=(const ScopedJournalSwitch&) = delete;

 private:
  TVarDll& record_;
  bool after_;
};
