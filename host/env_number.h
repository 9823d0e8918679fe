// Numbers and seeds that a test run takes from its environment, so that a run
// can be made longer, shorter or replayed without building again. All of them
// read the environment the same way (see env_number.cpp).
#pragma once

#include <cstdint>

// True when `name` is set to something in the environment.
bool EnvGiven(const char* name);

// The number held by environment variable `name`; `fallback` when it is
// unset, empty, not wholly a number, or not finite. Counts, seeds and the
// wait scale all come through here.
double EnvNumber(const char* name, double fallback);

// The seed `name` gives in the environment, all 64 bits of it (decimal, or
// hexadecimal after 0x), else `fallback`: also when it is not wholly such a
// number (a sign, other characters) or does not fit. Printed either way as
// NAME=<seed>: that line, set in the environment, replays the run.
uint64_t EnvSeed(const char* name, uint64_t fallback);

// A new seed for a run that replays none.
uint64_t FreshSeed();
