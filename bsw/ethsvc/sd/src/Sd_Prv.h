// Internal state and functions shared by the service discovery's sources.
#pragma once

#include "Sd_Cfg.h"
#include "Sd_ConfigTypes.h"

// ---- Timers and helpers ---------------------------------------------------------
typedef enum { SD_TIMER_STOPPED_E = 0, SD_TIMER_STARTED_E = 1 } Sd_TmrState_ten;

typedef struct {
  Sd_TmrState_ten TmrState_en;
  uint32 TmrCounter_u32;
  uint32 TmrCompareValue_u32;
  uint32 TmrStepWidth_u32;
  boolean TmrExpired;
} Sd_TmrType_tst;

extern "C" {
void Sd_HelpersTimerInit(Sd_TmrType_tst* Tmr_pst, uint32 TmrStepWidth_u32);
void Sd_HelpersTimerStart(Sd_TmrType_tst* Tmr_pst, uint32 TmrCompareValue_u32);
// Starts Tmr_pst with the initial delay of a timer cell shared by the
// instances of one timer configuration: drawn from [Min, Max] by the first
// instance that starts (Drawn_pb set TRUE), reused by the others.
void Sd_HelpersInitialDelayStart(Sd_TmrType_tst* Tmr_pst, Sd_InitReqRespTmr_tst* Cell_pst, uint32 Min_u32,
                                 uint32 Max_u32, boolean* Drawn_pb);
void Sd_HelpersTimerStop(Sd_TmrType_tst* Tmr_pst);
void Sd_HelpersTimerTick(Sd_TmrType_tst* Tmr_pst);
boolean Sd_HelpersOfferTimerState(const Sd_TmrType_tst* Tmr_pcst);
uint32 Sd_GetRandomValue(uint32 min_u32, uint32 max_u32);
uint32 Sd_ReadU32(const uint8* Buf_pcu8);
uint16 Sd_ReadU16(const uint8* Buf_pcu8);
void Sd_WriteU16(uint8* Buf_pu8, uint16 Value_u16);
void Sd_WriteU32(uint8* Buf_pu8, uint32 Value_u32);
void Sd_MemCopy(const uint8* Source, uint8* Dest, PduLengthType Length);
}

// ---- Entry records ------------------------------------------------------------
#define SD_STEP_WIDTH 10u
#define SD_TTL_CYCLES 100u
#define SD_TTL_INFINITE 0xFFFFFFu
#define SD_NO_CODE 0xFFu

// Coded entry kinds.
#define SD_CODE_FIND 0x00u
#define SD_CODE_OFFER 0x01u
#define SD_CODE_STOPOFFER 0x41u
#define SD_CODE_SUBSCRIBE 0x06u
#define SD_CODE_STOPSUBSCRIBE 0x46u
#define SD_CODE_ACK 0x07u
#define SD_CODE_ACK_MC 0x08u
#define SD_CODE_NACK 0x47u
#define SD_CODE_RX_OFFER_CEG 0x05u
#define SD_CODE_RX_STOPOFFER_CEG 0x45u

// Send states of a record.
#define SD_REC_IDLE 0u
#define SD_REC_READY 1u
#define SD_REC_DELAYED 2u
#define SD_REC_DELAY_COUNTED 3u
#define SD_REC_WAIT_SOCON 4u
#define SD_REC_CLIENT_READY 5u
#define SD_REC_IN_MSG 6u

#define SD_OPT_ENDPOINT 0x04u
#define SD_OPT_MULTICAST 0x14u

typedef enum { SD_MULTICAST = 0, SD_UNICAST = 1 } Sd_IpAddrTyp_ten;

typedef struct {
  struct {
    uint16 Length_u16;
    uint8 Type_u8;
    uint8 Res0_u8;
  } OptionHead_st;
  uint32 Ipv4Address_u32;
  uint8 Res1_u8;
  uint8 L4Protocol_u8;
  uint16 PortNumber_u16;
} Sd_Ipv4EndpointOptionType_tst;

typedef struct {
  uint8 inUse_u8;
  uint8 ReceivedEntryType_u8;
  uint8 SendEntryType_u8;
  Sd_Ipv4EndpointOptionType_tst SubscribersEndpoints_ast;
  TcpIp_SockAddrInetType TcpIpRemoteAddr_st;
  uint16 ReservedBits_u16;
  Sd_IpAddrTyp_ten UniMulticast_en;
  uint32 TTLCounter_u32;
  uint32 nrCycDlydMultiCastResp_u32;
  uint32 IdxSockPar_u32;
} Sd_EntryTypAdr_tst;

typedef struct {
  uint8 IdxOptn1_u8;
  uint8 Optn1Len_u8;
  uint8 IdxOptn2_u8;
  uint8 Optn2Len_u8;
} Sd_OptnsRegEntries_tst;

typedef enum {
  SD_COM_DOWN_PHASE = 0,
  SD_COM_INITIAL_WAIT_PHASE = 1,
  SD_COM_REPETITION_PHASE = 2,
  SD_COM_MAIN_PHASE = 3,
  SD_COM_UNKNOWN = 99
} Sd_ComPhase_ten;

