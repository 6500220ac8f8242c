// Shared types: widths that records and tables depend on, the values other
// modules and tools exchange, and the field order that positional
// initialisers in the configuration tables rely on.
#include <gtest/gtest.h>

#include <cstddef>

#include "BswM_Types.h"
#include "Can_GeneralTypes.h"
#include "ComM_Types.h"
#include "ComStack_Types.h"
#include "Com_Types.h"
#include "Dcm_Types.h"
#include "Dem_Types.h"
#include "EcuM_Types.h"
#include "Eth_GeneralTypes.h"
#include "Fls_Types.h"
#include "Fr_GeneralTypes.h"
#include "Lin_GeneralTypes.h"
#include "MemIf_Types.h"
#include "NmStack_Types.h"
#include "NvM_Types.h"
#include "Os_Types.h"
#include "Rte_Types.h"
#include "Sd_Types.h"
#include "SoAd_Types.h"
#include "StbM_Types.h"
#include "TcpIp_GeneralTypes.h"

// Checks the shared type headers mostly while compiling: WIDTH and VALUE expand to static_assert,
// so a changed size or constant stops the build with a message naming it. The two run-time tests
// then cover what needs values: how CAN identifier flags combine with the identifier, and which
// field each position of a braced initialiser reaches. There is no shared state and no order
// between the checks. Both macros bring their own semicolon, which is why several uses can stand
// on one line without separators.
#define WIDTH(type, bytes) static_assert(sizeof(type) == (bytes), #type " has the wrong width");
// clang-format off
WIDTH(Std_ReturnType, 1) WIDTH(PduIdType, 2) WIDTH(PduLengthType, 2) WIDTH(NetworkHandleType, 1)
WIDTH(ComM_ModeType, 1) WIDTH(ComM_UserHandleType, 1)
WIDTH(Nm_StateType, 1) WIDTH(Nm_ModeType, 1) WIDTH(Nm_ReturnType, 1)
WIDTH(EcuM_WakeupSourceType, 4) WIDTH(EcuM_ShutdownTargetType, 1) WIDTH(EcuM_ShutdownModeType, 2)
WIDTH(EcuM_ShutdownCauseType, 1) WIDTH(EcuM_BootTargetType, 1)
WIDTH(BswM_UserType, 2) WIDTH(BswM_ModeType, 2)
WIDTH(Can_IdType, 4) WIDTH(Can_HwHandleType, 2)
WIDTH(Lin_FramePidType, 1) WIDTH(Lin_FrameDlType, 1) WIDTH(LinIf_SchHandleType, 1)
WIDTH(Eth_FrameType, 2) WIDTH(Eth_DataType, 1)
WIDTH(Fls_AddressType, 4) WIDTH(Fls_LengthType, 4)
WIDTH(NvM_BlockIdType, 2) WIDTH(NvM_RequestResultType, 1)
WIDTH(Dem_EventIdType, 2) WIDTH(Dem_EventStatusType, 1) WIDTH(Dem_UdsStatusByteType, 1)
WIDTH(Dem_DtcIdType, 2) WIDTH(Dem_DtcCodeType, 4) WIDTH(Dem_DTCOriginType, 1) WIDTH(Dem_DebugDataType, 1)
WIDTH(Dcm_NegativeResponseCodeType, 1) WIDTH(Dcm_OpStatusType, 1) WIDTH(Dcm_CommunicationModeType, 1)
WIDTH(StbM_SynchronizedTimeBaseType, 2) WIDTH(StbM_TimeBaseStatusType, 1) WIDTH(StbM_TimeStampRawType, 4)
WIDTH(StbM_UserDataType, 4)
WIDTH(TcpIp_DomainType, 4) WIDTH(TcpIp_SocketIdType, 2) WIDTH(TcpIp_LocalAddrIdType, 1)
WIDTH(SoAd_SoConIdType, 1)
WIDTH(Com_SignalIdType, 2) WIDTH(Com_SignalGroupIdType, 2) WIDTH(Com_IpduGroupIdType, 2) WIDTH(Com_IpduGroupVector, 10)
WIDTH(Rte_TransformerError, 2)
WIDTH(StatusType, 1) WIDTH(TickType, 4) WIDTH(AppModeType, 1) WIDTH(Os_StopwatchTickType, 4)
WIDTH(TaskType, sizeof(void*))

