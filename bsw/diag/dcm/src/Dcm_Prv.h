// The diagnostic manager's internal state, shared by its session layer
// (reception, transmission, timing), its dispatcher and its own services.
#pragma once

#include "DcmAppl.h"
#include "Dcm_Lcfg.h"
#include "Dcm_Services.h"

#define DCM_MODULE_ID 53u
#define DCM_NO_PROTOCOL 0x0Cu
#define DCM_NO_PDU 0xFFu
#define DCM_NO_SID 0xFFFFu
#define DCM_S3_TICKS 500u
// How long the session of a jump waits for the tester that asked when the
// new start could not give it its answer (30 s, in main-function cycles).
#define DCM_JUMP_SESSION_HOLD_TICKS 3000u
#define DCM_MAX_WAITPEND 10u
#define DCM_TICK_US 10000u
#define DCM_DEFAULT_P2_US 50000u
#define DCM_DEFAULT_P2STAR_US 5000000u
#define DCM_PAGED_BUFFER_TIMEOUT_TICKS 100u

// Development errors: service ids and errors.
#define DCM_SID_STARTOFRECEPTION 0xA3u
#define DCM_SID_COPYRXDATA 0x8Du
#define DCM_SID_TPRXINDICATION 0xA5u
#define DCM_SID_COPYTXDATA 0x9Fu
#define DCM_SID_TPTXCONFIRMATION 0xA4u
#define DCM_SID_MAINFUNCTION 0xA0u
#define DCM_SID_SETSESCTRLTYPE 0xA7u
#define DCM_SID_GETSESCTRLTYPE 0x95u
#define DCM_SID_GETSECURITYLEVEL 0x8Cu
#define DCM_SID_SETSECURITYLEVEL 0xA6u
#define DCM_SID_SETACTIVESERVICETABLE 0x94u
#define DCM_SID_BUSYANSWER 0x93u
#define DCM_SID_WARMSTART 0x8Bu
#define DCM_SID_SETPROGCOND 0x8Cu
#define DCM_SID_DSC 0x9Au
#define DCM_SID_GETP2TIMINGS 0x9Bu
#define DCM_SID_STARTPAGEDPROCESSING 0x96u
#define DCM_SID_PAGEDBUFFERTIMEOUT 0x8Fu
#define DCM_E_PARAM_POINTER 0x07u
#define DCM_E_DCMRXPDUID_RANGE_EXCEED 0x20u
#define DCM_E_DCMTXPDUID_RANGE_EXCEED 0x21u
#define DCM_E_INTERFACE_BUFFER_OVERFLOW 0x03u
#define DCM_E_MIXED_CORE 0x1Fu
#define DCM_E_SESSION_NOT_CONFIGURED 0x13u
#define DCM_E_SECURITYLEVEL_NOT_CONFIGURED 0x24u
#define DCM_E_FULLCOMM_DISABLED 0x0Eu
#define DCM_E_PROTOCOL_NOT_FOUND 0x0Cu
#define DCM_E_SET_PROG_CONDITIONS_FAIL 0x09u
#define DCM_E_SERVICE_TABLE_OUTOFBOUNDS 0x23u
#define DCM_E_PAGEDBUFFER_TIMEOUT 0x01u
#define DCM_E_PAGE_TOO_LONG 0x26u

// Negative response codes the core produces.
#define DCM_E_GENERALREJECT 0x10u
#define DCM_E_SERVICENOTSUPPORTED 0x11u
#define DCM_E_SUBFUNCTIONNOTSUPPORTED 0x12u
#define DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT 0x13u
#define DCM_E_BUSYREPEATREQUEST 0x21u
#define DCM_E_CONDITIONSNOTCORRECT 0x22u
#define DCM_E_REQUESTOUTOFRANGE 0x31u
#define DCM_E_SECURITYACCESSDENIED 0x33u
#define DCM_E_RESPONSEPENDING 0x78u
#define DCM_E_SUBFUNCTIONNOTSUPPORTEDINACTIVESESSION 0x7Eu
#define DCM_E_SERVICENOTSUPPORTEDINACTIVESESSION 0x7Fu

