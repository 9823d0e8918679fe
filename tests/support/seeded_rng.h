// The tests' one seeded generator: splitmix64 with its integer and real
// mappings written here, so that a printed seed replays the same case with
// any standard library on any machine.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class SeededRng {
 public:
  explicit SeededRng(uint64_t seed) : state_(seed) {}

  // The seed of case `n` of a run seeded with `runSeed`, so that one case
  // can be replayed alone.
  static uint64_t CaseSeed(uint64_t runSeed, uint64_t n) {
    return SeededRng(runSeed ^ (n * 0xD1B54A32D192ED03ull)).Next();
  }

  // The next 64 bits.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // `lo` to `hi`, both included; `lo` when `hi` is not above it. Draws past
  // the last whole multiple of the span are drawn again: no value is favoured.
  int Int(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x = Next();
    while (x >= limit) x = Next();
    return static_cast<int>(lo + static_cast<int64_t>(x % span));
  }
  // 0 to n - 1; 0 when n is below 2.
  int Below(int n) { return n <= 1 ? 0 : Int(0, n - 1); }
  // [0, 1), on 53 bits.
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // True with probability `p`.
  bool Chance(double p) { return Real() < p; }
  // True `percent` times out of a hundred, to a thousandth of a percent.
  bool Percent(double percent) { return Below(100000) < static_cast<int>(percent * 1000); }

  // Fisher-Yates with the generator's own draws.
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(Below(static_cast<int>(i)))]);
  }

 private:
  uint64_t state_;
};
