// Numbers of the texts in the string table that more than one place names;
// the host reads the same table and names them from here too.
#pragma once

#include <cstdint>

namespace text_id {
inline constexpr uint16_t kStart = 212;        // "Start "
inline constexpr uint16_t kEnd = 222;          // "End "
inline constexpr uint16_t kTimeJoin = 57;      // " time "; empty in Hebrew and Japanese
inline constexpr uint16_t kTimeReached = 145;  // "Time reached"
}  // namespace text_id
