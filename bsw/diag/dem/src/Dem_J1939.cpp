// The Dem's J1939 reading services: nothing of the J1939 DTC filter, freeze
// frames or lamp status is kept in this ECU, so each answers that it has
// nothing and writes none of its outputs.
#include "Dem_J1939.h"

namespace {
constexpr uint8 kNothing = 1u;  // wrong filter / no number / no matching element
}

extern "C" {

uint8 Dem_J1939DcmSetDTCFilter(Dem_J1939DcmDTCStatusFilterType, Dem_DTCKindType, Dem_DTCOriginType, uint8,
                               Dem_J1939DcmLampStatusType*) {
  return kNothing;
}

uint8 Dem_J1939DcmGetNumberOfFilteredDTC(uint16*) { return kNothing; }

uint8 Dem_J1939DcmGetNextFilteredDTC(uint32*, uint8*) { return kNothing; }

void Dem_J1939DcmFirstDTCwithLampStatus(uint8) {}

uint8 Dem_J1939DcmGetNextDTCwithLampStatus(Dem_J1939DcmLampStatusType*, uint32*, uint8*) { return kNothing; }

uint8 Dem_J1939DcmSetFreezeFrameFilter(Dem_J1939DcmSetFreezeFrameFilterType, uint8) { return kNothing; }

uint8 Dem_J1939DcmGetNextFreezeFrame(uint32*, uint8*, uint8*, uint16*) { return kNothing; }

uint8 Dem_J1939DcmGetNextSPNInFreezeFrame(uint32*, uint8*) { return kNothing; }

}  // extern "C"
