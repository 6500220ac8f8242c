// The J1939 request manager.
#include "J1939Rm.h"

#include "Com.h"
#include "Det.h"
#include "PduR.h"

namespace {

constexpr uint8 kGlobal = 0xFFu;
constexpr uint8 kNullAddress = 0xFEu;
constexpr uint8 kPfRequest = 0xEAu;
constexpr uint8 kPfAck = 0xE8u;
constexpr uint8 kPfPdu2 = 0xF0u;  // formats from here on carry a group extension
// Doubles as "no index": the table searches count in uint8 below a uint8 size, so a real index is
// at most 254.
constexpr uint8 kNotFound = 0xFFu;
constexpr PduLengthType kIdBytes = 4u;  // the identifier the CAN interface appends

void Report(uint8 service, uint8 error) { (void)Det_ReportError(J1939RM_MODULE_ID, J1939RM_INSTANCE_ID, service, error); }

}  // namespace

extern "C" {
// Indexed channel first, then node, like the configured node-channel table. Init sets the entries
// offline and SetState changes them afterwards.
J1939Rm_StateType J1939Rm_NodeChannelRAM_ab[J1939RM_MAX_CHANNELS][J1939RM_MAX_NODES];
J1939Rm_ChannelRamType J1939Rm_ChannelRamInfo[J1939RM_MAX_CHANNELS];
J1939Rm_ModuleStateType J1939Rm_Uninit_Flag = J1939RM_UNINIT;
// The acknowledgement being sent; the router copies it in the transmit call.
uint8 J1939Rm_AckBuffer_au8[J1939RM_ACK_PDU_LENGTH];
}

