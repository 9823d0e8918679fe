/*
 * Builds a status line from a leading text, a date and a clock time; DatedStatusNow gathers the
 * current pieces for DatedStatus.
 */
#include "module/dated_status.h"

#include "module/text_ids.h"
#include "module/texts.h"
#include "module/time_text.h"

std::wstring DatedStatus(std::wstring_view leading, std::wstring_view date, std::wstring_view join,
                         std::wstring_view clock) {
  std::wstring out;
  out.reserve(leading.size() + date.size() + join.size() + clock.size() + 1);
  out += leading;
  out += date;
  if (join.empty()) {
    out += L' ';
  } else {
    // A join text that is not empty must bring its own spaces.
    out += join;
  }
  out += clock;
  return out;
}

std::wstring DatedStatusNow(uint16_t leadingText) {
  return DatedStatus(LoadText(leadingText), NowShortDate(), LoadText(text_id::kTimeJoin),
                     NowLongTime());
}
