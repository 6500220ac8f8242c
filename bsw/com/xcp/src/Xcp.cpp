// The measurement and calibration slave's protocol layer: the session with
// the master, the command table, the session commands and the one transmit
// path that responses, events and DAQ packets share. A packet handed to the
// transport layer keeps the path busy until its confirmation, or for at most
// five main-function calls when none comes.
#include <cstring>

#include "Xcp_Prv.h"
#include "kvo_OsCounters.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Serves one session with one master at a time. A packet goes from Xcp_Receive through the table
// that maps transport layers to the protocol layer, and on to a command handler, which fills the
// response buffer and sends it. Each confirmation then picks the next waiting packet: response,
// event, DAQ, block upload. Xcp_NoInit and Xcp_GlobalNoInit hold the session and its binding,
// Xcp_Cleared the buffers and the busy counter. Xcp_Init must run first; after it the main
// function ends silent sessions and completes disconnects that had to wait.
Xcp_NoInit_t Xcp_NoInit[XCP_NUM_PL];
Xcp_Cleared_t Xcp_Cleared[XCP_NUM_PL];
// InitStatus_u8 must be zero before the first Xcp_Init, since that value selects the full setup.
Xcp_GlobalNoInit_t Xcp_GlobalNoInit;
uint32 XcpAppl_Timestamp_u32;

// res is the mask of resources that must be enabled for the command, len the shortest packet it
// accepts.
#define XCP_ROW(name, res, len) {Xcp_Cmd##name, res, len}
// The null handler makes the dispatcher answer "unknown command", whatever res and len say.
#define XCP_EMPTY(res, len) {nullptr, res, len}
// Indexed by 0xFF minus the command code.
const Xcp_CmdTable_t Xcp_CmdActiveTable_as[64] = {
    XCP_ROW(Connect, 0x00u, 2u),            // 0xFF
    XCP_ROW(Disconnect, 0x00u, 1u),         // 0xFE
    XCP_ROW(GetStatus, 0x00u, 1u),          // 0xFD
    XCP_ROW(Synch, 0x00u, 1u),              // 0xFC
    XCP_EMPTY(0x00u, 1u),                   // 0xFB
    XCP_EMPTY(0x00u, 2u),                   // 0xFA
    XCP_EMPTY(0x00u, 4u),                   // 0xF9
    XCP_EMPTY(0x00u, 3u),                   // 0xF8
    XCP_EMPTY(0x00u, 3u),                   // 0xF7
    XCP_ROW(SetMta, 0x00u, 8u),             // 0xF6
    XCP_ROW(Upload, 0x00u, 2u),             // 0xF5
    XCP_ROW(ShortUpload, 0x00u, 8u),        // 0xF4
    XCP_EMPTY(0x00u, 8u),                   // 0xF3
    XCP_ROW(TransportLayerCmd, 0x00u, 2u),  // 0xF2
    XCP_EMPTY(0x00u, 2u),                   // 0xF1
    XCP_ROW(Download, 0x01u, 3u),           // 0xF0
    XCP_ROW(DownloadNext, 0x01u, 3u),       // 0xEF
    XCP_ROW(DownloadMax, 0x01u, 8u),        // 0xEE
    XCP_ROW(ShortDownload, 0x01u, 8u),      // 0xED
    XCP_EMPTY(0x01u, 6u),                   // 0xEC
    XCP_EMPTY(0x01u, 4u),                   // 0xEB
    XCP_EMPTY(0x01u, 3u),                   // 0xEA
    XCP_EMPTY(0x01u, 1u),                   // 0xE9
    XCP_EMPTY(0x01u, 5u),                   // 0xE8
    XCP_EMPTY(0x01u, 4u),                   // 0xE7
    XCP_EMPTY(0x01u, 3u),                   // 0xE6
    XCP_EMPTY(0x01u, 3u),                   // 0xE5
    XCP_EMPTY(0x01u, 5u),                   // 0xE4
    XCP_ROW(ClearDaqList, 0x04u, 4u),       // 0xE3
    XCP_ROW(SetDaqPtr, 0x04u, 6u),          // 0xE2
    XCP_ROW(WriteDaq, 0x04u, 8u),           // 0xE1
    XCP_ROW(SetDaqListMode, 0x04u, 8u),     // 0xE0
    XCP_ROW(GetDaqListMode, 0x04u, 4u),     // 0xDF
    XCP_ROW(StartStopDaqList, 0x04u, 4u),   // 0xDE
    XCP_ROW(StartStopSynch, 0x04u, 2u),     // 0xDD
    XCP_ROW(GetDaqClock, 0x04u, 1u),        // 0xDC
    XCP_ROW(ReadDaq, 0x04u, 1u),            // 0xDB
    XCP_ROW(GetDaqProcessorInfo, 0x04u, 1u),   // 0xDA
    XCP_ROW(GetDaqResolutionInfo, 0x04u, 1u),  // 0xD9
    XCP_EMPTY(0x04u, 4u),                      // 0xD8
    XCP_ROW(GetDaqEventInfo, 0x04u, 4u),       // 0xD7
    XCP_ROW(FreeDaq, 0x04u, 1u),               // 0xD6
    XCP_ROW(AllocDaq, 0x04u, 4u),              // 0xD5
    XCP_ROW(AllocOdt, 0x04u, 5u),              // 0xD4
    XCP_ROW(AllocOdtEntry, 0x04u, 6u),         // 0xD3
    XCP_EMPTY(0x10u, 1u),                      // 0xD2
    XCP_EMPTY(0x10u, 8u),                      // 0xD1
    XCP_EMPTY(0x10u, 3u),                      // 0xD0
    XCP_EMPTY(0x10u, 1u),                      // 0xCF
    XCP_EMPTY(0x10u, 1u),                      // 0xCE
    XCP_EMPTY(0x10u, 3u),                      // 0xCD
    XCP_EMPTY(0x10u, 3u),                      // 0xCC
    XCP_EMPTY(0x10u, 5u),                      // 0xCB
    XCP_EMPTY(0x10u, 3u),                      // 0xCA
    XCP_EMPTY(0x10u, 8u),                      // 0xC9
    XCP_EMPTY(0x10u, 8u),                      // 0xC8
    XCP_ROW(WriteDaqMultiple, 0x04u, 8u),      // 0xC7
    XCP_EMPTY(0x00u, 0u),                      // 0xC6
    XCP_EMPTY(0x00u, 0u),                      // 0xC5
    XCP_EMPTY(0x00u, 0u),                      // 0xC4
    XCP_EMPTY(0x00u, 0u),                      // 0xC3
    XCP_EMPTY(0x00u, 0u),                      // 0xC2
    XCP_EMPTY(0x00u, 0u),                      // 0xC1
    XCP_EMPTY(0x00u, 0u),                      // 0xC0
};
#undef XCP_ROW
#undef XCP_EMPTY
}