namespace {

// Clamped to the size of the RAM tables, so a larger configured count cannot index past them.
uint8 NumChannels() { return J1939Rm_NumChannels < J1939RM_MAX_CHANNELS ? J1939Rm_NumChannels : J1939RM_MAX_CHANNELS; }
uint8 NumNodes() { return J1939Rm_NumNodes < J1939RM_MAX_NODES ? J1939Rm_NumNodes : J1939RM_MAX_NODES; }

// Turns a network handle into the index shared by the channel tables; the first matching row wins.
uint8 ChannelOf(NetworkHandleType handle) {
  for (uint8 ch = 0u; ch < NumChannels(); ++ch) {
    if (J1939Rm_ChannelConfigData_cs[ch].ComMChannelId_t == handle) return ch;
  }
  return kNotFound;
}

// The node bound is tested before the table read. The channel is not tested, so callers must pass
// an index below NumChannels().
bool NodeOnChannel(uint8 node, uint8 ch) { return node < NumNodes() && J1939Rm_NodeChannelConfigData_ab[ch][node]; }
bool NodeOnline(uint8 node, uint8 ch) {
  return NodeOnChannel(node, ch) && J1939Rm_NodeChannelRAM_ab[ch][node] == J1939RM_STATE_ONLINE;
}
// Does no range check; node must be a valid row of the node table.
uint8 AddressOf(uint8 node) { return J1939Rm_NodeConfigData_acst[node].J1939NmNodeAddress; }

// Builds 8 data bytes followed by the identifier, lowest byte first. For PGN 0xFEEB, bytes 5 to 7
// become EB FE 00. The shared buffer is overwritten by each call.
Std_ReturnType SendAckPdu(uint8 ch, uint8 source, uint32 pgn, uint8 code, uint8 ackAddress, uint8 priority) {
  uint8* b = J1939Rm_AckBuffer_au8;
  b[0] = code;
  b[1] = 0xFFu;
  b[2] = 0xFFu;
  b[3] = 0xFFu;
  // The frame itself goes to the global address, so the requester can recognise its answer only by
  // this data byte.
  b[4] = ackAddress;
  b[5] = static_cast<uint8>(pgn);
  b[6] = static_cast<uint8>(pgn >> 8);
  b[7] = static_cast<uint8>(pgn >> 16);
  b[8] = source;
  b[9] = kGlobal;
  b[10] = kPfAck;
  // Priority sits in bits 2 to 4 of the top identifier byte: 6 gives 0x18. The page bits below it
  // stay 0, as PGN 0xE800 is on page 0.
  b[11] = static_cast<uint8>((priority & 0x07u) << 2);
  PduInfoType info{b, J1939RM_ACK_PDU_LENGTH};
  return PduR_J1939RmTransmit(J1939Rm_ChannelConfigData_cs[ch].AckmTxPduId_t, &info);
}

// The list entry of a requested PGN: destination-specific formats are looked
// up without their destination byte and data page.
uint8 SearchPgn(uint32 pgn) {
  const uint8 format = static_cast<uint8>(pgn >> 8);
  // 0x1EF25 has format 0xEF and is looked up as 0xEF00, while 0x1FEEB has format 0xFE and must
  // match the list with its page included.
  const uint32 key = format < kPfPdu2 ? (pgn & 0xFF00u) : pgn;
  for (uint8 i = 0u; i < J1939Rm_NumRqstPgns; ++i) {
    if (J1939Rm_RqstPgnList[i].PGN_e == key) return i;
  }
  return kNotFound;
}

void ForwardToCom(const J1939Rm_RqstPgnToUserTableType& row, uint8 node, uint32 pgn, const J1939Rm_MetaDataType& m) {
  if (row.comPduId_t == J1939RM_NO_PDU) return;
  const uint8 format = static_cast<uint8>(pgn >> 8);
  uint8 meta[4];
  // The metadata is the identifier of the reply, lowest byte first: this node is the source, and a
  // destination-specific PGN goes back to the requester. Other formats keep their group extension
  // in the second byte.
  meta[0] = AddressOf(node);
  meta[1] = format < kPfPdu2 ? m.SrcAddress_u8 : static_cast<uint8>(pgn);
  meta[2] = format;
  // Combines the request's priority with the two page bits of the PGN: priority 6 and PGN 0x1EF00
  // give 0x18 | 0x01 = 0x19.
  meta[3] = static_cast<uint8>(((m.Priority_u8 & 0x07u) << 2) | ((pgn >> 16) & 0x03u));
  (void)Com_TriggerIPDUSendWithMetaData(row.comPduId_t, meta);
}

// Serves one user of a requested PGN; false when the user was not served.
bool Serve(const J1939Rm_RqstPgnToUserTableType& row, uint8 ch, uint32 pgn, const J1939Rm_MetaDataType& m) {
  if (row.userHandleId_t >= J1939Rm_NumUsers) return false;
  const J1939Rm_UserConstType& user = J1939Rm_UserConfigData_acst[row.userHandleId_t];
  // A node must be both assigned to this channel and set online before its user sees a request.
  if (!NodeOnline(user.J1939NmNodeId, ch) || !user.UserRqstIndication_b) return false;
  if (user.UserType_e == J1939RM_USER_COM) {
    ForwardToCom(row, user.J1939NmNodeId, pgn, m);
  } else if (user.RqstFnPtr_pcs != nullptr) {
    // The user gets the network handle, not the internal channel index, and runs inside the
    // receive indication call.
    user.RqstFnPtr_pcs(user.J1939NmNodeId, J1939Rm_ChannelConfigData_cs[ch].ComMChannelId_t, pgn, m.SrcAddress_u8,
                       m.PduSpecific_u8, m.Priority_u8);
  } else {
    return false;
  }
  return true;
}

// Tests only that the node is on the channel, not that it is online, so requests for the address
// claim still reach the users of an offline node.
void AddressClaimRequest(uint8 ch, const J1939Rm_MetaDataType& m) {
  for (uint8 i = 0u; i < J1939Rm_NumNmUsers; ++i) {
    const uint8 u = J1939Rm_NmUserConfigData_acst[i];
    if (u >= J1939Rm_NumUsers) continue;
    const J1939Rm_UserConstType& user = J1939Rm_UserConfigData_acst[u];
    const uint8 node = user.J1939NmNodeId;
    if (user.RqstFnPtr_pcs == nullptr || !NodeOnChannel(node, ch)) continue;
    // A global request passes for each listed node; a directed one passes only for the node owning
    // that address.
    if (m.PduSpecific_u8 != kGlobal && m.PduSpecific_u8 != AddressOf(node)) continue;
    user.RqstFnPtr_pcs(node, J1939Rm_ChannelConfigData_cs[ch].ComMChannelId_t, J1939RM_PGN_ADDRESS_CLAIMED,
                       m.SrcAddress_u8, m.PduSpecific_u8, m.Priority_u8);
  }
}

bool IsNodeAddress(uint8 address) {
  for (uint8 n = 0u; n < NumNodes(); ++n) {
    if (AddressOf(n) == address) return true;
  }
  return false;
}

void Request(uint8 ch, const uint8* data, const J1939Rm_MetaDataType& m) {
  // The PGN arrives lowest byte first: EB FE 00 reads as 0xFEEB.
  const uint32 pgn = static_cast<uint32>(data[0]) | (static_cast<uint32>(data[1]) << 8) |
                     (static_cast<uint32>(data[2]) << 16);
  // Handled before the list search, so this PGN needs no list entry and never draws a negative
  // acknowledgement here.
  if (pgn == J1939RM_PGN_ADDRESS_CLAIMED) {
    AddressClaimRequest(ch, m);
    return;
  }
  const uint8 entry = SearchPgn(pgn);
  const bool global = m.PduSpecific_u8 == kGlobal;
  if (entry == kNotFound) {
    // Only a directed request is refused. J1939 forbids negative answers to global requests, which
    // would otherwise draw a reply from each node lacking the PGN. The refusal is sent from the
    // address that was asked.
    if (!global && J1939Rm_ChannelConfigData_cs[ch].AckmTxPduId_t != J1939RM_NO_PDU) {
      (void)SendAckPdu(ch, m.PduSpecific_u8, pgn, J1939RM_ACK_NEGATIVE, m.SrcAddress_u8, m.Priority_u8);
    }
    return;
  }
  const J1939Rm_PGNConstType& list = J1939Rm_RqstPgnList[entry];
  for (uint8 i = 0u; i < list.PGNUsersSize_u8; ++i) {
    // Each PGN owns a contiguous run of rows: index 3 with size 2 covers rows 3 and 4.
    const J1939Rm_RqstPgnToUserTableType& row = J1939Rm_RqstPgnToUserList[list.PGNUserIndex_u8 + i];
    if (!global) {
      // The user index is checked first because the address lookup reads the user table with it.
      // Rows of other nodes are passed over, and the first row matching the destination ends the
      // search.
      if (row.userHandleId_t >= J1939Rm_NumUsers ||
          AddressOf(J1939Rm_UserConfigData_acst[row.userHandleId_t].J1939NmNodeId) != m.PduSpecific_u8) {
        continue;
      }
      (void)Serve(row, ch, pgn, m);
      return;
    }
    (void)Serve(row, ch, pgn, m);
  }
}

}  // namespace

