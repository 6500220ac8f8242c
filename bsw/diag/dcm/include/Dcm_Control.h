// I/O control, routines and communication control: the shapes of their
// configuration tables (the tables are this ECU's, config/dcm) and the
// project callbacks they call.
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

// ---- I/O control by identifier ----------------------------------------------------

#define DCM_IOCBI_RETURNCONTROLTOECU 0u
#define DCM_IOCBI_RESETTODEFAULT 1u
#define DCM_IOCBI_FREEZECURRENTSTATE 2u
#define DCM_IOCBI_SHORTTERMADJUSTMENT 3u

typedef Std_ReturnType (*Dcm_IocbiSync_fp)(Dcm_NegativeResponseCodeType* ErrorCode);
typedef Std_ReturnType (*Dcm_IocbiAsync_fp)(Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* ErrorCode);
typedef Std_ReturnType (*Dcm_IocbiStaSync_fp)(const uint8* ControlStateInfo, Dcm_NegativeResponseCodeType* ErrorCode);
typedef Std_ReturnType (*Dcm_IocbiStaAsync_fp)(const uint8* ControlStateInfo, Dcm_OpStatusType OpStatus,
                                               Dcm_NegativeResponseCodeType* ErrorCode);
// One control function of an element; which member holds it follows from
// the element's access kind (asynchronous kinds take the operation status).
union Dcm_IocbiFnc_tu {
  const void* none;
  Dcm_IocbiSync_fp sync;
  Dcm_IocbiAsync_fp async;
  Dcm_IocbiStaSync_fp staSync;
  Dcm_IocbiStaAsync_fp staAsync;
  constexpr Dcm_IocbiFnc_tu() : none(nullptr) {}
  constexpr Dcm_IocbiFnc_tu(Dcm_IocbiSync_fp f) : sync(f) {}
  constexpr Dcm_IocbiFnc_tu(Dcm_IocbiAsync_fp f) : async(f) {}
  constexpr Dcm_IocbiFnc_tu(Dcm_IocbiStaSync_fp f) : staSync(f) {}
  constexpr Dcm_IocbiFnc_tu(Dcm_IocbiStaAsync_fp f) : staAsync(f) {}
};
typedef struct {
  Dcm_IocbiSync_fp adrReturnControlEcu_cpv;
  Dcm_IocbiFnc_tu adrResetToDefault_cpv;
  Dcm_IocbiFnc_tu adrFreezeCurrentState_cpv;
  Dcm_IocbiFnc_tu adrShortTermAdjustment_cpv;
} Dcm_SignalDIDIocbiConfig_tst;

typedef enum {
  DCM_IOCBI_IDLESTATE = 0,
  DCM_IOCBI_FCS_ACTIVE = 1,
  DCM_IOCBI_FCS_PENDING = 2,
  DCM_IOCBI_RTD_ACTIVE = 3,
  DCM_IOCBI_RTD_PENDING = 4,
  DCM_IOCBI_STA_ACTIVE = 5,
  DCM_IOCBI_STA_PENDING = 6,
  DCM_IOCBI_RCE_ACTIVE = 7,
  DCM_IOCBI_RCE_PENDING = 8
} Dcm_Dsp_IocbiDidStatus_ten;
typedef struct {
  uint16 idxindex_u16;  // DID row
  Dcm_Dsp_IocbiDidStatus_ten IocbiStatus_en;
} Dcm_Dsp_IocbiStatusType_tst;

// ---- Routine control -----------------------------------------------------------------

#define DCM_RC_BLOCK 7u  // signal kind: a variable-length byte block

typedef Std_ReturnType (*Dcm_RidModeRule_fp)(Dcm_NegativeResponseCodeType* Nrc, uint16 Rid, uint8 Subfunction);
typedef struct {
  uint16 posnStart_u16;  // bit position in the record
  uint16 dataLength_u16;  // bits
  uint16 idxSignal_u16;  // index into the typed buffer
  uint8 dataEndianness_u8;
  uint8 dataType_u8;
} Dcm_DspRoutineSignalInfo_tst;
// By sub-function: index 0 start, 1 stop, 2 request results.
typedef struct {
  uint32 dataSecBitMask_u32[3];
  uint32 dataSessBitMask_u32[3];
  Dcm_RidModeRule_fp adrUserRidModeRule_pfct;
  const Dcm_DspRoutineSignalInfo_tst* adrInSignals_pcst[3];
  const Dcm_DspRoutineSignalInfo_tst* adrOutSignals_pcst[3];
  uint16 dataCtrlRecSize_u16[3];     // option record (largest)
  uint16 dataStsRecSize_u16[3];      // status record (largest)
  uint16 dataMinCtrlRecSize_u16[3];  // fixed part of the option record
  uint16 dataMinStsRecSize_u16[3];   // fixed part of the status record
  uint8 nrInSignals_u8[3];
  uint8 nrOutSignals_u8[3];
} Dcm_DspRoutineInfoType_tst;
typedef struct {
  uint16 dataRId_u16;
  boolean dataFixedLen_b;
  boolean UsePort;
  const Dcm_DspRoutineInfoType_tst* adrRoutineInfoRef_cpcst;
  Std_ReturnType (*adrCallRoutine_pfct)(uint8 dataSubFunc_u8);
  boolean flgStartRoutine_b;
  boolean flgStopRoutine_b;
  boolean flgStopRoutineOnSessionChange_b;
  boolean flgReqSequenceErrorSupported_b;
  boolean dataReqRslt_b;
} Dcm_DspRoutineType_tst;
typedef enum { DCM_ROUTINE_IDLE = 0, DCM_ROUTINE_STOP = 1, DCM_ROUTINE_STARTED = 2, DCM_ROUTINE_STOP_PENDING = 3 } Dcm_DspRoutineStatusType_ten;

// ---- Communication control ----------------------------------------------------------

extern "C" {
extern const Dcm_SignalDIDIocbiConfig_tst Dcm_DspIOControlInfo[DCM_NUM_IOCBI_ROWS];
extern Dcm_Dsp_IocbiStatusType_tst DcmDsp_IocbiStatus_array[DCM_NUM_IOCBI_DIDS];
extern const Dcm_DspRoutineType_tst Dcm_DspRoutine_cast[DCM_NUM_ROUTINES];
extern Dcm_DspRoutineStatusType_ten Dcm_RoutineStatus_aen[DCM_NUM_ROUTINES];

Std_ReturnType Dcm_GetActiveIOCBIDid(uint16* dataDid_u16);
Std_ReturnType Dcm_GetActiveRid(uint16* dataRid_u16);
Dcm_CommunicationModeType Dcm_GetCommModeType_u8(uint8 controlType, uint8 communicationType);

// Project callbacks.
Std_ReturnType DcmAppl_DcmCheckControlMaskAndState(uint16 Did, uint8 ControlParam, const uint8* ControlStateAndMask,
                                                   uint16 Length);
Std_ReturnType DcmAppl_DcmCheckRoutineControlOptionRecord(uint16 Rid, uint8 Subfunction, const uint8* OptionRecord,
                                                          uint16 Length);
Std_ReturnType DcmAppl_UserRIDModeRuleService(Dcm_NegativeResponseCodeType* Nrc, uint16 Rid, uint8 Subfunction);
Std_ReturnType DcmAppl_DcmCommControlConditionCheck(uint8 ControlType, uint8 CommType, const uint8* RequestData,
                                                    uint16 RequestLength, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType DcmAppl_UserCommCtrlReEnableModeRuleService(void);
void DcmAppl_DcmSwitchCommunicationControl(NetworkHandleType NetworkId, Dcm_CommunicationModeType Mode);
}
