// Time and number texts of the instrument, in the regional formats.
#pragma once

#include <string>
#include <string_view>

// Seconds of a masked "hh:mm:ss:uuuuuu" text; groups are not range-tested
// against clock limits (99 minutes count as 5940 s). Non-digits count as 0.
double StrToSec(std::wstring_view text);

// "time of day in the long time format" + ":" + six-digit microseconds.
// An empty `longTimeFormat` means the user's regional format.
std::wstring SecToStr(double seconds, std::wstring_view longTimeFormat = {});

// The pattern "+###.##;-###.##": sign, significant digits, at most two
// decimals, trailing zero decimals dropped, the regional decimal separator
// unless one is given.
std::wstring FormatReading(double value, std::wstring_view decimalSeparator = {});

// Current date (short format) and clock time (long format), regional.
std::wstring NowShortDate();
std::wstring NowLongTime();
