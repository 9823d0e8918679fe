// Numbers the tests take from their environment: counts, seeds, the wait
// scale. Read where they are used, so a case run alone sees the same.
#pragma once

// The number held by environment variable `name`; `fallback` when it is
// unset, empty, not wholly a number, or not finite.
double EnvNumber(const char* name, double fallback);