namespace {

constexpr uint8 kPl = 0u;  // the only protocol layer

Xcp_Session_t& Session(uint8 pl) { return Xcp_NoInit[pl].Session; }

// The session's transport layer is free again (its disconnect is done or
// its connection gone): no pending disconnect, no DAQ configuration.
void ReleaseTl(Xcp_Session_t& s) {
  // The lock lets the session's transport layer id and its entry in the reverse table change as
  // one step.
  SchM_Enter_Xcp_DaqRam();
  s.DisconnectRequest_b = FALSE;
  // A disconnect can be pending with no transport layer bound, so the id is checked before it
  // indexes the table.
  if (s.ConnectedTlId_u8 < XCP_NUM_TL) {
    Xcp_GlobalNoInit.Tl2PlRef_au8[s.ConnectedTlId_u8] = XCP_TL_NONE;
  }
  s.ConnectedTlId_u8 = XCP_TL_NONE;
  SchM_Exit_Xcp_DaqRam();
  Xcp_InitDaqConfig(kPl);
}
Xcp_Cleared_t& Cleared(uint8 pl) { return Xcp_Cleared[pl]; }

// Finds the row at 0xFF minus the code: 0xF5 gives row 10, Upload. The table has 64 rows, so
// callers must already have ruled out codes below 0xC0 and empty packets.
void Xcp_ReceiveCommand(const PduInfoType* packet, uint8 pl) {
  const uint8 code = packet->SduDataPtr[0];
  const Xcp_CmdTable_t& row = Xcp_CmdActiveTable_as[0xFFu - code];
  // A command whose resource is switched off looks unknown to the master. With 0x04 enabled,
  // Download's mask 0x01 leaves 0x01 & ~0x04 = 0x01 and is refused; a mask of zero passes at this
  // point.
  if (row.Command_pfct == nullptr || (row.ResourceMask_u8 & ~Xcp_GlobalNoInit.EnabledResources_u8) != 0u) {
    Xcp_SendErrRes(XCP_ERR_CMD_UNKNOWN, pl);
  } else if (packet->SduLength < row.CmdMinLength_u8) {
    Xcp_SendErrRes(XCP_ERR_CMD_SYNTAX, pl);
  } else {
    // The handler can rely on CmdMinLength_u8 bytes, the command code included; whatever it reads
    // beyond them it has to check against SduLength.
    row.Command_pfct(packet, pl);
  }
}

// Ends the session of a master that has been silent for the whole time-out
// while its DAQ lists ran on, so that a master on another transport layer
// may take over: the full disconnect and the old transport layer released,
// now or by the main function once it agrees.
void Xcp_TakeOver(uint8 oldTl) {
  // The session already names the new transport layer here, which is why the old one comes in as a
  // parameter.
  Xcp_Disconnect(kPl);
  Xcp_EthCloseOnRelease(oldTl);
  if (Xcp_PlCfgConst.TlCfg[oldTl].TLDisconnect_pfct(oldTl) != E_OK) {
    Session(kPl).ReleaseTlId_u8 = oldTl;
  }
}

// Binds the protocol layer to tl, resets the transmit and DAQ state and copies the layer's limits
// into the session. The packet is dispatched last, because Xcp_CmdConnect answers with those
// limits over that binding.
void Xcp_ConnectProtocolLayer(const PduInfoType* packet, uint8 tl) {
  // Check and rebinding form one step against Xcp_MainFunction, which counts SilentCalls_u16 under
  // the same lock.
  SchM_Enter_Xcp_DaqRam();
  Xcp_Session_t& s = Session(kPl);
  const uint8 oldTl = s.ConnectedTlId_u8;
  const bool takeOver = oldTl != XCP_TL_NONE && oldTl != tl;
  // A session on another layer holds the slave until its master has been silent for
  // XCP_SILENT_CALLS counted calls. A CONNECT before that is reported to the Det and gets no
  // answer.
  if (takeOver && s.SilentCalls_u16 < XCP_SILENT_CALLS) {
    SchM_Exit_Xcp_DaqRam();
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_NO_FREE_PL);
    return;
  }
  if (takeOver) {
    // From here on a late confirmation from the old layer finds no protocol layer and is dropped
    // in Xcp_TxConfirmation.
    Xcp_GlobalNoInit.Tl2PlRef_au8[oldTl] = XCP_TL_NONE;
  }
  s.ConnectedTlId_u8 = tl;
  s.SilentCalls_u16 = 0u;
  // If the new layer is the one still waiting to be released, that release is withdrawn; otherwise
  // Xcp_MainFunction would disconnect the layer just bound.
  if (s.ReleaseTlId_u8 == tl) {
    s.ReleaseTlId_u8 = XCP_TL_NONE;
  }
  Xcp_GlobalNoInit.Tl2PlRef_au8[tl] = kPl;
  SchM_Exit_Xcp_DaqRam();
  // Has to come before the packet is dispatched: Xcp_Disconnect sets the state to disconnected and
  // empties the response buffer, which would undo the new CONNECT.
  if (takeOver) {
    Xcp_TakeOver(oldTl);
  }
  // A new binding starts with a free transmit path: the confirmation of a
  // packet sent before on a released transport layer (the DISCONNECT answer
  // on CAN, whose release does not wait for it; a DTO of a session taken
  // over) no longer reaches the protocol layer.
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  Cleared(kPl).Wait4TxConfCtr_u8 = 0u;
  SchM_Exit_Xcp_SendingShort();
  SchM_Exit_Xcp_SendingLong();
  Xcp_InitDaqConfig(kPl);
  // A request left from the earlier session would make Xcp_MainFunction release the new binding.
  s.DisconnectRequest_b = FALSE;
  const Xcp_PL_TL_Cfg_t& cfg = Xcp_PlCfgConst.TlCfg[tl];
  s.MaxCto_u8 = cfg.MaxCto_u8;
  s.MaxDto_u16 = cfg.MaxDto_u16;
  s.IdFieldType_en = cfg.IdFieldType_en;
  // Rounds up to a multiple of four: 1401 becomes 1404, and 1404 stays.
  s.MaxDto4Aligned_u16 = static_cast<uint16>((cfg.MaxDto_u16 + 3u) & ~3u);
  Xcp_ReceiveCommand(packet, kPl);
}