extern "C" {

void J1939Rm_Init(const J1939Rm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  if (J1939Rm_Uninit_Flag == J1939RM_INIT) {
    Report(J1939RM_SID_INIT, J1939RM_E_REINIT);
    return;
  }
  // Covers the full capacity, not just the configured channels. Nodes start offline, so ordinary
  // requests are not served until SetState puts them online.
  for (uint8 ch = 0u; ch < J1939RM_MAX_CHANNELS; ++ch) {
    for (uint8 n = 0u; n < J1939RM_MAX_NODES; ++n) J1939Rm_NodeChannelRAM_ab[ch][n] = J1939RM_STATE_OFFLINE;
    J1939Rm_ChannelRamInfo[ch] = J1939Rm_ChannelRamType{0u, 0u, FALSE, FALSE};
  }
  J1939Rm_Uninit_Flag = J1939RM_INIT;
}

// Clears only the flag; node states stay in RAM until the next Init, which this call makes
// possible again.
void J1939Rm_DeInit(void) { J1939Rm_Uninit_Flag = J1939RM_UNINIT; }

// Needs no prior Init, as it reads only constants.
void J1939Rm_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  if (versionInfo == nullptr) {
    Report(J1939RM_SID_GETVERSIONINFO, J1939RM_E_PARAM_POINTER);
    return;
  }
  versionInfo->vendorID = J1939RM_VENDOR_ID;
  versionInfo->moduleID = J1939RM_MODULE_ID;
  versionInfo->sw_major_version = 3u;
  versionInfo->sw_minor_version = 0u;
  versionInfo->sw_patch_version = 0u;
}

// There is no cyclic work; the call only reports a missing Init.
void J1939Rm_MainFunction(void) {
  if (J1939Rm_Uninit_Flag != J1939RM_INIT) Report(J1939RM_SID_MAINFUNCTION, J1939RM_E_UNINIT);
}

Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType newState) {
  if (J1939Rm_Uninit_Flag != J1939RM_INIT) {
    Report(J1939RM_SID_SETSTATE, J1939RM_E_UNINIT);
    return E_NOT_OK;
  }
  if (node >= NumNodes()) {
    Report(J1939RM_SID_SETSTATE, J1939RM_E_INVALID_NODE);
    return E_NOT_OK;
  }
  if (newState != J1939RM_STATE_ONLINE && newState != J1939RM_STATE_OFFLINE) {
    Report(J1939RM_SID_SETSTATE, J1939RM_E_INVALID_STATE);
    return E_NOT_OK;
  }
  const uint8 ch = ChannelOf(channel);
  if (ch == kNotFound) {
    Report(J1939RM_SID_SETSTATE, J1939RM_E_INVALID_NETWORK_ID);
    return E_NOT_OK;
  }
  // A valid node that is not assigned to this channel is left unchanged, and the call still
  // returns E_OK.
  if (NodeOnChannel(node, ch)) J1939Rm_NodeChannelRAM_ab[ch][node] = newState;
  return E_OK;
}