// Values that other modules, tools or stored data rely on, chiefly where
// this system departs from the usual numbering.
#define VALUE(name, v) static_assert((name) == (v), #name " has the wrong value");
VALUE(COMM_SILENT_COMMUNICATION, 1) VALUE(COMM_FULL_COMMUNICATION, 2) VALUE(PNC_NO_COMMUNICATION, 3)
VALUE(NM_STATE_UNINIT, 0) VALUE(NM_STATE_REPEAT_MESSAGE, 5) VALUE(NM_STATE_SYNCHRONIZE, 6) VALUE(NM_STATE_OFFLINE, 7)
VALUE(NM_MODE_BUS_SLEEP, 0) VALUE(NM_MODE_NETWORK, 3) VALUE(NM_E_NOT_EXECUTED, 2)
VALUE(ECUM_STATE_STARTUP, 0x10) VALUE(ECUM_STATE_APP_RUN, 0x32) VALUE(ECUM_STATE_APP_POST_RUN, 0x33)
VALUE(ECUM_STATE_SHUTDOWN, 0x40) VALUE(ECUM_RUNSTATUS_RELEASED, 2) VALUE(ECUM_WKSTATUS_EXPIRED, 3)
VALUE(ECUM_SHUTDOWN_TARGET_RESET, 1) VALUE(ECUM_SHUTDOWN_TARGET_OFF, 2)
VALUE(CANSM_BSWM_CHANGE_BAUDRATE, 4) VALUE(ETHSM_STATE_ONLINE, 3) VALUE(ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_DOWN, 9)
VALUE(FRSM_BSWM_STARTUP_ECU_PASSIVE, 5) VALUE(FRSM_BSWM_DEFAULT_MODE, 14) VALUE(LINSM_FULL_COM, 1) VALUE(LINSM_NO_COM, 2)
VALUE(CAN_BUSY, 2) VALUE(CAN_T_WAKEUP, 3)
VALUE(CANIF_CS_STOPPED, 1) VALUE(CANIF_CS_STARTED, 2) VALUE(CANIF_CS_SLEEP, 3)
VALUE(CANIF_SET_TX_OFFLINE_ACTIVE, 6) VALUE(CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE, 5)
VALUE(CANTRCV_TRCVMODE_SLEEP, 1) VALUE(CANTRCV_TRCVMODE_STANDBY, 2) VALUE(CANTRCV_WU_BY_PIN, 6)
VALUE(LIN_CLASSIC_CS, 1) VALUE(LIN_SLAVE_TO_SLAVE, 2) VALUE(LIN_RX_OK, 5) VALUE(LIN_CH_SLEEP, 10)
VALUE(LINTP_DIAG_RESPONSE, 2) VALUE(LINTRCV_TRCV_MODE_SLEEP, 2) VALUE(LINIF_TRCV_WU_POWER_ON, 6)
VALUE(FR_CHANNEL_AB, 2) VALUE(FR_POCSTATE_READY, 5) VALUE(FR_POCSTATE_UNDEFINED, 8) VALUE(FR_POC_NOT_IN_STARTUP, 11)
VALUE(FRIF_STATE_ONLINE, 1) VALUE(FRIF_STATE_OFFLINE, 2) VALUE(FRTRCV_TRCVMODE_NORMAL, 1)
VALUE(FRTRCV_TRCVMODE_RECEIVEONLY, 4) VALUE(FRTRCV_WU_INTERNALLY, 16)
VALUE(ETH_MODE_ACTIVE, 1) VALUE(ETH_STATE_ACTIVE, 2) VALUE(ETH_RECEIVED_FRAMES_LOST, 3) VALUE(ETH_REMOVE_FROM_FILTER, 1)
VALUE(ETHTRCV_LINK_STATE_ACTIVE, 1)
VALUE(MEMIF_BUSY_INTERNAL, 3) VALUE(MEMIF_BLOCK_INVALID, 5) VALUE(MEMIF_MODE_FAST, 1)
VALUE(NVM_REQ_PENDING, 2) VALUE(NVM_REQ_NV_INVALIDATED, 5) VALUE(NVM_REQ_CANCELED, 6) VALUE(NVM_REQ_RESTORED_FROM_ROM, 8)
VALUE(DEM_EVENT_STATUS_PREFAILED, 3) VALUE(DEM_DTC_ORIGIN_SECONDARY_MEMORY, 4) VALUE(DEM_CLEAR_MEMORY_ERROR, 6)
VALUE(DEM_UDS_STATUS_TNCSLC | DEM_UDS_STATUS_TNCTOC, 0x50) VALUE(DEM_UDS_STATUS_WIR, 0x80)
VALUE(DCM_E_PENDING, 0x0A) VALUE(DCM_E_FORCE_RCRRP, 0x0C) VALUE(DCM_FORCE_RCRRP_OK, 3) VALUE(DCM_ENABLE_RX_TX_NORM_NM, 8)
VALUE(DCM_DISABLE_RX_TX_NORM_NM, 11)
VALUE(TCPIP_AF_INET, 2) VALUE(TCPIP_E_ARP_CACHE_MISS, 2) VALUE(TCPIP_STATE_ONLINE, 1) VALUE(TCPIP_STATE_SHUTDOWN, 5)
VALUE(TCPIP_IPADDR_STATE_UNASSIGNED, 3) VALUE(TCPIP_IPADDR_ASSIGNMENT_INVALID, 0) VALUE(TCPIP_IPPROTO_UDP, 17)
VALUE(TCPIP_TCP_RESET, 1) VALUE(TCPIP_UDP_CLOSED, 4) VALUE(TCPIP_PARAMID_VENDOR_SPECIFIC, 128)
VALUE(SOAD_SOCON_RECONNECT, 1) VALUE(SOAD_SOCON_ONLINE, 2)
VALUE(SD_SERVER_SERVICE_AVAILABLE, 1) VALUE(SD_CLIENT_SERVICE_REQUESTED, 1) VALUE(SD_EVENT_HANDLER_RELEASED, 0)
VALUE(COM_INIT, 1) VALUE(COM_SERVICE_NOT_AVAILABLE, 0x80) VALUE(COM_BUSY, 0x81)
VALUE(RTE_E_MAX_AGE_EXCEEDED | RTE_E_INVALID, 65) VALUE(RTE_E_COM_STOPPED, 128) VALUE(RTE_E_LIMIT, 130)
VALUE(RTE_E_NO_DATA, 131) VALUE(RTE_E_UNCONNECTED, 134)
VALUE(RTE_TRANSFORMER_SERIALIZER, 1) VALUE(RTE_TRANSFORMER_SAFETY, 2)
VALUE(E_OK, 0) VALUE(E_OS_LIMIT, 4) VALUE(E_OS_NOFUNC, 5) VALUE(E_OS_STATE, 7)
VALUE(TP_BFS, 3)
// clang-format on

