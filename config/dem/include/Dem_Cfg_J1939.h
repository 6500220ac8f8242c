// The DTCs of each J1939 node that a DM3 clear walks.
#pragma once

#include "Dem_Types.h"

typedef struct {
  const Dem_DtcIdType* mappingTable;
  uint16 length;
} Dem_J1939NodeIDMapToDtcIdType;

#define DEM_CFG_J1939_NODES 1u
extern const Dem_J1939NodeIDMapToDtcIdType Dem_J1939NodeIDMapToDtcId[DEM_CFG_J1939_NODES];
