// Diagnostics over IP on UDP: vehicle identification and announcement,
// entity status and power mode. Requests are queued on reception and
// answered from the main function.
#include <cstring>

#include "DoIP_Prv.h"
#include "Os.h"
#include "SoAd.h"
#include "vecu_ByteOrder.h"

extern "C" {
DoIP_Type_UDPConnection DoIP_UDPConnection[DOIP_MAX_UDP_CONNECTIONS];
}

namespace doip {
namespace {

constexpr uint8 kNackSlot = 0u;
constexpr uint8 kRequestSlot = 1u;
constexpr uint32 kIdentificationLength = 33u;
constexpr uint32 kEntityStatusLength = 7u;
constexpr uint8 kNodeTypeEntity = 1u;
constexpr uint8 kMaxOpenSockets = 2u;
constexpr uint8 kSyncComplete = 0x00u;
constexpr uint8 kSyncIncomplete = 0x10u;

void PutNack(DoIP_Type_UDPQueue& slot, uint8 code) {
  PutHeader(slot.buffer, DOIP_PT_GENERIC_NACK, 1u);
  slot.buffer[DOIP_HEADER_LENGTH] = code;
  slot.udpQueueState = DOIP_UDPQ_READY;
}

void PutIdentification(DoIP_Type_UDPQueue& slot) {
  uint8* p = slot.buffer;
  PutHeader(p, DOIP_PT_VEHICLE_ANNOUNCEMENT, kIdentificationLength);
  std::memcpy(p + 8, Vin(), DOIP_VIN_LENGTH);
  vecu::WriteBe16(p + 25, DOIP_LOGICAL_ADDRESS);
  std::memcpy(p + 27, Cfg().eid, DOIP_EID_LENGTH);
  uint8 gid[DOIP_GID_LENGTH];
  if (Cfg().callback_GetGid == nullptr || Cfg().callback_GetGid(gid) != E_OK) {
    std::memcpy(gid, Cfg().gid, DOIP_GID_LENGTH);
  }
  std::memcpy(p + 33, gid, DOIP_GID_LENGTH);
  p[39] = 0x00u;  // no further action required
  p[40] = (DoIP_IsVinReady == TRUE || DoIP_GIDSyncState == DOIP_GID_SYNCHRONISED) ? kSyncComplete : kSyncIncomplete;
  slot.udpQueueState = DOIP_UDPQ_READY;
}

void PutEntityStatus(DoIP_Type_UDPQueue& slot) {
  uint8* p = slot.buffer;
  PutHeader(p, DOIP_PT_ENTITY_STATUS_RES, kEntityStatusLength);
  p[8] = kNodeTypeEntity;
  p[9] = kMaxOpenSockets;
  p[10] = DoIP_NumOfActiveTCPConnections;
  vecu::WriteBe32(p + 11, DOIP_MAX_DATA_SIZE);
  slot.udpQueueState = DOIP_UDPQ_READY;
}

void PutPowerMode(DoIP_Type_UDPQueue& slot) {
  DoIP_PowerStateType mode = 0u;
  if (Cfg().callback_PowerMode == nullptr || Cfg().callback_PowerMode(&mode) != E_OK) mode = 0u;
  PutHeader(slot.buffer, DOIP_PT_POWER_MODE_RES, 1u);
  slot.buffer[DOIP_HEADER_LENGTH] = mode;
  slot.udpQueueState = DOIP_UDPQ_READY;
}

// A queued request: answered now, at the next announcement tick, or not.
void HandleRequest(DoIP_Type_UDPConnection& u, DoIP_Type_UDPQueue& slot) {
  const uint8* p = slot.buffer;
  switch (vecu::ReadBe16(p + 2)) {
    case DOIP_PT_VEHICLE_ID_REQ:
      if (u.timerVehicleAnnouncement == 0u) u.timerVehicleAnnouncement = DOIP_ID_REQUEST_TIMER;
      slot.udpQueueState = DOIP_UDPQ_AT_TICK;
      break;
    case DOIP_PT_VEHICLE_ID_REQ_EID:
      if (std::memcmp(p + DOIP_HEADER_LENGTH, Cfg().eid, DOIP_EID_LENGTH) == 0) {
        PutIdentification(slot);
      } else {
        slot.udpQueueState = DOIP_UDPQ_FREE;
      }
      break;
    case DOIP_PT_VEHICLE_ID_REQ_VIN:
      if (std::memcmp(p + DOIP_HEADER_LENGTH, Vin(), DOIP_VIN_LENGTH) == 0) {
        PutIdentification(slot);
      } else {
        slot.udpQueueState = DOIP_UDPQ_FREE;
      }
      break;
    case DOIP_PT_ENTITY_STATUS_REQ:
      PutEntityStatus(slot);
      break;
    case DOIP_PT_POWER_MODE_REQ:
      PutPowerMode(slot);
      break;
    default:  // only the types above are queued
      slot.udpQueueState = DOIP_UDPQ_FREE;
      break;
  }
}

void SendSlot(uint16 idx, DoIP_Type_UDPConnection& u, uint8 s) {
  DoIP_Type_UDPQueue& slot = u.DoIP_UDPQueue[s];
  PduInfoType info{};
  info.SduDataPtr = slot.buffer;
  info.SduLength = static_cast<PduLengthType>(vecu::ReadBe32(slot.buffer + 4) + DOIP_HEADER_LENGTH);
  if (SoAd_IfTransmit(Cfg().conn[idx].txPduId, &info) != E_OK) return;  // tried again next cycle
  slot.udpQueueState =
      (s == kRequestSlot && u.udpState == DOIP_UDP_ANNOUNCING) ? DOIP_UDPQ_AT_TICK : DOIP_UDPQ_FREE;
}

// The wildcard connection has adopted a tester: once nothing is left to
// send to it, the remote goes back to the wildcard so that the next tester
// is heard. The socket adaptor reports RECONNECT at once, which closes the
// connection's UDP handling until the next tester's datagram.
void ReleaseWildcard(uint16 idx, const DoIP_Type_UDPConnection& u) {
  if (Cfg().conn[idx].wildcardRemote == FALSE || !IsConnectionActive(idx)) return;
  if (u.DoIP_UDPQueue[kNackSlot].udpQueueState != DOIP_UDPQ_FREE ||
      u.DoIP_UDPQueue[kRequestSlot].udpQueueState != DOIP_UDPQ_FREE) {
    return;
  }
  TcpIp_SockAddrInetType any{};
  any.domain = TCPIP_AF_INET;
  (void)SoAd_SetRemoteAddr(DoIP_SocketConnection[idx].soConId, reinterpret_cast<TcpIp_SockAddrType*>(&any));
}

}  // namespace

void UdpInit() {
  for (uint16 i = 0; i < DOIP_MAX_UDP_CONNECTIONS; ++i) {
    DoIP_Type_UDPConnection& u = DoIP_UDPConnection[i];
    std::memset(&u, 0, sizeof u);
    u.connIdx = i;
  }
}

void UdpOpen(uint16 idx) {
  DoIP_Type_UDPConnection& u = DoIP_UDPConnection[idx];
  u.DoIP_UDPQueue[kNackSlot].udpQueueState = DOIP_UDPQ_FREE;
  if (Cfg().conn[idx].wildcardRemote == TRUE) {
    // Opened by a tester's datagram: it answers, it does not announce.
    u.udpState = DOIP_UDP_IDLE;
    u.timerVehicleAnnouncement = 0u;
    u.DoIP_UDPQueue[kRequestSlot].udpQueueState = DOIP_UDPQ_FREE;
  } else {
    u.udpState = DOIP_UDP_ANNOUNCING;
    u.timerVehicleAnnouncement = DOIP_ANNOUNCEMENT_TIMER;
    u.DoIP_UDPQueue[kRequestSlot].udpQueueState = DOIP_UDPQ_AT_TICK;
  }
  u.isAnnouncementMessageReady = FALSE;
  ++DoIP_NumOfActiveUDPConnections;
}

void UdpClose(uint16 idx) {
  DoIP_Type_UDPConnection& u = DoIP_UDPConnection[idx];
  u.udpState = DOIP_UDP_IDLE;
  u.timerVehicleAnnouncement = 0u;
  if (DoIP_NumOfActiveUDPConnections == 0u) {
    ReportError(DOIP_UDPCONNECTION_SID, DOIP_E_INVALID_INDEX);
  } else {
    --DoIP_NumOfActiveUDPConnections;
  }
}

void UdpMainStep() {
  const uint8 n = Cfg().udpConnSize;
  for (uint16 i = 0; i < n; ++i) {
    DoIP_Type_UDPConnection& u = DoIP_UDPConnection[i];
    if (!IsConnectionActive(i) || u.timerVehicleAnnouncement == 0u) continue;
    --u.timerVehicleAnnouncement;
    if (u.timerVehicleAnnouncement % DOIP_ANNOUNCEMENT_INTERVAL == 0u) u.isAnnouncementMessageReady = TRUE;
    if (u.timerVehicleAnnouncement == 0u) u.udpState = DOIP_UDP_IDLE;
  }
  for (uint16 i = 0; i < n; ++i) {
    DoIP_Type_UDPConnection& u = DoIP_UDPConnection[i];
    if (!IsConnectionActive(i)) continue;
    for (uint8 s = 0; s < 2u; ++s) {
      DoIP_Type_UDPQueue& slot = u.DoIP_UDPQueue[s];
      if (slot.udpQueueState == DOIP_UDPQ_REQUEST) HandleRequest(u, slot);
      if (slot.udpQueueState == DOIP_UDPQ_AT_TICK && u.isAnnouncementMessageReady == TRUE) PutIdentification(slot);
      if (slot.udpQueueState == DOIP_UDPQ_READY) SendSlot(i, u, s);
    }
    u.isAnnouncementMessageReady = FALSE;
    ReleaseWildcard(i, u);
  }
}

}  // namespace doip

