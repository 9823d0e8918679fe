/*
 * Lends text buffers to a module, records the lines that come back in them and notes breaches of
 * the order get, journal, free. A buffer goes from Handed through Journaled to Freed; buffers_
 * owns it by its address, and freed_ queues the freed ones so that the oldest is audited and
 * deleted first. Breaches are collected as text in faults_ and not thrown, so the run goes on. One
 * lock guards all of this, and the private helpers count on their caller to hold it.
 */
#include "host/journal_buffers.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr wchar_t kFill = L'#';
constexpr wchar_t kGuard = 0xFDFD;
constexpr wchar_t kPoison = 0xDDDD;

std::string Hex(uintptr_t p) {
  char s[32];
  std::snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(p));
  return s;
}

}  // namespace

double KitClockMs() {
  // Zero is the moment of the first call, not the start of the process. start is set before now is
  // read, so the result is not negative.
  static const LARGE_INTEGER start = [] {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
  }();
  LARGE_INTEGER now, f;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&f);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
         static_cast<double>(f.QuadPart);
}

JournalBuffers::JournalBuffers() = default;
// A buffer not freed yet may still be written by a module thread that is
// between its sends, so its memory outlives the log.
JournalBuffers::~JournalBuffers() {
  // Freed buffers are deleted with the map without a last audit; a test that wants late writes
  // told calls Faults first.
  for (auto& [p, b] : buffers_)
    if (b->state != State::Freed) b->units.release();
}

LRESULT JournalBuffers::Get(WPARAM units) {
  std::lock_guard g(lock_);
  // A wrong size is only noted: the buffer lent has 10000 units whatever was asked for.
  if (units != kUnits) Fault("GETBUFFER asked for " + std::to_string(units) + " units");
  if (refuse_) {
    ++refused_;
    // Lets a later JOURNAL or FREEBUFFER with buffer 0 be told as use after a refusal, not as an
    // unknown buffer.
    lastRefused_ = true;
    return 0;
  }
  lastRefused_ = false;
  auto b = std::make_unique<Buffer>();
  // Filled below: not zeroed first.
  b->units.reset(new wchar_t[kUnits + kGuardUnits]);
  std::fill_n(b->units.get(), kUnits, kFill);
  std::fill_n(b->units.get() + kUnits, kGuardUnits, kGuard);
  // The address is both the message result and the map key. A watched buffer stays allocated, so a
  // new one cannot get its address, and a late message about the old one is not mistaken for the
  // new.
  const auto p = reinterpret_cast<LRESULT>(b->units.get());
  buffers_.emplace(static_cast<WPARAM>(p), std::move(b));
  return p;
}

void JournalBuffers::Journal(WPARAM buffer, LPARAM kind, bool fromOther) {
  std::lock_guard g(lock_);
  JournalLine line;
  line.kind = kind;
  line.thread = GetCurrentThreadId();
  line.fromOther = fromOther;
  line.ms = KitClockMs();
  Buffer* b = Find(buffer);
  if (!b) {
    line.fault = buffer == 0 && lastRefused_ ? "JOURNAL after GETBUFFER returned 0"
                                             : "JOURNAL with unknown buffer " + Hex(buffer);
  } else if (b->state == State::Freed) {
    line.fault = "JOURNAL after FREEBUFFER of " + Hex(buffer);
  } else if (b->state == State::Journaled) {
    line.fault = "second JOURNAL for buffer " + Hex(buffer);
  } else {
    b->state = State::Journaled;
    const wchar_t* u = b->units.get();
    // A proper line has at most 9999 characters and a terminator. Without one, end is u + kUnits
    // and all 10000 units become the text.
    const wchar_t* end = std::find(u, u + kUnits, L'\0');
    line.text.assign(u, end);
    // line.fault holds one text, so an overrun is told first; a line that ran over often lacks its
    // terminator inside the units as well.
    if (!GuardIntact(*b)) line.fault = "write past the 10000 units of " + Hex(buffer);
    else if (end == u + kUnits) line.fault = "line without terminator in " + Hex(buffer);
  }
  if (!line.fault.empty()) Fault(line.fault + " (kind " + std::to_string(kind) + ")");
  // Lines with a fault are recorded too; their text is empty when the buffer was unknown, freed or
  // already journaled.
  lines_.push_back(std::move(line));
  ++recorded_;
  if (keep_ > 0 && lines_.size() > keep_) lines_.pop_front();
}

