// The measurement and calibration slave's run-time state and internal
// names, shared by its source files and its unit tests.
#pragma once

#include "Det.h"
#include "Os.h"
#include "SoAd.h"
#include "TcpIp_GeneralTypes.h"
#include "Xcp.h"
#include "Xcp_Cfg.h"
#include "Xcp_Types.h"

#define XCP_MODULE_ID 212u
#define XCP_INSTANCE_ID 0u

// Service ids.
#define XCP_SID_TL_CONFIRMATION 0x02u
#define XCP_SID_TL_RECEPTION 0x03u
#define XCP_SID_RECEIVE 0x50u
#define XCP_SID_TRANSMIT 0x51u
#define XCP_SID_DAQRAM 0x57u

// Development error ids.
#define XCP_E_NOT_INITIALIZED 0x02u
#define XCP_E_INVALID_PDUID 0x03u
#define XCP_E_NULL_POINTER 0x12u
#define XCP_E_INVALID_TLID 0x40u
#define XCP_E_TL_NOT_CONNECTED 0x41u
#define XCP_E_NO_FREE_PL 0x50u
#define XCP_E_DISABLED 0x52u
#define XCP_E_NOT_CONNECT 0x53u
#define XCP_E_ZERO_LENGTH 0x60u
#define XCP_E_TOO_LONG 0x61u
#define XCP_E_TCP_LENGTH 0x62u
#define XCP_E_NOT_A_COMMAND 0x80u
#define XCP_E_DAQRAM_RELEASE 0x91u
#define XCP_E_DAQRAM_NULL 0x92u
#define XCP_E_TX_BUSY 0xA0u

typedef enum {
  XCP_ERR_CMD_SYNCH = 0x00,
  XCP_ERR_CMD_BUSY = 0x10,
  XCP_ERR_DAQ_ACTIVE = 0x11,
  XCP_ERR_PGM_ACTIVE = 0x12,
  XCP_ERR_CMD_UNKNOWN = 0x20,
  XCP_ERR_CMD_SYNTAX = 0x21,
  XCP_ERR_OUT_OF_RANGE = 0x22,
  XCP_ERR_WRITE_PROTECTED = 0x23,
  XCP_ERR_ACCESS_DENIED = 0x24,
  XCP_ERR_ACCESS_LOCKED = 0x25,
  XCP_ERR_PAGE_NOT_VALID = 0x26,
  XCP_ERR_MODE_NOT_VALID = 0x27,
  XCP_ERR_SEGMENT_NOT_VALID = 0x28,
  XCP_ERR_SEQUENCE = 0x29,
  XCP_ERR_DAQ_CONFIG = 0x2A,
  XCP_ERR_MEMORY_OVERFLOW = 0x30,
  XCP_ERR_GENERIC = 0x31,
  XCP_ERR_VERIFY = 0x32,
  XCP_ERR_RES_TEMP_NOT_ACCESS = 0x33,
  XCP_ERR_SUBCMD_UNKNOWN = 0x34,
  XCP_NO_ACCESS_HIDE = 0xFD,
  XCP_NO_RESPONSE = 0xFE,
  XCP_NO_ERROR = 0xFF
} Xcp_ErrorCode;

typedef enum { XCP_BG_IDLE = 0, XCP_BG_CHKSUM = 1, XCP_BG_MEM_WRITE = 2, XCP_BG_CANCEL_REQ = 3 } Xcp_BgActivity_t;

typedef enum {
  XCP_DAQ_STATE_NO_DAQ = 0,
  XCP_DAQ_STATE_FREE_DAQ = 1,
  XCP_DAQ_STATE_ALLOC_DAQ = 2,
  XCP_DAQ_STATE_ALLOC_ODT = 3,
  XCP_DAQ_STATE_ALLOC_ODT_ENTRY = 4,
  XCP_DAQ_STATE_WRITE_DAQ = 5,
  XCP_DAQ_STATE_PREPARE_START = 6,
  XCP_DAQ_STATE_SHIFTING = 7,
  XCP_DAQ_STATE_READY_TO_RUN = 8,
  XCP_DAQ_STATE_RUNNING = 9
} Xcp_DaqState_t;

// A 32-bit memory address as tools exchange it (the executable is linked
// position dependent, so static data lies below 2 GiB).
typedef uint32 Xcp_AdrType;

#define XCP_CTO_MAX 50u
#define XCP_TX_PENDING_TICKS 5u
// A session whose master sent nothing for 30 s (main-function calls of 10 ms)
// ends, unless DAQ lists run; a session that runs them may then be taken over.
#define XCP_SILENT_CALLS 3000u
#define XCP_TL_NONE 0xFFu
#define XCP_DAQLIST_NONE 0xFFFFu

