// The Dem's J1939 clear service as the J1939 diagnostics call it, for the
// unit test until the Dem's clients are built (the test fakes it).
#pragma once

#include "Dem_Types.h"

typedef uint8 Dem_J1939DcmSetClearFilterType;
#define DEM_J1939DTC_CLEAR_ALL 0u
#define DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE 1u

extern "C" {
Dem_ReturnClearDTCType Dem_J1939DcmClearDTC(Dem_J1939DcmSetClearFilterType DTCTypeFilter, uint8 node);
}
