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
#define DOIP_PT_ALIVE_CHECK_RES 0x0008u
#define DOIP_PT_ENTITY_STATUS_REQ 0x4001u
#define DOIP_PT_ENTITY_STATUS_RES 0x4002u
#define DOIP_PT_POWER_MODE_REQ 0x4003u
#define DOIP_PT_POWER_MODE_RES 0x4004u
#define DOIP_PT_DIAGNOSTIC_MESSAGE 0x8001u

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

// A TCP record counts an active TCP connection; its message handling
// belongs to the diagnostics part, which is not in this build.
typedef struct {
  uint16 connIdx;  // 0xFFFF: free
} DoIP_Type_TCPConnection;

#define DOIP_ANNOUNCEMENT_TIMER 900u
#define DOIP_ID_REQUEST_TIMER 600u
#define DOIP_ANNOUNCEMENT_INTERVAL 100u

extern "C" {
extern DoIP_Type_SocketConnection DoIP_SocketConnection[DOIP_MAX_CONNECTIONS];
extern DoIP_Type_UDPConnection DoIP_UDPConnection[DOIP_MAX_UDP_CONNECTIONS];
extern DoIP_Type_TCPConnection DoIP_TCPConnection[DOIP_NUM_TCP_RECORDS];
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

// Big-endian field access within a message.
inline uint16 GetU16(const uint8* p) { return static_cast<uint16>((p[0] << 8) | p[1]); }
inline uint32 GetU32(const uint8* p) {
  return (static_cast<uint32>(p[0]) << 24) | (static_cast<uint32>(p[1]) << 16) | (static_cast<uint32>(p[2]) << 8) |
         p[3];
}
inline void PutU16(uint8* p, uint16 v) {
  p[0] = static_cast<uint8>(v >> 8);
  p[1] = static_cast<uint8>(v);
}
inline void PutU32(uint8* p, uint32 v) {
  p[0] = static_cast<uint8>(v >> 24);
  p[1] = static_cast<uint8>(v >> 16);
  p[2] = static_cast<uint8>(v >> 8);
  p[3] = static_cast<uint8>(v);
}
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

}  // namespace doip