// Hands the pending response (or event) to the transport layer from the
// confirmation path; a refusal keeps it pending.
void Xcp_SendBufferTxConf(uint8* buffer, uint32* length, uint8 pl) {
  SchM_Enter_Xcp_SendingShort();
  const PduInfoType packet{buffer, static_cast<PduLengthType>(*length)};
  SchM_Exit_Xcp_SendingShort();
  if (Xcp_Transmit(&packet, pl, 0xFFu) == E_OK) {
    *length = 0u;
  } else {
    SchM_Enter_Xcp_SendingShort();
    // Xcp_RetriggerTransmit looks for exactly this pair, a pending flag and a zero counter, so
    // both are set under one lock.
    Cleared(pl).TxPending_b = TRUE;
    Cleared(pl).Wait4TxConfCtr_u8 = 0u;
    SchM_Exit_Xcp_SendingShort();
  }
}

void Xcp_SendResTxConf(uint8 pl) {
  ++Cleared(pl).Debug.Xcp_Debug_SendResTxConfCtr;
  Xcp_SendBufferTxConf(Cleared(pl).ResBuffer.Buffer_au8, &Cleared(pl).ResBuffer.Length_u32, pl);
}

void Xcp_SendEvTxConf(uint8 pl) {
  ++Cleared(pl).Debug.Xcp_Debug_SendEvTxConfCtr;
  Xcp_SendBufferTxConf(Cleared(pl).EvBuffer.Buffer_au8, &Cleared(pl).EvBuffer.Length_u32, pl);
}

}  // namespace

// --- Transmit path ----------------------------------------------------------------------

