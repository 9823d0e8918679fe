// Journal lines for the host: "code;Pradelin.dll;text".
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// [any thread] Sends one line to the host window through its buffer protocol:
// GETBUFFER, copy (at most 10000 units, terminator included), JOURNAL, then
// FREEBUFFER with the same buffer. A buffer of 0 ends it after GETBUFFER.
void SendJournalLine(std::wstring_view line, LPARAM kind);

// "code;Pradelin.dll;text"
std::wstring JournalLine(std::wstring_view code, std::wstring_view text);
