// The module-name test on an entry of the host's module table.
#pragma once

#include <string_view>

#include "module/host_records.h"

inline constexpr std::wstring_view kOwnModuleName = L"pradelin.dll";
inline constexpr std::wstring_view kKernelModuleName = L"calvanor.dll";
inline constexpr std::wstring_view kOwnFileName = L"Pradelin.dll";

// True when the entry's Name, up to its first zero unit or 17 units and
// lower-cased in ASCII only, equals `lowerName` exactly.
bool NamesModule(const TabLibDll& entry, std::wstring_view lowerName);

// A fixed text array read up to its first zero unit or its end.
std::wstring_view FixedText(const wchar_t* units, size_t capacity);
