// Generated dynamic-DID glue: the entry points of the five dynamically
// defined DIDs, each bound to its row of the definitions.
#include "Dcm_RoutineGlue.h"

#define DCM_DDDI_ENTRIES(did, row)                                                               \
  Std_ReturnType Dcm_DDDI_ReadDDDI_##did(uint8* Data, Dcm_NegativeResponseCodeType* Nrc) {      \
    return Dcm_DddiRead_u8(row, Data, Nrc);                                                      \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_readCond_##did(Dcm_NegativeResponseCodeType* Nrc) {                    \
    return Dcm_DddiGetCondition_u8(row, Nrc);                                                    \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_ReadLen_##did(uint32* Length) { return Dcm_DddiGetLen_u8(row, Length); }

extern "C" {
DCM_DDDI_ENTRIES(F200, 0u)
DCM_DDDI_ENTRIES(F300, 1u)
DCM_DDDI_ENTRIES(F301, 2u)
DCM_DDDI_ENTRIES(F302, 3u)
DCM_DDDI_ENTRIES(F303, 4u)

uint16 Dcm_DddiCalculateTableSize_u16(void) { return 5u; }
}
