// The main job's reading of a long run's journal as its lines arrive, so
// that the host need keep none of them: each window's readings and the
// end it sent, and the lines' texts spooled to a temporary file for the
// printout after the run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/journal_buffers.h"

struct NetReading;

// Texts in arrival order, in a temporary file deleted when closed; in
// memory when no such file can be made.
class JournalSpool {
 public:
  JournalSpool();
  ~JournalSpool();
  JournalSpool(const JournalSpool&) = delete;
  JournalSpool& operator=(const JournalSpool&) = delete;

  void Add(const std::string& text);
  size_t Count() const { return count_; }
  // Every text, in order; false when the file could not be read back whole.
  bool ForEach(const std::function<void(const std::string&)>& each) const;

 private:
  bool Flush() const;

  HANDLE file_ = INVALID_HANDLE_VALUE;
  mutable std::string pending_;      // not written to the file yet
  mutable bool failed_ = false;
  std::vector<std::string> memory_;  // without a file
  size_t count_ = 0;
};

// One window's part of the journal: what RunPointLines, ProbeReading and
// EndLineMessage would find in the whole journal, kept as it arrives.
class WindowJournal {
 public:
  WindowJournal(const std::wstring& caption, const std::wstring& target);
  void Take(const JournalLine& line);
  const std::vector<NetReading>& Readings() const { return readings_; }
  // The run's last point line, when an end line of `endStatus` came after it.
  std::wstring EndMessage(const std::wstring& endStatus) const;

 private:
  static constexpr size_t kEndLinesKept = 16;
  std::wstring prefix_;  // "<caption>:"
  std::wstring target_;
  bool any_ = false;
  std::wstring last_;                 // the last point line's message
  std::deque<std::wstring> endLines_;  // end statuses that came after it
  std::vector<NetReading> readings_;
};
