// A hint that memory will be read soon. The host's schematic components are
// 6,680 bytes apart, each on pages of its own: a pass over them waits for
// memory at every component unless the next ones are asked for ahead.
#pragma once

#if defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

inline void PrefetchForRead(const void* p) {
#if defined(_M_X64) || defined(__x86_64__)
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
  static_cast<void>(p);
#endif
}