Std_ReturnType J1939Rm_SendAck(uint8 user, NetworkHandleType channel, uint32 ackPgn, J1939Rm_AckCode ackCode,
                               uint8 ackAddress, uint8 priority, const uint8* extIdInfo) {
  (void)extIdInfo;
  if (J1939Rm_Uninit_Flag != J1939RM_INIT) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_UNINIT);
    return E_NOT_OK;
  }
  if (user >= J1939Rm_NumUsers) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_INVALID_USER);
    return E_NOT_OK;
  }
  // A PGN has 18 bits, so 0x3FFFF is the highest value accepted.
  if (ackPgn >= 0x40000u) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_INVALID_PGN);
    return E_NOT_OK;
  }
  // The null address belongs to no node that could be answered; the global address is let through.
  if (ackAddress == kNullAddress) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_INVALID_ADDRESS);
    return E_NOT_OK;
  }
  if (priority > 7u) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_INVALID_PRIORITY);
    return E_NOT_OK;
  }
  const uint8 ch = ChannelOf(channel);
  if (ch == kNotFound) {
    Report(J1939RM_SID_SENDACK, J1939RM_E_INVALID_NETWORK_ID);
    return E_NOT_OK;
  }
  const uint8 node = J1939Rm_UserConfigData_acst[user].J1939NmNodeId;
  // Being offline or having no acknowledgement PDU is a normal runtime condition, so it is refused
  // without a development error.
  if (!NodeOnline(node, ch) || J1939Rm_ChannelConfigData_cs[ch].AckmTxPduId_t == J1939RM_NO_PDU) return E_NOT_OK;
  return SendAckPdu(ch, AddressOf(node), ackPgn, ackCode, ackAddress, priority);
}

void J1939Rm_TxConfirmation(PduIdType TxPduId) {
  if (J1939Rm_Uninit_Flag != J1939RM_INIT) {
    Report(J1939RM_SID_TXCONFIRMATION, J1939RM_E_UNINIT);
    return;
  }
  if (TxPduId >= J1939Rm_NumTxPdus) Report(J1939RM_SID_TXCONFIRMATION, J1939RM_E_INVALID_PDU_SDU_ID);
}

void J1939Rm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (J1939Rm_Uninit_Flag != J1939RM_INIT) {
    Report(J1939RM_SID_RXINDICATION, J1939RM_E_UNINIT);
    return;
  }
  if (RxPduId >= J1939Rm_NumRxPdus) {
    Report(J1939RM_SID_RXINDICATION, J1939RM_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (PduInfoPtr == nullptr) {
    Report(J1939RM_SID_RXINDICATION, J1939RM_E_PARAM_POINTER);
    return;
  }
  const J1939Rm_PduMappingTableType& map = J1939Rm_RxPduMappingTable_acst[RxPduId];
  const uint8 ch = map.RmChannelId_t;
  // A request is read only whole: 3 data bytes and 4 identifier bytes. The
  // CAN interface appends the identifier after the frame's data, whatever
  // the frame's length, so it is read from the end of the PDU.
  const uint8* data = PduInfoPtr->SduDataPtr;
  if (ch >= NumChannels() || data == nullptr || PduInfoPtr->SduLength < J1939RM_REQUEST_PDU_LENGTH) return;
  J1939Rm_MetaDataType m{kNullAddress, kNullAddress, kNullAddress, 0xFFu};
  if (map.PduType_b) {
    // With 7 bytes the identifier starts at offset 3; with 8 data bytes, 12 in all, it starts at
    // offset 8.
    const uint8* id = data + (PduInfoPtr->SduLength - kIdBytes);
    m.SrcAddress_u8 = id[0];
    m.PduSpecific_u8 = id[1];
    m.PduFormat_u8 = id[2];
    // Drops the two page bits: 0x18 gives priority 6.
    m.Priority_u8 = static_cast<uint8>((id[3] >> 2) & 0x07u);
  }
  if (m.SrcAddress_u8 == kNullAddress || m.SrcAddress_u8 == kGlobal) {
    Report(J1939RM_SID_RXINDICATION, J1939RM_E_INVALID_ADDRESS);
    return;
  }
  if (!map.PduType_b || m.PduFormat_u8 != kPfRequest) return;  // acknowledgements are not served
  // Requests for other nodes are dropped silently. Request() relies on this when it uses the
  // destination as the source of a refusal.
  if (m.PduSpecific_u8 != kGlobal && !IsNodeAddress(m.PduSpecific_u8)) return;
  Request(ch, data, m);
}

}  // extern "C"
