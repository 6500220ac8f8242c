// The J1939 diagnostic manager. One message context holds the request in
// work: a DM3 asked through the request manager or a DM13 received as a PDU.
// The main function runs the context's handler until it is done; a DM3 is
// acknowledged through the request manager once the Dem's clear has ended.
// DM13 edits the broadcast permission per communication channel and reports
// it to the mode manager; 600 main functions after the last DM13 every
// channel may broadcast again.
#include <cstring>

#include "BswM.h"
#include "Dem_Clear.h"
#include "Det.h"
#include "J1939Dcm.h"
#include "J1939Rm.h"
#include "Os.h"
#include "PduR.h"

namespace {

// The calls under this pair suspend every interrupt and do not nest at this level, so the locked
// stretches stay short and leave out calls to other modules.
inline void SchM_Enter_J1939Dcm_Global_NoNest(void) { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_J1939Dcm_Global_NoNest(void) { Os_ResumeAllInterrupts(); }

constexpr uint8 kNoChannel = 0xFFu;
constexpr PduIdType kNoPdu = 0xFFFFu;
constexpr uint8 kNoAddress = 0xFFu;
constexpr uint8 kDefaultPriority = 6u;
constexpr uint32 kResponseMax = 1024u;
constexpr uint8 kMaxChannels = 16u;  // one bit each in the broadcast status

}  // namespace

extern "C" {
// The module's RAM, readable by tools through the executable's symbols.
uint8 J1939Dcm_Commonbuffer_u8[J1939DCM_COMMON_BUFFER_SIZE];
// ProcessState decides who may use the context. An indication fills it only from IDLE and leaves
// REQRECEIVED, the main function turns that into DMXPROCESSING, and a transmission waits in
// WAITFORTXCONF before the context returns to IDLE. There is no queue, so a second message cannot
// wait behind the first.
J1939Dcm_MsgContextType J1939Dcm_GlobalRam_st;
J1939Dcm_ActiveComMChannel_tst J1939Dcm_active_commode_e[kMaxChannels];
// User id of the node whose request was accepted; Acknowledge answers under it, so it is written
// in the same locked block as the context.
uint8 J1939Dcm_DMxRmUserId;
// Kept in static storage because its address goes to the router and must stay valid after the
// transmitting function has returned.
PduInfoType J1939Dcm_Dmx_st;
J1939Dcm_InitState_ten J1939Dcm_IsInitialzed_en = J1939DCM_UNINIT;
J1939Dcm_DM13BroadcastStatus_ten J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_NORMAL;
// Bit n stands for the channel whose ComM id is n, not for row n of the channel table.
uint16 J1939Dcm_DM13BroadcastStatusInfo_u16 = J1939DCM_BROADCAST_ALL;
// Counts main function calls, so the timeout in seconds depends on how often the main function
// runs.
uint16 J1939Dcm_DM13timer_u16;
}

namespace {

const J1939Dcm_MasterConf_tst* J1939Dcm_Cfg = nullptr;
uint32 J1939Dcm_ResCopied;  // response bytes handed to the router

void Report(uint8 service, uint8 error) {
  (void)Det_ReportError(J1939DCM_MODULE_ID, J1939DCM_INSTANCE_ID, service, error);
}

bool Initialised(uint8 service) {
  if (J1939Dcm_IsInitialzed_en != J1939DCM_INIT) {
    Report(service, J1939DCM_E_UNINIT);
    return false;
  }
  return true;
}

// Bounds the loops over the run-time rows. With 20 configured channels the result is 16, and only
// the first 16 get a row.
uint16 ChannelCount() {
  return (J1939Dcm_Cfg->J1939Dcm_NofComMChannel_u16 < kMaxChannels) ? J1939Dcm_Cfg->J1939Dcm_NofComMChannel_u16
                                                                    : kMaxChannels;
}

const J1939Dcm_NodeStructure_tst* NodeOf(uint8 nmNodeId) {
  for (uint16 i = 0u; i < J1939Dcm_Cfg->J1939Dcm_NumofNodes_u16; ++i) {
    if (J1939Dcm_Cfg->J1939DcmNodeStruct_cs[i].NmNodeId_u8 == nmNodeId) {
      return &J1939Dcm_Cfg->J1939DcmNodeStruct_cs[i];
    }
  }
  return nullptr;
}

// The run-time row of a communication-manager channel, or null when the
// channel is not in the table.
J1939Dcm_ActiveComMChannel_tst* ChannelRow(uint8 channel) {
  for (uint16 i = 0u; i < ChannelCount(); ++i) {
    if (J1939Dcm_active_commode_e[i].ComM_Channel_u8 == channel) {
      return &J1939Dcm_active_commode_e[i];
    }
  }
  return nullptr;
}

// A channel without a row counts as offline, so messages on it are refused.
bool Online(uint8 channel) {
  const J1939Dcm_ActiveComMChannel_tst* row = ChannelRow(channel);
  return row != nullptr && row->J1939Dcm_ChannelState_e == J1939DCM_STATE_ONLINE;
}

// Once the module runs, call this with interrupts locked, as J1939Dcm_TxConfirmation does.
// ProcessState turns IDLE before the later fields are reset, so an indication arriving in between
// would have its new values wiped.
void InitContext() {
  J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  c.reqDataLen = 0u;
  c.resDataLen = 0u;
  c.resMaxDataLen = kResponseMax;
  // Request and response share one buffer, the request at the front and the response from
  // J1939DCM_RESPONSE_OFFSET on. A received message is capped in length before it is copied here.
  c.reqData = J1939Dcm_Commonbuffer_u8;
  c.resData = J1939Dcm_Commonbuffer_u8 + J1939DCM_RESPONSE_OFFSET;
  c.PGN = 0u;
  c.ProcessState = J1939DCM_IDLE;
  c.ComMChannelId = kNoChannel;
  c.rxPduId = kNoPdu;
  c.txPduId = kNoPdu;
  c.txConfPduId = kNoPdu;
  c.NMNodeId = kNoAddress;
  c.SourceAddress = kNoAddress;
  c.DestAddress = kNoAddress;
  c.Priority = kDefaultPriority;
  J1939Dcm_ResCopied = 0u;
}

// A 2-bit field of a DM13: 00 stop (clear the channel's bit), 01 start (set
// it), 10 and 11 leave it.
void ApplyField(uint16& status, uint8 channel, uint8 field) {
  // A 16-bit status has no bit for ids from 16 up. The test also catches kNoChannel (0xFF), for
  // which the shift below would be undefined.
  if (channel >= kMaxChannels) {
    return;
  }
  const uint16 bit = static_cast<uint16>(1u << channel);
  if (field == 0u) {
    status = static_cast<uint16>(status & ~bit);
  } else if (field == 1u) {
    status = static_cast<uint16>(status | bit);
  }
}

// The field of a network type: (byte, shift) in the DM13's first three bytes.
bool FieldOf(J1939Dcm_BusType_ten bus, uint8& byte, uint8& shift) {
  // For a value outside these cases byte and shift stay unwritten, so the caller uses them only
  // after a true result.
  switch (bus) {
    case J1939DCM_J1587: byte = 0u; shift = 4u; return true;
    case J1939DCM_J1922: byte = 0u; shift = 2u; return true;
    case J1939DCM_J1939_NETWORK_1: byte = 0u; shift = 0u; return true;
    case J1939DCM_J1939_NETWORK_2: byte = 1u; shift = 6u; return true;
    case J1939DCM_ISO9141: byte = 1u; shift = 4u; return true;
    case J1939DCM_J1850: byte = 1u; shift = 2u; return true;
    case J1939DCM_OTHER: byte = 1u; shift = 0u; return true;
    case J1939DCM_J1939_NETWORK_3: byte = 2u; shift = 6u; return true;
  }
  return false;
}

// Traced example: status 0x0001, arrival channel 2, a network 1 channel with id 0 and data[0] =
// 0x7C. Bits 7-6 are 01 and set bit 2, giving 0x0005; bits 1-0 are 00 and clear bit 0, giving
// 0x0004. The arrival channel goes first, so a start or stop for its own network type overrides
// it.
void EditBroadcastStatus(const uint8* data, uint8 arrivalChannel) {
  uint16 status = J1939Dcm_DM13BroadcastStatusInfo_u16;
  ApplyField(status, arrivalChannel, static_cast<uint8>((data[0] >> 6) & 3u));
  for (uint16 i = 0u; i < J1939Dcm_Cfg->J1939Dcm_NofComMChannel_u16; ++i) {
    const J1939Dcm_ChannelStructure_tst& ch = J1939Dcm_Cfg->J1939DcmSupportedChannel_cpu32[i];
    uint8 byte = 0u, shift = 0u;
    if (FieldOf(ch.BusType, byte, shift)) {
      ApplyField(status, ch.ComMChannel_id, static_cast<uint8>((data[byte] >> shift) & 3u));
    }
  }
  J1939Dcm_DM13BroadcastStatusInfo_u16 = status;
}

// A globally addressed request gets no acknowledgement of either kind, which keeps many nodes from
// answering at once. The answer is built from the context, so this must run before the context is
// released.
void Acknowledge(uint8 ackType) {
  const J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  if (c.DestAddress != J1939DCM_GLOBAL_ADDRESS) {
    (void)J1939Rm_SendAck(J1939Dcm_DMxRmUserId, c.ComMChannelId, c.PGN, ackType, c.SourceAddress, c.Priority,
                          nullptr);
  }
}

// From here on an indication may overwrite the context and the request buffer, so a handler calls
// this after its last read of them.
void SetIdle() {
  SchM_Enter_J1939Dcm_Global_NoNest();
  J1939Dcm_GlobalRam_st.ProcessState = J1939DCM_IDLE;
  SchM_Exit_J1939Dcm_Global_NoNest();
}

void Scheduler() {
  // In the NORMAL state no timeout stops the count, so it holds at 0xFFFF instead of wrapping to
  // 0.
  if (J1939Dcm_DM13timer_u16 < 0xFFFFu) {
    ++J1939Dcm_DM13timer_u16;
  }
  // This runs before the handler below. A DM13 handled in this call sets the timer to 0, the next
  // call counts 1, and the 600th call after it ends the restriction.
  if (J1939Dcm_DM13BroadcastState_en != J1939DCM_DM13_NORMAL && J1939Dcm_DM13timer_u16 >= J1939DCM_DM13_TIMEOUT) {
    J1939Dcm_DM13timer_u16 = 0u;
    BswM_J1939DcmBroadcastStatus(J1939DCM_BROADCAST_ALL);
    J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_NORMAL;
    J1939Dcm_DM13BroadcastStatusInfo_u16 = J1939DCM_BROADCAST_ALL;
  }
  SchM_Enter_J1939Dcm_Global_NoNest();
  // The state stays DMXPROCESSING until the handler changes it, which is how a pending clear gets
  // called again each cycle. In WAITFORTXCONF no handler runs; only the confirmation moves the
  // context on.
  if (J1939Dcm_GlobalRam_st.ProcessState == J1939DCM_REQRECEIVED) {
    J1939Dcm_GlobalRam_st.ProcessState = J1939DCM_DMXPROCESSING;
  }
  const bool processing = J1939Dcm_GlobalRam_st.ProcessState == J1939DCM_DMXPROCESSING;
  SchM_Exit_J1939Dcm_Global_NoNest();
  if (!processing) {
    return;
  }
  for (uint16 i = 0u; i < J1939Dcm_Cfg->J1939Dcm_NumofDMx_u16; ++i) {
    const J1939Dcm_PgnStructure_tst& p = J1939Dcm_Cfg->J1939DcmSupportedPGN_cs[i];
    if (p.J1939Dcm_SupportedPgn_u32 == J1939Dcm_GlobalRam_st.PGN) {
      p.adrDMxHandler_pfct();
      return;
    }
  }
  // Without a release here a PGN that has no handler would keep the context busy and block later
  // messages.
  Report(J1939DCM_SID_SCHEDULER, J1939DCM_E_INVALID_PGN);
  SetIdle();
}

}  // namespace

extern "C" {

void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr) {
  if (J1939Dcm_IsInitialzed_en == J1939DCM_INIT) {
    Report(J1939DCM_SID_INIT, J1939DCM_E_REINIT);
    return;
  }
  // A null configuration, or one without data, falls back to the compiled-in one, so J1939Dcm_Cfg
  // is never null after this line.
  J1939Dcm_Cfg = (ConfigPtr != nullptr && ConfigPtr->J1939DcmConfigData != nullptr) ? ConfigPtr->J1939DcmConfigData
                                                                                    : &J1939Dcm_MasterConf_cs;
  // Channels start offline, so requests and DM13s are refused until J1939Dcm_SetState brings their
  // channel online.
  for (uint16 i = 0u; i < ChannelCount(); ++i) {
    J1939Dcm_active_commode_e[i] = {J1939Dcm_Cfg->J1939DcmSupportedChannel_cpu32[i].ComMChannel_id,
                                    J1939DCM_STATE_OFFLINE};
  }
  InitContext();
  J1939Dcm_DMxRmUserId = 0u;
  J1939Dcm_Dmx_st = {nullptr, 0u};
  BswM_J1939DcmBroadcastStatus(J1939DCM_BROADCAST_ALL);
  J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_NORMAL;
  J1939Dcm_DM13BroadcastStatusInfo_u16 = J1939DCM_BROADCAST_ALL;
  J1939Dcm_DM13timer_u16 = 0u;
  // Set last, because the other services check this flag before they touch the configuration or
  // the context.
  J1939Dcm_IsInitialzed_en = J1939DCM_INIT;
}

void J1939Dcm_DeInit(void) {
  if (!Initialised(J1939DCM_SID_DEINIT)) {
    return;
  }
  // Only the flag changes; the next J1939Dcm_Init rebuilds the rows, the context and the broadcast
  // state.
  J1939Dcm_IsInitialzed_en = J1939DCM_UNINIT;
}

Std_ReturnType J1939Dcm_SetState(NetworkHandleType channel, uint8 node, J1939Dcm_StateType newState) {
  if (!Initialised(J1939DCM_SID_SETSTATE)) {
    return E_NOT_OK;
  }
  if (newState != J1939DCM_STATE_ONLINE && newState != J1939DCM_STATE_OFFLINE) {
    Report(J1939DCM_SID_SETSTATE, J1939DCM_E_INVALID_STATE);
    return E_NOT_OK;
  }
  const J1939Dcm_NodeStructure_tst* n = NodeOf(node);
  if (n == nullptr) {
    Report(J1939DCM_SID_SETSTATE, J1939DCM_E_INVALID_NODE);
    return E_NOT_OK;
  }
  // The channel is valid for the node if at least one of the node's messages is configured on it.
  bool onChannel = false;
  for (uint16 i = 0u; i < n->J1939Dcm_NofDMxMsgs_u16; ++i) {
    onChannel = onChannel || n->J1939Dcm_DMxStruct_cs[i].ComM_Channel_u8 == channel;
  }
  if (!onChannel) {
    Report(J1939DCM_SID_SETSTATE, J1939DCM_E_INVALID_CHANNEL);
    return E_NOT_OK;
  }
  J1939Dcm_ActiveComMChannel_tst* row = ChannelRow(channel);
  if (row == nullptr) {
    return E_NOT_OK;
  }
  SchM_Enter_J1939Dcm_Global_NoNest();
  // The state belongs to the channel, not to the node: nodes that share a channel also share the
  // state set last.
  row->J1939Dcm_ChannelState_e = newState;
  SchM_Exit_J1939Dcm_Global_NoNest();
  return E_OK;
}

void J1939Dcm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 requestedPgn, uint8 sourceAddress,
                                uint8 destAddress, uint8 priority) {
  if (!Initialised(J1939DCM_SID_REQUESTINDICATION)) {
    return;
  }
  const J1939Dcm_NodeStructure_tst* n = NodeOf(node);
  if (n == nullptr) {
    Report(J1939DCM_SID_REQUESTINDICATION, J1939DCM_E_INVALID_NODE);
    return;
  }
  // The two flags record how far the best entry got, to pick the error. If the PGN is listed for
  // channels 0 and 1 and the request comes on channel 2, pgnValid is true and channelValid false,
  // so the channel is reported; a matching but offline channel gives the state error.
  bool pgnValid = false, channelValid = false;
  const J1939Dcm_DMxstructure_tst* accepted = nullptr;
  for (uint16 i = 0u; i < n->J1939Dcm_NofDMxMsgs_u16 && accepted == nullptr; ++i) {
    const J1939Dcm_DMxstructure_tst& m = n->J1939Dcm_DMxStruct_cs[i];
    if (m.PGN == J1939DCM_PGN_DM13 || m.PGN != requestedPgn) {
      continue;  // a DM13 arrives as a PDU, never as a request
    }
    pgnValid = true;
    if (m.ComM_Channel_u8 != channel) {
      continue;
    }
    channelValid = true;
    if (Online(channel)) {
      accepted = &m;
    }
  }
  if (accepted == nullptr) {
    Report(J1939DCM_SID_REQUESTINDICATION, !pgnValid       ? J1939DCM_E_INVALID_PGN
                                           : !channelValid ? J1939DCM_E_INVALID_CHANNEL
                                                           : J1939DCM_E_INVALID_STATE);
    return;
  }
  SchM_Enter_J1939Dcm_Global_NoNest();
  J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  // Test and fill happen under one lock, so two indications cannot both find the context idle.
  const bool busy = c.ProcessState != J1939DCM_IDLE;
  if (!busy) {
    c.PGN = requestedPgn;
    c.NMNodeId = node;
    c.txPduId = accepted->TxPduId;
    c.txConfPduId = accepted->TxConfPduId;
    c.ComMChannelId = channel;
    c.SourceAddress = sourceAddress;
    c.DestAddress = destAddress;
    c.Priority = priority;
    c.reqDataLen = 0u;
    J1939Dcm_DMxRmUserId = n->RmUserId_u8;
    c.ProcessState = J1939DCM_REQRECEIVED;
  }
  SchM_Exit_J1939Dcm_Global_NoNest();
  // The refusal uses the call's own arguments because the context still describes the message in
  // work. It is sent after the lock is released, and a global request is dropped silently.
  if (busy && destAddress != J1939DCM_GLOBAL_ADDRESS) {
    (void)J1939Rm_SendAck(n->RmUserId_u8, channel, requestedPgn, J1939RM_ACK_CANNOT_RESPOND, sourceAddress, priority,
                          nullptr);
  }
}

