// The work behind the exports, callable in-process by tests. The exports in
// exports.cpp only contain failures at the boundary.
#pragma once

#include <windows.h>

#include <cstdint>

#include "module/host_records.h"

namespace entry {

void PElectro(HWND appWindow, HWND hostWindow, uint16_t lang, PTabd table);
void Identity(uint8_t* const buffers[5], const int32_t maxima[5]);
void GetMenuCompo(wchar_t* caption, int32_t size, HBITMAP* bitmap, uint16_t lang);
void SupImage(HBITMAP* bitmap);
void ChangeCompo(HWND appWindow, uint16_t IPosDroit, uint16_t INbrComposant, PPTa PA,
                 PTabd PD, PPTp Parms, uint16_t lang);

inline constexpr uint16_t kTypOp = 16;
inline constexpr uint8_t kMaxCompo = 0;

}  // namespace entry
