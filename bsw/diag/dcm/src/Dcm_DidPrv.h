// What the data-identifier services share beyond the public DID routines.
#pragma once

#include "Dcm_Did.h"
#include "Dcm_Prv.h"
#include "NvM.h"

#define DCM_E_GENERALPROGRAMMINGFAILURE 0x72u
#define DCM_E_RESPONSETOOLONG 0x14u

#define DCM_DID_SCRATCH_SIZE 256u

extern "C" {
// Resume point of the condition checks of the support check.
extern uint16 Dcm_DidSignalIdx_u16;
// The element at which the last data read failed.
extern uint16 Dcm_DidFailedElement_u16;
}

inline const Dcm_DIDConfig_tst& Dcm_DidRow(const Dcm_DIDIndexType_tst& r) { return Dcm_DIDConfig[r.idxIndex_u16]; }
inline const Dcm_DataInfoConfig_tst& Dcm_DidData(const Dcm_DIDConfig_tst& did, uint16 element) {
  return Dcm_DspDataInfo_st[did.adrDidSignalConfig_pcst[element].idxDcmDspDatainfo_u16];
}
// The element's control row, or nullptr when it has none.
inline const Dcm_SignalDIDSubStructConfig_tst* Dcm_DidControl(const Dcm_DataInfoConfig_tst& data) {
  return data.idxDcmDspControlInfo_u16 == 0u ? nullptr : &Dcm_DspDid_ControlInfo_st[data.idxDcmDspControlInfo_u16];
}
inline bool Dcm_DidIsAsync(uint8 usePort) {
  return usePort == DCM_USE_ASYNCH_FNC || usePort == DCM_USE_ASYNCH_CLIENT_SERVER;
}
inline bool Dcm_DidIsRte(uint8 usePort) {
  return usePort == DCM_USE_ASYNCH_CLIENT_SERVER || usePort == DCM_USE_DATA_SENDER_RECEIVER ||
         usePort == DCM_USE_SYNCH_CLIENT_SERVER;
}
inline bool Dcm_DidIsInfrastructureError(uint8 usePort, Std_ReturnType r) {
  return Dcm_DidIsRte(usePort) && (r & DCM_INFRASTRUCTURE_ERROR) != 0u;
}

// The element's own NVRAM copy (nullptr when the block has none), and
// whether a job on it may still be running: a job that the NVRAM manager has
// ended frees the copy.
const Dcm_DidNvmCopy_tst* Dcm_DidNvmCopy(uint16 blockId);
bool Dcm_DidNvmCopyBusy(uint16 blockId);
void Dcm_DidNvmCopyReserve(uint16 blockId);
void Dcm_DidNvmCopyRelease(uint16 blockId);

// The data read of a DID into `out` without zeroing it first (the caller
// has); `lengthFailed` tells a failure of a read-length step from one of the
// read itself.
Std_ReturnType Dcm_DidReadElements(Dcm_DIDIndexType_tst* r, uint8* out, bool* lengthFailed);
// An element's length in bytes through its read-length function, checked
// against its size: E_OK, DCM_E_PENDING, E_NOT_OK or DCM_INFRASTRUCTURE_ERROR.
Std_ReturnType Dcm_DidElementLength(Dcm_DIDIndexType_tst* r, const Dcm_DIDConfig_tst& did,
                                    const Dcm_DataInfoConfig_tst& data, uint32* length);


// The periodic service's checks (Dcm_DspRdpi.cpp): 0 when the transmission
// mode is supported, 0 when the periodic read condition passes (else the
// record carries the NRC); one slot written whole.
extern "C" {
uint8 Dcm_RdpiIsTransmissionModeSupported(uint8 mode);
uint8 Dcm_RdpiIsDidCondtionChkReadSupported(Dcm_DIDIndexType_tst* idxDidIndexType_st);
void Dcm_ResetRdpiStateVariables(uint8 slot, Dcm_RdpiTxModeType_ten rate, uint16 did, uint16 row, uint32 timer,
                                 boolean range);
}
