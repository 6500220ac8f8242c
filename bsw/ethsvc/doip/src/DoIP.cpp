// Diagnostics over IP: initialisation, the main function, the activation
// line, the IP address of the entity, the connection table that follows the
// socket adaptor's socket connections, the VIN and the header check.
#include <cstring>

#include "Dcm.h"
#include "DoIP_Prv.h"
#include "SoAd.h"
#include "vecu_ByteOrder.h"

extern "C" {
// One row per configured connection, at the same index as in the configuration. The UDP rows come
// first, then the TCP rows, so an index below udpConnSize selects the UDP handlers.
DoIP_Type_SocketConnection DoIP_SocketConnection[DOIP_MAX_CONNECTIONS];
DoIP_ActivationLineRequestType DoIP_ActivationLineStatus = DOIP_ACTIVATIONLINE_INACTIVE;
boolean DoIP_IsIPAddressAssignmentRequested = FALSE;
// Requested and assigned are separate steps: the request is made by the main function, while this
// flag follows the state reported for connection 0 and lets the connections open.
boolean DoIP_IsIPAddressAssigned = FALSE;
boolean DoIP_IsVinReady = FALSE;
// Goes from NONE to TO_TRIGGER when an address is assigned, and to SYNCHRONISED once the
// configured callback returns E_OK. Losing the address sets it back to NONE.
DoIP_Type_GIDSyncState DoIP_GIDSyncState = DOIP_GID_NONE;
boolean DoIP_Initialized = FALSE;
// Null until DoIP_Init accepts a configuration. Cfg() dereferences it unchecked, so the entry
// points test DoIP_Initialized first.
const DoIP_ConfigType* DoIP_activeConfigPtr = nullptr;
uint8 DoIP_VIN[DOIP_VIN_LENGTH];
uint8 DoIP_NumOfActiveUDPConnections = 0u;
uint8 DoIP_NumOfActiveTCPConnections = 0u;
}

