/*
 * Reads test settings from the process environment, as doubles or as 64-bit seeds, and gives the
 * caller's fallback when the text does not parse as a whole. All readers fetch the variable
 * through EnvText, so unset and empty count alike. Seeds have a digit parser of their own, because
 * a double cannot hold all 64 bits exactly.
 */
#include "host/env_number.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include <windows.h>

namespace {

// The Win32 reader, not getenv: the same answer under every C runtime, and
// what SetEnvironmentVariable set is seen. Nothing when unset or empty.
std::optional<std::string> EnvText(const char* name) {
  if (!name) return std::nullopt;
  char small[64];
  const DWORD n = GetEnvironmentVariableA(name, small, sizeof small);
  if (n == 0) return std::nullopt;
  // On success n leaves out the terminator; when the buffer is too small, n is the size needed
  // with it. So 63 characters give 63 and fit, while 64 give 65.
  if (n < sizeof small) return std::string(small, n);
  // Too long for a number anyway, but read it whole rather than cut it.
  std::string text(n, '\0');
  const DWORD got = GetEnvironmentVariableA(name, text.data(), n);
  // The variable may change between the two calls: removed gives 0, grown gives a size above n,
  // and both count as unset.
  if (got == 0 || got >= n) return std::nullopt;
  text.resize(got);
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Digits only, in base 10 or 16, nothing else; none on overflow.
std::optional<uint64_t> ParseSeed(const char* s) {
  const bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const uint64_t base = hex ? 16 : 10;
  if (hex) s += 2;
  if (*s == '\0') return std::nullopt;
  uint64_t v = 0;
  for (; *s; ++s) {
    const char c = *s;
    uint64_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Checked before the multiplication, so that v cannot wrap. In base 10 with v =
    // 1844674407370955161 the digit 5 gives exactly UINT64_MAX, while 6 is refused, as (UINT64_MAX
    // - 6) / 10 is one less than v.
    if (v > (UINT64_MAX - d) / base) return std::nullopt;
    v = v * base + d;
  }
  return v;
}

}  // namespace

bool EnvGiven(const char* name) { return EnvText(name).has_value(); }

double EnvNumber(const char* name, double fallback) {
  const std::optional<std::string> text = EnvText(name);
  if (!text) return fallback;
  const char* begin = text->c_str();
  while (IsBlank(*begin)) ++begin;
  if (*begin == '\0') return fallback;
  char* end = nullptr;
  // strtod does not reset errno, so an ERANGE left by an earlier call would reject a good number.
  errno = 0;
  const double v = std::strtod(begin, &end);
  // strtod also accepts the words inf and nan; isfinite turns those into the fallback.
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return fallback;
  while (IsBlank(*end)) ++end;
  return *end == '\0' ? v : fallback;
}

uint64_t EnvSeed(const char* name, uint64_t fallback) {
  uint64_t seed = fallback;
  if (std::optional<std::string> text = EnvText(name)) {
    std::string& t = *text;
    const size_t first = t.find_first_not_of(" \t");
    const size_t last = t.find_last_not_of(" \t");
    const std::string digits = first == std::string::npos ? "" : t.substr(first, last - first + 1);
    if (const std::optional<uint64_t> given = ParseSeed(digits.c_str())) {
      seed = *given;
    } else {
      std::printf("%s=\"%s\" is not a seed; the run takes another\n", name, t.c_str());
    }
  }
  std::printf("%s=%llu\n", name, static_cast<unsigned long long>(seed));
  // Flushed at once, so that the seed is known even if the run crashes later.
  std::fflush(stdout);
  return seed;
}

uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}