// A generic socket address and an IPv4 one share their leading domain field,
// so a TcpIp_SockAddrType* may be read as a TcpIp_SockAddrInetType*.
static_assert(offsetof(TcpIp_SockAddrInetType, domain) == offsetof(TcpIp_SockAddrType, domain));

// The flags travel in the same 32-bit word as the identifier, so they must overlap neither each
// other nor the 29 identifier bits; otherwise masking could not recover the identifier.
TEST(SharedTypes, CanIdentifierFlagsAndIdentifierBitsAreDisjoint) {
  // The literal is unsigned because bit 31 does not fit a signed 32-bit int.
  EXPECT_EQ(CAN_ID_EXTENDED_FLAG, 1u << 31);
  EXPECT_EQ(CAN_ID_FD_FLAG, 1u << 30);
  // Twenty-nine one bits, 0x1FFFFFFF, the width of an extended CAN identifier.
  EXPECT_EQ(CAN_ID_MASK, (1u << 29) - 1u);
  EXPECT_EQ(CAN_ID_EXTENDED_FLAG & CAN_ID_FD_FLAG, 0u);
  // Tests both flags against the mask at once; a nonzero result would mean that setting a flag
  // alters the identifier.
  EXPECT_EQ((CAN_ID_EXTENDED_FLAG | CAN_ID_FD_FLAG) & CAN_ID_MASK, 0u);

  // The identifier uses bit 28, the highest the mask covers. With both flags set the word is
  // 0xD8DAF110, and masking must give back 0x18DAF110, so a mask one bit too narrow would show.
  const Can_IdType id = 0x18DAF110u | CAN_ID_EXTENDED_FLAG | CAN_ID_FD_FLAG;
  EXPECT_EQ(id & CAN_ID_MASK, 0x18DAF110u);
}

