// J1939 transport-protocol reception. Timers count main-function calls
// (10 ms task); transfer state changes with all interrupts suspended and
// development errors are reported once the lock is released.
#include "J1939Tp.h"

#include "CanIf.h"
#include "Det.h"
#include "Os.h"
#include "PduR.h"
#include "vecu_ByteOrder.h"

namespace {

// At the 10 ms cycle this is 75 x 10 = 750 ms. MainChannel decrements before it tests for zero, so
// a timer set just before a call runs up to one period short.
constexpr uint16 kT1Ticks = 75u;        // between packets, after a BAM
constexpr uint16 kT2Ticks = 125u;       // from a confirmed CTS to its first packet
constexpr uint16 kSendDelayTicks = 6u;  // before a CTS or acknowledgement goes out
constexpr uint16 kTxConfTicks = 100u;
// Budget for resending a refused control frame. With 15 ticks there are 14 further attempts, one
// per main-function call; the 15th call finds zero and gives the transfer up.
constexpr uint16 kRetryTicks = 15u;
constexpr uint8 kPacketData = 7u;
constexpr uint16 kNoPg = 0xFFFFu;

// Errors found under the lock, reported after it.
struct Pending {
  uint8 service;
  uint8 errors[3];
  uint8 count = 0u;
  explicit Pending(uint8 s) : service(s), errors{} {}
  void Add(uint8 e) {
    // The array is of bytes, so sizeof is its element count. Errors past the third are dropped.
    if (count < sizeof(errors)) errors[count++] = e;
  }
  // Reporting happens on destruction, so the object must outlive the lock. The entry functions
  // create it before calling the handler that holds Locked, and the handler's lock is therefore
  // released first.
  ~Pending() {
    for (uint8 i = 0u; i < count; ++i) {
      (void)Det_ReportError(J1939TP_MODULE_ID, J1939TP_INSTANCE_ID, service, errors[i]);
    }
  }
};

void Report(uint8 service, uint8 error) { (void)Det_ReportError(J1939TP_MODULE_ID, J1939TP_INSTANCE_ID, service, error); }

// The interrupt lock for one scope.
struct Locked {
  Locked() { Os_SuspendAllInterrupts(); }
  ~Locked() { Os_ResumeAllInterrupts(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace

extern "C" {
// 1 from the end of J1939Tp_Init until J1939Tp_Shutdown, otherwise 0. The main function, reception
// and transmit confirmation do no transfer work unless it is 1.
uint8 J1939Tp_MainState = 0u;
// Indexed like J1939Tp_RxChannelConfParam_cs: entry n is the running state of configured channel
// n.
J1939Tp_ChanRamData_t J1939Tp_RxChanRamData_a[J1939TP_MAX_RX_CHANNELS];
}

namespace {

// Limits the configured count to the size of the state array, so a larger table leaves its surplus
// channels unserved instead of indexing past the array.
uint8 NumChannels() {
  return J1939Tp_NumRxChannels < J1939TP_MAX_RX_CHANNELS ? J1939Tp_NumRxChannels : J1939TP_MAX_RX_CHANNELS;
}

// The PGN sits in bytes 5 to 7, low byte first: CA FE 00 gives 0x00FECA. The frame must have its
// full 8 bytes.
uint32 PgnOf(const uint8* d) { return vecu::ReadLe24(d + 5); }
// Valid only while a transfer runs. In the idle state ActivePgIdx is 0xFFFF, and this lookup, like
// the one in ActiveSdu, would read far outside the table.
uint32 ActivePgn(const J1939Tp_ChanRamData_t& c) { return J1939Tp_RxPgConfigParam_cs[c.ActivePgIdx].RxPgPGN_u32; }
PduIdType ActiveSdu(const J1939Tp_ChanRamData_t& c) { return J1939Tp_RxPgConfigParam_cs[c.ActivePgIdx].RxNSduId; }

// Forgets the transfer without telling anyone, so the caller must notify the upper layer first.
// Clearing TxConfirmId makes a late confirmation of the old control frame count as unexpected.
void SetIdle(J1939Tp_ChanRamData_t& c) {
  c.State_e = J1939TP_IDLE;
  c.TimerTick_u16 = J1939TP_TIMER_STOPPED;
  c.SeqNum_u8 = 0u;
  c.TotalLength_u16 = 0u;
  c.NumPackNxtSess_u8 = 0u;
  c.ActivePgIdx = kNoPg;
  c.TxConfirmId = J1939TP_NO_ID;
}

// Searches only this channel's slice of the shared table and returns an index into the whole
// table, not into the slice. With a start of 10, a match on the third row gives 12.
uint16 FindPg(const J1939Tp_RxChannelConf_t& cfg, uint32 pgn) {
  for (uint16 i = 0u; i < cfg.NumPGs_u16; ++i) {
    const uint16 idx = static_cast<uint16>(cfg.StRxPgIdx_u16 + i);
    if (J1939Tp_RxPgConfigParam_cs[idx].RxPgPGN_u32 == pgn) return idx;
  }
  return kNoPg;
}

void PutPgn(uint8* b, uint32 pgn) { vecu::WriteLe24(b + 5, pgn); }

// An Abort sent at once from its own buffer, so that a control frame
// prepared for the running transfer stays as it is.
void SendAbort(const J1939Tp_RxChannelConf_t& cfg, uint8 reason, uint32 pgn) {
  // A broadcast has no single peer to abort, so callers may pass a reason on a BAM channel and
  // nothing is sent.
  if (cfg.Protocoltype_e != J1939TP_PROTOCOL_CMDT || cfg.TxFcNPduTxPduId == J1939TP_NO_ID) return;
  uint8 b[J1939TP_FRAME_LENGTH] = {J1939TP_CM_ABORT, reason, 0xFFu, 0xFFu, 0xFFu};
  PutPgn(b, pgn);
  PduInfoType info{b, J1939TP_FRAME_LENGTH};
  (void)CanIf_Transmit(cfg.TxFcNPduTxPduId, &info);
}

// Ends the running transfer towards the upper layer with E_NOT_OK (and the
// sender with an Abort on a connection-mode channel).
void Fail(uint8 ch, uint8 abortReason) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  if (abortReason != 0u) SendAbort(cfg, abortReason, ActivePgn(c));
  PduR_J1939TpRxIndication(ActiveSdu(c), E_NOT_OK);
  SetIdle(c);
}

// Schedules the frame already written to Data_Buffer_au8 instead of sending it. MainChannel sends
// it when the delay has run out, and until then DataFrame ignores packets because the state is not
// RX_WAIT_RXIND.
void PrepareControl(uint8 ch) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  c.PduInfo_s.SduDataPtr = c.Data_Buffer_au8;
  c.PduInfo_s.SduLength = J1939TP_FRAME_LENGTH;
  c.PduInfo_ps = &c.PduInfo_s;
  c.TxConfirmId = J1939Tp_RxChannelConfParam_cs[ch].TxFcNPduTxConfId;
  c.State_e = J1939TP_RX_WAIT_TIMEOUT;
  c.TimerTick_u16 = kSendDelayTicks;
}

// Grants the next block of packets. The first CTS fixes the block size as the smallest of the
// packets remaining, the sender's limit and the configured limit; later ones reuse it. For 100
// bytes, 15 packets, with a limit of 4, the grants are 4, 4, 4 and 3.
void FillBufferCTS(uint8 ch, bool first) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  const uint8 remaining = static_cast<uint8>(c.TotNumPack_u8 - c.SeqNum_u8);
  uint8 grant;
  if (first) {
    uint8 perBlock = cfg.RxPacketsperBlock;
    if (cfg.RxDynamicBlockCalculation) {
      // With dynamic calculation, a configured 0 means no limit of our own: the block may cover
      // the whole message.
      perBlock = (cfg.RxPacketsperBlock != 0u && c.TotNumPack_u8 > cfg.RxPacketsperBlock) ? cfg.RxPacketsperBlock
                                                                                            : c.TotNumPack_u8;
    }
    grant = remaining;
    if (c.MaxBlkSize_u8 < grant) grant = c.MaxBlkSize_u8;
    if (perBlock < grant) grant = perBlock;
    c.PacsPerBlk = grant;
  } else {
    grant = c.PacsPerBlk < remaining ? c.PacsPerBlk : remaining;
  }
  uint8* b = c.Data_Buffer_au8;
  b[0] = J1939TP_CM_CTS;
  b[1] = grant;
  // Number of the next packet expected. After 4 received packets this is 5.
  b[2] = static_cast<uint8>(c.SeqNum_u8 + 1u);
  b[3] = 0xFFu;
  b[4] = 0xFFu;
  PutPgn(b, ActivePgn(c));
  PrepareControl(ch);
}

// The acknowledgement repeats the announced size and packet count. The upper layer gets its E_OK
// only when this frame has been confirmed, in J1939Tp_TxConfirmation.
void FillBufferEOMA(uint8 ch) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  uint8* b = c.Data_Buffer_au8;
  b[0] = J1939TP_CM_EOMA;
  vecu::WriteLe16(b + 1, c.TotalLength_u16);
  b[3] = c.TotNumPack_u8;
  b[4] = 0xFFu;
  PutPgn(b, ActivePgn(c));
  PrepareControl(ch);
}

// A BAM or RTS: starts a transfer when its announcement is sound and the
// upper layer offers room for the whole message.
void Announce(uint8 ch, const uint8* d, Pending& errors) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  const bool cmdt = cfg.Protocoltype_e == J1939TP_PROTOCOL_CMDT;
  const uint16 size = vecu::ReadLe16(d + 1);
  if (size == 0u) return;  // nothing to receive
  if (size > J1939TP_MAX_SIZE) {
    errors.Add(J1939TP_E_INVALID_TOTAL_SIZE);
    return;
  }
  // Rounds up: 9 bytes give (9 + 6) / 7 = 2 packets. The size check above keeps the result at 255
  // or less, so the cast to uint8 loses nothing.
  const uint8 packets = static_cast<uint8>((size + kPacketData - 1u) / kPacketData);
  const uint32 pgn = PgnOf(d);
  const uint16 pg = FindPg(cfg, pgn);
  // An announcement whose packet count contradicts its size, or whose PGN is not configured for
  // this channel, is ignored without an Abort or an error.
  if (d[3] != packets || pg == kNoPg) return;
  PduInfoType none{nullptr, 0u};
  PduLengthType room = 0u;
  const PduIdType sdu = J1939Tp_RxPgConfigParam_cs[pg].RxNSduId;
  const BufReq_ReturnType r = PduR_J1939TpStartOfReception(sdu, &none, size, &room);
  // Room for the whole message is demanded up front, which is why DataFrame does not look at the
  // room reported after each copy.
  if (r == BUFREQ_OK && room >= size) {
    c.TotalLength_u16 = size;
    c.TotNumPack_u8 = packets;
    c.SeqNum_u8 = 0u;
    c.ActivePgIdx = pg;
    c.ProtocolType_e = cfg.Protocoltype_e;
    if (cmdt) {
      c.MaxBlkSize_u8 = d[4];
      FillBufferCTS(ch, true);
    } else {
      c.State_e = J1939TP_RX_WAIT_RXIND;
      c.TimerTick_u16 = kT1Ticks;
    }
    return;
  }
  if (cmdt) SendAbort(cfg, J1939TP_ABORT_RESOURCES, pgn);
  // The upper layer accepted the reception but has too little room, so it must be told that it
  // ended. If it refused the start, there is nothing to close.
  if (r == BUFREQ_OK) {
    PduR_J1939TpRxIndication(sdu, E_NOT_OK);
    errors.Add(J1939TP_E_NO_BUFFER);
  }
}

