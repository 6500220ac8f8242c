// Clearing diagnostic information: the services of the Dem's two clients,
// the diagnostic communication manager (client 1) and the J1939 diagnostics
// (client 2). A client selects what to clear, then asks with the same call
// until the answer is no longer DEM_CLEAR_PENDING.
#pragma once

#include "Dem_Types.h"

typedef uint8 Dem_ClientIdType;
#define DEM_CLIENT_ID_DCM 1u
#define DEM_CLIENT_ID_J1939 2u

// The DTCs of a J1939 node a DM3 clear takes.
typedef uint8 Dem_J1939DcmSetClearFilterType;
#define DEM_J1939DTC_CLEAR_ALL 0u
#define DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE 1u

// What Dem_DcmCancelOperation selects: no request matches it.
#define DEM_CLIENT_NO_DTC 0xAA000000u
#define DEM_CLIENT_NO_FORMAT 0xFFu

// All DTCs.
#define DEM_DTC_GROUP_ALL_DTCS 0xFFFFFFu

extern "C" {
Dem_ReturnClearDTCType Dem_SelectDTC(Dem_ClientIdType ClientId, uint32 DTC, Dem_DTCFormatType DTCFormat,
                                     Dem_DTCOriginType DTCOrigin);
Dem_ReturnClearDTCType Dem_ClearDTC_4_3(Dem_ClientIdType ClientId);
// The diagnostic communication manager's clear: selects for client 1 when
// the arguments changed, then asks.
Dem_ReturnClearDTCType Dem_ClearDTC(uint32 DTC, Dem_DTCFormatType DTCFormat, Dem_DTCOriginType DTCOrigin);
// What Dem_ClearDTC would find wrong with the arguments, without clearing.
Dem_ReturnClearDTCType Dem_DcmCheckClearParameter(uint32 DTC, Dem_DTCFormatType DTCFormat,
                                                  Dem_DTCOriginType DTCOrigin);
// The diagnostic communication manager gives up its request (a running clear
// ends with DEM_CLEAR_FAILED).
void Dem_DcmCancelOperation(void);

// DM3: clears the DTCs of a node that the filter takes.
Dem_ReturnClearDTCType Dem_J1939DcmClearDTC_4_3(Dem_J1939DcmSetClearFilterType DTCTypeFilter, uint8 node,
                                                Dem_ClientIdType ClientId);
Dem_ReturnClearDTCType Dem_J1939DcmClearDTC(Dem_J1939DcmSetClearFilterType DTCTypeFilter, uint8 node);
}