Std_ReturnType Xcp_Transmit(const PduInfoType* XcpPacketPtr, uint8 protLayerId, Xcp_PduIdType XcpTxPduId) {
  // Sends on whichever layer the session is bound to. The busy counter is not touched here: the
  // callers in this file claim the path beforehand and free it again when the result is not E_OK.
  const uint8 tl = Session(protLayerId).ConnectedTlId_u8;
  if (tl >= XCP_NUM_TL) {
    Xcp_DetReport(XCP_SID_TRANSMIT, XCP_E_INVALID_TLID);
    return E_NOT_OK;
  }
  const Std_ReturnType r = Xcp_PlCfgConst.TlCfg[tl].TLTransmit_pfct(XcpPacketPtr, tl, XcpTxPduId);
  if (r == E_OK) {
    ++Cleared(protLayerId).Debug.Xcp_Debug_TransmitOkCtr;
  } else {
    ++Cleared(protLayerId).Debug.Xcp_Debug_TransmitNotOkCtr;
  }
  return r;
}

// Sends the response buffer at once if the path is free, and otherwise leaves it with its length
// set. The caller must have filled ResBuffer and its length first.
void Xcp_SendRes(uint8 protLayerId) {
  Xcp_Cleared_t& c = Cleared(protLayerId);
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  ++c.Debug.Xcp_Debug_SendResCtr;
  if (c.Wait4TxConfCtr_u8 != 0u) {  // busy: the confirmation sends it
    SchM_Exit_Xcp_SendingShort();
    SchM_Exit_Xcp_SendingLong();
    return;
  }
  // Claimed under the same short lock that tested it, so two senders cannot both find the path
  // free.
  c.Wait4TxConfCtr_u8 = XCP_TX_PENDING_TICKS;
  // The short lock ends before the transport layer is called; the long one is held until the
  // outcome is recorded.
  SchM_Exit_Xcp_SendingShort();
  const uint32 length = c.ResBuffer.Length_u32;
  // Cleared before the hand-over, so that a confirmation arriving during the call does not find
  // the same response and send it twice.
  c.ResBuffer.Length_u32 = 0u;
  const PduInfoType packet{c.ResBuffer.Buffer_au8, static_cast<PduLengthType>(length)};
  if (Xcp_Transmit(&packet, protLayerId, 0xFFu) != E_OK) {
    SchM_Enter_Xcp_SendingShort();
    // A refused response gets its length back and the path is freed, so that Xcp_RetriggerTransmit
    // can send it later.
    c.ResBuffer.Length_u32 = length;
    c.TxPending_b = TRUE;
    c.Wait4TxConfCtr_u8 = 0u;
    SchM_Exit_Xcp_SendingShort();
  }
  SchM_Exit_Xcp_SendingLong();
}

void Xcp_SendErrRes(Xcp_ErrorCode ErrorCode, uint8 protLayerId) {
  Xcp_CtoMax_t& r = Cleared(protLayerId).ResBuffer;
  // There is one response buffer per protocol layer, so this overwrites a response that is still
  // waiting in it.
  r.Buffer_au8[0] = 0xFEu;
  r.Buffer_au8[1] = static_cast<uint8>(ErrorCode);
  r.Length_u32 = 2u;
  Xcp_SendRes(protLayerId);
}

void Xcp_SendPosRes(uint8 protLayerId) {
  Xcp_CtoMax_t& r = Cleared(protLayerId).ResBuffer;
  r.Buffer_au8[0] = 0xFFu;
  r.Length_u32 = 1u;
  Xcp_SendRes(protLayerId);
}

// Copies the event into the single event buffer and then sends it as Xcp_SendRes sends a response.
// An event that arrives while an earlier one still waits replaces it.
void Xcp_SendEv(const Xcp_Cto8_t* XcpPacketCtoPtr, uint8 protLayerId) {
  Xcp_Cleared_t& c = Cleared(protLayerId);
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  ++c.Debug.Xcp_Debug_SendEvCtr;
  // Longer events are cut: a length of 12 copies and sends 8 bytes.
  const uint32 length = XcpPacketCtoPtr->Length_u32 > 8u ? 8u : XcpPacketCtoPtr->Length_u32;
  std::memcpy(c.EvBuffer.Buffer_au8, XcpPacketCtoPtr->Buffer_au8, length);
  c.EvBuffer.Length_u32 = length;
  // With the path busy the length stays set, and the confirmation takes the event once no response
  // is waiting.
  if (c.Wait4TxConfCtr_u8 != 0u) {
    SchM_Exit_Xcp_SendingShort();
    SchM_Exit_Xcp_SendingLong();
    return;
  }
  c.Wait4TxConfCtr_u8 = XCP_TX_PENDING_TICKS;
  SchM_Exit_Xcp_SendingShort();
  c.EvBuffer.Length_u32 = 0u;
  const PduInfoType packet{c.EvBuffer.Buffer_au8, static_cast<PduLengthType>(length)};
  if (Xcp_Transmit(&packet, protLayerId, 0xFFu) != E_OK) {
    SchM_Enter_Xcp_SendingShort();
    // A length other than zero means that a newer event was stored during the call; it keeps its
    // own length.
    if (c.EvBuffer.Length_u32 == 0u) {
      c.EvBuffer.Length_u32 = length;
    }
    c.TxPending_b = TRUE;
    c.Wait4TxConfCtr_u8 = 0u;
    SchM_Exit_Xcp_SendingShort();
  }
  SchM_Exit_Xcp_SendingLong();
}