void ControlFrame(uint8 ch, const uint8* d, Pending& errors) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  const bool cmdt = cfg.Protocoltype_e == J1939TP_PROTOCOL_CMDT;
  Locked lock;
  const bool idle = c.State_e == J1939TP_IDLE;
  switch (d[0]) {
    case J1939TP_CM_BAM:
      if (!cmdt && idle) Announce(ch, d, errors);
      break;
    case J1939TP_CM_RTS:
      if (!cmdt) break;
      if (!idle) {
        // One connection per channel: an RTS for another PGN is turned away as busy and the
        // running transfer goes on. The same PGN means the sender started over, so the old
        // transfer is failed and the new one announced.
        if (PgnOf(d) != ActivePgn(c)) {
          SendAbort(cfg, J1939TP_ABORT_BUSY, PgnOf(d));
          break;
        }
        Fail(ch, 0u);
        errors.Add(J1939TP_E_RTS_SAME_PGN);
      }
      Announce(ch, d, errors);
      break;
    case J1939TP_CM_ABORT:
      if (!idle && PgnOf(d) == ActivePgn(c)) {
        Fail(ch, 0u);
        errors.Add(J1939TP_E_ABORT_RECEIVED);
      }
      break;
    default:  // CTS and acknowledgements are for senders
      break;
  }
}