namespace doip {
namespace {

constexpr SoAd_SoConIdType kNoSoCon = 0xFFu;
constexpr uint8 kHostNameBufferLength = 125u;
// Character arrays without a terminating zero, so sizeof gives the exact prefix length: 5 here and
// 8 for the VIN prefix.
constexpr uint8 kHostNamePrefix[] = {'D', 'o', 'I', 'P', '-'};
constexpr uint8 kHostNameVinPrefix[] = {'D', 'o', 'I', 'P', '-', 'V', 'I', 'N'};

// The socket connection of connection 0 carries the entity's address.
SoAd_SoConIdType AddressSoCon() { return DoIP_SocketConnection[0].soConId; }

// Finds the DoIP connection of a socket connection; connSize when none.
uint16 ConnectionOf(SoAd_SoConIdType soConId) {
  for (uint16 i = 0; i < Cfg().connSize; ++i) {
    if (DoIP_SocketConnection[i].soConId == soConId) return i;
  }
  // Callers detect a miss by comparing the result with connSize, so it must not be used as an
  // index unchecked.
  return Cfg().connSize;
}

void OpenHandling(uint16 idx) {
  if (idx < Cfg().udpConnSize) {
    UdpOpen(idx);
  } else {
    TcpOpen(idx);
  }
}

void CloseHandling(uint16 idx) {
  if (idx < Cfg().udpConnSize) {
    UdpClose(idx);
  } else {
    TcpClose(idx);
  }
}

// Runs in each main function cycle and drives everything from the activation line flag. The calls
// can be repeated because OpenConnection and CloseConnection act only in the states that need a
// step, which also retries requests the socket adaptor refused earlier.
void IpAddressHandling() {
  const uint16 n = Cfg().connSize;
  if (DoIP_ActivationLineStatus == DOIP_ACTIVATIONLINE_ACTIVE) {
    if (DoIP_IsIPAddressAssignmentRequested == FALSE) {
      // DHCP is requested only after the link-local request has been accepted.
      if (SoAd_RequestIpAddrAssignment(AddressSoCon(), TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP, nullptr, 0u,
                                       nullptr) == E_OK) {
        (void)SoAd_RequestIpAddrAssignment(AddressSoCon(), TCPIP_IPADDR_ASSIGNMENT_DHCP, nullptr, 0u, nullptr);
      }
      DoIP_IsIPAddressAssignmentRequested = TRUE;
    }
    if (DoIP_IsIPAddressAssigned == TRUE) {
      for (uint16 i = 0; i < n; ++i) OpenConnection(i, false);
    }
  } else {
    for (uint16 i = 0; i < n; ++i) CloseConnection(i, false);
    // The address is released only when no UDP connection is active any more. Until then the
    // request flag stays set and the release is tried again in the next cycle.
    if (DoIP_IsIPAddressAssignmentRequested == TRUE && DoIP_NumOfActiveUDPConnections == 0u) {
      (void)SoAd_ReleaseIpAddrAssignment(AddressSoCon());
      DoIP_IsIPAddressAssignmentRequested = FALSE;
    }
  }
}

// Leaves a host name of the DoIP form as it is; otherwise names the entity
// after its VIN.
void DhcpHostNameStep() {
  uint8 data[kHostNameBufferLength] = {};
  uint8 length = kHostNameBufferLength;
  // The read takes the buffer size in and gives the name length back. More than 4 bytes guarantees
  // that all 5 prefix bytes compared here belong to the name.
  if (SoAd_ReadDhcpHostNameOption(AddressSoCon(), &length, data) == E_OK && length > 4u &&
      length <= kHostNameBufferLength && std::memcmp(data, kHostNamePrefix, sizeof kHostNamePrefix) == 0) {
    return;
  }
  // 8 prefix bytes and 17 VIN bytes make a name of 25 bytes, written without a terminator.
  uint8 name[sizeof kHostNameVinPrefix + DOIP_VIN_LENGTH];
  std::memcpy(name, kHostNameVinPrefix, sizeof kHostNameVinPrefix);
  std::memcpy(name + sizeof kHostNameVinPrefix, Vin(), DOIP_VIN_LENGTH);
  (void)SoAd_WriteDhcpHostNameOption(AddressSoCon(), static_cast<uint8>(sizeof name), name);
}

}  // namespace

// Writes 8 bytes at msg. payloadLength counts only what follows them, so the caller's buffer needs
// payloadLength + 8 bytes for the whole message.
void PutHeader(uint8* msg, uint16 payloadType, uint32 payloadLength) {
  msg[0] = DOIP_PROTOCOL_VERSION;
  msg[1] = static_cast<uint8>(~DOIP_PROTOCOL_VERSION);
  vecu::WriteBe16(msg + 2, payloadType);
  vecu::WriteBe32(msg + 4, payloadLength);
}

// The checks run in a fixed order and the first failure decides the code: version pattern, payload
// type, maximum size, then the length required for the type. Reads 8 bytes of header.
uint8 CheckHeader(const uint8* header, Transport transport) {
  const uint8 version = header[0];
  const uint16 type = vecu::ReadBe16(header + 2);
  const uint32 length = vecu::ReadBe32(header + 4);
  const bool identification = type >= DOIP_PT_VEHICLE_ID_REQ && type <= DOIP_PT_VEHICLE_ID_REQ_VIN;
  // A version and its inverse add up to 0xFF, as 0x02 + 0xFD do. The default version 0xFF with
  // inverse 0x00 passes too, but only for the three vehicle identification requests.
  if (static_cast<uint8>(version + header[1]) != 0xFFu ||
      !(version == DOIP_PROTOCOL_VERSION || (identification && version == DOIP_DEFAULT_VERSION))) {
    return DOIP_NACK_INCORRECT_PATTERN;
  }
  // Each transport has its own set of types. The UDP ranges also let responses and announcements
  // through, so passing this check does not mean that the message is a request.
  const bool accepted =
      transport == Transport::kTcp
          ? (type == DOIP_PT_ROUTING_ACTIVATION_REQ || type == DOIP_PT_ALIVE_CHECK_RES ||
             type == DOIP_PT_DIAGNOSTIC_MESSAGE)
          : (type <= DOIP_PT_VEHICLE_ANNOUNCEMENT ||
             (type >= DOIP_PT_ENTITY_STATUS_REQ && type <= DOIP_PT_POWER_MODE_RES));
  if (!accepted) return DOIP_NACK_UNKNOWN_PAYLOAD_TYPE;
  // 4095 is the largest payload length that passes.
  if (length >= DOIP_MAX_PAYLOAD_LENGTH) return DOIP_NACK_MESSAGE_TOO_LARGE;
  bool lengthOk = true;
  switch (type) {
    case DOIP_PT_VEHICLE_ID_REQ:
    case DOIP_PT_ENTITY_STATUS_REQ:
    case DOIP_PT_POWER_MODE_REQ:
      lengthOk = length == 0u;
      break;
    case DOIP_PT_VEHICLE_ID_REQ_EID:
      lengthOk = length == DOIP_EID_LENGTH;
      break;
    case DOIP_PT_VEHICLE_ID_REQ_VIN:
      lengthOk = length == DOIP_VIN_LENGTH;
      break;
    case DOIP_PT_ROUTING_ACTIVATION_REQ:
      // 7 bytes without the optional OEM field, 11 with its 4 bytes.
      lengthOk = length == 7u || length == 11u;
      break;
    case DOIP_PT_ALIVE_CHECK_RES:
      lengthOk = length == 2u;
      break;
    case DOIP_PT_DIAGNOSTIC_MESSAGE:
      // The two addresses take 4 bytes and at least one data byte must follow. DiagStart and
      // DiagData subtract these 4 bytes without checking again.
      lengthOk = length > 4u;
      break;
    default:
      break;
  }
  return lengthOk ? kHeaderOk : DOIP_NACK_INVALID_PAYLOAD_LENGTH;
}

// Opening takes two steps. The main function asks the socket adaptor and moves CLOSED to
// OPEN_REQUESTED; the ONLINE report then moves it to ACTIVE and starts the UDP or TCP handling.
// Other combinations do nothing, and a refused open stays CLOSED for the next cycle.
void OpenConnection(uint16 idx, bool byModeChange) {
  DoIP_Type_SocketConnection& c = DoIP_SocketConnection[idx];
  if (c.state == DOIP_CONN_CLOSED && !byModeChange) {
    if (SoAd_OpenSoCon(c.soConId) == E_OK) c.state = DOIP_CONN_OPEN_REQUESTED;
  } else if (c.state == DOIP_CONN_OPEN_REQUESTED && byModeChange) {
    c.state = DOIP_CONN_ACTIVE;
    OpenHandling(idx);
  }
}

void CloseConnection(uint16 idx, bool byModeChange) {
  DoIP_Type_SocketConnection& c = DoIP_SocketConnection[idx];
  if (c.state == DOIP_CONN_OPEN_REQUESTED || c.state == DOIP_CONN_ACTIVE) {
    // Only an active connection has its UDP or TCP handling open: a
    // connection still waiting for ONLINE (as after the RECONNECT that a
    // listening or wildcard socket connection reports at its opening) has
    // nothing to close and was never counted.
    const bool wasActive = c.state == DOIP_CONN_ACTIVE;
    // After a mode change the row waits for ONLINE again; after a local request it goes on to the
    // close below in the same call. The state changes before CloseHandling, so IsConnectionActive
    // is already false while the handler runs.
    c.state = byModeChange ? DOIP_CONN_OPEN_REQUESTED : DOIP_CONN_CLOSE_PENDING;
    if (wasActive) CloseHandling(idx);
  }
  if (c.state == DOIP_CONN_CLOSE_PENDING) {
    // A refused close leaves the row in CLOSE_PENDING, and the next call tries again.
    if (SoAd_CloseSoCon(c.soConId, TRUE) == E_OK) c.state = DOIP_CONN_CLOSE_REQUESTED;
  } else if (c.state == DOIP_CONN_CLOSE_REQUESTED && byModeChange) {
    // A local close ends only here, when the socket adaptor reports the mode change. Until then
    // OpenConnection cannot reopen the row.
    c.state = DOIP_CONN_CLOSED;
  }
}

bool IsConnectionActive(uint16 idx) {
  return idx < DoIP_activeConfigPtr->connSize && DoIP_SocketConnection[idx].state == DOIP_CONN_ACTIVE;
}

// Once the diagnostic manager has delivered the VIN it is kept until the next DoIP_Init. Before
// that, each call asks again and returns 17 bytes of 0xAA on failure, so the result is never null
// but may be the filler.
const uint8* Vin() {
  if (DoIP_IsVinReady == FALSE) {
    if (Dcm_GetVin(DoIP_VIN) == E_OK) {
      DoIP_IsVinReady = TRUE;
    } else {
      std::memset(DoIP_VIN, 0xAA, sizeof DoIP_VIN);
    }
  }
  return DoIP_VIN;
}

}  // namespace doip

