#include "host/kit/env_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include <windows.h>

double EnvNumber(const char* name, double fallback) {
  if (!name) return fallback;
  // The Win32 reader, not getenv: the same answer under every C runtime.
  char small[64];
  const DWORD n = GetEnvironmentVariableA(name, small, sizeof small);
  if (n == 0) return fallback;
  std::string text;
  if (n < sizeof small) {
    text.assign(small, n);
  } else {
    // Too long for a number anyway, but read it whole rather than cut it.
    text.resize(n);
    const DWORD got = GetEnvironmentVariableA(name, text.data(), n);
    if (got == 0 || got >= n) return fallback;
    text.resize(got);
  }
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return fallback;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return fallback;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' ? v : fallback;
}
