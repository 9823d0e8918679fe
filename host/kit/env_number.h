// Numbers and seeds that a test run takes from its environment, so that a run
// can be made longer, shorter or replayed without building again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

// True when `name` is set to something in the environment.
inline bool EnvGiven(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The number held by environment variable `name`; `fallback` when it is
// unset, empty, not wholly a number, or not finite. Counts, seeds and the
// wait scale all come through here.
double EnvNumber(const char* name, double fallback);

// The seed `name` gives in the environment, all 64 bits of it (decimal, or
// hexadecimal after 0x), else `fallback`. Printed either way as NAME=<seed>:
// that line, set in the environment, replays the run.
inline uint64_t EnvSeed(const char* name, uint64_t fallback) {
  uint64_t seed = fallback;
  if (const char* v = std::getenv(name); v && *v) {
    const bool hex = v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    char* end = nullptr;
    const unsigned long long given = std::strtoull(v, &end, hex ? 16 : 10);
    if (end != v) seed = given;
  }
  std::printf("%s=%llu\n", name, static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  return seed;
}

// A new seed for a run that replays none.
inline uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}