void Xcp_SendEv_Code(uint8 EventCode_u8, uint8 protLayerId) {
  Xcp_Cto8_t ev{};
  ev.Buffer_au8[0] = 0xFDu;
  ev.Buffer_au8[1] = EventCode_u8;
  ev.Length_u32 = 2u;
  Xcp_SendEv(&ev, protLayerId);
}

// Also serves as the general step to the next packet, as Xcp_RetriggerTransmit calls it without a
// real confirmation. Responses come first, so steady DAQ traffic cannot hold up the answers to
// commands.
extern "C" void Xcp_TxConfirmation(uint8 XcpTransportLayerId) {
  if (XcpTransportLayerId >= XCP_NUM_TL) {
    return;
  }
  const uint8 pl = Xcp_GlobalNoInit.Tl2PlRef_au8[XcpTransportLayerId];
  // A layer that was released or taken over has no entry in the table, so its late confirmation
  // ends here.
  if (pl >= XCP_NUM_PL) {
    return;
  }
  Xcp_Cleared_t& c = Cleared(pl);
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  ++c.Debug.Xcp_Debug_TxConfCtr;
  // Claims the path again for the packet chosen below; the last branch sets it back to zero when
  // nothing waits.
  c.Wait4TxConfCtr_u8 = XCP_TX_PENDING_TICKS;
  Xcp_DaqList_t* list = nullptr;
  if (c.ResBuffer.Length_u32 != 0u) {
    // The branches that send leave the short lock first, because Xcp_SendBufferTxConf takes it
    // itself.
    SchM_Exit_Xcp_SendingShort();
    Xcp_SendResTxConf(pl);
  } else if (c.EvBuffer.Length_u32 != 0u) {
    SchM_Exit_Xcp_SendingShort();
    Xcp_SendEvTxConf(pl);
  } else if (Xcp_DaqQueFindNextOdtToSend(&list, pl) == E_OK) {
    SchM_Exit_Xcp_SendingShort();
    Xcp_SendDaqTxConf(list, pl);
  } else if (c.Mem.UploadRunning_b) {
    SchM_Exit_Xcp_SendingShort();
    Xcp_BlockUpload(pl);
    // Sends ResBuffer, so the next part of the block has to be in there by now.
    Xcp_SendResTxConf(pl);
  } else {
    c.Wait4TxConfCtr_u8 = 0u;
    SchM_Exit_Xcp_SendingShort();
  }
  SchM_Exit_Xcp_SendingLong();
}

// Restarts sending after the transport layer refused a packet. It claims the path and leaves the
// choice of packet to Xcp_TxConfirmation.
extern "C" void Xcp_RetriggerTransmit(uint8 protLayerId) {
  if (protLayerId >= XCP_NUM_PL) {
    return;
  }
  Xcp_Cleared_t& c = Cleared(protLayerId);
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  // Both conditions are needed: without a pending packet there is nothing to repeat, and a running
  // counter means that a confirmation is still expected.
  const bool go = c.TxPending_b && c.Wait4TxConfCtr_u8 == 0u;
  if (go) {
    c.Wait4TxConfCtr_u8 = XCP_TX_PENDING_TICKS;
    c.TxPending_b = FALSE;
  }
  SchM_Exit_Xcp_SendingShort();
  SchM_Exit_Xcp_SendingLong();
  if (go) {
    Xcp_TxConfirmation(Session(protLayerId).ConnectedTlId_u8);
  }
}

// --- Initialisation, reception, main function -------------------------------------------

extern "C" void Xcp_Init(const Xcp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  Xcp_GlobalNoInit_t& g = Xcp_GlobalNoInit;
  // The binding, the enabled resources and the free DAQ memory are set on the first call and
  // skipped on a repeated one, while the steps below the block run each time.
  if (g.InitStatus_u8 == 0u) {
    g.DaqRamSections[0].DaqRamFreeSize_u32 = Xcp_PlCfgConst.DaqRamCfg[0].DaqRamTotalSize_u32;
    // Enables the 0x01 and 0x04 groups of the command table; the rows with mask 0x10 have no
    // handler.
    g.EnabledResources_u8 = 0x05u;
    Session(kPl).ConnectedTlId_u8 = XCP_TL_NONE;
    Session(kPl).ReleaseTlId_u8 = XCP_TL_NONE;
    Session(kPl).SilentCalls_u16 = 0u;
    Xcp_NoInit[kPl].DaqConfig.DaqListSending_u16 = XCP_DAQLIST_NONE;
    for (uint8& ref : g.Tl2PlRef_au8) ref = XCP_TL_NONE;
    g.DaqTransmissionStopped_b = TRUE;
  }
  Xcp_QueClearAll(kPl);
  Xcp_Cleared_t& c = Cleared(kPl);
  c.Wait4TxConfCtr_u8 = 0u;
  c.BgActivityState = XCP_BG_IDLE;
  Xcp_InitUpload(kPl);
  Xcp_InitDownload(kPl);
  c.Debug = Xcp_Debug_t{};
  for (uint8 tl = 0u; tl < XCP_NUM_TL; ++tl) {
    // Each layer is given the status from before this call, zero on the first one, so it can tell
    // a first start from a repeat. That is why InitStatus_u8 is set after the loop.
    Xcp_PlCfgConst.TlCfg[tl].TLInit_pfct(tl, g.InitStatus_u8);
  }
  g.InitStatus_u8 = 1u;
}

