// Diagnostics over IP: the run-time state and the helpers its parts share.
#pragma once

#include "Det.h"
#include "DoIP.h"
#include "DoIP_ConfigTypes.h"

// Room for the connections of a configuration; DoIP_Init refuses more.
#define DOIP_MAX_CONNECTIONS 8u
#define DOIP_MAX_UDP_CONNECTIONS 4u
#define DOIP_NUM_TCP_RECORDS 2u

#define DOIP_HEADER_LENGTH 8u
#define DOIP_PROTOCOL_VERSION 0x02u
#define DOIP_DEFAULT_VERSION 0xFFu
#define DOIP_LOGICAL_ADDRESS 0x0001u
#define DOIP_MAX_DATA_SIZE 4095u
#define DOIP_MAX_PAYLOAD_LENGTH 4096u
#define DOIP_VIN_LENGTH 17u
#define DOIP_EID_LENGTH 6u
#define DOIP_GID_LENGTH 6u

// Payload types.
#define DOIP_PT_GENERIC_NACK 0x0000u
#define DOIP_PT_VEHICLE_ID_REQ 0x0001u
#define DOIP_PT_VEHICLE_ID_REQ_EID 0x0002u
#define DOIP_PT_VEHICLE_ID_REQ_VIN 0x0003u
#define DOIP_PT_VEHICLE_ANNOUNCEMENT 0x0004u
#define DOIP_PT_ROUTING_ACTIVATION_REQ 0x0005u
#define DOIP_PT_ROUTING_ACTIVATION_RES 0x0006u
#define DOIP_PT_ALIVE_CHECK_REQ 0x0007u
#define DOIP_PT_ALIVE_CHECK_RES 0x0008u
#define DOIP_PT_ENTITY_STATUS_REQ 0x4001u
#define DOIP_PT_ENTITY_STATUS_RES 0x4002u
#define DOIP_PT_POWER_MODE_REQ 0x4003u
#define DOIP_PT_POWER_MODE_RES 0x4004u
#define DOIP_PT_DIAGNOSTIC_MESSAGE 0x8001u
#define DOIP_PT_DIAG_ACK 0x8002u
#define DOIP_PT_DIAG_NACK 0x8003u

// Generic negative acknowledge codes.
#define DOIP_NACK_INCORRECT_PATTERN 0x00u
#define DOIP_NACK_UNKNOWN_PAYLOAD_TYPE 0x01u
#define DOIP_NACK_MESSAGE_TOO_LARGE 0x02u
#define DOIP_NACK_OUT_OF_MEMORY 0x03u
#define DOIP_NACK_INVALID_PAYLOAD_LENGTH 0x04u

// Connection states.
typedef uint8 DoIP_ConnectionStateType;
#define DOIP_CONN_CLOSED 0u
#define DOIP_CONN_OPEN_REQUESTED 1u
#define DOIP_CONN_ACTIVE 2u
#define DOIP_CONN_CLOSE_PENDING 3u
#define DOIP_CONN_CLOSE_REQUESTED 4u

typedef struct {
  SoAd_SoConIdType soConId;
  DoIP_ConnectionStateType state;
} DoIP_Type_SocketConnection;

typedef uint8 DoIP_Type_GIDSyncState;
#define DOIP_GID_NONE 0u
#define DOIP_GID_TO_TRIGGER 1u
#define DOIP_GID_SYNCHRONISED 2u

// UDP message queue: slot 1 takes requests and carries the announcements,
// slot 0 only the out-of-memory negative acknowledge.
#define DOIP_UDP_BUFFER_LENGTH 41u
typedef uint8 DoIP_UDPQueueType;
#define DOIP_UDPQ_FREE 0u
#define DOIP_UDPQ_REQUEST 1u
#define DOIP_UDPQ_AT_TICK 2u
#define DOIP_UDPQ_READY 3u

typedef struct {
  uint8 buffer[DOIP_UDP_BUFFER_LENGTH];
  DoIP_UDPQueueType udpQueueState;
} DoIP_Type_UDPQueue;

typedef uint8 DoIP_UDPStateType;
#define DOIP_UDP_IDLE 0u
#define DOIP_UDP_ANNOUNCING 1u

typedef struct {
  uint32 timerVehicleAnnouncement;
  uint16 connIdx;
  DoIP_Type_UDPQueue DoIP_UDPQueue[2];
  boolean isAnnouncementMessageReady;
  DoIP_UDPStateType udpState;
} DoIP_Type_UDPConnection;

// TCP side. A record follows one TCP connection: its receive and transmit
// state machines, its routing activation, its alive check and its timers.
#define DOIP_TCP_BUFFER_LENGTH 21u
#define DOIP_RX_BUFFER_SIZE 4103u
#define DOIP_NO_INDEX 0xFFFFu
#define DOIP_INACTIVITY_TIMER 12000u
#define DOIP_ALIVE_CHECK_TIMER 100u