typedef enum {
  DSL_READY_FOR_RECEPTION = 0,
  DSL_ROETYPE1_RECIEVED = 1,
  DSL_RECEIVING = 2,
  DSL_STOP_PROTOCOL = 3,
  DSL_STOP_PROTOCOL_RECEIVING = 4,
  DSL_STOP_ROE = 5,
  DSL_REQUEST_RECEIVED = 6,
  DSL_WAIT_FOR_P2MAX = 7,
  DSL_SEND_WAITPEND = 8,
  DSL_SEND_GENERAL_REJECT = 9,
  DSL_SEND_FINAL_RESPONSE = 10,
  DSL_WAIT_FOR_CONFIRMATION = 11,
  DSL_WAIT_FOR_DATA = 12,
  DSL_DATA_READY = 13,
  DSL_WAIT_PAGE_TXCONFIRM = 14
} Dcm_DsldDslStatesType_ten;

typedef enum {
  DSD_IDLE = 0,
  DSD_VERIFY_DIAGNOSTIC_DATA = 1,
  DSD_CALL_SERVICE = 2,
  DSD_SEND = 3,
  DSD_TX_CONFIRMATION = 4
} Dcm_DsdStatesType_ten;

typedef enum { DCM_DSLD_POS_RESPONSE = 0, DCM_DSLD_NEG_RESPONSE = 1 } Dcm_DsldResponseType_ten;

typedef struct {
  uint16 dataActiveRxPduId_u8;
  uint8 nrActiveConn_u8;
  uint8 idxActiveSession_u8;
  boolean flgMonitorP3timer_b;
  Dcm_DsldDslStatesType_ten stDslState_en;
  Dcm_DsdStatesType_ten stDsdState_en;
  uint8 idxCurrentProtocol_u8;
  uint16 dataActiveTxPduId_u8;
  uint8 datActiveSrvtable_u8;
  boolean flgCommActive_b;
  uint8 cntrWaitpendCounter_u8;
  Dcm_DsldResponseType_ten stResponseType_en;
  uint8 idxActiveSecurity_u8;
  uint8 dataResult_u8;
  uint8 idxService_u8;
  boolean dataResponseByDsd_b;
  uint8 dataSid_u8;
  uint8 dataOldSrvtable_u8;
  boolean flgPagedBufferTxOn_b;
  uint16 dataNewRxPduId_u8;
  Dcm_DsldDslStatesType_ten stDslPreemptionState_en;
  uint16 dataPassRxPduId_u8;
  uint16 dataRequestLength_u16;
  uint16 dataOldtxPduId_u8;
  uint32 dataCurrentPageRespLength_u32;
  uint16 dataNewdataRequestLength_u16;
  uint16 dataPassdataRequestLength_u16;
  uint32 dataRoeRdpiTimeout_u32;
  uint8* adrActiveTxBuffer_tpu8;
  uint32 dataTimeoutMonitor_u32;
  uint32 dataPagedBufferTimeout_u32;
  uint8 PreviousSessionIndex;
} Dcm_DsldInternalStructureType_tst;

typedef struct {
  uint32 dataTimeoutP2StrMax_u32;
  uint32 dataTimeoutP2max_u32;
} Dcm_DsldTimingsType_tst;

typedef struct {
  uint8* adrTxBuffer_tpu8;
  uint32 dataTxDataLength_u32;
  boolean flgApplWaitPend_b;
  Dcm_DsldDslStatesType_ten stDslNextState_en;
} Dcm_DsldTxType_tst;

typedef struct {
  PduInfoType Dcm_DsldRxPduBuffer_st;
  uint16 Dcm_DsldSId_u16;
  boolean Dcm_DsldFuncTp_b;
  boolean Dcm_DsldCopyRxData_b;
} Dcm_DslDsdRxPduArray_tst;

typedef struct {
  Dcm_ServiceHandler_fp adrServiceHandler_pfct;
  Dcm_ServiceInit_fp adrServiceInit_pfct;
  uint8 flgPendingRequest_u8;
  uint8 idxServiceTableIndex_u8;
} Dcm_DsldCoOpScheduleType_tst;
#define DCM_COOP_INIT 0x01u
#define DCM_COOP_CALL 0x02u
#define DCM_COOP_CANCEL 0x04u

