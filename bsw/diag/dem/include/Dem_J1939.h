// The Dem's reading services for the J1939 diagnostics. This ECU keeps no
// J1939 DTC filter, freeze frames or lamp status: each service answers 1
// (wrong filter, no number, no matching element) and leaves its outputs as
// they are. (The J1939 clear is in Dem_Clear.h.)
#pragma once

#include "Dem_Types.h"

typedef uint8 Dem_J1939DcmDTCStatusFilterType;
typedef uint8 Dem_J1939DcmSetFreezeFrameFilterType;
typedef uint16 Dem_J1939DcmLampStatusType;

extern "C" {
uint8 Dem_J1939DcmSetDTCFilter(Dem_J1939DcmDTCStatusFilterType DTCStatusFilter, Dem_DTCKindType DTCKind,
                               Dem_DTCOriginType DTCOrigin, uint8 node, Dem_J1939DcmLampStatusType* LampStatus);
uint8 Dem_J1939DcmGetNumberOfFilteredDTC(uint16* NumberOfFilteredDTC);
uint8 Dem_J1939DcmGetNextFilteredDTC(uint32* J1939DTC, uint8* OccurenceCounter);
void Dem_J1939DcmFirstDTCwithLampStatus(uint8 node);
uint8 Dem_J1939DcmGetNextDTCwithLampStatus(Dem_J1939DcmLampStatusType* LampStatus, uint32* J1939DTC,
                                           uint8* OccurenceCounter);
uint8 Dem_J1939DcmSetFreezeFrameFilter(Dem_J1939DcmSetFreezeFrameFilterType FreezeFrameKind, uint8 node);
uint8 Dem_J1939DcmGetNextFreezeFrame(uint32* J1939DTC, uint8* OccurenceCounter, uint8* DestBuffer, uint16* BufSize);
uint8 Dem_J1939DcmGetNextSPNInFreezeFrame(uint32* SPNSupported, uint8* SPNDataLength);
}