void DataFrame(uint8 ch, const uint8* d, Pending& errors) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  const bool cmdt = cfg.Protocoltype_e == J1939TP_PROTOCOL_CMDT;
  Locked lock;
  if (c.State_e != J1939TP_RX_WAIT_RXIND) return;
  // Credit is loaded from the CTS when that frame is confirmed and falls by one per accepted
  // packet.
  if (cmdt && c.NumPackNxtSess_u8 == 0u) return;  // beyond the packets granted
  // SeqNum_u8 is the last packet accepted, so a repeated packet fails the transfer just as a
  // skipped one does.
  if (d[0] != static_cast<uint8>(c.SeqNum_u8 + 1u)) {
    Fail(ch, J1939TP_ABORT_RESOURCES);
    errors.Add(J1939TP_E_WRONG_SEQUENCE);
    return;
  }
  // At most the bytes still missing.
  const uint16 missing = static_cast<uint16>(c.TotalLength_u16 - c.SeqNum_u8 * kPacketData);
  PduInfoType info{const_cast<uint8*>(d + 1), static_cast<PduLengthType>(missing < kPacketData ? missing : kPacketData)};
  PduLengthType room = 0u;
  if (PduR_J1939TpCopyRxData(ActiveSdu(c), &info, &room) != BUFREQ_OK) {
    Fail(ch, J1939TP_ABORT_RESOURCES);
    errors.Add(J1939TP_E_COPY_REFUSED);
    return;
  }
  ++c.SeqNum_u8;
  if (c.SeqNum_u8 < c.TotNumPack_u8) {
    // The credit is decremented only in connection mode. When it reaches zero with packets still
    // due, the next CTS is prepared; otherwise the wait for the next packet starts again.
    if (cmdt && --c.NumPackNxtSess_u8 == 0u) {
      FillBufferCTS(ch, false);
    } else {
      c.TimerTick_u16 = kT1Ticks;
    }
    return;
  }
  if (cmdt) {
    c.NumPackNxtSess_u8 = 0u;
    FillBufferEOMA(ch);
  } else {
    PduR_J1939TpRxIndication(ActiveSdu(c), E_OK);
    SetIdle(c);
  }
}