typedef enum {
  DCM_BOOT_IDLE = 0,
  DCM_BOOT_PROCESS_RESET = 1,
  DCM_BOOT_SENDFORCEDRESPPEND = 2,
  DCM_BOOT_WAIT = 3,
  DCM_BOOT_STORE_WARMREQ = 4,
  DCM_BOOT_STORE_WARMINIT = 5,
  DCM_BOOT_STORE_WARMRESP = 6,
  DCM_BOOT_ERROR = 7,
  DCM_BOOT_WAIT_FOR_RESET = 8,
  DCM_BOOT_PERFORM_RESET = 9,
  DCM_BOOT_PREPARE_RESET = 10
} Dcm_BootLoaderStates_ten;

typedef enum { DCM_COMM_ACTIVE = 0, DCM_COMM_NOT_ACTIVE = 1 } Dcm_ActiveDiagnosticState_ten;

extern "C" {
// Session layer and dispatcher.
extern Dcm_DsldInternalStructureType_tst Dcm_DsldGlobal_st;
extern Dcm_DsldTimingsType_tst Dcm_DsldTimer_st;
extern Dcm_DsldTxType_tst Dcm_DsldTransmit_st;
extern PduInfoType Dcm_DsldPduInfo_st;
extern Dcm_DslDsdRxPduArray_tst Dcm_DslDsdRxPduArray_ast[DCM_NUM_RX_PDUS];
extern Dcm_MsgContextType Dcm_DsldMsgContext_st;
extern Dcm_DsldCoOpScheduleType_tst Dcm_DsldProcessCoOpSchedule_st;
extern Dcm_Dsld_ComMChannel Dcm_active_commode_e[DCM_NUM_CHANNELS];
extern Dcm_ActiveDiagnosticState_ten Dcm_ActiveDiagnosticState_en;
extern const Dcm_Dsld_protocol_tableType* Dcm_DsldProtocol_pcst;
extern const uint8* Dcm_DsldRxTable_pcu8;
extern const Dcm_Dsld_connType* Dcm_DsldConnTable_pcst;
extern const uint8* Dcm_DsldSessionTable_pcu8;
extern const Dcm_Dsld_ServiceType* Dcm_DsldSrvTable_pcst;
extern uint8 Dcm_CurProtocol_u8;
extern uint8 Dcm_DsldRasterCounter_u8;
extern uint8 Dcm_SrvOpstatus_u8;
extern Std_ReturnType Dcm_retVal_u8;
extern boolean Dcm_isInitialised_b;
extern boolean Dcm_acceptRequests_b;
extern boolean Dcm_ReadyForBoot_b;
extern boolean Dcm_SesChgOnWarmResp_b;
extern boolean Dcm_DsldSessionflag_b;
extern boolean Dcm_flgCancelTransmit_b;
extern boolean Dcm_StopProtocolflag_b;
extern boolean Dcm_DsldGenRejectSent_b;
extern uint32 Dcm_Dsp_SecaGlobaltimer_u32;
extern Dcm_ProgConditionsType Dcm_ProgConditions_st;
// The page-update function of the paged service in work (none outside one):
// fills at most PageLen bytes at PageBufPtr, then calls Dcm_ProcessPage.
typedef void (*Dcm_UpdatePage_fp)(uint8* PageBufPtr, uint32 PageLen);
extern Dcm_UpdatePage_fp Dcm_adrUpdatePage_pfct;
extern Dcm_BootLoaderStates_ten Dcm_BootLoaderState_en;
extern uint8 Dcm_ctDiaSess_u8;
}

// Exclusive areas: each one pair of the nesting global interrupt lock.
void SchM_Enter_Dcm_Global_NoNest(void);
void SchM_Exit_Dcm_Global_NoNest(void);
void SchM_Enter_Dcm_DsldTimer_NoNest(void);
void SchM_Exit_Dcm_DsldTimer_NoNest(void);

void Dcm_DetError(uint8 apiId, uint8 errorId);

