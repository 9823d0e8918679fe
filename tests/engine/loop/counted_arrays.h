// Every array allocation of this test executable goes through a counting
// allocator: blocks of exactly 10000 bytes (the size of an Ano buffer) are
// counted while alive and carry a zone of non-zero units behind them, so that
// a read past their end shows.
#pragma once

#include <cstddef>

namespace counted {
inline constexpr size_t kAnoBytes = 10000;
inline constexpr size_t kGuardBytes = 64;
int LiveAnoBlocks();
int MostLiveAnoBlocks();  // since the last Reset
int AnoBlocksAllocated();  // since the last Reset
// Ano blocks freed, since the last Reset, with their guard zone written over.
int BrokenGuards();
void Reset();
// Size in bytes of an array block from `new[]`, read from its header.
size_t BlockBytes(const void* p);
bool GuardIntact(const void* p);
}  // namespace counted
