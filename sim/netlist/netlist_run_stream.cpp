/*
 * Digests a journal line by line, so that the lines themselves need not stay in memory. The spool
 * gathers length-prefixed texts in a buffer, writes it out once it reaches 64 KiB and reads the
 * records back in order; without a file it holds the texts itself. The window's reader keeps its
 * readings, its last message and the end statuses since then. Neither class locks, so calls on one
 * object must not overlap.
 */
#include "sim/netlist/netlist_run_stream.h"

#include <algorithm>
#include <limits>

#include "sim/netlist/netlist_run.h"
#include "sim/netlist/netlist_run_journal.h"

namespace {

constexpr size_t kPendingBytes = 1 << 16;

// WriteFile counts in a DWORD and may write less than asked, hence the loop; zero bytes written
// counts as failure, or it would never end.
bool WriteAll(HANDLE f, const char* p, size_t n) {
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 20));
    DWORD done = 0;
    if (!WriteFile(f, p, chunk, &done, nullptr) || done == 0) return false;
    p += done;
    n -= done;
  }
  return true;
}

// At the end of the file ReadFile succeeds with zero bytes, so a record cut short gives false.
bool ReadAll(HANDLE f, char* p, size_t n) {
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 20));
    DWORD done = 0;
    if (!ReadFile(f, p, chunk, &done, nullptr) || done == 0) return false;
    p += done;
    n -= done;
  }
  return true;
}

}  // namespace

JournalSpool::JournalSpool() {
  wchar_t dir[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH, dir);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"jnl", 0, path) == 0) return;
  file_ = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // GetTempFileNameW has already created the file, and without an open handle nothing would delete
  // it on close.
  if (file_ == INVALID_HANDLE_VALUE) DeleteFileW(path);
}

JournalSpool::~JournalSpool() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void JournalSpool::Add(const std::string& text) {
  ++count_;
  if (file_ == INVALID_HANDLE_VALUE) {
    memory_.push_back(text);
    return;
  }
  // Each text after its length, so that a text may hold any byte.
  const uint32_t size = static_cast<uint32_t>(
      std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max()));
  pending_.append(reinterpret_cast<const char*>(&size), sizeof size);
  pending_.append(text, 0, size);
  if (pending_.size() >= kPendingBytes) Flush();
}

bool JournalSpool::Flush() const {
  // A failure is final: a lost block leaves a gap in the records, so nothing more is written, and
  // the buffer is still emptied to keep it from growing.
  if (!failed_ && !WriteAll(file_, pending_.data(), pending_.size())) failed_ = true;
  pending_.clear();
  return !failed_;
}

bool JournalSpool::ForEach(const std::function<void(const std::string&)>& each) const {
  if (file_ == INVALID_HANDLE_VALUE) {
    for (const std::string& t : memory_) each(t);
    return true;
  }
  if (!Flush()) return false;
  LARGE_INTEGER zero{}, end{};
  // Moving by zero from the current position yields the place where the next write belongs, kept
  // for the return after reading.
  if (!SetFilePointerEx(file_, zero, &end, FILE_CURRENT) ||
      !SetFilePointerEx(file_, zero, nullptr, FILE_BEGIN))
    return false;
  bool whole = true;
  std::string text;
  for (size_t i = 0; i < count_; ++i) {
    uint32_t size = 0;
    if (!ReadAll(file_, reinterpret_cast<char*>(&size), sizeof size)) {
      whole = false;
      break;
    }
    text.resize(size);
    if (size > 0 && !ReadAll(file_, text.data(), size)) {
      whole = false;
      break;
    }
    // The callback must not add to this spool, since the file pointer stands in the middle of the
    // records.
    each(text);
  }
  // Later lines go after the last one.
  if (!SetFilePointerEx(file_, end, nullptr, FILE_BEGIN)) failed_ = true;
  return whole;
}

WindowJournal::WindowJournal(const std::wstring& caption, const std::wstring& target)
    : prefix_(caption + L":"), target_(target) {}

void WindowJournal::Take(const JournalLine& line) {
  std::wstring status;
  if (EndLineStatus(line, &status)) {
    // End lines carry no caption, so those of other windows arrive here too; before this window's
    // first point line none can be its own.
    if (!any_) return;
    endLines_.push_back(std::move(status));
    if (endLines_.size() > kEndLinesKept) endLines_.pop_front();
    return;
  }
  double time = 0;
  std::wstring rest;
  if (!SplitPointLine(line.text, &time, &rest) || rest.rfind(prefix_, 0) != 0) return;
  any_ = true;
  last_ = rest.substr(prefix_.size());
  // An end status counts only after the last point line, so each new one voids those gathered
  // before.
  endLines_.clear();
  std::wstring name;
  double celsius = 0;
  if (!ProbeReading(last_, &name, &celsius) || name != target_) return;
  // Two thermometers on one element: both pieces carry the same reading.
  if (!readings_.empty() && readings_.back().time == time) return;
  readings_.push_back({time, celsius});
}

std::wstring WindowJournal::EndMessage(const std::wstring& endStatus) const {
  if (endStatus.empty() || !any_) return {};
  return std::find(endLines_.begin(), endLines_.end(), endStatus) != endLines_.end() ? last_
                                                                                      : std::wstring();
}