// Session layer (Dcm_Dsl.cpp).
inline const Dcm_Dsld_protocol_tableType& Dcm_CurProtocol() {
  return Dcm_DsldProtocol_pcst[Dcm_DsldGlobal_st.idxCurrentProtocol_u8];
}
inline const Dcm_Dsld_connType& Dcm_ActiveConn() { return Dcm_DsldConnTable_pcst[Dcm_DsldGlobal_st.nrActiveConn_u8]; }
inline Dcm_Dsld_commodeType Dcm_ActiveChannelState() { return Dcm_active_commode_e[Dcm_ActiveConn().channel_idx_u8].ComMState; }
inline boolean Dcm_IsDefaultSession() { return Dcm_DsldGlobal_st.idxActiveSession_u8 == 0u; }
inline uint32 Dcm_UsToTicks(uint32 us, uint32 adjust) { return us > adjust ? (us - adjust) / DCM_TICK_US : 0u; }
// Whether a 0x31 or 0x2F function is in work: also set while the project
// hears of the service's confirmation, so that it can ask which RID or DID.
void Dcm_SetFlagforRC(boolean flag);
void Dcm_SetFlagforIOCBI(boolean flag);
void Dcm_StartS3MaxMonitoring(void);
void Dcm_SetP3MaxMonitoring(boolean flag);
void Dcm_DslStateMachine(void);
void Dcm_Dsld_triggerTransmit(void);
void Dcm_DsldFrameIntermediateResponse(uint8 nrc);
void Dcm_DsldSendResponse(const PduInfoType* pduInfo);
Std_ReturnType Dcm_StartProtocol(uint8 protocolId);
Std_ReturnType Dcm_StopProtocol(uint8 protocolId);
uint8 Dcm_CancelTransmit_u8(void);
void Dcm_CheckActiveDiagnosticStatus(NetworkHandleType network);
void Dcm_DslDsd_ComMChannelUpdate(void);
// Paged responses: the page-buffer timeout served in every cycle the
// dispatcher waits for the service; the end of a paged response.
void Dcm_DsldPagedBufferTimeout(void);
void Dcm_DsldEndPaged(void);
// Periodic messages, framed by the periodic scheduler: while session layer
// and dispatcher are idle, the response data area (the periodic
// identifier's byte first) and its size; then the message is sent with
// dataLen bytes in that area. E_NOT_OK when a request came in between.
#define DCM_ROERDPI_TIMEOUT_TICKS 5005u
uint8* Dcm_DsldPeriodicMessageBuffer(uint32* maxDataLen);
Std_ReturnType Dcm_DsldSendPeriodicMessage(uint32 dataLen);
void Dcm_DsldRoeRdpiTimeOut(void);
// The periodic scheduler's side of a message that was never confirmed.
void Dcm_RdpiTransmissionTimedOut(void);

// Periodic scheduler (Dcm_DspRdpi.cpp): four slots, each counting down the
// cycles to its next message.
#define DCM_NUM_PERIODIC_SLOTS 4u
#define DCM_RDPI_SLOW_TICKS 16u
#define DCM_RDPI_MEDIUM_TICKS 8u
#define DCM_RDPI_FAST_TICKS 4u
typedef enum {
  DCM_RDPI_NO_TRANMISSION = 0,
  DCM_RDPI_SLOW_RATE = 1,
  DCM_RDPI_MEDIUM_RATE = 2,
  DCM_RDPI_FAST_RATE = 3
} Dcm_RdpiTxModeType_ten;
typedef struct {
  uint32 cntrTime_u32;
  uint16 dataId_u16;
  uint16 idxPeriodicId_u16;
  Dcm_RdpiTxModeType_ten dataOverflowValue_en;
  boolean dataRange_b;
} Dcm_PeriodicInfoType_tst;
extern "C" {
extern Dcm_PeriodicInfoType_tst Dcm_PeriodicInfo_st[DCM_NUM_PERIODIC_SLOTS];
extern uint8 Dcm_NumOfActivePeriodicId_u8;
extern boolean Dcm_PeriodicSchedulerRunning_b;
}
void Dcm_RdpiMainFunction(void);
void Dcm_DsldPeriodicSchedulerIni(void);
void Dcm_DsldResetRDPI(void);
void Dcm_SetRdpicounter(uint8 slot);
// Stops every slot that sends the given DID.
void Dcm_RdpiStopDid(uint16 did);

// Dynamically defined DIDs (Dcm_DspDddi.cpp): whether one holds a definition;
// a read that will not be resumed gives up its progress.
boolean Dcm_DddiIsDefined(uint16 did);
void Dcm_DddiAbandonRead(boolean periodic);

