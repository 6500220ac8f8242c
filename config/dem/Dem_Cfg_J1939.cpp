// This ECU's J1939 node 0 and its one DTC (id 65, the DTC of event 52).
#include "Dem_Cfg_J1939.h"

namespace {
constexpr Dem_DtcIdType Dem_J1939NodeIDMapToDtcId_0[] = {65u};
}  // namespace

const Dem_J1939NodeIDMapToDtcIdType Dem_J1939NodeIDMapToDtcId[DEM_CFG_J1939_NODES] = {
    {Dem_J1939NodeIDMapToDtcId_0, static_cast<uint16>(sizeof Dem_J1939NodeIDMapToDtcId_0 /
                                                      sizeof Dem_J1939NodeIDMapToDtcId_0[0])}};
