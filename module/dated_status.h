// The start and end lines of the status bar: "Start 1/1/2027 time 4:31:03 AM".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `leading`, the date, `join` and the clock time, in this order. A language
// whose join text is empty still reads a date and a time: one space
// stands between them.
std::wstring DatedStatus(std::wstring_view leading, std::wstring_view date, std::wstring_view join,
                         std::wstring_view clock);

// [any thread] The same now, with text `leadingText` and the join text in
// the current language, the regional short date and long time.
std::wstring DatedStatusNow(uint16_t leadingText);