// InputOutputControlByIdentifier (Dcm_DspIocbi.cpp): the DIDs under tester
// control, filled at start-up, and the hand-back when the session or the
// security level no longer allows the control.
void Dcm_IocbiStatusIni(void);
void Dcm_ResetActiveIoCtrl(uint32 sessionMask, uint32 securityMask, boolean checkSession);
// RoutineControl (Dcm_DspRc.cpp): routines to stop on a session change.
void Dcm_RoutineSetSesCtrlType(Dcm_SesCtrlType newSession);
// CommunicationControl (Dcm_DspCc.cpp): the switch at the confirmation, the
// fall-back to normal communication, and the re-enable rule every cycle.
void Dcm_DspCommunicationControlSwitchMode(void);
void Dcm_ResetCommunicationMode(void);
void Dcm_CCMmodeStatusCheck(void);

// Dispatcher (Dcm_Dsd.cpp).
void Dcm_DsdStateMachine(void);
void Dcm_DsdTxConfirmation(void);
void Dcm_DsldDataConfirmation(Std_ReturnType result);
void Dcm_DsldCallServiceIni(uint8 table);
void Dcm_DsdCancelService(void);
uint32 Dcm_DsldGetActiveSessionMask_u32(void);
uint32 Dcm_DsldGetActiveSecurityMask_u32(void);
void Dcm_ConfirmationRespPend(Dcm_ConfirmationStatusType status);

// Sessions, security, boot loader, warm start and the Dcm's own services (Dcm_Dsp.cpp).
Std_ReturnType Dcm_SetSesCtrlType(Dcm_SesCtrlType session);
Std_ReturnType Dcm_SetSecurityLevel(Dcm_SecLevelType level);
void Dcm_DsldSetsessionTiming(uint32 p2star, uint32 p2);
void Dcm_DslDsd_SessionHandling(void);
void Dcm_ProcessResetToDefault(void);
void Dcm_GetP2Timings(uint32* p2, uint32* p2star, Dcm_SesCtrlType session);
void Dcm_DspConfirmation(uint8 sid, PduIdType rxPdu, uint16 tester, Dcm_ConfirmationStatusType status);
Std_ReturnType Dcm_JumpToBootLoader(uint8 bootKind, Dcm_NegativeResponseCodeType* nrc);
void Dcm_ResetBootLoader(void);
void Dcm_DslDsdConfirmRespPend(uint8 sid, Dcm_ConfirmationStatusType status);
void Dcm_BootInit(void);
void Dcm_WarmStartMain(void);
void Dcm_DslDsdRestoreSecaTimer(void);
void Dcm_Dsp_DscChgSession(Dcm_ConfirmationStatusType status);
// The background read of the VIN (Dcm_DspDid.cpp): not read at start-up.
void Dcm_VinIni(void);
void Dcm_VinMainFunction(void);
// Hand-overs to services of later work that a session change resets.
void Dcm_SessionChangeResets(uint8 oldPos, uint8 newPos);

// SecurityAccess (Dcm_DspSeca.cpp): per security row, the seed given last
// (all zero when none is outstanding), the security-timer value until which
// seed requests are refused, and the failed key attempts.
#define DCM_E_COMPARE_KEY_FAILED 0x0Bu
typedef struct {
  uint8 SeedBuff[3];
  uint32 Residual_delay_u32;
  uint8 FailedAtm_cnt_u8;
} Dcm_Dsp_SecaType;
typedef enum {
  DCM_DSP_SECA_REQUEST = 0,
  DCM_DSP_SECA_GENSEED = 1,
  DCM_DSP_SECA_COMPAREKEY = 2,
  DCM_DSP_SECA_PENDING = 3,
  DCM_DSP_SECA_PROCESSING = 4
} Dcm_Dsp_SecaStates_ten;
extern "C" {
extern Dcm_Dsp_SecaType Dcm_Dsp_Seca[DCM_NUM_SECURITY_ROWS];
extern Dcm_Dsp_SecaStates_ten Dcm_DspSecaStatus_en;
extern uint8 Dcm_DspSecTabIdx_u8;
extern uint8 Dcm_DspSecAccType_u8;
extern boolean Dcm_DspChgSecLevel_b;
extern Dcm_OpStatusType Dcm_DspSecaOpStatus_u8;
void Dcm_Dsp_SecaSessIni(void);
void Dcm_Dsp_SecaChgSecurity(Dcm_ConfirmationStatusType status);
void Dcm_Dsp_SecaPowerOnDelayIni(void);
void Dcm_ResetAccessType(void);
void Dcm_Dsp_SecaClearSeed(void);
}