typedef uint8 DoIP_TCPStateType;
// Receive states.
#define DOIP_RX_IDLE 0u
#define DOIP_RX_RECEIVING 1u
#define DOIP_RX_DIAG_DATA 2u
#define DOIP_RX_RESPONSE_READY 3u
#define DOIP_RX_RESPONSE_SENDING 4u
// Transmit states.
#define DOIP_TX_IDLE 0u
#define DOIP_TX_RESERVED 5u
#define DOIP_TX_HANDED 6u
#define DOIP_TX_COPYING 7u
#define DOIP_TX_COPIED 8u

// Alive check states.
#define DOIP_AC_IDLE 0u
#define DOIP_AC_REQUESTED 1u
#define DOIP_AC_PREPARED 2u
#define DOIP_AC_HANDED 3u
#define DOIP_AC_WAITING 4u
#define DOIP_AC_RESPONSE 5u

typedef struct {
  uint32 aliveCheckTimer;
  uint8 aliveCheckBuffer[10];
  uint8 aliveCheckState;
} DoIP_Type_AliveCheck;

// Routing activation status bits.
#define DOIP_RA_AUTH_MASK 0x07u
#define DOIP_RA_AUTH_NONE 0x00u
#define DOIP_RA_AUTH_OK 0x01u
#define DOIP_RA_AUTH_PENDING 0x02u
#define DOIP_RA_AUTH_FAILED 0x04u
#define DOIP_RA_CONF_MASK 0x38u
#define DOIP_RA_CONF_NONE 0x00u
#define DOIP_RA_CONF_OK 0x08u
#define DOIP_RA_CONF_PENDING 0x10u
#define DOIP_RA_CONF_REJECTED 0x20u
#define DOIP_RA_ACTIVE 0x40u
#define DOIP_RA_REGISTERED 0x80u
// Routing activation states.
#define DOIP_RA_IDLE 0u
#define DOIP_RA_REQUEST 1u
#define DOIP_RA_WAIT_ALIVE_CHECK 2u
#define DOIP_RA_RESPONSE_READY 3u
#define DOIP_RA_RESPONSE_SENDING 4u
#define DOIP_RA_POLLING 5u

typedef struct {
  uint16 routingActivationRequestSA;
  uint16 routingActivationSA;
  uint8 routingActivationBuffer[DOIP_TCP_BUFFER_LENGTH];
  uint8 routingActivationType;
  uint8 routingActivationStatus;
  uint8 routingActivationOemBufferReq[4];
  uint8 routingActivationOemBufferResp[4];
  uint8 routingActivationState;
} DoIP_Type_RoutingActivation;

typedef struct {
  uint32 lastKnownBufferSize;  // RX: the router's last offered size; TX: bytes copied
  uint32 payloadLength;
  uint16 payloadType;
  uint16 channelIndex;
  DoIP_TCPStateType state;
} DoIP_Type_TCPConnectionStatemachine;

typedef struct {
  uint32 timerInactivity;
  uint32 payloadCounter;
  uint16 connIdx;  // 0xFFFF: free
  DoIP_Type_AliveCheck aliveCheck;
  DoIP_Type_RoutingActivation routingActivation;
  DoIP_Type_TCPConnectionStatemachine TX;
  DoIP_Type_TCPConnectionStatemachine RX;
  uint8 buffer[DOIP_TCP_BUFFER_LENGTH];
  // The stream: bytes of the current message gathered in buffer (header,
  // then address bytes or a short payload), and payload bytes still to be
  // skipped after a refused message (0xFFFFFFFF: everything until the close).
  uint8 rxFill;
  uint32 rxSkip;
} DoIP_Type_TCPConnection;

// Diagnostic channels: the response header and its transmit state.
#define DOIP_MAX_CHANNELS 8u
#define DOIP_CH_FREE 0u
#define DOIP_CH_RESERVED 1u
#define DOIP_CH_READY 2u
#define DOIP_CH_SENDING 3u
typedef struct {
  uint8 txBuffer[12];
  uint8 txState;
} DoIP_Type_Channel;

#define DOIP_ANNOUNCEMENT_TIMER 900u
#define DOIP_ID_REQUEST_TIMER 600u
#define DOIP_ANNOUNCEMENT_INTERVAL 100u

