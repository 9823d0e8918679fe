#include "sim/netlist/si_number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Low(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWith(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t k = 0; k < head.size(); ++k)
    if (Low(s[k]) != head[k]) return false;
  return true;
}

// The scale at the head of `rest`, and how many bytes it takes; 0 bytes when
// there is none. The micro sign comes in UTF-8, as the Greek mu, or as the
// Latin-1 byte.
size_t Scale(std::string_view rest, double* scale) {
  static const struct {
    std::string_view text;
    double scale;
  } kScales[] = {{"meg", 1e6},         {"mil", 25.4e-6},     {"\xc2\xb5", 1e-6}, {"\xce\xbc", 1e-6},
                 {"\xb5", 1e-6},       {"t", 1e12},          {"g", 1e9},         {"k", 1e3},
                 {"m", 1e-3},          {"u", 1e-6},          {"n", 1e-9},        {"p", 1e-12},
                 {"f", 1e-15}};
  for (const auto& s : kScales)
    if (StartsWith(rest, s.text)) {
      *scale = s.scale;
      return s.text.size();
    }
  *scale = 1;
  return 0;
}

}  // namespace

bool ParseSiNumber(std::string_view word, double* value) {
  // strtod needs a terminated text, and must not read a hex or "inf" form.
  const std::string text(word);
  if (text.empty() || !(IsDigit(text[0]) || text[0] == '.' || text[0] == '-' || text[0] == '+'))
    return false;
  const char* s = text.c_str();
  char* end = nullptr;
  double x = std::strtod(s, &end);
  if (end == s || !std::isfinite(x)) return false;
  const std::string_view head(s, static_cast<size_t>(end - s));
  if (head.find_first_of("xXnNiI") != std::string_view::npos) return false;
  std::string_view rest(end);
  double scale = 1;
  rest.remove_prefix(Scale(rest, &scale));
  const bool whole = head.find_first_of(".eE") == std::string_view::npos;
  if (scale != 1 && whole && !rest.empty() && IsDigit(rest[0])) {
    size_t n = 0;
    while (n < rest.size() && IsDigit(rest[n])) ++n;
    const std::string decimals = "0." + std::string(rest.substr(0, n));
    x += (x < 0 || head[0] == '-' ? -1 : 1) * std::strtod(decimals.c_str(), nullptr);
    rest.remove_prefix(n);
  }
  for (char c : rest)
    if (!IsLetter(c)) return false;
  // A scale may carry a finite number past the largest double: the caller
  // tells the field's bounds.
  *value = x * scale;
  return true;
}