// Configuration tables and callers fill these records positionally in the
// documented field order.
TEST(SharedTypes, RecordsTakeTheirFieldsInDocumentedOrder) {
  // Only its address matters: the CAN and LIN records must hold this very pointer, and the
  // contents are not compared.
  uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

  // The handle 7 and the length 8 differ on purpose, as two integer fields that changed places
  // would still compile and only the values can tell.
  const Can_PduType can = {data, 0x123u | CAN_ID_EXTENDED_FLAG, 7u, 8u};
  EXPECT_EQ(can.sdu, data);
  // 0x123 with bit 31 set, so the field keeps the flag together with the identifier.
  EXPECT_EQ(can.id, 0x80000123u);
  EXPECT_EQ(can.swPduHandle, 7u);
  EXPECT_EQ(can.length, 8u);

  // The last two values, 0x3C and 8, are both plain numbers for one-byte fields, so an exchange of
  // Pid and Dl would show only in the comparisons below.
  const Lin_PduType lin = {data, LIN_CLASSIC_CS, LIN_MASTER_RESPONSE, 0x3Cu, 8u};
  EXPECT_EQ(lin.SduPtr, data);
  EXPECT_EQ(lin.Cs, LIN_CLASSIC_CS);
  EXPECT_EQ(lin.Drc, LIN_MASTER_RESPONSE);
  EXPECT_EQ(lin.Pid, 0x3Cu);
  EXPECT_EQ(lin.Dl, 8u);

  // Of the four Boolean flags in a row only the last is TRUE, so ColdstartNoise must be the fourth
  // of them; moved to any of the three places before it, it would read FALSE.
  const Fr_POCStatusType poc = {FR_POCSTATE_CONFIG,  FALSE, FALSE, FALSE, TRUE, FR_SLOTMODE_ALL, FR_ERRORMODE_ACTIVE,
                                FR_WAKEUP_UNDEFINED, FR_STARTUP_UNDEFINED};
  EXPECT_EQ(poc.State, FR_POCSTATE_CONFIG);
  EXPECT_EQ(poc.Freeze, FALSE);
  EXPECT_EQ(poc.ColdstartNoise, TRUE);
  EXPECT_EQ(poc.SlotMode, FR_SLOTMODE_ALL);
  // The last initialiser is checked as well as the first, so a field added or removed in between
  // shifts it and is noticed.
  EXPECT_EQ(poc.StartupState, FR_STARTUP_UNDEFINED);

  // The address is an array and takes its own braces. The port uses all 16 bits, so a narrower
  // field could not hold it.
  const TcpIp_SockAddrInetType any = {TCPIP_AF_INET, {0u}, 0xFFFFu};
  EXPECT_EQ(any.domain, TCPIP_AF_INET);
  EXPECT_EQ(any.addr[0], 0u);
  EXPECT_EQ(any.port, 0xFFFFu);

  // Each number is distinct and near a limit: 999999999 is the largest nanosecond count below a
  // full second, and 0xFFFFFFFF fills 32 bits. A swap of seconds and nanoseconds, or a narrower
  // field, would change what is read back.
  const StbM_TimeStampType ts = {0x08u, 999999999u, 0xFFFFFFFFu, 0x0001u};
  EXPECT_EQ(ts.timeBaseStatus, 0x08u);
  EXPECT_EQ(ts.nanoseconds, 999999999u);
  EXPECT_EQ(ts.seconds, 0xFFFFFFFFu);
  EXPECT_EQ(ts.secondsHi, 0x0001u);

  // The length comes first and the user bytes follow. Reading the first and the last field back
  // fixes both ends of the four-byte record.
  const StbM_UserDataType user = {3u, 0xA1u, 0xA2u, 0xA3u};
  EXPECT_EQ(user.userDataLength, 3u);
  EXPECT_EQ(user.userByte2, 0xA3u);

  // Code first, class second. Both are one byte wide, so a swap would compile silently; 0x07
  // differs from the safety class, which is 2, and that makes it visible.
  const Rte_TransformerError err = {0x07u, RTE_TRANSFORMER_SAFETY};
  EXPECT_EQ(err.errorCode, 0x07u);
  EXPECT_EQ(err.transformerClass, RTE_TRANSFORMER_SAFETY);
}