// Handles a message that fits one frame: start, copy and final indication happen within this call.
// It is dropped while the channel is busy with a multi-packet transfer.
void DirectFrame(PduIdType id, uint8 ch, const PduInfoType* pdu, Pending& errors) {
  const J1939Tp_RxChannelConf_t& cfg = J1939Tp_RxChannelConfParam_cs[ch];
  if (J1939Tp_RxChanRamData_a[ch].State_e != J1939TP_IDLE) return;
  for (uint16 i = 0u; i < cfg.NumPGs_u16; ++i) {
    const J1939Tp_RxPgConfig_t& pg = J1939Tp_RxPgConfigParam_cs[cfg.StRxPgIdx_u16 + i];
    if (pg.RxDirectNPduId != id) continue;
    PduInfoType info{pdu->SduDataPtr, pdu->SduLength};
    PduLengthType room = 0u;
    const BufReq_ReturnType r = PduR_J1939TpStartOfReception(pg.RxNSduId, &info, pdu->SduLength, &room);
    if (r != BUFREQ_OK) return;
    if (room < pdu->SduLength) {
      PduR_J1939TpRxIndication(pg.RxNSduId, E_NOT_OK);
      errors.Add(J1939TP_E_NO_BUFFER);
      return;
    }
    if (PduR_J1939TpCopyRxData(pg.RxNSduId, &info, &room) == BUFREQ_OK) {
      PduR_J1939TpRxIndication(pg.RxNSduId, E_OK);
    } else {
      PduR_J1939TpRxIndication(pg.RxNSduId, E_NOT_OK);
      errors.Add(J1939TP_E_COPY_REFUSED);
    }
    return;
  }
}