using namespace doip;

extern "C" {

void DoIP_Init(const DoIP_ConfigType* ConfigPtr) {
  const DoIP_ConfigType* cfg = ConfigPtr != nullptr ? ConfigPtr : &DoIP_ConfigParam_cs;
  // Cleared first, so a refused configuration leaves the module uninitialised even if it was
  // running before.
  DoIP_Initialized = FALSE;
  // The limits protect the fixed-size tables, and the UDP count must fit into the total because
  // the UDP rows are the first part of the same table.
  if (cfg->connSize > DOIP_MAX_CONNECTIONS || cfg->udpConnSize > DOIP_MAX_UDP_CONNECTIONS ||
      cfg->udpConnSize > cfg->connSize) {
    ReportError(DOIP_CONNECTION_SID, DOIP_E_INVALID_PARAMETER);
    return;
  }
  DoIP_activeConfigPtr = cfg;
  for (uint16 i = 0; i < DOIP_MAX_CONNECTIONS; ++i) {
    DoIP_SocketConnection[i] = {kNoSoCon, DOIP_CONN_CLOSED};
  }
  for (uint16 i = 0; i < cfg->connSize; ++i) {
    SoAd_SoConIdType id = kNoSoCon;
    // A failed lookup is reported, but initialisation goes on with the remaining connections.
    if (SoAd_GetSoConId(cfg->conn[i].txPduId, &id) != E_OK) {
      ReportError(DOIP_CONNECTION_SID, DOIP_E_INVALID_PDU_SDU_ID);
      id = kNoSoCon;
    }
    DoIP_SocketConnection[i].soConId = id;
  }
  DoIP_NumOfActiveUDPConnections = 0u;
  DoIP_NumOfActiveTCPConnections = 0u;
  UdpInit();
  TcpInit();
  DoIP_ActivationLineStatus = DOIP_ACTIVATIONLINE_INACTIVE;
  DoIP_IsIPAddressAssignmentRequested = FALSE;
  DoIP_IsIPAddressAssigned = FALSE;
  DoIP_IsVinReady = FALSE;
  DoIP_GIDSyncState = DOIP_GID_NONE;
  // Set last, so the main function and the callbacks find the state complete.
  DoIP_Initialized = TRUE;
}

void DoIP_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(DOIP_GETVERSIONINFO_SID, DOIP_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = DOIP_VENDOR_ID;
  versioninfo->moduleID = DOIP_MODULE_ID;
  versioninfo->sw_major_version = 2u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 0u;
}

void DoIP_MainFunction(void) {
  if (DoIP_Initialized == FALSE) return;
  IpAddressHandling();
  // While the state is TO_TRIGGER, the callback is called once per cycle until it returns E_OK.
  if (DoIP_GIDSyncState == DOIP_GID_TO_TRIGGER && Cfg().callback_TriggerGidSync != nullptr &&
      Cfg().callback_TriggerGidSync() == E_OK) {
    DoIP_GIDSyncState = DOIP_GID_SYNCHRONISED;
  }
  UdpMainStep();
  TcpMainStep();
}

void DoIP_ActivationLineSwitchActive(void) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_ACTIVATIONLINE_SWITCH_ACTIVE_SID, DOIP_E_UNINIT);
    return;
  }
  // Only the flag changes here; requesting the address and opening the connections is left to the
  // next main function.
  DoIP_ActivationLineStatus = DOIP_ACTIVATIONLINE_ACTIVE;
}

