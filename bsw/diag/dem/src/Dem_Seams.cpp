// Hand-overs to the parts of the diagnostic event manager that are not built
// yet. Each answers what its part answers while it holds nothing: no clear
// is pending. The part that owns a function replaces it here.
#include "Dem_Prv.h"

// Clearing.
boolean Dem_IsPendingClearEvent(Dem_EventIdType) { return FALSE; }
