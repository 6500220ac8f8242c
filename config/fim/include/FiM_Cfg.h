// This ECU's function inhibition: the functions and the events they watch.
#pragma once

#include "FiM.h"

// Functions 1 to 6.
#define FIM_CFG_NUMBER_OF_FIDS 6u
// Events 1 to 94 are evaluated; the offset table has a row per event id 0 to 95.
#define FIM_CFG_NUMBER_OF_DEM_EVENTS 94u
#define FIM_CFG_OFFSET_ROWS 96u
// Events evaluated per main function at most.
#define FIM_CFG_EVENTS_PER_CYCLE 94u
// Bytes of one bank of the permission bits (bit FID mod 8 of byte FID / 8).
#define FIM_CFG_STATUS_BYTES ((FIM_CFG_NUMBER_OF_FIDS / 8u) + 1u)
