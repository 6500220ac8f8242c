// Console output of the ECU software. A unit that writes to the console
// includes this header (after the C library's own headers): its printf calls
// then format into the system logger instead of the process's standard output.
// Only the units that include it are affected; the C library's printf stays
// what it is for everything else.
#pragma once

#include <cstdio>

#include "Logger.h"

#ifdef printf
#undef printf
#endif
#define printf(...) woboPrintf(__VA_ARGS__)