// DAQ list mode bits and flags.
#define XCP_DAQLIST_MODE_SELECTED 0x01u
#define XCP_DAQLIST_MODE_STIM 0x02u
#define XCP_DAQLIST_MODE_TIMESTAMP 0x10u
#define XCP_DAQLIST_MODE_PIDOFF 0x20u
#define XCP_DAQLIST_MODE_RUNNING 0x40u
#define XCP_DAQLIST_FLAG_MODE_SET 0x01u
#define XCP_DAQLIST_FLAG_FINALIZED 0x02u
#define XCP_DAQLIST_FLAG_PROTECTED 0x10u

typedef struct {
  Xcp_State_t XcpState_en;
  boolean DisconnectRequest_b;
  uint8 ConnectedTlId_u8;
  uint8 ResourceProtStatus_u8;
  Xcp_AdrType Mta;
  uint16 MaxDto_u16;
  uint16 MaxDto4Aligned_u16;
  uint8 MaxCto_u8;
  Xcp_IdField_t IdFieldType_en;
  // Main-function calls since the bound transport layer last handed over a
  // packet, up to XCP_SILENT_CALLS.
  uint16 SilentCalls_u16;
  // A transport layer that a takeover left to release once it agrees
  // (XCP_TL_NONE: none).
  uint8 ReleaseTlId_u8;
} Xcp_Session_t;

// The records below live in the DAQ memory; their sizes are part of its
// layout (24 and 6 bytes), so the queue is kept as an offset into the
// memory rather than a pointer.
typedef struct {
  uint16 WritePos_u16;
  uint16 ReadPos_u16;
  uint16 ReadPos_OdtNum_u16;
  uint16 QueSize_u16;
} Xcp_Que_t;

typedef struct {
  uint32 DaqListQue_u32;  // offset of its queue in the DAQ memory
  Xcp_Que_t DaqListQuePos;
  uint16 OdtFirst_u16;
  uint8 OdtCnt_u8;
  uint8 Reserved_u8;
  uint16 EventChannelNum_u16;
  Xcp_PduIdType XcpTxPduId;
  uint8 Prescaler_u8;
  uint8 CycleCnt_u8;
  uint8 Mode_u8;
  uint8 Priority_u8;
  uint8 Flags_u8;
} Xcp_DaqList_t;
static_assert(sizeof(Xcp_DaqList_t) == 24u, "DAQ list record size is part of the DAQ memory layout");

typedef struct {
  uint16 OdtEntryFirst_u16;
  uint8 OdtEntryCnt_u8;
  uint8 CopyRoutine_u8;
  uint16 Length_u16;
} Xcp_Odt_t;
static_assert(sizeof(Xcp_Odt_t) == 6u, "ODT record size is part of the DAQ memory layout");

typedef struct {
  uint16 OdtEntryPos_u16;
  uint16 OdtEntryMax_u16;
  uint16 DaqListNum_u16;
  uint16 AbsOdtNum_u16;
} Xcp_SelectedOdtEntry_t;

typedef struct {
  Xcp_DaqList_t* DaqList_p;
  Xcp_Odt_t* Odt_p;
  uint32* OdtEntryAdr_p;
  uint8* OdtEntrySize_p;
  uint16* PriorityList_p;
  uint8* DaqQue_p;
  uint16 DaqListCnt_u16;
  uint16 OdtCnt_u16;
  uint16 OdtEntryCnt_u16;
  Xcp_SelectedOdtEntry_t SelectedOdtEntry;
  uint8* DaqRamPtr_pu8;
  uint32 DaqRamSize_u32;
  uint16 DaqListSendingCnt_u16;
  uint16 DaqListSending_u16;
  Xcp_DaqState_t DaqState_en;
} Xcp_DaqConfig_t;

typedef struct {
  Xcp_Session_t Session;
  Xcp_DaqConfig_t DaqConfig;
} Xcp_NoInit_t;

typedef struct {
  uint8 Buffer_au8[XCP_CTO_MAX];
  uint32 Length_u32;
} Xcp_CtoMax_t;

typedef struct {
  uint8 Buffer_au8[8];
  uint32 Length_u32;
} Xcp_Cto8_t;

typedef struct {
  boolean UploadRunning_b;
  uint8 RemainingSize_u8;
  uint8 ReceivedSize_u8;
  uint8 DownloadBuffer_au8[255];
} Xcp_Mem_t;