extern "C" {
extern DoIP_Type_SocketConnection DoIP_SocketConnection[DOIP_MAX_CONNECTIONS];
extern DoIP_Type_UDPConnection DoIP_UDPConnection[DOIP_MAX_UDP_CONNECTIONS];
extern DoIP_Type_TCPConnection DoIP_TCPConnection[DOIP_NUM_TCP_RECORDS];
extern DoIP_Type_Channel DoIP_Channel[DOIP_MAX_CHANNELS];
extern DoIP_ActivationLineRequestType DoIP_ActivationLineStatus;
extern boolean DoIP_IsIPAddressAssignmentRequested;
extern boolean DoIP_IsIPAddressAssigned;
extern boolean DoIP_IsVinReady;
extern DoIP_Type_GIDSyncState DoIP_GIDSyncState;
extern boolean DoIP_Initialized;
extern const DoIP_ConfigType* DoIP_activeConfigPtr;
extern uint8 DoIP_VIN[DOIP_VIN_LENGTH];
extern uint8 DoIP_NumOfActiveUDPConnections;
extern uint8 DoIP_NumOfActiveTCPConnections;
}

namespace doip {

inline void ReportError(uint8 sid, uint8 error) { (void)Det_ReportError(DOIP_MODULE_ID, 0u, sid, error); }
inline const DoIP_ConfigType& Cfg() { return *DoIP_activeConfigPtr; }

// Writes the generic header (version 2, inverse 0xFD).
void PutHeader(uint8* msg, uint16 payloadType, uint32 payloadLength);

enum class Transport : uint8 { kTcp, kUdp };
// The generic header check: 0xFF when the header is accepted, else the
// negative acknowledge code.
constexpr uint8 kHeaderOk = 0xFFu;
uint8 CheckHeader(const uint8* header, Transport transport);

// Connection handling shared by the UDP and TCP parts.
void OpenConnection(uint16 idx, bool byModeChange);
void CloseConnection(uint16 idx, bool byModeChange);
bool IsConnectionActive(uint16 idx);
// The VIN, asked of the diagnostic manager until it has one.
const uint8* Vin();

void UdpInit();
void UdpOpen(uint16 idx);
void UdpClose(uint16 idx);
void UdpMainStep();

void TcpInit();
void TcpOpen(uint16 idx);
void TcpClose(uint16 idx);
void TcpMainStep();

// TCP records, shared by the TCP, routing activation and diagnostic parts.
// Send request: true when the record's transmitter was free and took the
// message (channel: the diagnostic channel or DOIP_NO_INDEX).
bool TcpSend(DoIP_Type_TCPConnection& rec, uint16 channel, const uint8* message, bool diagnostic);
// Restarts the general inactivity timer when routing is active.
void RestartInactivity(DoIP_Type_TCPConnection& rec);
void CloseRecordConnection(DoIP_Type_TCPConnection& rec);
// Asks for an alive check on a record (only when none is running).
void RequestAliveCheck(DoIP_Type_TCPConnection& rec);
inline bool AliveCheckRunning(const DoIP_Type_TCPConnection& rec) {
  return rec.aliveCheck.aliveCheckState != DOIP_AC_IDLE;
}
inline bool RecordActive(const DoIP_Type_TCPConnection& rec) {
  return rec.connIdx != DOIP_NO_INDEX && IsConnectionActive(rec.connIdx);
}

// Routing activation.
void RaClear(DoIP_Type_TCPConnection& rec);
void RaStep(DoIP_Type_TCPConnection& rec);
void RaTxConfirmation(DoIP_Type_TCPConnection& rec);
// Source address equal to the registered one, registered and active.
bool RoutingValid(const DoIP_Type_TCPConnection& rec, uint16 sa);
bool SaRegistered(const DoIP_Type_TCPConnection& rec, uint16 sa);
// Index of the tester with this source address; testerSize when none.
uint8 TesterOf(uint16 sa);
// Whether ta is among the target addresses of an activation row.
bool ActivationHasTarget(uint8 raIdx, uint16 ta);
// The activation row of a tester with this activation type; 0xFF when none.
uint8 ActivationOf(uint8 tester, uint8 type);

// Diagnostic messages. Header and address bytes in rec.buffer (12 bytes):
// runs the checks, opens the router's reception and prepares the
// acknowledge.
void DiagInit();
BufReq_ReturnType DiagStart(DoIP_Type_TCPConnection& rec);
// Streams data bytes of the current request to the router.
BufReq_ReturnType DiagData(DoIP_Type_TCPConnection& rec, const uint8* data, uint32 length);
void DiagAckTxConfirmation(DoIP_Type_TCPConnection& rec);
void DiagTrySend(DoIP_Type_TCPConnection& rec);
void ReleaseChannel(DoIP_Type_TCPConnection& rec, uint16 channel, Std_ReturnType result);
BufReq_ReturnType DiagCopyTx(DoIP_Type_TCPConnection& rec, const PduInfoType* info, RetryInfoType* retry,
                             PduLengthType* available);
// Prepares a generic NACK in rec.buffer (RX 3).
void PrepareNack(DoIP_Type_TCPConnection& rec, uint8 code);

}  // namespace doip