typedef enum { SD_TTL_INACTIVE = 0, SD_TTL_RUNNING = 1, SD_TTL_EXPIRED = 2 } Sd_TTLPhase_ten;

typedef enum {
  SD_ROUTINGGRP_INIT = 0,
  SD_TRIGGER_ACTIVE = 1,
  SD_TRIGGER_TRANSMITTED = 2,
  SD_ROUTINGGRP_ENABLED = 3,
  SD_ROUTINGGRP_DISABLED = 4
} Sd_EveHdlrRoutingGrpSt_ten;

// ---- Server services and event handlers ---------------------------------------
#define SD_NUM_RECORDS 3u

typedef struct {
  TcpIp_SockAddrInetType TcpIpRemoteAddr_st;
  boolean SubscribeActv_b;
  Sd_TTLPhase_ten TTLPhase_en;
  uint32 TTLCounter_u32;
  uint16 cntrTTLMainFutCyc_u16;
} Sd_Mthd_ReqHdlType_tst;

typedef struct {
  Sd_EntryTypAdr_tst Sd_Entry_st[SD_NUM_RECORDS];
  Sd_Mthd_ReqHdlType_tst Sd_Mthd_ReqHdl_st[SD_NUM_RECORDS];
  Sd_OptnsRegEntries_tst Sd_OptnsRegEntries_st;
  Sd_TmrType_tst ComTmr_st;
  Sd_ComPhase_ten ComPhase_en;
  Sd_ServerServiceSetStateType SrvrProcdSt_en;
  Sd_ServerServiceSetStateType SrvrReqSt_en;
  uint8 RepnPhaseCntr_u8;
} Sd_SrvrSrvInstAdmTyp_tst;

typedef struct {
  TcpIp_SockAddrInetType TcpIpRemoteAddr_st;
  uint16 cntrTTLMainFutCyc_u16;
  Sd_Ipv4EndpointOptionType_tst SubscribersEndpoints_ast;
  Sd_TTLPhase_ten TTLPhase_en;
  uint32 TTLCounter_u32;
  Sd_EveHdlrRoutingGrpSt_ten Sd_EveHdlrRoutingGrpSt_en;
  uint32 IdxEveTrigFlg_u32;
  SoAd_SoConIdType SockConnId_uo;
  boolean SubscribeActv_b;
} Sd_SubscribeHdlType_tst;

typedef struct {
  Sd_EntryTypAdr_tst Sd_Entry_st[SD_NUM_RECORDS];
  Sd_SubscribeHdlType_tst Sd_SubscribeHnd_st[SD_NUM_RECORDS];
  Sd_OptnsRegEntries_tst Sd_OptnsRegEntries_st;
  Sd_EventHandlerCurrentStateType EveHndlrSt_en;
  uint32 Sd_cntsUdpSubscriptions_u32;
  boolean Sd_MulticastEvents_b;
} Sd_EveHdlrAdmTyp_tst;

// ---- Client services and consumed event groups ---------------------------------
typedef struct {
  Sd_Ipv4EndpointOptionType_tst SubscribersEndpoints_ast;
  TcpIp_SockAddrInetType TcpIpRemoteAddr_st;
  uint8 ReceivedEntryType_u8;
  boolean SubscribeActv_b;
  boolean RemIpAddrSet_b;
  SoAd_SoConIdType SockConnId_uo;
} Sd_SubscribeClntSrvTyp_tst;

typedef struct {
  Sd_EntryTypAdr_tst Sd_Entry_st;
  Sd_SubscribeClntSrvTyp_tst Sd_ClntSrv_HdlTyp_st;
  Sd_OptnsRegEntries_tst Sd_OptnsRegEntries_st;
  Sd_TmrType_tst ComTmr_st;
  Sd_ComPhase_ten ComPhase_en;
  Sd_ClientServiceCurrentStateType ClntCurrentSt_en;
  Sd_ClientServiceSetStateType ClntProcdSt_en;
  Sd_ClientServiceSetStateType ClntReqSt_en;
  Sd_TTLPhase_ten TTLPhase_en;
  uint32 TTLCounter_u32;
  uint16 cntrTTLMainFutCyc_u16;
  uint8 RepnPhaseCntr_u8;
} Sd_ClntSrvInstAdmTyp_tst;

typedef struct {
  Sd_EntryTypAdr_tst Sd_Entry_st[SD_NUM_RECORDS];
  Sd_SubscribeClntSrvTyp_tst Sd_SubscribeCnseEveGrTyp_st[SD_NUM_RECORDS];
  Sd_OptnsRegEntries_tst Sd_OptnsRegEntries_st;
  Sd_ConsumedEventGroupCurrentStateType CnseEveGrCurrentSt_en;
  Sd_ConsumedEventGroupSetStateType CnseEveGrProcdSt_en;
  Sd_ConsumedEventGroupSetStateType CnseEveGrReqSt_en;
  Sd_TTLPhase_ten TTLPhase_en;
  uint32 TTLCounter_u32;
  uint16 cntrTTLMainFutCyc_u16;
  Sd_TTLPhase_ten TTLPhase_Subscribe_en;
  uint32 TTLCounter_Subscribe_u32;
  uint16 cntrTTLMainFutCyc_Subscribe_u16;
} Sd_CnseEveGrAdmTyp_tst;