typedef struct {
  uint16 Xcp_Debug_TransmitOkCtr;
  uint16 Xcp_Debug_TransmitNotOkCtr;
  uint16 Xcp_Debug_SendResTxConfCtr;
  uint16 Xcp_Debug_SendResCtr;
  uint16 Xcp_Debug_SendEvTxConfCtr;
  uint16 Xcp_Debug_SendEvCtr;
  uint16 Xcp_Debug_SendDaqTxConfCtr;
  uint16 Xcp_Debug_SendDaqCtr;
  uint16 Xcp_Debug_TxConfCtr;
} Xcp_Debug_t;

typedef struct {
  uint8 Wait4TxConfCtr_u8;
  boolean TxPending_b;
  Xcp_BgActivity_t BgActivityState;
  Xcp_CtoMax_t ResBuffer;
  Xcp_Cto8_t EvBuffer;
  Xcp_Mem_t Mem;
  Xcp_Debug_t Debug;
} Xcp_Cleared_t;

typedef struct {
  uint32 DaqRamFreeSize_u32;
  boolean PLConnected_ab[XCP_NUM_PL];
} Xcp_DaqRamSection_t;

typedef struct {
  Xcp_DaqRamSection_t DaqRamSections[XCP_NUM_DAQRAM_SECTIONS];
  boolean DaqTransmissionStopped_b;
  uint8 Tl2PlRef_au8[XCP_NUM_TL];
  uint8 EnabledResources_u8;
  uint8 InitStatus_u8;
} Xcp_GlobalNoInit_t;

// Ethernet transport RAM, one element per channel.
typedef struct {
  PduInfoType Xcp_EthDataPacket;  // the PDU being filled
  PduInfoType TxPacketPtr;        // the packet handed over and not yet packed (length 0: none)
  uint8 Xcp_DataBuffer_pu8[XCP_ETH_PDU_MAX];
  uint8 TxPacketCopy_au8[204];  // the waiting packet's bytes, owned here
} Xcp_TransportLayerEthData_t;

#define XCP_TCP_RX_MAX 204u
typedef struct {
  uint32 Xcp_RxBuffer_au32[204];
  PduLengthType Xcp_PacketLength;
  PduLengthType Xcp_CurrentLength;
} Xcp_TcpEthRxData_t;

typedef struct {
  SoAd_SoConIdType SoConId;
  TcpIp_SockAddrInetType RemoteIpAddr;
} Xcp_SoConInfo_t;

typedef void (*Xcp_CmdHandler_t)(const PduInfoType* XcpPacket, uint8 protLayerId);
typedef struct {
  Xcp_CmdHandler_t Command_pfct;
  uint8 ResourceMask_u8;
  uint8 CmdMinLength_u8;
} Xcp_CmdTable_t;

extern "C" {
extern Xcp_NoInit_t Xcp_NoInit[XCP_NUM_PL];
extern Xcp_Cleared_t Xcp_Cleared[XCP_NUM_PL];
extern Xcp_GlobalNoInit_t Xcp_GlobalNoInit;
extern uint32 XcpAppl_Timestamp_u32;
extern const Xcp_CmdTable_t Xcp_CmdActiveTable_as[64];
extern Xcp_TransportLayerEthData_t Xcp_TransportLayerEthData[XCP_ETH_NUM_CHANNELS];
extern Xcp_TcpEthRxData_t Xcp_TcpEthRxData[XCP_ETH_NUM_CHANNELS];
extern uint16 Xcp_EthCtr_u16[XCP_ETH_NUM_CHANNELS];
extern Xcp_SoConInfo_t Xcp_SoConData[XCP_ETH_NUM_CHANNELS];
extern const TcpIp_SockAddrInetType Xcp_WildcardAddr;
}

// Exclusive areas: each suspends and resumes all interrupts.
#define XCP_EXCLUSIVE_AREA(name)                                     \
  inline void SchM_Enter_Xcp_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_Xcp_##name(void) { Os_ResumeAllInterrupts(); }
XCP_EXCLUSIVE_AREA(SendingLong)
XCP_EXCLUSIVE_AREA(SendingShort)
XCP_EXCLUSIVE_AREA(DaqRam)
XCP_EXCLUSIVE_AREA(DownloadNoNest)
XCP_EXCLUSIVE_AREA(BufferAccessActiveNoNest)
#undef XCP_EXCLUSIVE_AREA

