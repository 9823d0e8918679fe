#include "module/time_text.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

namespace {

// A character that is no digit still takes a decimal place, so "1_" gives 10; a text that ends
// early just stops the sum, so "5" gives 5.
int GroupValue(std::wstring_view text, size_t from, size_t len) {
  int v = 0;
  for (size_t k = from; k < from + len && k < text.size(); ++k) {
    const wchar_t c = text[k];
    v = v * 10 + ((c >= L'0' && c <= L'9') ? c - L'0' : 0);
  }
  return v;
}

std::wstring LocaleText(LCTYPE type, const wchar_t* fallback) {
  wchar_t buf[80];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 80);
  // n counts the terminator, so 1 means an empty text and 0 a failure; both give the fallback.
  return n > 1 ? std::wstring(buf, n - 1) : std::wstring(fallback);
}

std::wstring FormatTime(const SYSTEMTIME& st, const wchar_t* format) {
  wchar_t buf[128];
  const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, format, buf, 128);
  return n > 1 ? std::wstring(buf, n - 1) : std::wstring();
}

// The regional long time format made fit for a time field: 24 hours with
// two-digit hours and no AM/PM marker, the regional order and separators
// kept. A 12-hour clock would show 00:00:00.4 as "12:00:00 AM".
std::wstring ClockFormat(std::wstring_view regional) {
  // With "h:mm:ss tt" the hour run becomes "HH" and the marker goes together with the spaces
  // around it, giving "HH:mm:ss"; quoted text is copied as it is.
  std::wstring out;
  bool quoted = false;
  for (size_t k = 0; k < regional.size(); ++k) {
    const wchar_t c = regional[k];
    if (c == L'\'') quoted = !quoted;
    if (quoted || c == L'\'') {
      out += c;
    } else if (c == L'h' || c == L'H') {
      while (k + 1 < regional.size() && (regional[k + 1] == L'h' || regional[k + 1] == L'H')) ++k;
      out += L"HH";
    } else if (c == L't') {
      while (!out.empty() && out.back() == L' ') out.pop_back();
      while (k + 1 < regional.size() && (regional[k + 1] == L't' || regional[k + 1] == L' ')) ++k;
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.front() == L' ') out.erase(out.begin());
  return out;
}

}  // namespace

double StrToSec(std::wstring_view t) {
  // Groups sit at fixed offsets 0, 3, 6 and 9, so "01:02:03:500000" gives 3600 + 120 + 3 + 0.5 =
  // 3723.5; the separators are not looked at.
  return GroupValue(t, 0, 2) * 3600.0 + GroupValue(t, 3, 2) * 60.0 + GroupValue(t, 6, 2) +
         GroupValue(t, 9, 6) / 1000000.0;
}

std::wstring SecToStr(double t, std::wstring_view longTimeFormat) {
  // Guards the integer conversions; a run's times are never negative.
  if (!(t >= 0)) t = 0;
  if (t > 2.0e9) t = 2.0e9;
  // 3661.5 gives H 1, M 1, S 1 and 0.5 left over, so Ms is 500 and Mi 500000.
  const int H = static_cast<int>(t / 3600);
  double r = t - H * 3600.0;
  const int M = static_cast<int>(r / 60);
  r -= M * 60.0;
  const int S = static_cast<int>(r);
  r -= S;
  const int Ms = static_cast<int>(r * 1000);
  const int Mi = static_cast<int>(r * 1000000);

  std::wstring clock;
  if (H <= 23) {
    SYSTEMTIME st{};
    st.wYear = 2000;
    st.wMonth = 1;
    st.wDay = 1;
    st.wHour = static_cast<WORD>(H);
    st.wMinute = static_cast<WORD>(M);
    st.wSecond = static_cast<WORD>(S);
    st.wMilliseconds = static_cast<WORD>(Ms);
    const std::wstring fmt = ClockFormat(longTimeFormat.empty()
                                             ? LocaleText(LOCALE_STIMEFORMAT, L"HH:mm:ss")
                                             : std::wstring(longTimeFormat));
    clock = FormatTime(st, fmt.c_str());
  } else {
    // No time of day has 24 hours or more: count the hours on.
    wchar_t buf[40];
    std::swprintf(buf, 40, L"%02d:%02d:%02d", H, M, S);
    clock = buf;
  }
  wchar_t micro[16];
  std::swprintf(micro, 16, L":%6.6d", Mi);
  return clock + micro;
}

std::wstring FormatReading(double v, std::wstring_view sep) {
  const std::wstring separator = sep.empty() ? LocaleText(LOCALE_SDECIMAL, L".") : std::wstring(sep);
  // Rounding comes before the split and the sign, so a carry reaches the whole part and -0.004
  // gives "+", not "-". With a point as separator, 12.5 becomes 1250 and gives "+12.5"; 0.05
  // becomes 5 and gives "+.05", with no zero before the point.
  const long long hundredths = std::llround(std::fabs(v) * 100.0);
  const bool negative = v < 0 && hundredths != 0;
  std::wstring out = negative ? L"-" : L"+";
  const long long whole = hundredths / 100;
  const int frac = static_cast<int>(hundredths % 100);
  if (whole != 0) out += std::to_wstring(whole);
  if (frac != 0) {
    out += separator;
    out += static_cast<wchar_t>(L'0' + frac / 10);
    if (frac % 10 != 0) out += static_cast<wchar_t>(L'0' + frac % 10);
  }
  return out;
}

std::wstring NowShortDate() {
  wchar_t buf[128];
  const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr,
                                buf, 128, nullptr);
  return n > 1 ? std::wstring(buf, n - 1) : std::wstring();
}

std::wstring NowLongTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FormatTime(st, nullptr);
}
