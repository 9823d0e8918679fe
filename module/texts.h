// The module's texts in 13 languages, from its string table.
#pragma once

#include <cstdint>
#include <string>

// [any thread] Text `n` in the current language (LangNum x 1000 + n). An
// unknown language becomes English (9) and stays so until an export sets the
// language again; an identifier the table lacks gives the empty text.
std::wstring LoadText(uint16_t n);

// True for the 13 language numbers the table holds.
bool IsKnownLanguage(uint16_t lang);