// ---- Unconfigured subscriptions (answered with a NACK) ---------------------------
typedef struct {
  TcpIp_SockAddrInetType TcpIpRemoteAddr_st;
  uint32 IdxInstance_u32;
  uint16 SrvId_u16;
  uint16 InstId_u16;
  uint16 EveGrId_u16;
  uint16 ReservedBits_u16;
  uint8 MajorVersion_u8;
  uint8 ReceivedEntryType_u8;
  uint8 SendEntryType_u8;
  boolean inSdPayload_b;
} Sd_UnCfgdEntryTypAdr_tst;

// ---- Module state -----------------------------------------------------------------
typedef enum { SD_STATE_UNINIT = 0, SD_STATE_INIT = 1 } Sd_StateType;

extern "C" {
extern Sd_StateType Sd_InitStatus_en;
extern const Sd_ConfigType* Sd_CurrCfg_pcst;
extern const Sd_Instance_tst* Sd_CurrInst_pcst;
extern const Sd_SesInfo_tst* Sd_SesInfo_pcst;
extern const Sd_SockInfo_tst* Sd_SockInfo_pcst;
extern TcpIp_IpAddrStateType Sd_TxCtrlPathTcpIpAddrState_en[SD_NUM_INSTANCES];
extern boolean Sd_isSockOpn_b;
extern const Sd_SrvrSrvInstCfgTyp_tst* Sd_SrvrSrvConfigPtr_pcao;
extern const Sd_EvehdlrCfgTyp_tst* Sd_EveHdlrConfigPtr_pcao;
extern const Sd_ClntSrvInstCfgTyp_tst* Sd_ClntSrvConfigPtr_pcao;
extern const Sd_CnseEveGrCfgTyp_tst* Sd_CnseEveGrConfigPtr_pcao;
extern Sd_SrvrSrvInstAdmTyp_tst Sd_SrvrSrvAdminTable_ast[SD_NUM_SRVR_SRV];
extern Sd_EveHdlrAdmTyp_tst Sd_EveHdlrAdminTable_ast[SD_NUM_EVE_HDLR];
extern Sd_ClntSrvInstAdmTyp_tst Sd_ClntSrvAdminTable_ast[SD_NUM_CLNT_SRV];
extern Sd_CnseEveGrAdmTyp_tst Sd_CnseEveGrAdminTable_ast[SD_NUM_CNSE_EVE_GR];
extern Sd_UnCfgdEntryTypAdr_tst Sd_UnCfgdEntryTypAdr_ast[SD_NUM_UNCFGD_ENTRIES];

// Core (socket slots).
void Sd_SoConStMac(uint32 IdxSockInfo_u32, SoAd_SoConModeType Mode_en, Sd_SoConMode_ten SockState_en);
void Sd_SockOpen(SoAd_SoConIdType SoConId_uo);
void Sd_SockClose(SoAd_SoConIdType SoConId_uo);
uint32 Sd_SockSlotOf(SoAd_SoConIdType SoConId_uo);  // nrMaxSockNr_u32: none
void Sd_ReportDet(uint8 ApiId, uint8 ErrorId);

// Server side.
void Sd_ServerInit(uint32 IdxInstance_u32);
void Sd_ServerMainFunction(void);
void Sd_SrvrSrvComPhaseStart(uint16 IdxSrvr_u16, boolean* SrvrTmrflag_b);
void Sd_SrvrSrvComPhaseStop(uint16 IdxSrvr_u16);
void Sd_SrvrDataFanOutCtrlDisable(uint16 IdxSrvrEveHdlr_u16, uint8 IdxEveHdlEntry_u8);
void Sd_SrvrAddrChg(uint32 IdxInstance_u32, TcpIp_IpAddrStateType State_en);

// Client side.
void Sd_ClientInit(uint32 IdxInstance_u32);
void Sd_ClientMainFunction(void);
void Sd_ClntServStRst(uint32 IdxSockInfo_u32);
void Sd_ClntAddrChg(uint32 IdxInstance_u32, TcpIp_IpAddrStateType State_en);

// Message builder and receive path.
void Sd_MsgBuilderInitFunction(void);
void Sd_MsgBuilderMainFunction(void);
void Sd_RxInitFunction(void);
}

// Shared small helpers.
void Sd_EntryIdle(Sd_EntryTypAdr_tst* Entry_pst);
boolean Sd_SameAddr(const TcpIp_SockAddrInetType* a, const TcpIp_SockAddrInetType* b);
boolean Sd_SameEndpoint(const Sd_Ipv4EndpointOptionType_tst* a, const Sd_Ipv4EndpointOptionType_tst* b);
uint32 Sd_InstanceOfServer(uint16 IdxSrvr_u16);