using namespace doip;

extern "C" {

// Takes a UDP datagram: a vehicle-identification, entity-status or power-mode
// request is queued whole for the main function to answer, and a bad header
// or length queues a negative acknowledgment instead. Bytes not taken (a busy
// slot, another payload type, data after the message) add an out-of-memory NACK.
void DoIP_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_SOADIFRXINDICATION_SID, DOIP_E_UNINIT);
    return;
  }
  if (RxPduId >= Cfg().udpConnSize) {
    ReportError(DOIP_SOADIFRXINDICATION_SID, DOIP_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    ReportError(DOIP_SOADIFRXINDICATION_SID, DOIP_E_PARAM_POINTER);
    return;
  }
  if (DoIP_ActivationLineStatus != DOIP_ACTIVATIONLINE_ACTIVE) {
    ReportError(DOIP_SOADIFRXINDICATION_SID, DOIP_E_ACTIVATION_LINE);
    return;
  }
  if (!IsConnectionActive(RxPduId) || DoIP_IsIPAddressAssigned == FALSE) return;
  DoIP_Type_UDPConnection& u = DoIP_UDPConnection[RxPduId];
  const uint8* data = PduInfoPtr->SduDataPtr;
  const uint32 length = PduInfoPtr->SduLength;
  uint32 used = 0u;
  bool nacked = false;
  Os_SuspendAllInterrupts();
  DoIP_Type_UDPQueue& slot = u.DoIP_UDPQueue[kRequestSlot];
  if (slot.udpQueueState == DOIP_UDPQ_FREE) {
    if (length < DOIP_HEADER_LENGTH) {
      PutNack(slot, DOIP_NACK_INCORRECT_PATTERN);
      nacked = true;
    } else {
      const uint8 code = CheckHeader(data, Transport::kUdp);
      const uint32 payloadLength = vecu::ReadBe32(data + 4);
      if (code != kHeaderOk) {
        PutNack(slot, code);
        nacked = true;
      } else if (payloadLength > length - DOIP_HEADER_LENGTH) {
        // The header announces more than the datagram holds.
        PutNack(slot, DOIP_NACK_INVALID_PAYLOAD_LENGTH);
        nacked = true;
      } else {
        switch (vecu::ReadBe16(data + 2)) {
          case DOIP_PT_VEHICLE_ID_REQ:
          case DOIP_PT_ENTITY_STATUS_REQ:
          case DOIP_PT_POWER_MODE_REQ:
          case DOIP_PT_VEHICLE_ID_REQ_EID:
          case DOIP_PT_VEHICLE_ID_REQ_VIN:
            // The header check fixed the payload length (0, 6 or 17).
            used = DOIP_HEADER_LENGTH + payloadLength;
            std::memcpy(slot.buffer, data, used);
            slot.udpQueueState = DOIP_UDPQ_REQUEST;
            break;
          default:  // accepted on UDP, but not a request to this entity
            break;
        }
      }
    }
  }
  if (!nacked && used < length) PutNack(u.DoIP_UDPQueue[kNackSlot], DOIP_NACK_OUT_OF_MEMORY);
  Os_ResumeAllInterrupts();
}

void DoIP_SoAdIfTxConfirmation(PduIdType TxPduId) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_SOADIFTXCONFIRMATION_SID, DOIP_E_UNINIT);
    return;
  }
  if (TxPduId >= Cfg().connSize) ReportError(DOIP_SOADIFTXCONFIRMATION_SID, DOIP_E_INVALID_PDU_SDU_ID);
}

}  // extern "C"