void JournalBuffers::Free(WPARAM buffer) {
  std::lock_guard g(lock_);
  Buffer* b = Find(buffer);
  if (!b) {
    Fault(buffer == 0 && lastRefused_ ? "FREEBUFFER after GETBUFFER returned 0"
                                      : "FREEBUFFER with unknown buffer " + Hex(buffer));
    return;
  }
  if (b->state == State::Freed) {
    Fault("second FREEBUFFER of " + Hex(buffer));
    return;
  }
  // Noted only: the buffer is still freed below and no longer counts as outstanding.
  if (b->state == State::Handed) Fault("FREEBUFFER before JOURNAL of " + Hex(buffer));
  if (!GuardIntact(*b)) Fault("write past the 10000 units of " + Hex(buffer));
  b->state = State::Freed;
  // Only the text units are poisoned. The guard zone keeps its own value, which the later audit
  // tests separately.
  std::fill_n(b->units.get(), kUnits, kPoison);
  freed_.push_back(buffer);
  // With kWatched at 64, the 65th freed buffer pushes out the oldest, which is audited and
  // deleted.
  ReleaseFreedLocked(kWatched);
}

void JournalBuffers::Refuse(bool refuse) {
  std::lock_guard g(lock_);
  refuse_ = refuse;
}

std::vector<JournalLine> JournalBuffers::Lines() const {
  std::lock_guard g(lock_);
  return {lines_.begin(), lines_.end()};
}

int64_t JournalBuffers::Recorded() const {
  std::lock_guard g(lock_);
  return recorded_;
}

void JournalBuffers::KeepLast(size_t lines) {
  std::lock_guard g(lock_);
  keep_ = lines;
  while (keep_ > 0 && lines_.size() > keep_) lines_.pop_front();
}

JournalLine JournalBuffers::LastLine() const {
  std::lock_guard g(lock_);
  return lines_.empty() ? JournalLine{} : lines_.back();
}

size_t JournalBuffers::LineCount() const {
  std::lock_guard g(lock_);
  return lines_.size();
}

size_t JournalBuffers::Held() const {
  std::lock_guard g(lock_);
  return buffers_.size();
}

std::vector<std::string> JournalBuffers::Faults() const {
  std::lock_guard g(lock_);
  // This reader is const yet may add faults, which is why faults_ and auditedLate are mutable.
  AuditFreedLocked();
  return faults_;
}

void JournalBuffers::DropFreed() {
  // One lock: a buffer freed meanwhile is not given back unaudited.
  std::lock_guard g(lock_);
  ReleaseFreedLocked(0);
}

void JournalBuffers::ReleaseFreedLocked(size_t keep) {
  while (freed_.size() > keep) {
    const auto it = buffers_.find(freed_.front());
    freed_.pop_front();
    if (it == buffers_.end()) continue;
    AuditLocked(*it->second);
    buffers_.erase(it);
  }
}

void JournalBuffers::AuditFreedLocked() const {
  for (WPARAM p : freed_)
    if (const auto it = buffers_.find(p); it != buffers_.end()) AuditLocked(*it->second);
}

void JournalBuffers::AuditLocked(const Buffer& b) const {
  // A buffer can be audited many times, by each Faults call and once more on release. The flag
  // keeps its late write to a single report, even after Clear has emptied faults_.
  if (b.state != State::Freed || b.auditedLate) return;
  const wchar_t* u = b.units.get();
  if (std::any_of(u, u + kUnits, [](wchar_t c) { return c != kPoison; }) || !GuardIntact(b)) {
    b.auditedLate = true;
    faults_.push_back("write after FREEBUFFER into " + Hex(reinterpret_cast<uintptr_t>(u)));
  }
}

int JournalBuffers::Outstanding() const {
  std::lock_guard g(lock_);
  // freed_ names each freed buffer still in buffers_ exactly once, as both entries are removed
  // together, so the difference is the buffers still lent.
  return static_cast<int>(buffers_.size() - freed_.size());
}

int JournalBuffers::Refused() const {
  std::lock_guard g(lock_);
  return refused_;
}

// The limit set by KeepLast and the refusal set by Refuse stay in force.
void JournalBuffers::Clear() {
  std::lock_guard g(lock_);
  decltype(lines_)().swap(lines_);
  recorded_ = 0;
  faults_.clear();
  refused_ = 0;
  // Buffers stay: a module may still hold one between its sends.
}

JournalBuffers::Buffer* JournalBuffers::Find(WPARAM p) {
  const auto it = buffers_.find(p);
  return it == buffers_.end() ? nullptr : it->second.get();
}

void JournalBuffers::Fault(std::string text) { faults_.push_back(std::move(text)); }

bool JournalBuffers::GuardIntact(const Buffer& b) const {
  const wchar_t* g = b.units.get() + kUnits;
  return std::all_of(g, g + kGuardUnits, [](wchar_t c) { return c == kGuard; });
}