void J1939Dcm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!Initialised(J1939DCM_SID_RXINDICATION)) {
    return;
  }
  // A DM13 is read in its bytes 0 to 3 and carries 8: a shorter PDU is
  // refused, a longer one is copied with its first 8 bytes only.
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr || PduInfoPtr->SduLength < J1939DCM_DM13_MIN_LENGTH) {
    Report(J1939DCM_SID_RXINDICATION, J1939DCM_E_PARAM_POINTER);
    return;
  }
  // The break leaves only the inner loop; the msg test in the outer condition ends the search at
  // the first match.
  const J1939Dcm_DMxstructure_tst* msg = nullptr;
  for (uint16 i = 0u; i < J1939Dcm_Cfg->J1939Dcm_NumofNodes_u16 && msg == nullptr; ++i) {
    const J1939Dcm_NodeStructure_tst& n = J1939Dcm_Cfg->J1939DcmNodeStruct_cs[i];
    for (uint16 k = 0u; k < n.J1939Dcm_NofDMxMsgs_u16; ++k) {
      if (n.J1939Dcm_DMxStruct_cs[k].RxPduId == RxPduId) {
        msg = &n.J1939Dcm_DMxStruct_cs[k];
        break;
      }
    }
  }
  if (msg == nullptr) {
    Report(J1939DCM_SID_RXINDICATION, J1939DCM_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (msg->PGN != J1939DCM_PGN_DM13) {
    Report(J1939DCM_SID_RXINDICATION, J1939DCM_E_INVALID_PGN);
    return;
  }
  if (!Online(msg->ComM_Channel_u8)) {
    Report(J1939DCM_SID_RXINDICATION, J1939DCM_E_INVALID_STATE);
    return;
  }
  const uint32 len = (PduInfoPtr->SduLength < J1939DCM_DM13_MAX_LENGTH) ? PduInfoPtr->SduLength
                                                                        : J1939DCM_DM13_MAX_LENGTH;
  SchM_Enter_J1939Dcm_Global_NoNest();
  J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  // A DM13 that arrives while another message is in work is dropped without a report. The bytes
  // are copied under the lock because the caller's buffer is not kept.
  if (c.ProcessState == J1939DCM_IDLE) {
    c.PGN = J1939DCM_PGN_DM13;
    c.reqDataLen = len;
    c.ComMChannelId = msg->ComM_Channel_u8;
    c.rxPduId = RxPduId;
    std::memcpy(c.reqData, PduInfoPtr->SduDataPtr, len);
    c.ProcessState = J1939DCM_REQRECEIVED;
  }
  SchM_Exit_J1939Dcm_Global_NoNest();
}

void J1939Dcm_MainFunction(void) {
  if (!Initialised(J1939DCM_SID_MAINFUNCTION)) {
    return;
  }
  Scheduler();
}

// While the clear is pending the context stays occupied, so further requests are refused and the
// same node id is passed to the Dem in each cycle.
void J1939Dcm_DM03(void) {
  const Dem_ReturnClearDTCType r =
      Dem_J1939DcmClearDTC(DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, J1939Dcm_GlobalRam_st.NMNodeId);
  if (r == DEM_CLEAR_PENDING) {
    return;  // called again in the next cycle
  }
  Acknowledge(r == DEM_CLEAR_OK ? J1939RM_ACK_POSITIVE : J1939RM_ACK_NEGATIVE);
  SetIdle();
}

void J1939Dcm_DM13(void) {
  const uint8* data = J1939Dcm_GlobalRam_st.reqData;
  const uint8 hold = data[3];
  // Up to 0x1F the message only restarts the timeout: the channel bits stay as they are and
  // nothing is reported to the mode manager.
  if (hold <= 0x1Fu) {
    J1939Dcm_DM13timer_u16 = 0u;
    J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_MODIFIED;
  } else if (hold >= 0xF0u) {
    J1939Dcm_DM13timer_u16 = 0u;
    J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_SETUP;
    // The fields are applied before the report, so the mode manager receives the complete new mask
    // in one call.
    EditBroadcastStatus(data, J1939Dcm_GlobalRam_st.ComMChannelId);
    BswM_J1939DcmBroadcastStatus(J1939Dcm_DM13BroadcastStatusInfo_u16);
  } else {
    J1939Dcm_DM13BroadcastState_en = J1939DCM_DM13_NORMAL;
  }
  SetIdle();
}

void J1939Dcm_PduRTransmit(void) {
  J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  // Four more bytes must fit behind the payload: with a limit of 1024, a length of 1020 passes and
  // 1021 is given up.
  if (c.resDataLen + 4u > c.resMaxDataLen) {
    SetIdle();
    return;
  }
  uint8* tail = c.resData + c.resDataLen;
  const bool global = c.DestAddress == J1939DCM_GLOBAL_ADDRESS;
  // For a request to one address the two addresses swap roles, so the answer goes back to the
  // requester; a global request is answered to 0xFF.
  tail[0] = global ? c.NMNodeId : c.DestAddress;
  tail[1] = global ? kNoAddress : c.SourceAddress;
  tail[2] = static_cast<uint8>(c.PGN >> 8);
  // Moves the priority to bits 2 to 4, its place in the top byte of a 29-bit J1939 identifier:
  // priority 6 gives 0x18.
  tail[3] = static_cast<uint8>(c.Priority * 4u);
  c.resDataLen += 4u;
  J1939Dcm_ResCopied = 0u;
  J1939Dcm_Dmx_st = {c.resData, static_cast<PduLengthType>(c.resDataLen)};
  SchM_Enter_J1939Dcm_Global_NoNest();
  // Must precede the transmit call, since J1939Dcm_CopyTxData and J1939Dcm_TxConfirmation refuse
  // other states and the router may call them before it returns.
  c.ProcessState = J1939DCM_WAITFORTXCONF;
  SchM_Exit_J1939Dcm_Global_NoNest();
  if (PduR_J1939DcmTransmit(c.txPduId, &J1939Dcm_Dmx_st) != E_OK) {
    SetIdle();
  }
}

// Hands the response out in pieces. With 12 bytes, a call for 7 leaves 5 available and a call for
// 5 leaves 0; asking for 6 in that second call is refused and does not move the position.
BufReq_ReturnType J1939Dcm_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry,
                                      PduLengthType* availableDataPtr) {
  if (!Initialised(J1939DCM_SID_COPYTXDATA)) {
    return BUFREQ_E_NOT_OK;
  }
  if (id >= J1939Dcm_Cfg->J1939Dcm_NofTxPdu_u16) {
    Report(J1939DCM_SID_COPYTXDATA, J1939DCM_E_INVALID_PDU_SDU_ID);
    return BUFREQ_E_NOT_OK;
  }
  // Retransmission is not supported, so a retry pointer is refused. A length of 0 needs no data
  // pointer and just asks how much is left.
  if (info == nullptr || availableDataPtr == nullptr || retry != nullptr ||
      (info->SduLength > 0u && info->SduDataPtr == nullptr)) {
    Report(J1939DCM_SID_COPYTXDATA, J1939DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  const J1939Dcm_MsgContextType& c = J1939Dcm_GlobalRam_st;
  if (id != c.txConfPduId) {
    Report(J1939DCM_SID_COPYTXDATA, J1939DCM_E_INVALID_PDU_SDU_ID);
    return BUFREQ_E_NOT_OK;
  }
  if (c.ProcessState != J1939DCM_WAITFORTXCONF) {
    Report(J1939DCM_SID_COPYTXDATA, J1939DCM_E_INVALID_STATE);
    return BUFREQ_E_NOT_OK;
  }
  const uint32 remaining = c.resDataLen - J1939Dcm_ResCopied;
  if (info->SduLength > remaining) {
    Report(J1939DCM_SID_COPYTXDATA, J1939DCM_E_INVALID_COPY);
    return BUFREQ_E_NOT_OK;
  }
  if (info->SduLength > 0u) {
    std::memcpy(info->SduDataPtr, c.resData + J1939Dcm_ResCopied, info->SduLength);
  }
  J1939Dcm_ResCopied += info->SduLength;
  *availableDataPtr = static_cast<PduLengthType>(remaining - info->SduLength);
  return BUFREQ_OK;
}

void J1939Dcm_TxConfirmation(PduIdType TxPduId) {
  if (!Initialised(J1939DCM_SID_TXCONFIRMATION)) {
    return;
  }
  // An idle context holds 0xFFFF here after InitContext, so a late confirmation of an earlier PDU
  // fails on its id.
  if (TxPduId != J1939Dcm_GlobalRam_st.txConfPduId) {
    Report(J1939DCM_SID_TXCONFIRMATION, J1939DCM_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (J1939Dcm_GlobalRam_st.ProcessState != J1939DCM_WAITFORTXCONF) {
    Report(J1939DCM_SID_TXCONFIRMATION, J1939DCM_E_INVALID_STATE);
    return;
  }
  SchM_Enter_J1939Dcm_Global_NoNest();
  InitContext();
  SchM_Exit_J1939Dcm_Global_NoNest();
}

// The result is not looked at: a failed transfer frees the context too, which would otherwise stay
// in WAITFORTXCONF.
void J1939Dcm_TpTxConfirmation(PduIdType id, Std_ReturnType result) {
  (void)result;
  J1939Dcm_TxConfirmation(id);
}

// Nothing is received through the transport path; the start is accepted with a buffer size of 0,
// and a null size pointer is tolerated.
BufReq_ReturnType J1939Dcm_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                            PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)TpSduLength;
  if (bufferSizePtr != nullptr) {
    *bufferSizePtr = 0u;
  }
  return BUFREQ_OK;
}

BufReq_ReturnType J1939Dcm_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  if (bufferSizePtr != nullptr) {
    *bufferSizePtr = 0u;
  }
  return BUFREQ_OK;
}

void J1939Dcm_TpRxIndication(PduIdType id, Std_ReturnType result) {
  (void)id;
  (void)result;
}

// Writes four bytes, high byte first, so the buffer must hold at least 4. DTC 0x123456 with count
// 0x85 gives 12 34 56 05, as bit 7 of the count is cut off.
void J1939Dcm_StoreDTC_Lib(uint32 DTC, uint8 occurrenceCount, uint8* buffer) {
  buffer[0] = static_cast<uint8>(DTC >> 16);
  buffer[1] = static_cast<uint8>(DTC >> 8);
  buffer[2] = static_cast<uint8>(DTC);
  buffer[3] = static_cast<uint8>(occurrenceCount & 0x7Fu);
}

Std_ReturnType J1939Dcm_DemTriggerOnDTCStatus(uint32 DTC, uint8 DTCStatusOld, uint8 DTCStatusNew) {
  (void)DTC;
  (void)DTCStatusOld;
  (void)DTCStatusNew;
  return E_OK;
}

}  // extern "C"
