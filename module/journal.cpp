/*
 * Joins journal fields with semicolons and passes finished lines to the host in a buffer the host
 * lends for each line.
 */
#include "module/journal.h"

#include <algorithm>
#include <cstring>

#include "module/host_messages.h"
#include "module/module_name.h"
#include "module/module_state.h"

std::wstring JournalLine(std::wstring_view code, std::wstring_view text) {
  std::wstring line;
  line.reserve(code.size() + kOwnFileName.size() + text.size() + 2);
  line.append(code).append(L";").append(kOwnFileName).append(L";").append(text);
  return line;
}

void SendJournalLine(std::wstring_view line, LPARAM kind) {
  const HWND host = module::HostWnd();
  auto* buffer = reinterpret_cast<wchar_t*>(
      SendMessageW(host, WM_HOST_GETBUFFER, kJournalBufferUnits, 0));
  if (!buffer) return;
  // At most 9999 units are copied, so the terminator still fits; a longer line is cut.
  const size_t units = std::min(line.size(), static_cast<size_t>(kJournalBufferUnits - 1));
  std::memcpy(buffer, line.data(), units * sizeof(wchar_t));
  buffer[units] = 0;
  SendMessageW(host, WM_HOST_JOURNAL, reinterpret_cast<WPARAM>(buffer), kind);
  // The journal message was sent synchronously, so the host has returned from it before its buffer
  // is given back.
  SendMessageW(host, WM_HOST_FREEBUFFER, reinterpret_cast<WPARAM>(buffer), 0);
}
