// Component dependencies: this ECU configures no component graph, so every
// query is refused and the node operations are neutral.
#include "Dem_Prv.h"

void Dem_NodeSetInitialized(uint16, boolean) {}
boolean Dem_NodeAreAllFailedFiltered(uint16) { return FALSE; }
void Dem_NodeRecheckOnClear(void) {}

#define DEM_COMPONENT_QUERY(name) \
  Std_ReturnType name(Dem_ComponentIdType, boolean*) { return E_NOT_OK; }

extern "C" {
DEM_COMPONENT_QUERY(Dem_GetComponentFailed)
DEM_COMPONENT_QUERY(Dem_GetComponentFailedItself)
DEM_COMPONENT_QUERY(Dem_GetComponentSuspicious)
DEM_COMPONENT_QUERY(Dem_GetComponentSuspiciousItself)
DEM_COMPONENT_QUERY(Dem_GetComponentUsable)
DEM_COMPONENT_QUERY(Dem_GetComponentRestrictedUsable)
DEM_COMPONENT_QUERY(Dem_GetComponentInitialized)
DEM_COMPONENT_QUERY(Dem_GetComponentAvailable)
DEM_COMPONENT_QUERY(Dem_GetComponentAreAncestorsInitialized)
}
#undef DEM_COMPONENT_QUERY