void DoIP_ActivationLineSwitchInactive(void) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_ACTIVATIONLINE_SWITCH_INACTIVE_SID, DOIP_E_UNINIT);
    return;
  }
  DoIP_ActivationLineStatus = DOIP_ACTIVATIONLINE_INACTIVE;
}

void DoIP_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_SOCONMODECHG_SID, DOIP_E_UNINIT);
    return;
  }
  // Only ONLINE needs an active line. The other modes must still get through after the line goes
  // inactive, or a requested close could never reach CLOSED.
  if (Mode == SOAD_SOCON_ONLINE && DoIP_ActivationLineStatus != DOIP_ACTIVATIONLINE_ACTIVE) {
    ReportError(DOIP_SOCONMODECHG_SID, DOIP_E_ACTIVATION_LINE);
    return;
  }
  const uint16 idx = ConnectionOf(SoConId);
  if (idx >= Cfg().connSize) {
    ReportError(DOIP_SOCONMODECHG_SID, DOIP_E_INVALID_PARAMETER);
    return;
  }
  if (Mode == SOAD_SOCON_ONLINE) {
    OpenConnection(idx, true);
  } else {
    CloseConnection(idx, true);
    // OFFLINE: the socket adaptor has let the socket connection go and opens
    // it again only when asked (RECONNECT it reopens by itself). Waiting for
    // ONLINE would wait for good: the connection is closed, and the address
    // handling asks for it again.
    DoIP_Type_SocketConnection& c = DoIP_SocketConnection[idx];
    // An active connection reported OFFLINE thus goes from ACTIVE to OPEN_REQUESTED in
    // CloseConnection and to CLOSED here, while RECONNECT leaves it in OPEN_REQUESTED.
    if (Mode == SOAD_SOCON_OFFLINE && c.state == DOIP_CONN_OPEN_REQUESTED) c.state = DOIP_CONN_CLOSED;
  }
}

