// The host's side of the journal-buffer protocol, with checks: each line is
// GETBUFFER (10000 units), JOURNAL (buffer, kind), FREEBUFFER (buffer).
// Buffers carry a guard zone behind the 10000 units, are pre-filled with a
// non-zero unit so that a missing terminator shows, and are poisoned when
// freed and watched for a while, so that a late write or a late message
// about them shows too. Past the last kWatched freed buffers one is audited
// and given back: a long run holds a bounded number of buffers, each found
// in constant time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct JournalLine {
  std::wstring text;
  LPARAM kind = 0;
  std::string fault;  // empty for a line that kept the protocol
  DWORD thread = 0;
  bool fromOther = false;  // sent from another thread than the host window's
  double ms = 0;      // since the kit started
};

class JournalBuffers {
 public:
  static constexpr size_t kUnits = 10000;
  static constexpr size_t kGuardUnits = 64;
  // Freed buffers kept poisoned, so that a late write into one, or a late
  // JOURNAL or second FREEBUFFER of one, is told as such.
  static constexpr size_t kWatched = 64;

  JournalBuffers();
  ~JournalBuffers();
  JournalBuffers(const JournalBuffers&) = delete;
  JournalBuffers& operator=(const JournalBuffers&) = delete;

  // [host window thread] Message handlers; results are the message results.
  LRESULT Get(WPARAM units);
  void Journal(WPARAM buffer, LPARAM kind, bool fromOther = false);
  void Free(WPARAM buffer);

  // [any thread] When set, GETBUFFER answers 0.
  void Refuse(bool refuse);

  // [any thread] Snapshots. Faults() also audits freed buffers for late writes.
  std::vector<JournalLine> Lines() const;
  // The last line recorded; an empty line when there is none.
  JournalLine LastLine() const;
  size_t LineCount() const;  // lines kept
  // Lines recorded since the last Clear, kept or not.
  int64_t Recorded() const;
  // Keeps only the last `lines` lines; 0 keeps every line.
  void KeepLast(size_t lines);
  // Buffers held now: lent and not freed, and freed ones still watched.
  size_t Held() const;
  std::vector<std::string> Faults() const;
  int Outstanding() const;  // handed out, not freed yet
  // Audits the freed buffers for late writes (see Faults) and gives them
  // back at once, watched or not.
  void DropFreed();
  int Refused() const;      // GETBUFFERs answered with 0
  void Clear();

 private:
  enum class State { Handed, Journaled, Freed };
  struct Buffer {
    std::unique_ptr<wchar_t[]> units;
    State state = State::Handed;
    mutable bool auditedLate = false;  // its late write told once
  };

  Buffer* Find(WPARAM p);  // [lock held]
  void Fault(std::string text);  // [lock held]
  // Records a late write into any freed buffer not audited yet. [lock held]
  void AuditFreedLocked() const;
  void AuditLocked(const Buffer& b) const;
  // Gives back the oldest freed buffers beyond the last `keep`. [lock held]
  void ReleaseFreedLocked(size_t keep);
  bool GuardIntact(const Buffer& b) const;

  mutable std::mutex lock_;
  // Every buffer lent and not given back yet, by its address.
  std::unordered_map<WPARAM, std::unique_ptr<Buffer>> buffers_;
  std::deque<WPARAM> freed_;  // the freed ones still held, oldest first
  std::deque<JournalLine> lines_;
  size_t keep_ = 0;
  int64_t recorded_ = 0;
  mutable std::vector<std::string> faults_;
  bool refuse_ = false;
  int refused_ = 0;
  bool lastRefused_ = false;
};

// Milliseconds since the kit started, for log stamps.
double KitClockMs();
