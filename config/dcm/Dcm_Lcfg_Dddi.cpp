// Generated dynamic-DID glue: the five dynamically defined DIDs with room
// for their pieces, and their entry points, each bound to its row.
#include "Dcm_Dddi.h"
#include "Dcm_RoutineGlue.h"

namespace {
// Holds the working storage of the dynamic DIDs and turns each DID's read, condition and length
// call into a call of the shared core with a fixed row number. That number, the row order of
// Dcm_DDDIBaseConfig_cast and the first index of s_contexts have to agree, or one DID would work
// on another's records.
Dcm_DddiRecord_tst s_recordsF200[5];
Dcm_DddiRecord_tst s_recordsF300[6];
Dcm_DddiRecord_tst s_recordsF301[6];
Dcm_DddiRecord_tst s_recordsF302[6];
Dcm_DddiRecord_tst s_recordsF303[6];
Dcm_DddiIdContext_tst s_contexts[DCM_NUM_DDDI][2];
// Counts the elements of a real array; given a pointer it would yield a wrong number.
#define N(a) static_cast<uint16>(sizeof(a) / sizeof((a)[0]))
}  // namespace

// The DID is pasted into the names, so F200 yields Dcm_DDDI_ReadDDDI_F200, the name the DID data
// table refers to.
#define DCM_DDDI_ENTRIES(did, row)                                                               \
  Std_ReturnType Dcm_DDDI_ReadDDDI_##did(uint8* Data, Dcm_NegativeResponseCodeType* Nrc) {      \
    return Dcm_DddiRead_u8(row, Data, Nrc);                                                      \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_readCond_##did(Dcm_NegativeResponseCodeType* Nrc) {                    \
    return Dcm_DddiGetCondition_u8(row, Nrc);                                                    \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_ReadLen_##did(uint32* Length) { return Dcm_DddiGetLen_u8(row, Length); }

extern "C" {
// Row 0 is the 0xF200 entry below, with room for five pieces; the other four have six.
DCM_DDDI_ENTRIES(F200, 0u)
DCM_DDDI_ENTRIES(F300, 1u)
DCM_DDDI_ENTRIES(F301, 2u)
DCM_DDDI_ENTRIES(F302, 3u)
DCM_DDDI_ENTRIES(F303, 4u)

const Dcm_DddiMainConfig_tst Dcm_DDDIBaseConfig_cast[DCM_NUM_DDDI] = {
    {s_recordsF200, &s_contexts[0][0], &s_contexts[0][1], 0xF200u, N(s_recordsF200)},
    {s_recordsF300, &s_contexts[1][0], &s_contexts[1][1], 0xF300u, N(s_recordsF300)},
    {s_recordsF301, &s_contexts[2][0], &s_contexts[2][1], 0xF301u, N(s_recordsF301)},
    {s_recordsF302, &s_contexts[3][0], &s_contexts[3][1], 0xF302u, N(s_recordsF302)},
    {s_recordsF303, &s_contexts[4][0], &s_contexts[4][1], 0xF303u, N(s_recordsF303)},
};

uint16 Dcm_DddiCalculateTableSize_u16(void) { return DCM_NUM_DDDI; }
}
