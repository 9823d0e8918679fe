// Text conversions for test reports.
#pragma once

#include <string>
#include <string_view>

// UTF-16 to UTF-8, for gtest messages and stdout.
std::string Narrow(std::wstring_view w);
std::wstring Widen(std::string_view s);
