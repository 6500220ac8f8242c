// This ECU's project functions behind I/O control, routine control,
// communication control and the memory pieces of dynamic DIDs.
#include "DcmAppl_Did.h"
#include "Dcm_Control.h"
#include "Dcm_Dddi.h"

namespace {
Std_ReturnType Done(Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
}  // namespace

// What the tester holds of each controlled element: whether it controls it,
// and the last short-term control state (the first bytes of it).
struct IoControl {
  bool held;
  uint8 state[2];
};

extern "C" {
IoControl DcmAppl_IoFD01, DcmAppl_IoF400_0, DcmAppl_IoF400_1, DcmAppl_IoF500_0;
}

namespace {
Std_ReturnType Hold(IoControl& io, bool held, Dcm_NegativeResponseCodeType* nrc) {
  io.held = held;
  return Done(nrc);
}
Std_ReturnType Adjust(IoControl& io, const uint8* state, uint8 bytes, Dcm_NegativeResponseCodeType* nrc) {
  io.held = true;
  for (uint8 i = 0u; i < bytes && i < sizeof io.state; ++i) {
    io.state[i] = state[i];
  }
  return Done(nrc);
}
}  // namespace

// The controlled elements drive nothing else: every control is accepted, kept
// here, and the element reads as before.
#define DCMAPPL_IO_ELEMENT(prefix, io, bytes)                                                          \
  Std_ReturnType prefix##ReturnControlToECU(Dcm_NegativeResponseCodeType* nrc) { return Hold(io, false, nrc); } \
  Std_ReturnType prefix##ResetToDefault(Dcm_NegativeResponseCodeType* nrc) { return Hold(io, true, nrc); }      \
  Std_ReturnType prefix##FreezeCurrentState(Dcm_NegativeResponseCodeType* nrc) { return Hold(io, true, nrc); }  \
  Std_ReturnType prefix##ShortTermAdjustment(const uint8* state, Dcm_NegativeResponseCodeType* nrc) {          \
    return Adjust(io, state, bytes, nrc);                                                              \
  }

extern "C" {
DCMAPPL_IO_ELEMENT(DcmAppl_DcmDspData_F400_0_Dcm, DcmAppl_IoF400_0, 2u)
DCMAPPL_IO_ELEMENT(DcmAppl_DcmDspData_F400_1_Dcm, DcmAppl_IoF400_1, 2u)
DCMAPPL_IO_ELEMENT(DcmAppl_DcmDspData_F500_0_Dcm, DcmAppl_IoF500_0, 2u)
Std_ReturnType DcmAppl_DcmDspData_FD01_IOLED_ReturnToEcu(Dcm_NegativeResponseCodeType* nrc) {
  return Hold(DcmAppl_IoFD01, false, nrc);
}
Std_ReturnType DcmAppl_DcmDspData_FD01_IOLED_ResetToDefault(Dcm_NegativeResponseCodeType* nrc) {
  return Hold(DcmAppl_IoFD01, true, nrc);
}
Std_ReturnType DcmAppl_DcmDspData_FD01_IOLED_ShortTermAdjust(const uint8* state, Dcm_NegativeResponseCodeType* nrc) {
  return Adjust(DcmAppl_IoFD01, state, 1u, nrc);
}

// Refuses only a DID that is not in the DID table.
Std_ReturnType DcmAppl_DcmCheckControlMaskAndState(uint16 did, uint8, const uint8*, uint16) {
  for (const Dcm_DIDConfig_tst& row : Dcm_DIDConfig) {
    if (row.dataDid_u16 == did) {
      return E_OK;
    }
  }
  return E_NOT_OK;
}

Std_ReturnType DcmAppl_DcmCheckRoutineControlOptionRecord(uint16, uint8, const uint8*, uint16) { return E_OK; }
Std_ReturnType DcmAppl_UserRIDModeRuleService(Dcm_NegativeResponseCodeType* nrc, uint16, uint8) { return Done(nrc); }
Std_ReturnType DcmAppl_DcmCommControlConditionCheck(uint8, uint8, const uint8*, uint16,
                                                    Dcm_NegativeResponseCodeType* nrc) {
  return Done(nrc);
}
Std_ReturnType DcmAppl_UserCommCtrlReEnableModeRuleService(void) { return E_OK; }
void DcmAppl_DcmSwitchCommunicationControl(NetworkHandleType, Dcm_CommunicationModeType) {}

// Memory pieces of dynamic DIDs: every area may be defined; reading one
// delivers nothing (the piece keeps the zeros of the response).
Std_ReturnType DcmAppl_DDDI_Read_Memory_Condition(const Dcm_DddiRecord_tst*, Dcm_NegativeResponseCodeType* nrc) {
  return Done(nrc);
}
uint8 DcmAppl_DcmGetPermissionForMemoryAccess_u8(uint32, uint32, uint8) { return 0u; }
Dcm_ReturnReadMemoryType DcmAppl_Dcm_ReadMemory(Dcm_OpStatusType, uint8, uint32, uint32, uint8*,
                                                Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return DCM_READ_OK;
}
}
