/*
 * Replaces the array forms of operator new and delete, putting a header with the requested size in
 * front of each block. That size, read back on delete, tells whether the block was a counted one,
 * whose guard zone is then checked before the memory goes. The counters are atomics, so threads
 * may allocate at the same time.
 */
#include "tests/engine/loop/counted_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace counted {
namespace {

std::atomic<int> live{0};
std::atomic<int> most{0};
std::atomic<int> allocated{0};
std::atomic<int> broken{0};
// Being 16 rather than sizeof(size_t), the header keeps whatever alignment up to 16 bytes malloc
// gave the block.
constexpr size_t kHeader = 16;
constexpr unsigned char kGuardByte = 0x41;

void* Allocate(size_t n) {
  const bool ano = n == kAnoBytes;
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + n + (ano ? kGuardBytes : 0)));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  if (ano) {
    std::memset(block + kHeader + n, kGuardByte, kGuardBytes);
    const int now = ++live;
    ++allocated;
    int seen = most.load();
    // A failed exchange reloads seen, so the loop ends once now is stored or another thread has
    // stored a peak at least as high.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  }
  return block + kHeader;
}

void Free(void* p) {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  if (BlockBytes(p) == kAnoBytes) {
    if (!GuardIntact(p)) ++broken;
    --live;
  }
  std::free(block);
}

}  // namespace

int LiveAnoBlocks() { return live.load(); }
int MostLiveAnoBlocks() { return most.load(); }
int AnoBlocksAllocated() { return allocated.load(); }
int BrokenGuards() { return broken.load(); }
void Reset() {
  // Blocks still alive remain counted, so the new peak starts from them, not from zero.
  most = live.load();
  allocated = 0;
  broken = 0;
}
size_t BlockBytes(const void* p) {
  size_t n;
  std::memcpy(&n, static_cast<const unsigned char*>(p) - kHeader, sizeof n);
  return n;
}
bool GuardIntact(const void* p) {
  const auto* end = static_cast<const unsigned char*>(p) + BlockBytes(p);
  return std::all_of(end, end + kGuardBytes, [](unsigned char c) { return c == kGuardByte; });
}

}  // namespace counted

void* operator new[](std::size_t n) {
  if (void* p = counted::Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted::Allocate(n); }
void operator delete[](void* p) noexcept { counted::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted::Free(p); }