// Checks the packet and then decides by the layer's binding: an unbound layer may only connect,
// while a bound one has its commands dispatched.
extern "C" void Xcp_Receive(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId) {
  const uint8 tl = XcpTransportLayerId;
  if (tl >= XCP_NUM_TL) {
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_INVALID_TLID);
    return;
  }
  if (XcpPacketPtr == nullptr || XcpPacketPtr->SduDataPtr == nullptr) {
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_NULL_POINTER);
    return;
  }
  if (XcpPacketPtr->SduLength == 0u) {  // nothing to read a command code from
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_ZERO_LENGTH);
    return;
  }
  Xcp_GlobalNoInit_t& g = Xcp_GlobalNoInit;
  // With no resource enabled even CONNECT is refused; the layer loses its table entry and is told
  // to disconnect.
  if (g.EnabledResources_u8 == 0u) {
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_DISABLED);
    g.Tl2PlRef_au8[tl] = XCP_TL_NONE;
    (void)Xcp_PlCfgConst.TlCfg[tl].TLDisconnect_pfct(tl);
    return;
  }
  const uint8 code = XcpPacketPtr->SduDataPtr[0];
  const uint8 pl = g.Tl2PlRef_au8[tl];
  if (pl >= XCP_NUM_PL) {
    // CONNECT is the one command accepted without a session. Its length is checked before the
    // slave is bound, since Xcp_CmdConnect reads byte 1.
    if (code == 0xFFu && XcpPacketPtr->SduLength > 1u) {
      Xcp_ConnectProtocolLayer(XcpPacketPtr, tl);
    } else {
      Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_NOT_CONNECT);
      (void)Xcp_PlCfgConst.TlCfg[tl].TLDisconnect_pfct(tl);
    }
  } else if (Session(pl).ConnectedTlId_u8 != tl) {
    // The table entry leads to a protocol layer whose session is bound to another transport layer,
    // so the packet is not executed.
    Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_TL_NOT_CONNECTED);
  } else {
    Session(pl).SilentCalls_u16 = 0u;  // any packet of the master keeps its session
    // The command table ends at 0xC0; code 0xBF would give index 64, one past the last row.
    if (code < 0xC0u) {
      Xcp_DetReport(XCP_SID_RECEIVE, XCP_E_NOT_A_COMMAND);
    } else {
      Xcp_ReceiveCommand(XcpPacketPtr, pl);
    }
  }
}

extern "C" uint32 XcpAppl_GetTimestamp(void) {
  // The copy stays in XcpAppl_Timestamp_u32; Xcp_MainFunction calls this for the copy alone while
  // a session is connected.
  XcpAppl_Timestamp_u32 = kvo_OsCounters_Cnt_10ms_u32;
  return XcpAppl_Timestamp_u32;
}

// Releases a layer left by a takeover, checks for silence, runs the background work and completes
// a pending disconnect, in that order. A session found silent can therefore be released within the
// same call.
extern "C" void Xcp_MainFunction(void) {
  if (Xcp_GlobalNoInit.InitStatus_u8 != 1u) {
    return;
  }
  Xcp_Session_t& s = Session(kPl);
  Xcp_Cleared_t& c = Cleared(kPl);
  // A transport layer left by a takeover is released once it agrees.
  if (s.ReleaseTlId_u8 < XCP_NUM_TL &&
      Xcp_PlCfgConst.TlCfg[s.ReleaseTlId_u8].TLDisconnect_pfct(s.ReleaseTlId_u8) == E_OK) {
    s.ReleaseTlId_u8 = XCP_TL_NONE;
  }
  // A master that has gone (or never was: a forged CONNECT) must not hold
  // the slave: after the silence time-out its session ends as after
  // DISCONNECT, without an answer. With DAQ lists running the session goes
  // on (the master may only listen); another master may then take it over.
  SchM_Enter_Xcp_DaqRam();
  bool silent = false;
  // Nothing is counted once a disconnect is pending, so the silence branch does not run again
  // while the layer delays its release.
  if (s.ConnectedTlId_u8 < XCP_NUM_TL && !s.DisconnectRequest_b) {
    // Stopping at the limit keeps the counter from wrapping to zero, which would make a silent
    // master look active.
    if (s.SilentCalls_u16 < XCP_SILENT_CALLS) {
      ++s.SilentCalls_u16;
    }
    // Running DAQ lists hold this false even at the limit; if they stop and the master stays
    // silent, the next call ends the session.
    silent = s.SilentCalls_u16 >= XCP_SILENT_CALLS &&
             Xcp_NoInit[kPl].DaqConfig.DaqState_en != XCP_DAQ_STATE_RUNNING;
  }
  SchM_Exit_Xcp_DaqRam();
  if (silent) {
    Xcp_Disconnect(kPl);
    Xcp_EthCloseOnRelease(s.ConnectedTlId_u8);
    s.DisconnectRequest_b = TRUE;
  }
  // Read after the silence check, so that a session just ended gets no more background work.
  const bool connected = s.XcpState_en == XCP_STATE_CONNECTED;
  if (connected) {
    Xcp_Background_Tasks(kPl);
    SchM_Enter_Xcp_SendingLong();
    SchM_Enter_Xcp_SendingShort();
    if (c.Wait4TxConfCtr_u8 != 0u) {
      --c.Wait4TxConfCtr_u8;
    }
    SchM_Exit_Xcp_SendingShort();
    SchM_Exit_Xcp_SendingLong();
  }
  // Waits until the last answer has been handed to the transport layer, as it could not be sent
  // once the binding is gone. If the layer refuses, the request stays set and the next call tries
  // again.
  if (s.DisconnectRequest_b && c.ResBuffer.Length_u32 == 0u) {
    const uint8 tl = s.ConnectedTlId_u8;
    if (tl >= XCP_NUM_TL || Xcp_PlCfgConst.TlCfg[tl].TLDisconnect_pfct(tl) == E_OK) {
      ReleaseTl(s);
    }
  }
  if (connected) {
    (void)XcpAppl_GetTimestamp();
  }
  Xcp_EthMainFunctionNoSession();
}

