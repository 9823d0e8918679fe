// Component kinds and module names the kit's circuits use. The ground's code
// is the host's; the others are the kit's own.
#pragma once

#include <cstdint>

#include "module/engine_records.h"

namespace kind {
inline constexpr uint32_t kGround = kGroundKind;
inline constexpr uint32_t kSource = 1001;
inline constexpr uint32_t kResistor = 1002;
inline constexpr uint32_t kThermometer = 1003;
inline constexpr uint32_t kPradelin = 1100;  // the module's own table entry; no schematic part has it
}  // namespace kind

inline constexpr wchar_t kProductFile[] = L"Pradelin.dll";
inline constexpr wchar_t kKernelTableName[] = L"calvanor.dll";
inline constexpr wchar_t kProductTableName[] = L"pradelin.dll";
