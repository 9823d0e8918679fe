// The module's seven exports, as the host calls them (Win64 convention,
// exported under these plain names). Function-pointer types serve hosts that
// resolve them with GetProcAddress.
#pragma once

#include <windows.h>

#include <cstdint>

#include "module/host_records.h"

#define PRADELIN_API extern "C" __declspec(dllexport)

// [host UI thread] Handles, language and module table of the host.
PRADELIN_API void PElectro(HWND appWindow, HWND hostWindow, uint16_t lang, PTabd table);
PRADELIN_API uint16_t GetTypOp();
// [any thread] Five length-prefixed 8-bit strings, each cut to its maximum
// (low 8 bits count).
PRADELIN_API void Identity(uint8_t* name, int32_t nameMax, uint8_t* author, int32_t authorMax,
                           uint8_t* version, int32_t versionMax, uint8_t* web, int32_t webMax,
                           uint8_t* module, int32_t moduleMax);
PRADELIN_API uint8_t GetMaxCompo();
// [host UI thread] Opens a thermometer window for schematic element IPosDroit.
PRADELIN_API uint8_t ChangeCompo(HWND appWindow, uint16_t IPosDroit, uint16_t INbrComposant,
                                 PPTa PA, PTabd PD, PPTp Parms, uint16_t lang);
// [host UI thread] Menu caption (size in units, terminator included) and bitmap.
PRADELIN_API void GetMenuCompo(wchar_t* caption, int32_t size, HBITMAP* bitmap, uint16_t lang);
PRADELIN_API void SupImage(HBITMAP* bitmap);

using PElectroFn = void (*)(HWND, HWND, uint16_t, PTabd);
using GetTypOpFn = uint16_t (*)();
using IdentityFn = void (*)(uint8_t*, int32_t, uint8_t*, int32_t, uint8_t*, int32_t, uint8_t*,
                            int32_t, uint8_t*, int32_t);
using GetMaxCompoFn = uint8_t (*)();
using ChangeCompoFn = uint8_t (*)(HWND, uint16_t, uint16_t, PPTa, PTabd, PPTp, uint16_t);
using GetMenuCompoFn = void (*)(wchar_t*, int32_t, HBITMAP*, uint16_t);
using SupImageFn = void (*)(HBITMAP*);