void Xcp_EndSessionOfTl(uint8 XcpTransportLayerId) {
  Xcp_Session_t& s = Session(kPl);
  // A lost connection on one layer must not end a session that runs on another.
  if (XcpTransportLayerId >= XCP_NUM_TL || s.ConnectedTlId_u8 != XcpTransportLayerId) {
    return;
  }
  // Also after DISCONNECT or silence: an answer still pending there has no
  // connection left to go to.
  const Xcp_State_t state = s.XcpState_en;
  Xcp_Disconnect(kPl);
  // Xcp_Disconnect has overwritten the state, so a slave switched off by Xcp_SetControlMode gets
  // its disabled state back.
  if (state == XCP_STATE_DISABLED) {
    s.XcpState_en = XCP_STATE_DISABLED;
  }
  ReleaseTl(s);
}

// --- Session commands and services ------------------------------------------------------

extern "C" void Xcp_Disconnect(uint8 protLayerId) {
  // Ends the session's activity but not its binding: ConnectedTlId_u8 and the table entry stay
  // until ReleaseTl, so a handler can still send an answer afterwards.
  Xcp_Cleared_t& c = Cleared(protLayerId);
  Session(protLayerId).XcpState_en = XCP_STATE_DISCONNECTED;
  SchM_Enter_Xcp_SendingShort();
  // Unsent packets are dropped here, so a handler must call this before it builds its own answer.
  c.ResBuffer.Length_u32 = 0u;
  c.EvBuffer.Length_u32 = 0u;
  c.TxPending_b = FALSE;
  SchM_Exit_Xcp_SendingShort();
  c.BgActivityState = XCP_BG_IDLE;
  Xcp_DaqListStopAll(protLayerId);
  Xcp_NoInit[protLayerId].DaqConfig.DaqState_en = XCP_DAQ_STATE_NO_DAQ;
  Xcp_InitUpload(protLayerId);
  Xcp_InitDownload(protLayerId);
}

void Xcp_CmdConnect(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_Session_t& s = Session(protLayerId);
  // A connect mode other than zero is refused. The session is stopped before the error is built,
  // and the layer is released once that answer is out.
  if (XcpPacket->SduDataPtr[1] != 0u) {
    Xcp_Disconnect(protLayerId);
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    s.DisconnectRequest_b = TRUE;
    return;
  }
  s.XcpState_en = XCP_STATE_CONNECTED;
  Xcp_CtoMax_t& r = Cleared(protLayerId).ResBuffer;
  r.Buffer_au8[0] = 0xFFu;
  r.Buffer_au8[1] = Xcp_GlobalNoInit.EnabledResources_u8;
  r.Buffer_au8[2] = 0x40u;  // slave block mode, Intel byte order, byte granularity
  r.Buffer_au8[3] = s.MaxCto_u8;
  // The low byte goes first, as the byte order in byte 2 announces: 1400 (0x0578) is sent as 0x78,
  // 0x05.
  vecu::WriteLe16(&r.Buffer_au8[4], s.MaxDto_u16);
  r.Buffer_au8[6] = 1u;
  r.Buffer_au8[7] = 1u;
  r.Length_u32 = 8u;
  Xcp_SendRes(protLayerId);
  Xcp_PlCfgConst.TlCfg[s.ConnectedTlId_u8].TLConnect_pfct(s.ConnectedTlId_u8);
  // A CONNECT inside a session that is still bound cancels a disconnect requested before it.
  s.DisconnectRequest_b = FALSE;
}