// On refusal only the state changes. The timer is left alone so that repeated attempts use up the
// retry budget, which MainChannel sets after the first refusal.
void SendControl(uint8 ch) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  if (CanIf_Transmit(J1939Tp_RxChannelConfParam_cs[ch].TxFcNPduTxPduId, &c.PduInfo_s) == E_OK) {
    c.State_e = J1939TP_RX_WAIT_TXCONF;
    c.TimerTick_u16 = kTxConfTicks;
  } else {
    c.State_e = J1939TP_RX_RETRY;
  }
}

void MainChannel(uint8 ch, Pending& errors) {
  J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
  const bool cmdt = J1939Tp_RxChannelConfParam_cs[ch].Protocoltype_e == J1939TP_PROTOCOL_CMDT;
  Locked lock;
  // Zero and the stopped value are not counted; decrementing the stopped value would turn it into
  // a very long running timer.
  if (c.TimerTick_u16 != 0u && c.TimerTick_u16 != J1939TP_TIMER_STOPPED) --c.TimerTick_u16;
  const bool expired = c.TimerTick_u16 == 0u;
  switch (c.State_e) {
    // This state covers both waits, T1 between packets and T2 after a CTS, and both are reported
    // with the T1 error.
    case J1939TP_RX_WAIT_RXIND:
      if (expired) {
        Fail(ch, cmdt ? J1939TP_ABORT_TIMEOUT : 0u);
        errors.Add(J1939TP_E_TIMEOUT_T1);
      }
      break;
    case J1939TP_RX_WAIT_TXCONF:
      if (expired && cmdt) {
        Fail(ch, J1939TP_ABORT_TIMEOUT);
        errors.Add(J1939TP_E_TIMEOUT_TXCONF);
      }
      break;
    case J1939TP_RX_WAIT_TIMEOUT:
      if (expired) {
        SendControl(ch);
        if (c.State_e == J1939TP_RX_RETRY) c.TimerTick_u16 = kRetryTicks;
      }
      break;
    case J1939TP_RX_RETRY:
      if (!expired) {
        SendControl(ch);
      } else if (cmdt) {
        Fail(ch, J1939TP_ABORT_TIMEOUT);
        errors.Add(J1939TP_E_TIMEOUT_RETRY);
      }
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" {

void J1939Tp_Init(void) {
  // A repeated Init is reported but still carried out, and it drops running transfers without an
  // indication to the upper layer.
  if (J1939Tp_MainState == 1u) Report(J1939TP_SID_INIT, J1939TP_E_REINIT);
  for (uint8 ch = 0u; ch < J1939TP_MAX_RX_CHANNELS; ++ch) {
    J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
    c = J1939Tp_ChanRamData_t{};
    c.PduInfo_s.SduDataPtr = c.Data_Buffer_au8;
    c.PduInfo_s.SduLength = J1939TP_FRAME_LENGTH;
    c.PduInfo_ps = &c.PduInfo_s;
    // Needed after the zeroing: 0 could be a real confirmation id or table index, whereas SetIdle
    // stores the reserved values.
    SetIdle(c);
  }
  J1939Tp_MainState = 1u;
}

// Running transfers end silently: no Abort goes out and the upper layer gets no indication.
void J1939Tp_Shutdown(void) {
  Locked lock;
  for (uint8 ch = 0u; ch < J1939TP_MAX_RX_CHANNELS; ++ch) SetIdle(J1939Tp_RxChanRamData_a[ch]);
  J1939Tp_MainState = 0u;
}

boolean J1939Tp_IsMetaDataSupported(void) { return FALSE; }

void J1939Tp_MainFunction(void) {
  if (J1939Tp_MainState != 1u) return;
  // The transmitting side does nothing: J1939Tp_Transmit refuses every request.
  for (uint8 ch = 0u; ch < NumChannels(); ++ch) {
    Pending errors(J1939TP_SID_MAINFUNCTION);
    MainChannel(ch, errors);
  }
}

void J1939Tp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  // The id is checked before the module state, so a bad id is reported as such even before Init.
  if (RxPduId >= J1939Tp_NumRxNPdus) {
    Report(J1939TP_SID_RXINDICATION, J1939TP_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (J1939Tp_MainState != 1u) {
    Report(J1939TP_SID_RXINDICATION, J1939TP_E_UNINIT);
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Report(J1939TP_SID_RXINDICATION, J1939TP_E_PARAM_POINTER);
    return;
  }
  if (PduInfoPtr->SduLength == 0u) return;
  const J1939Tp_RxNPduConf_t& npdu = J1939Tp_RxNPduConfParam_cs[RxPduId];
  const uint8 ch = npdu.RxChannelIdx;
  if (ch >= NumChannels()) return;
  Pending errors(J1939TP_SID_RXINDICATION);
  if (npdu.NPduType == J1939TP_NPDU_DIRECT) {
    DirectFrame(RxPduId, ch, PduInfoPtr, errors);
    return;
  }
  // The handlers read up to byte 7, so shorter frames must not reach them.
  if (PduInfoPtr->SduLength != J1939TP_FRAME_LENGTH) {
    errors.Add(J1939TP_E_INVALID_LENGTH);
    return;
  }
  if (npdu.NPduType == J1939TP_NPDU_CM) {
    ControlFrame(ch, PduInfoPtr->SduDataPtr, errors);
  } else {
    DataFrame(ch, PduInfoPtr->SduDataPtr, errors);
  }
}

void J1939Tp_TxConfirmation(PduIdType TxPduId) {
  if (J1939Tp_MainState != 1u) {
    Report(J1939TP_SID_TXCONFIRMATION, J1939TP_E_UNINIT);
    return;
  }
  bool expected = false;
  {
    Locked lock;
    // Idle channels hold J1939TP_NO_ID, so that value must not be searched for. The loop does not
    // stop at the first match, since channels may share a confirmation id.
    for (uint8 ch = 0u; TxPduId != J1939TP_NO_ID && ch < NumChannels(); ++ch) {
      J1939Tp_ChanRamData_t& c = J1939Tp_RxChanRamData_a[ch];
      if (c.TxConfirmId != TxPduId) continue;
      expected = true;
      c.TxConfirmId = J1939TP_NO_ID;
      if (TxPduId != J1939Tp_RxChannelConfParam_cs[ch].TxFcNPduTxConfId || c.State_e != J1939TP_RX_WAIT_TXCONF) {
        continue;
      }
      if (c.Data_Buffer_au8[0] == J1939TP_CM_CTS) {
        // The grant counts from here, once the CTS has been confirmed, and T2 starts at the same
        // moment.
        c.NumPackNxtSess_u8 = c.Data_Buffer_au8[1];
        c.State_e = J1939TP_RX_WAIT_RXIND;
        c.TimerTick_u16 = kT2Ticks;
      } else {
        PduR_J1939TpRxIndication(ActiveSdu(c), E_OK);
        SetIdle(c);
      }
    }
  }
  if (!expected) Report(J1939TP_SID_TXCONFIRMATION, J1939TP_E_INVALID_PDU_SDU_ID);
}

Std_ReturnType J1939Tp_Transmit(PduIdType J1939TpTxSduId, const PduInfoType* J1939TpTxInfoPtr) {
  (void)J1939TpTxSduId;
  (void)J1939TpTxInfoPtr;
  return E_NOT_OK;
}

// Refuses every request, so a running reception cannot be cancelled through this service.
Std_ReturnType J1939Tp_CancelReceive(PduIdType J1939TpRxSduId) {
  (void)J1939TpRxSduId;
  return E_NOT_OK;
}

Std_ReturnType J1939Tp_CancelTransmitRequest(PduIdType J1939TpTxSduId) {
  (void)J1939TpTxSduId;
  return E_NOT_OK;
}

Std_ReturnType J1939Tp_ChangeParameter(PduIdType J1939TpRxNSduId, TPParameterType J1939TpParameter,
                                       uint16 J1939TpParameterValue) {
  (void)J1939TpRxNSduId;
  (void)J1939TpParameter;
  (void)J1939TpParameterValue;
  return E_NOT_OK;
}

// The output is set to 0 although the call fails, so callers must go by the return value.
Std_ReturnType J1939Tp_ReadParameter(PduIdType J1939TpRxNSduId, TPParameterType J1939TpParameter,
                                     uint16* J1939TpParameterValue) {
  (void)J1939TpRxNSduId;
  (void)J1939TpParameter;
  if (J1939TpParameterValue == nullptr) {
    Report(J1939TP_SID_READPARAMETER, J1939TP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *J1939TpParameterValue = 0u;
  return E_NOT_OK;
}

}  // extern "C"