void DoIP_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_LOCALIPADDRASSIGNMENTCHG_SID, DOIP_E_UNINIT);
    return;
  }
  if (ConnectionOf(SoConId) >= Cfg().connSize) {
    ReportError(DOIP_LOCALIPADDRASSIGNMENTCHG_SID, DOIP_E_INVALID_PARAMETER);
    return;
  }
  if (DoIP_ActivationLineStatus != DOIP_ACTIVATIONLINE_ACTIVE) {
    ReportError(DOIP_LOCALIPADDRASSIGNMENTCHG_SID, DOIP_E_ACTIVATION_LINE);
    return;
  }
  // Reports for the other connections are valid but carry nothing new, since the address is
  // tracked on connection 0 alone.
  if (SoConId != AddressSoCon()) return;
  if (State == TCPIP_IPADDR_STATE_ASSIGNED) {
    DhcpHostNameStep();
    DoIP_IsIPAddressAssigned = TRUE;
    // Each ASSIGNED report arms the synchronisation again, even if it had already succeeded for an
    // earlier address.
    DoIP_GIDSyncState = DOIP_GID_TO_TRIGGER;
  } else {
    DoIP_IsIPAddressAssigned = FALSE;
    DoIP_GIDSyncState = DOIP_GID_NONE;
  }
}

}  // extern "C"