// The order matters: Xcp_Disconnect empties the response buffer, so the answer follows it, and the
// request comes last so that the main function cannot release the layer before the answer exists.
void Xcp_CmdDisconnect(const PduInfoType*, uint8 protLayerId) {
  Xcp_Disconnect(protLayerId);
  Xcp_SendPosRes(protLayerId);
  Session(protLayerId).DisconnectRequest_b = TRUE;
}

void Xcp_CmdGetStatus(const PduInfoType*, uint8 protLayerId) {
  Xcp_CtoMax_t& r = Cleared(protLayerId).ResBuffer;
  r.Buffer_au8[0] = 0xFFu;
  // 0x40 tells the master that DAQ is running; the other bits of this byte stay zero.
  r.Buffer_au8[1] = Xcp_NoInit[protLayerId].DaqConfig.DaqState_en == XCP_DAQ_STATE_RUNNING ? 0x40u : 0x00u;
  r.Buffer_au8[2] = Session(protLayerId).ResourceProtStatus_u8;
  r.Buffer_au8[3] = 0u;
  vecu::WriteLe16(&r.Buffer_au8[4], 0u);
  r.Length_u32 = 6u;
  Xcp_SendRes(protLayerId);
}

// In XCP the error code for SYNCH is the regular answer, not a failure. Block transfers are reset
// first, so that master and slave start afresh.
void Xcp_CmdSynch(const PduInfoType*, uint8 protLayerId) {
  Xcp_InitUpload(protLayerId);
  Xcp_InitDownload(protLayerId);
  Xcp_SendErrRes(XCP_ERR_CMD_SYNCH, protLayerId);
}

void Xcp_CmdTransportLayerCmd(const PduInfoType* XcpPacket, uint8 protLayerId) {
  const uint8 tl = Session(protLayerId).ConnectedTlId_u8;
  if (tl >= XCP_NUM_TL) {
    Xcp_DetReport(XCP_SID_TRANSMIT, XCP_E_INVALID_TLID);
    return;
  }
  Xcp_CtoMax_t& r = Cleared(protLayerId).ResBuffer;
  // The layer writes its answer straight into the response buffer; only the length has to be
  // carried over afterwards.
  PduInfoType res{r.Buffer_au8, 0u};
  Xcp_PlCfgConst.TlCfg[tl].TLTransportLayerCmd_pfct(XcpPacket, &res, tl);
  if (res.SduLength == 0u) {
    Xcp_SendErrRes(XCP_ERR_CMD_UNKNOWN, protLayerId);
  } else {
    r.Length_u32 = res.SduLength;
    Xcp_SendRes(protLayerId);
  }
}

extern "C" void Xcp_SetControlMode(uint8 Xcp_CtlMode_u8) {
  // Keeps the two resource bits in use: 0x07 becomes 0x05, while 0x02 becomes zero and switches
  // the slave off.
  const uint8 enabled = Xcp_CtlMode_u8 & 0x05u;
  Xcp_Session_t& s = Session(kPl);
  if (enabled == 0u) {
    // Must be read before Xcp_Disconnect sets the state to disconnected; for the same reason the
    // disabled state is written after that call.
    const bool wasActive = s.XcpState_en != XCP_STATE_DISCONNECTED;
    Xcp_Disconnect(kPl);
    if (wasActive) {
      s.DisconnectRequest_b = TRUE;
    }
    s.XcpState_en = XCP_STATE_DISABLED;
  } else if (Xcp_GlobalNoInit.EnabledResources_u8 == 0u) {
    // Reached only when coming from zero resources, so changing the mode during a session does not
    // end it.
    s.XcpState_en = XCP_STATE_DISCONNECTED;
  }
  Xcp_GlobalNoInit.EnabledResources_u8 = enabled;
}

extern "C" uint8 Xcp_GetControlMode(void) { return Xcp_GlobalNoInit.EnabledResources_u8; }

extern "C" Xcp_GetState_t Xcp_GetState(void) {
  Xcp_GetState_t st{};
  const Xcp_State_t state = Session(kPl).XcpState_en;
  st.XcpState_u8 = static_cast<uint8>(
      (state == XCP_STATE_DISCONNECTED || state == XCP_STATE_DISABLED) ? XCP_STATE_DISCONNECTED : state);
  st.DaqState_u8 = Xcp_GlobalNoInit.DaqTransmissionStopped_b ? 1u : 0u;
  // Reading clears the flag, so two callers would take each other's reports.
  Xcp_GlobalNoInit.DaqTransmissionStopped_b = FALSE;
  st.StimState_u8 = 2u;
  return st;
}

// XCP_TL_NONE stands both for an id out of range and for a protocol layer that has no transport
// layer.
extern "C" uint8 Xcp_GetConnectedTransportLayerId(uint8 ProtocolLayerId) {
  return ProtocolLayerId < XCP_NUM_PL ? Session(ProtocolLayerId).ConnectedTlId_u8 : XCP_TL_NONE;
}