inline void Xcp_DetReport(uint8 sid, uint8 err) { (void)Det_ReportError(XCP_MODULE_ID, XCP_INSTANCE_ID, sid, err); }
inline const Xcp_PL_TL_Cfg_t& Xcp_TlCfg(uint8 protLayerId) {
  return Xcp_PlCfgConst.TlCfg[Xcp_NoInit[protLayerId].Session.ConnectedTlId_u8];
}

// Transmit path.
void Xcp_SendRes(uint8 protLayerId);
void Xcp_SendErrRes(Xcp_ErrorCode ErrorCode, uint8 protLayerId);
void Xcp_SendPosRes(uint8 protLayerId);
void Xcp_SendEv(const Xcp_Cto8_t* XcpPacketCtoPtr, uint8 protLayerId);
void Xcp_SendEv_Code(uint8 EventCode_u8, uint8 protLayerId);
Std_ReturnType Xcp_Transmit(const PduInfoType* XcpPacketPtr, uint8 protLayerId, Xcp_PduIdType XcpTxPduId);

// Memory access.
Xcp_ErrorCode Xcp_MemRead(uint8* AddrPtrDst, uint8 Length, uint8 protLayerId);
Xcp_ErrorCode Xcp_MemWrite(const uint8* AddrPtrSrc, uint8 Length, uint8 protLayerId);
Xcp_ErrorCode Xcp_MemReadProtectionCheck(Xcp_AdrType Address, uint32 Length, uint8 protLayerId);
Xcp_ErrorCode Xcp_MemWriteProtectionCheck(Xcp_AdrType Address, uint32 Length, uint8 protLayerId);
void Xcp_InitUpload(uint8 protLayerId);
void Xcp_InitDownload(uint8 protLayerId);
void Xcp_BlockUpload(uint8 protLayerId);
void Xcp_DownloadRes(Xcp_ErrorCode Error, uint8 protLayerId);
void Xcp_Background_Tasks(uint8 protLayerId);
// The static data that tools may reach by address.
Xcp_AdrType Xcp_MemWindowStart(void);
Xcp_AdrType Xcp_MemWindowEnd(void);

// Ethernet transport: the master on this transport layer went silent, so
// its release closes a TCP connection (reopened for any master) instead of
// keeping it. Nothing for CAN and UDP.
void Xcp_EthCloseOnRelease(uint8 XcpTransportLayerId);
// Ethernet transport, from every main-function call: closes a TCP connection
// that has held no session for the silence time-out.
void Xcp_EthMainFunctionNoSession(void);
// The connection that carried the session on this transport layer has
// ended: the session ends as on DISCONNECT, released at once (nothing is
// left to send on it). Nothing when another transport layer holds it.
void Xcp_EndSessionOfTl(uint8 XcpTransportLayerId);

// Data acquisition.
void Xcp_InitDaqConfig(uint8 protLayerId);
void Xcp_DaqListStopAll(uint8 protLayerId);
void Xcp_QueClearAll(uint8 protLayerId);
Std_ReturnType Xcp_DaqQueFindNextOdtToSend(Xcp_DaqList_t** DaqListPtr, uint8 protLayerId);
void Xcp_SendDaqTxConf(Xcp_DaqList_t* DaqListPtr, uint8 protLayerId);
// Copies the entries [first, first + count) of the current DAQ configuration
// to dst, reading memory only as aligned 32-bit words; returns the bytes written.
uint32 Xcp_CopyOdtEntries_Safe(uint8* dst, uint16 first, uint16 count, uint32* cacheAdr, uint32* cacheVal,
                               uint8 protLayerId);

// Command handlers.
#define XCP_COMMANDS(X)                                                                              \
  X(Connect) X(Disconnect) X(GetStatus) X(Synch) X(SetMta) X(Upload) X(ShortUpload) X(TransportLayerCmd) \
  X(Download) X(DownloadNext) X(DownloadMax) X(ShortDownload) X(ClearDaqList) X(SetDaqPtr) X(WriteDaq)   \
  X(SetDaqListMode) X(GetDaqListMode) X(StartStopDaqList) X(StartStopSynch) X(GetDaqClock) X(ReadDaq)    \
  X(GetDaqProcessorInfo) X(GetDaqResolutionInfo) X(GetDaqEventInfo) X(FreeDaq) X(AllocDaq) X(AllocOdt)   \
  X(AllocOdtEntry) X(WriteDaqMultiple)
#define XCP_DECLARE_CMD(name) void Xcp_Cmd##name(const PduInfoType* XcpPacket, uint8 protLayerId);
XCP_COMMANDS(XCP_DECLARE_CMD)
#undef XCP_DECLARE_CMD
