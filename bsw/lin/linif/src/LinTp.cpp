// The LIN transport protocol: diagnostic messages of up to 4095 bytes in
// master request frames (MRF) and slave response frames (SRF), single,
// first and consecutive frames of 8 bytes. It has no timer of its own: the
// schedule engine calls its steps in the MRF and SRF slots.
#include "BswM.h"
#include "Det.h"
#include "LinIf_Prv.h"
#include "PduR.h"

using namespace linif;

extern "C" {
// Set to 1 by LinTp_Init and back to 0 by LinTp_Shutdown. Code that reads LinTp_Config_ps relies
// on this being tested first, because the pointer is null until the first LinTp_Init.
uint8 LinTp_Status_u8 = 0u;
const LinTp_InternalConfigType* LinTp_Config_ps = nullptr;
// Indexed by LinTpChannelId, while LinIf_ChnlVar_as is indexed by the LinIf channel; TpChannel
// converts. ChannelState_u8 is 0 when idle, 1 with a request waiting for its first frame, 2 during
// transmission and 3 during reception. MsgState_u8 holds the frame step within that.
LinTp_ChnlVar_t LinTp_ChnlVar_as[LINTP_MAX_CHANNELS] = {};
// Unanswered polls still tolerated before the first response frame, counted down by NoAnswer. It
// is loaded when the request has been sent, and again with the enhanced value after a
// response-pending answer.
uint16 LinTp_P2_au16[LINTP_MAX_CHANNELS] = {};
// The same countdown between consecutive frames, reloaded by AfterCopy after each copied frame.
uint16 LinTp_Srcf_au16[LINTP_MAX_CHANNELS] = {};
// Response-pending answers still accepted for the current request; the value kStopped means no
// limit.
uint16 LinTp_RespPending_au16[LINTP_MAX_CHANNELS] = {};
}

namespace {

// Tells SrfMainFunction that it has nothing to end: either the reception goes on, or the handler
// has already reported its success.
constexpr uint8 kNoResult = 0xFFu;
constexpr uint8 kResultOk = 0u;
constexpr uint8 kResultFailed = 1u;
constexpr uint8 kResultWrongSn = 5u;
constexpr uint8 kResultUnexpected = 7u;
constexpr uint8 kResultNoBuffer = 10u;
// Switches a countdown off. The counters are tested for 0 before they are decremented, so none can
// wrap from 0 into this value.
constexpr uint16 kStopped = 0xFFFFu;
// The length field of a first frame has 12 bits, and 0x0FFF is 4095.
constexpr uint16 kMaxMessage = 4095u;
// The frame type is the upper half of byte 1. The lower half carries the length of a single frame,
// the top four length bits of a first frame, or the sequence number of a consecutive frame.
constexpr uint8 kPciSf = 0x00u;
constexpr uint8 kPciFf = 0x10u;
constexpr uint8 kPciCf = 0x20u;

const uint8 LinTp_PaddData_au8[8] = {0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu};

void TpError(uint8 sid, uint8 err) { (void)Det_ReportError(LINIF_MODULE_ID, 0u, sid, err); }

uint8 TpChannel(uint8 ch) { return Pb(ch).LinTpChannelId; }

const LinTp_ChannelConfig_t& TpCfg(uint8 ch) { return LinTp_Config_ps->LinTpChannel_ps[TpChannel(ch)]; }

// LocalTxNsduId_u8 is a row index into the transmit table, not the id that the upper layer passes
// to LinTp_Transmit.
const LinTp_TxNSdu_t& TxRow(const LinTp_ChnlVar_t& t) {
  return LinTp_Config_ps->LinTp_TxNSdu_ps[t.LocalTxNsduId_u8];
}

void ModeReport(uint8 ch, LinTp_Mode mode) {
  if (TpCfg(ch).BswMClBkSupport_u8 == 1u) BswM_LinTp_RequestMode(TpCfg(ch).LinIfChannelId, mode);
}

// Byte by byte, each inside the lock (the frame buffer is shared with the
// caller's task); at most 8 bytes.
void LOCMemcpy(uint8* dst, const uint8* src, uint8 len) {
  for (uint8 i = 0u; i < len && i < 8u; ++i) {
    Lock();
    dst[i] = src[i];
    Unlock();
  }
}

// Fills from the first unused byte to the end of the frame. A single frame with 3 data bytes uses
// bytes 0 to 4, so from is 5 and bytes 5 to 7 become 0xFF; with from at 8 the frame is full and
// nothing is written.
void Pad(LinTp_ChnlVar_t& t, uint8 from) {
  if (from < 8u) LOCMemcpy(&t.DiagFrame_au8[from], LinTp_PaddData_au8, static_cast<uint8>(8u - from));
}

// Lets the upper layer write its data straight into the frame buffer. The offset skips the header:
// 2 for single and consecutive frames, 3 for a first frame, whose length takes one more byte.
BufReq_ReturnType CopyTx(LinTp_ChnlVar_t& t, uint8 offset, uint8 len) {
  t.PduStructure_s.SduDataPtr = &t.DiagFrame_au8[offset];
  t.PduStructure_s.SduLength = len;
  t.PduStructure_ps = &t.PduStructure_s;
  return PduR_LinTpCopyTxData(TxRow(t).PduIdDest_u16, t.PduStructure_ps, nullptr, &t.availableData);
}

// Hands over the payload in place, without a second buffer. The call also refreshes availableData,
// which AfterCopy and ReceivedCf use to decide whether the next frame fits.
BufReq_ReturnType CopyRx(LinTp_ChnlVar_t& t, uint8 offset, uint8 len) {
  t.PduStructure_s.SduDataPtr = &t.DiagFrame_au8[offset];
  t.PduStructure_s.SduLength = len;
  t.PduStructure_ps = &t.PduStructure_s;
  return PduR_LinTpCopyRxData(t.RxNSduId_u16, t.PduStructure_ps, &t.availableData);
}

// A transmission that cannot go on: idle, confirmed with result 1.
void TxFailed(uint8 ch, LinTp_ChnlVar_t& t) {
  // The channel is idle before the confirmation goes out, so a new LinTp_Transmit made from within
  // that call finds it free.
  Lock();
  t.MsgState_u8 = LINTP_TX_IDLE_U8;
  t.ChannelState_u8 = 0u;
  t.TpIndexIncrement = 1u;
  Unlock();
  PduR_LinTpTxConfirmation(TxRow(t).PduIdDest_u16, kResultFailed);
  ModeReport(ch, LINTP_APPLICATIVE_SCHEDULE);
}

// The router id of the first receive row of the request's NAD on this channel.
void FindRxId(uint8 ch, LinTp_ChnlVar_t& t) {
  // Rows are matched on NAD and channel together, since one NAD may occur on several channels.
  // Without a match RxNSduId_u16 keeps its value.
  for (uint8 i = 0u; i < LinTp_Config_ps->MaxRxPdu_u8; ++i) {
    const LinTp_RxNSdu_t& r = LinTp_Config_ps->LinTp_RxNSdu_ps[i];
    if (r.NAD_u8 == t.NAD_u8 && r.LinTpChannel_u8 == TpChannel(ch)) {
      t.RxNSduId_u16 = r.RxNSduId_u8;
      return;
    }
  }
}

void RxEnd(uint8 ch, LinTp_ChnlVar_t& t, uint8 result) {
  // A reception can end before any valid frame has come in, for instance on a timeout, so the id
  // has to be looked up here as well as in ResponseStart.
  FindRxId(ch, t);
  PduR_LinTpRxIndication(t.RxNSduId_u16, result);
  Lock();
  t.ChannelState_u8 = 0u;
  t.MsgState_u8 = LINTP_RX_IDLE_U8;
  t.TpIndexIncrement = 1u;
  // Stops further polling. The wait flag cleared below would otherwise make the next
  // SrfMainFunction ask for buffer room instead of reading the driver.
  LinIf_ChnlVar_as[ch].TransmitSRF_u8 = 0u;
  LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_TP_RXBUF_WAIT);
  Unlock();
  ModeReport(ch, LINTP_APPLICATIVE_SCHEDULE);
}

// A reception that ended without error.
void RxComplete(uint8 ch, LinTp_ChnlVar_t& t) {
  Lock();
  t.MsgLength_u16 = 0u;
  t.MsgState_u8 = LINTP_RX_IDLE_U8;
  t.ChannelState_u8 = 0u;
  t.TpIndexIncrement = 1u;
  LinIf_ChnlVar_as[ch].TransmitSRF_u8 = 0u;
  Unlock();
  PduR_LinTpRxIndication(t.RxNSduId_u16, kResultOk);
  ModeReport(ch, LINTP_APPLICATIVE_SCHEDULE);
}

// After a copied FF or CF: the next consecutive frame is polled, unless the
// upper layer has no room for it yet.
void AfterCopy(uint8 ch, LinTp_ChnlVar_t& t) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  Lock();
  // Payload offset of the next consecutive frame. SrfMainFunction derives from it the room it
  // needs, 8 - 2 = 6 bytes.
  t.MsgIndex_u8 = 2u;
  t.MsgState_u8 = LINTP_RX_COPY_CF_U8;
  LinTp_Srcf_au16[TpChannel(ch)] = TpCfg(ch).Srcf_u16;
  v.TransmitSRF_u8 = 1u;
  // The caller must have reduced MsgLength_u16 to the bytes still missing. With room for 4 bytes
  // and 10 missing, polling pauses; with room for 4 and 3 missing, the last frame fits and polling
  // goes on.
  if (t.availableData < 6u && t.availableData < t.MsgLength_u16) {
    v.TransmitSRF_u8 = 0u;
    v.ChannelStatusFlags_u8 |= LINIF_TP_RXBUF_WAIT;
  }
  Unlock();
}

// Called once the NAD has matched: the slave has begun to answer, so the P2 countdown stops.
void ResponseStart(uint8 ch, LinTp_ChnlVar_t& t) {
  LinTp_P2_au16[TpChannel(ch)] = kStopped;
  t.RespPending_u8 = 0u;
  FindRxId(ch, t);
}

// Returns the reception's result, or kNoResult while it goes on.
uint8 ReceivedSf(uint8 ch, LinTp_ChnlVar_t& t) {
  const uint8 tc = TpChannel(ch);
  if (t.DiagFrame_au8[0] != t.NAD_u8) return kResultUnexpected;
  ResponseStart(ch, t);
  // The negative response 0x7F with code 0x78 in byte 4 means that the slave has the request but
  // needs more time. Byte 3 between them is the service id and is not checked.
  if (t.DiagFrame_au8[2] == 0x7Fu && t.DiagFrame_au8[4] == 0x78u) {
    // With a limit of 2, two such answers are accepted and the third ends the reception as failed.
    if (LinTp_RespPending_au16[tc] == 0u) {
      LinTp_RespPending_au16[tc] = kStopped;
      t.ChannelState_u8 = 0u;
      return kResultFailed;
    }
    // This has to follow ResponseStart, which has just stopped the countdown. It starts again with
    // the longer time for the final answer.
    LinTp_P2_au16[tc] = TpCfg(ch).Enhanced_P2_u16;
    t.RespPending_u8 = 1u;
    if (LinTp_RespPending_au16[tc] != kStopped) --LinTp_RespPending_au16[tc];
    LinIf_ChnlVar_as[ch].TransmitSRF_u8 = 1u;
  }
  const uint8 len = t.DiagFrame_au8[1] & 0x0Fu;
  t.RxMsgLength_u16 = t.MsgLength_u16 = len;
  // Six bytes is the most a single frame can hold after NAD and PCI.
  if (len == 0u || len > 6u) return kResultUnexpected;
  t.ChannelState_u8 = 3u;
  if (PduR_LinTpStartOfReception(t.RxNSduId_u16, &t.PduStructure_s, t.RxMsgLength_u16, &t.availableData) !=
          BUFREQ_OK ||
      t.availableData < len) {
    return kResultFailed;
  }
  if (CopyRx(t, 2u, len) != BUFREQ_OK) return kResultFailed;
  // A response-pending frame is also passed to the upper layer as a complete message. The flag is
  // saved here because it is cleared before the indication, while the choice below still needs it.
  const bool pending = t.RespPending_u8 == 1u;
  t.RespPending_u8 = 0u;
  Lock();
  t.MsgState_u8 = LINTP_RX_IDLE_U8;
  t.ChannelState_u8 = 0u;
  Unlock();
  PduR_LinTpRxIndication(t.RxNSduId_u16, kResultOk);
  if (pending) {
    // The final answer is still to come: keep polling.
    t.MsgState_u8 = LINTP_RX_READY_U8;
  } else {
    Lock();
    t.TpIndexIncrement = 1u;
    LinIf_ChnlVar_as[ch].TransmitSRF_u8 = 0u;
    Unlock();
    ModeReport(ch, LINTP_APPLICATIVE_SCHEDULE);
  }
  return kNoResult;
}

uint8 ReceivedFf(uint8 ch, LinTp_ChnlVar_t& t) {
  if (t.DiagFrame_au8[0] != t.NAD_u8) return kResultUnexpected;
  ResponseStart(ch, t);
  // Bytes 0x11 and 0x2C give 0x100 + 0x2C = 300. A length below 7 is refused because it would have
  // fitted into a single frame.
  const uint16 len = static_cast<uint16>(((t.DiagFrame_au8[1] & 0x0Fu) << 8u) | t.DiagFrame_au8[2]);
  t.RxMsgLength_u16 = t.MsgLength_u16 = len;
  if (len < 7u || len > kMaxMessage) return kResultUnexpected;
  t.ChannelState_u8 = 3u;
  // The upper layer has to offer room for the whole message at the start. Later calls of CopyRx
  // replace availableData with the room left at that time.
  if (PduR_LinTpStartOfReception(t.RxNSduId_u16, &t.PduStructure_s, len, &t.availableData) != BUFREQ_OK ||
      t.availableData < len) {
    return kResultFailed;
  }
  if (CopyRx(t, 3u, 5u) != BUFREQ_OK) return kResultFailed;
  // A first frame carries 5 bytes. Of 300, 295 remain, which take 49 full consecutive frames and a
  // last one with 1 byte. AfterCopy needs the reduced length.
  t.MsgLength_u16 = static_cast<uint16>(t.MsgLength_u16 - 5u);
  t.SequenceNumber_u8 = 1u;
  AfterCopy(ch, t);
  return kNoResult;
}

// The caller passes the earlier message state in before, since it has already overwritten
// MsgState_u8 with LINTP_RX_CF_U8.
uint8 ReceivedCf(uint8 ch, LinTp_ChnlVar_t& t, LinTp_MsgStateType before) {
  if (t.DiagFrame_au8[0] != t.NAD_u8) return kResultUnexpected;
  // A consecutive frame belongs to a running multi-frame reception only.
  if (before != LINTP_RX_COPY_CF_U8 || t.ChannelState_u8 != 3u) return kResultUnexpected;
  // Only the lower four bits are sent, so 15 is followed by 0. The stored counter runs on through
  // all 8 bits, and its wrap from 255 to 0 keeps the lower half in step.
  if ((t.DiagFrame_au8[1] & 0x0Fu) != (t.SequenceNumber_u8 & 0x0Fu)) return kResultWrongSn;
  const uint16 remaining = t.MsgLength_u16;
  if (t.availableData >= 6u) {
    // Exactly 6 missing bytes make this the last frame, which the code below handles; only a
    // larger rest continues the reception.
    if (remaining > 6u) {
      if (CopyRx(t, 2u, 6u) != BUFREQ_OK) return kResultFailed;
      ++t.SequenceNumber_u8;
      t.MsgLength_u16 = static_cast<uint16>(remaining - 6u);
      AfterCopy(ch, t);
      return kNoResult;
    }
    // Only the missing bytes are passed on; what follows them in the frame is padding.
    if (CopyRx(t, 2u, static_cast<uint8>(remaining)) != BUFREQ_OK) return kResultFailed;
    RxComplete(ch, t);
    return kNoResult;
  }
  if (t.availableData == 0u) {
    // Not copied; the frame is lost and nothing changes.
    t.MsgState_u8 = before;
    return kNoResult;
  }
  // The last frame into a buffer of fewer than 6 bytes: the rest has to fit.
  if (remaining > t.availableData) return kResultFailed;
  if (CopyRx(t, 2u, static_cast<uint8>(remaining)) != BUFREQ_OK) return kResultNoBuffer;
  RxComplete(ch, t);
  return kNoResult;
}

// Books one poll without an answer and asks for another. Which countdown applies depends on the
// state: Srcf within a multi-frame reception, P2 before the first frame. A count of 2 allows two
// misses, and the third sets LINTP_RX_ERROR_U8. The caller then ends the reception, so that the
// router is called outside the lock.
void NoAnswer(uint8 ch, LinTp_ChnlVar_t& t) {
  const uint8 tc = TpChannel(ch);
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  Lock();
  v.TransmitSRF_u8 = 1u;
  if (t.MsgState_u8 == LINTP_RX_COPY_CF_U8) {
    if (LinTp_Srcf_au16[tc] == 0u) {
      t.MsgState_u8 = LINTP_RX_ERROR_U8;
      v.TransmitSRF_u8 = 0u;
    } else if (LinTp_Srcf_au16[tc] != kStopped) {
      --LinTp_Srcf_au16[tc];
    }
  } else if (t.MsgState_u8 == LINTP_RX_READY_U8) {
    if (LinTp_P2_au16[tc] == 0u) {
      LinTp_P2_au16[tc] = kStopped;
      t.MsgState_u8 = LINTP_RX_ERROR_U8;
      v.TransmitSRF_u8 = 0u;
    } else if (LinTp_P2_au16[tc] != kStopped) {
      --LinTp_P2_au16[tc];
    }
  }
  Unlock();
}

void PrepareNextCf(uint8 ch, LinTp_ChnlVar_t& t) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  // Only a repeated request for the same data uses up a retry. With a limit of 2, the upper layer
  // may answer busy to the first call and the first retry; busy on the second retry ends the
  // transmission.
  if ((v.ChannelStatusFlags_u8 & LINIF_TP_TXDATA_WAIT) != 0u && t.MaxBufReq_u8 != 0u) --t.MaxBufReq_u8;
  const uint8 len = t.MsgLength_u16 < 7u ? static_cast<uint8>(t.MsgLength_u16) : 6u;
  const BufReq_ReturnType r = CopyTx(t, t.MsgIndex_u8, len);
  if (r == BUFREQ_OK) {
    Lock();
    // With 8 bytes left, 6 go into this frame and 2 into the next, which becomes the last one.
    // With exactly 6 left this is already the last frame, and it needs no padding.
    if (t.MsgLength_u16 > 6u) {
      t.MsgLength_u16 = static_cast<uint16>(t.MsgLength_u16 - 6u);
      t.MsgIndex_u8 = 2u;
      t.MsgState_u8 = LINTP_TX_CF_PREPARE_U8;
    } else {
      // Now the first unused byte of the frame, which is where Pad starts.
      t.MsgIndex_u8 = static_cast<uint8>(t.MsgIndex_u8 + t.MsgLength_u16);
      t.MsgLength_u16 = 0u;
      t.MsgState_u8 = LINTP_TX_LASTCF_READY_U8;
    }
    Unlock();
    // Pad takes the lock itself for each byte, so it is called between the two locked sections.
    if (t.MsgState_u8 == LINTP_TX_LASTCF_READY_U8) Pad(t, t.MsgIndex_u8);
    Lock();
    // NAD in byte 0 stays from LinTp_Transmit. Only the lower half of the counter is used: 0x21
    // gives 0x21, and 0x30 after 0x2F gives 0x20, the wrap from 15 to 0.
    t.DiagFrame_au8[1] = static_cast<uint8>(kPciCf | (t.SequenceNumber_u8 & 0x0Fu));
    ++t.SequenceNumber_u8;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_TP_TXDATA_WAIT);
    // Each frame starts with the full number of retries.
    t.MaxBufReq_u8 = TxRow(t).LinTpMaxNoBufReq_u8;
    Unlock();
    return;
  }
  // The message state and the rest length stay as they are, so the next MrfMainFunction can repeat
  // the same copy.
  if (r == BUFREQ_E_BUSY && t.MaxBufReq_u8 != 0u) {
    Lock();
    v.ChannelStatusFlags_u8 |= LINIF_TP_TXDATA_WAIT;
    Unlock();
    return;
  }
  Lock();
  v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_TP_TXDATA_WAIT);
  t.MaxBufReq_u8 = TxRow(t).LinTpMaxNoBufReq_u8;
  Unlock();
  TxFailed(ch, t);
}

// Diagnostic frames use the classic checksum and 8 data bytes. For a slave response only the
// header is sent, so data may be null there. The frame counts as pending only if the driver
// accepted it.
void SendDiagFrame(uint8 ch, const uint8* data, Lin_FrameResponseType drc, Lin_FramePidType pid) {
  Lin_PduType pdu;
  pdu.SduPtr = data;
  pdu.Cs = LIN_CLASSIC_CS;
  pdu.Drc = drc;
  pdu.Pid = pid;
  pdu.Dl = 8u;
  if (Drv(ch).SendFrame_pf(DrvChannel(ch), &pdu) == E_OK) {
    Lock();
    LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 |= LINIF_FRAME_PENDING;
    Unlock();
  }
}

// Takes no lock; both callers hold it. It also drops a request that waits for HandOver.
void ChannelIdle(LinTp_ChnlVar_t& t) {
  t.ChannelState_u8 = 0u;
  t.MsgState_u8 = LINTP_TX_IDLE_U8;
  t.MsgIndex_u8 = 0u;
  t.MsgLength_u16 = 0u;
  t.availableData = 0u;
  t.SequenceNumber_u8 = 0u;
  t.MaxBufReq_u8 = 0u;
  t.NewPhysicalReqFlag_u8 = 0u;
}

bool TpReady(uint8 ch) {
  if (LinTp_Status_u8 != 1u || Pb(ch).LinTpChannelId == 0xFFu) {
    TpError(LINIF_SID_MAINFUNCTION, LINTP_E_UNINIT);
    return false;
  }
  return true;
}

}  // namespace

namespace lintp {

// Maps a LinIf channel to its LinTp state, or to null when LinTp is not running or the channel has
// no valid LinTp number. The schedule steps depend on this check, because TpCfg and TpChannel test
// no range.
LinTp_ChnlVar_t* Of(uint8 ch) {
  if (LinTp_Status_u8 != 1u || LinIf_Config_ps == nullptr) return nullptr;
  const uint8 tc = Pb(ch).LinTpChannelId;
  return tc < LINTP_MAX_CHANNELS && tc < LinTp_Config_ps->NoOfTpChannels_u8 ? &LinTp_ChnlVar_as[tc] : nullptr;
}

bool NewRequestWaiting(uint8 ch) {
  const LinTp_ChnlVar_t* t = Of(ch);
  return t != nullptr && t->NewPhysicalReqFlag_u8 == 1u;
}

// Puts a request stored by LinTp_Transmit in place of the running transfer, but only when the
// running entry is a diagnostic slot.
void HandOver(uint8 ch) {
  LinTp_ChnlVar_t* t = Of(ch);
  if (t == nullptr || t->NewPhysicalReqFlag_u8 != 1u) return;
  if (LinIf_ChnlVar_as[ch].CurrentScheduleTable_u8 == 0u) return;
  // At the end of a table the request waits for the next boundary.
  const LinIf_SchEntry_t* e = RunningEntry(ch);
  if (e == nullptr || (e->FrameIndex_u8 != LINIF_MRF_SLOT && e->FrameIndex_u8 != LINIF_SRF_SLOT)) return;
  // The replaced transfer is reported as failed first, while LocalTxNsduId_u8 still names its row;
  // below it is overwritten. In state 0 there is nothing to report.
  if (t->ChannelState_u8 == 1u || t->ChannelState_u8 == 2u) {
    PduR_LinTpTxConfirmation(TxRow(*t).PduIdDest_u16, kResultFailed);
  } else if (t->ChannelState_u8 == 3u) {
    PduR_LinTpRxIndication(t->RxNSduId_u16, kResultFailed);
  }
  Lock();
  t->NewPhysicalReqFlag_u8 = 0u;
  t->MsgLength_u16 = t->NewPhyMsgLength_u16;
  t->ChannelState_u8 = 1u;
  t->LocalTxNsduId_u8 = t->NewPhysicalTxNsduId_u8;
  if (t->MsgLength_u16 <= 6u) {
    t->MsgState_u8 = LINTP_TX_SF_READY_U8;
  } else {
    // TxRow already yields the new request's row here, as LocalTxNsduId_u8 was set above.
    t->MaxBufReq_u8 = TxRow(*t).LinTpMaxNoBufReq_u8;
    t->MsgState_u8 = LINTP_TX_FF_READY_U8;
  }
  // A wait flag left by the old transfer would make MrfMainFunction skip the driver status and
  // take the new first frame as sent.
  LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 &= static_cast<uint8>(~(LINIF_TP_RXBUF_WAIT | LINIF_TP_TXDATA_WAIT));
  Unlock();
}

// Fills the first frame of a waiting request in an MRF slot. The message state stays at ready, and
// MrfMainFunction moves it on once the driver has reported the frame as sent.
void StartStep(uint8 ch, const LinIf_SchEntry_t& e) {
  LinTp_ChnlVar_t* t = Of(ch);
  if (t == nullptr || t->ChannelState_u8 != 1u || e.FrameIndex_u8 != LINIF_MRF_SLOT) return;
  BufReq_ReturnType r = BUFREQ_E_NOT_OK;
  if (t->MsgState_u8 == LINTP_TX_SF_READY_U8) {
    const uint8 len = static_cast<uint8>(t->MsgLength_u16);
    // The type bits of a single frame are 0, so the length alone is the whole PCI byte.
    t->DiagFrame_au8[1] = len;
    r = CopyTx(*t, 2u, len);
    if (r == BUFREQ_OK) {
      Pad(*t, static_cast<uint8>(2u + len));
      Lock();
      t->ChannelState_u8 = 2u;
      t->RespPending_u8 = 0u;
      Unlock();
      return;
    }
  } else if (t->MsgState_u8 == LINTP_TX_FF_READY_U8) {
    // For 300 bytes, byte 1 becomes 0x11 and byte 2 becomes 0x2C. Five data bytes fill the rest,
    // so no padding is needed.
    t->DiagFrame_au8[1] = static_cast<uint8>(kPciFf | (t->MsgLength_u16 >> 8u));
    t->DiagFrame_au8[2] = static_cast<uint8>(t->MsgLength_u16 & 0xFFu);
    r = CopyTx(*t, 3u, 5u);
    if (r == BUFREQ_OK) {
      Lock();
      t->MsgLength_u16 = static_cast<uint16>(t->MsgLength_u16 - 5u);
      t->SequenceNumber_u8 = 1u;
      t->MsgIndex_u8 = 2u;
      t->ChannelState_u8 = 2u;
      t->RespPending_u8 = 0u;
      Unlock();
      return;
    }
  }
  // Any result other than BUFREQ_OK ends the transmission here, busy included; retries exist for
  // consecutive frames only.
  TxFailed(ch, *t);
}

void MrfFrameTransfer(uint8 ch, uint8 delay) {
  LinTp_ChnlVar_t* t = Of(ch);
  if (t != nullptr) SendDiagFrame(ch, t->DiagFrame_au8, LIN_MASTER_RESPONSE, 0x3Cu);
  Lock();
  LinIf_ChnlVar_as[ch].DelayCount_u8 = delay;
  Unlock();
}

void MrfMainFunction(uint8 ch) {
  if (!TpReady(ch)) return;
  LinTp_ChnlVar_t* t = Of(ch);
  if (t == nullptr) return;
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  bool ok = false;
  // The upper layer still owes the data of the next frame, so there is no driver status to read
  // and the step goes on to repeat the copy.
  if ((v.ChannelStatusFlags_u8 & LINIF_TP_TXDATA_WAIT) != 0u) {
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    ok = true;
  } else {
    uint8* sdu = nullptr;
    const Lin_StatusType st = Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
    if (st == LIN_TX_OK) {
      v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
      // While DelayCount_u8 is above 1 a busy driver is looked at again in a later call. At 1 or
      // below, busy counts as a failed transmission.
      ok = true;
    } else if (st == LIN_TX_BUSY && v.DelayCount_u8 > 1u) {
      return;
    }
  }
  if (!ok) {
    Lock();
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    v.TransmitSRF_u8 = 0u;
    Unlock();
    TxFailed(ch, *t);
    return;
  }
  switch (t->MsgState_u8) {
    // The whole request is out, so the wait for the response begins: both limits are loaded and
    // polling is enabled. The channel already counts as idle; SrfHeaderTransfer moves it to
    // LINTP_RX_READY_U8 with the first header.
    case LINTP_TX_SF_READY_U8:
    case LINTP_TX_LASTCF_READY_U8: {
      const uint8 tc = TpChannel(ch);
      Lock();
      t->MsgState_u8 = LINTP_TX_IDLE_U8;
      t->ChannelState_u8 = 0u;
      LinTp_P2_au16[tc] = TpCfg(ch).P2_u16;
      LinTp_RespPending_au16[tc] = TpCfg(ch).MaxRespPending_u16;
      v.TransmitSRF_u8 = 1u;
      t->TpIndexIncrement = 1u;
      Unlock();
      PduR_LinTpTxConfirmation(TxRow(*t).PduIdDest_u16, kResultOk);
      ModeReport(ch, LINTP_DIAG_RESPONSE);
      break;
    }
    case LINTP_TX_FF_READY_U8:
      // The lower half is 1, the number of the first consecutive frame.
      t->SequenceNumber_u8 = 0x21u;
      PrepareNextCf(ch, *t);
      break;
    case LINTP_TX_CF_PREPARE_U8:
      PrepareNextCf(ch, *t);
      break;
    default:
      TpError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
      break;
  }
}

void SrfHeaderTransfer(uint8 ch, uint8 delay) {
  LinTp_ChnlVar_t* t = Of(ch);
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  Lock();
  // Each header needs a new permission. NoAnswer, AfterCopy or a response-pending answer sets the
  // flag again if polling is to go on.
  v.TransmitSRF_u8 = 0u;
  Unlock();
  SendDiagFrame(ch, nullptr, LIN_SLAVE_RESPONSE, 0x7Du);
  Lock();
  v.DelayCount_u8 = delay;
  // Only the first header after a request changes the state. During a multi-frame reception
  // LINTP_RX_COPY_CF_U8 has to stay, or NoAnswer would count P2 instead of Srcf.
  if (t != nullptr && t->MsgState_u8 == LINTP_TX_IDLE_U8) t->MsgState_u8 = LINTP_RX_READY_U8;
  Unlock();
}

// The slave response frame of a LinTp reception: while the upper layer has no
// room, asks again how much it has; otherwise reads the response from the
// driver and passes it on as a single, first or consecutive frame. A missing
// response counts against the reception; a driver error or unexpected frame ends it.
void SrfMainFunction(uint8 ch) {
  if (LinTp_Status_u8 != 1u) {
    TpError(LINIF_SID_MAINFUNCTION, LINTP_E_UNINIT);
    return;
  }
  LinTp_ChnlVar_t* t = Of(ch);
  if (t == nullptr) return;
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  if ((v.ChannelStatusFlags_u8 & LINIF_TP_RXBUF_WAIT) != 0u) {
    // Ask the upper layer how much room it has now.
    t->PduStructure_s.SduDataPtr = &t->DiagFrame_au8[t->MsgIndex_u8 < 8u ? t->MsgIndex_u8 : 2u];
    // Length 0 asks for the free room without passing on any data.
    t->PduStructure_s.SduLength = 0u;
    t->PduStructure_ps = &t->PduStructure_s;
    (void)PduR_LinTpCopyRxData(t->RxNSduId_u16, t->PduStructure_ps, &t->availableData);
    Lock();
    // The same test as in AfterCopy: polling resumes when there is room for a full frame or for
    // all missing bytes.
    if (t->availableData < static_cast<PduLengthType>(8u - t->MsgIndex_u8) && t->availableData < t->MsgLength_u16) {
      v.TransmitSRF_u8 = 0u;
    } else {
      v.TransmitSRF_u8 = 1u;
      v.ChannelStatusFlags_u8 &= static_cast<uint8>(~(LINIF_TP_RXBUF_WAIT | LINIF_FRAME_PENDING));
    }
    Unlock();
    return;
  }
  uint8* sdu = nullptr;
  const Lin_StatusType st = Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
  if (st == LIN_RX_BUSY || st == LIN_RX_NO_RESPONSE) {
    NoAnswer(ch, *t);
    Lock();
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    Unlock();
    if (t->MsgState_u8 == LINTP_RX_ERROR_U8) RxEnd(ch, *t, kResultFailed);
    return;
  }
  if (st != LIN_RX_OK || sdu == nullptr) {
    // A driver error, or a status that does not belong to a polled
    // response: the reception cannot go on.
    if (st != LIN_RX_ERROR && st != LIN_RX_OK) TpError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
    Lock();
    t->MsgState_u8 = LINTP_RX_ERROR_U8;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    Unlock();
    RxEnd(ch, *t, kResultFailed);
    return;
  }
  // The frame is taken out of the driver's buffer first; the handlers below work on the channel's
  // own copy.
  LOCMemcpy(t->DiagFrame_au8, sdu, 8u);
  Lock();
  v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
  Unlock();
  // Saved before the switch changes it, because ReceivedCf has to know whether a multi-frame
  // reception was running.
  const LinTp_MsgStateType before = t->MsgState_u8;
  const uint8 pci = t->DiagFrame_au8[1] & 0xF0u;
  uint8 result = kNoResult;
  switch (pci) {
    case kPciSf:
      t->MsgState_u8 = LINTP_RX_SF_U8;
      result = ReceivedSf(ch, *t);
      break;
    case kPciFf:
      t->MsgState_u8 = LINTP_RX_FF_U8;
      result = ReceivedFf(ch, *t);
      break;
    case kPciCf:
      t->MsgState_u8 = LINTP_RX_CF_U8;
      result = ReceivedCf(ch, *t, before);
      break;
    default:
      result = kResultUnexpected;
      break;
  }
  if (result != kNoResult) {
    t->MsgState_u8 = LINTP_RX_ERROR_U8;
    RxEnd(ch, *t, result);
  }
}

// Resets the two state fields only and informs no one; lengths, counters and a waiting request
// stay. LinIf_Tp_InitChannel clears more.
void ResetChannel(uint8 ch) {
  LinTp_ChnlVar_t* t = Of(ch);
  if (t == nullptr) return;
  t->ChannelState_u8 = 0u;
  t->MsgState_u8 = LINTP_TX_IDLE_U8;
}

}  // namespace lintp

extern "C" {

void LinTp_Init(const LinTp_ConfigType* ConfigPtr) {
  if (LinIf_Status_u8 != 1u) {
    TpError(LINTP_SID_INIT, LINIF_E_UNINIT);
    return;
  }
  if (LinTp_Status_u8 == 1u) {
    TpError(LINTP_SID_INIT, LINIF_E_ALREADY_INITIALIZED);
    return;
  }
  if (ConfigPtr == nullptr || ConfigPtr->lintpGlobalConfigData_pcs == nullptr) {
    TpError(LINTP_SID_INIT, LINIF_E_PARAM_POINTER);
    return;
  }
  Lock();
  // Covers the whole array, not just the configured channels, since the configuration is not in
  // place yet.
  for (LinTp_ChnlVar_t& t : LinTp_ChnlVar_as) {
    t = LinTp_ChnlVar_t{};
    ChannelIdle(t);
    t.PduStructure_ps = &t.PduStructure_s;
  }
  // Set before the status, so that a status of 1 implies a valid configuration.
  LinTp_Config_ps = ConfigPtr->lintpGlobalConfigData_pcs;
  LinTp_Status_u8 = 1u;
  Unlock();
}

// Running transfers are dropped without a confirmation or indication to the router.
void LinTp_Shutdown(void) {
  if (LinIf_Status_u8 != 1u) {
    TpError(LINTP_SID_SHUTDOWN, LINIF_E_UNINIT);
    return;
  }
  if (LinTp_Status_u8 != 1u) {
    TpError(LINTP_SID_SHUTDOWN, LINTP_E_UNINIT);
    return;
  }
  Lock();
  LinTp_Status_u8 = 0u;
  for (LinTp_ChnlVar_t& t : LinTp_ChnlVar_as) {
    t.ChannelState_u8 = 0u;
    t.MsgState_u8 = LINTP_TX_IDLE_U8;
  }
  Unlock();
}

// Starts sending a diagnostic request: on an idle channel it is prepared as a
// single or first frame (up to the largest message); on a busy channel a
// request under 256 bytes replaces the running transfer at the next diagnostic
// slot. BswM hears of the schedule change where configured.
Std_ReturnType LinTp_Transmit(PduIdType LinTpTxSduId, const PduInfoType* LinTpTxInfoPtr) {
  if (LinTp_Status_u8 != 1u) {
    TpError(LINTP_SID_TRANSMIT, LINTP_E_UNINIT);
    return E_NOT_OK;
  }
  if (LinTpTxInfoPtr == nullptr) {
    TpError(LINTP_SID_TRANSMIT, LINIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (LinTpTxInfoPtr->SduLength == 0u) return E_NOT_OK;
  // Stands for not found. The row index is kept because the state stores rows, while the caller's
  // id may be any value.
  uint8 row = 0xFFu;
  for (uint8 i = 0u; i < LinTp_Config_ps->MaxTxPdu_u8; ++i) {
    if (LinTp_Config_ps->LinTp_TxNSdu_ps[i].TxNSduId_u8 == LinTpTxSduId) {
      row = i;
      break;
    }
  }
  if (row == 0xFFu || LinTp_Config_ps->LinTp_TxNSdu_ps[row].LinTpChannel_u8 >= LINTP_MAX_CHANNELS ||
      LinTp_Config_ps->LinTp_TxNSdu_ps[row].LinTpChannel_u8 >= LinTp_Config_ps->NoOfTpChannels_u8) {
    TpError(LINTP_SID_TRANSMIT, LINIF_E_PARAMETER);
    return E_NOT_OK;
  }
  const LinTp_TxNSdu_t& r = LinTp_Config_ps->LinTp_TxNSdu_ps[row];
  const uint8 tc = r.LinTpChannel_u8;
  const LinTp_ChannelConfig_t& cfg = LinTp_Config_ps->LinTpChannel_ps[tc];
  LinTp_ChnlVar_t& t = LinTp_ChnlVar_as[tc];
  const PduLengthType len = LinTpTxInfoPtr->SduLength;
  // Does the work of ModeReport, which needs a LinIf channel number; here only the LinTp channel
  // is known from the row.
  const auto report = [&cfg](LinTp_Mode mode) {
    if (cfg.BswMClBkSupport_u8 == 1u) BswM_LinTp_RequestMode(cfg.LinIfChannelId, mode);
  };
  t.PduStructure_ps = &t.PduStructure_s;
  Std_ReturnType ret = E_NOT_OK;
  // Both fields are needed: while a response is awaited ChannelState_u8 is 0, but
  // LINTP_RX_READY_U8 still marks the channel as busy.
  if (t.ChannelState_u8 == 0u && (t.MsgState_u8 == LINTP_RX_IDLE_U8 || t.MsgState_u8 == LINTP_TX_IDLE_U8)) {
    Lock();
    LinTp_P2_au16[tc] = 0u;
    LinTp_Srcf_au16[tc] = 0u;
    LinTp_RespPending_au16[tc] = 0u;
    if (len <= kMaxMessage) {
      t.LocalTxNsduId_u8 = row;
      t.MsgLength_u16 = static_cast<uint16>(len);
      // Byte 0 serves all frames of the request, as CopyTx writes behind it. The copy in NAD_u8 is
      // what the NAD of each response is compared with.
      t.DiagFrame_au8[0] = r.NAD_u8;
      t.NAD_u8 = r.NAD_u8;
      // 6 bytes still go into a single frame; 7 need a first frame and one consecutive frame.
      if (len <= 6u) {
        t.MsgState_u8 = LINTP_TX_SF_READY_U8;
      } else {
        t.MsgState_u8 = LINTP_TX_FF_READY_U8;
        t.MaxBufReq_u8 = r.LinTpMaxNoBufReq_u8;
      }
      t.ChannelState_u8 = 1u;
      ret = E_OK;
    }
    Unlock();
    report(ret == E_OK ? LINTP_DIAG_REQUEST : LINTP_APPLICATIVE_SCHEDULE);
    return ret;
  }
  // Busy: the request replaces the running transfer at the next diagnostic
  // slot.
  if (len < 256u) {
    Lock();
    // The request is only stored here; HandOver makes it the current one. E_OK therefore means
    // accepted, and the result follows through the confirmation.
    t.NewPhysicalTxNsduId_u8 = row;
    t.NewPhyMsgLength_u16 = static_cast<uint16>(len);
    t.DiagFrame_au8[0] = r.NAD_u8;
    t.NAD_u8 = r.NAD_u8;
    t.NewPhysicalReqFlag_u8 = 1u;
    LinTp_P2_au16[tc] = 0u;
    LinTp_Srcf_au16[tc] = 0u;
    LinTp_RespPending_au16[tc] = 0u;
    Unlock();
    report(LINTP_DIAG_REQUEST);
    return E_OK;
  }
  return E_NOT_OK;
}

namespace {
// Shared by three services that check their arguments but change nothing. The result is E_NOT_OK
// even for a known id; an unknown one is reported to Det as well.
Std_ReturnType TpRefused(uint8 sid, PduIdType id, bool tx) {
  if (LinIf_Status_u8 != 1u) {
    TpError(sid, LINIF_E_UNINIT);
    return E_NOT_OK;
  }
  if (LinTp_Status_u8 != 1u) {
    TpError(sid, LINTP_E_UNINIT);
    return E_NOT_OK;
  }
  bool found = false;
  if (tx) {
    for (uint8 i = 0u; i < LinTp_Config_ps->MaxTxPdu_u8; ++i) found |= LinTp_Config_ps->LinTp_TxNSdu_ps[i].TxNSduId_u8 == id;
  } else {
    for (uint8 i = 0u; i < LinTp_Config_ps->MaxRxPdu_u8; ++i) found |= LinTp_Config_ps->LinTp_RxNSdu_ps[i].RxNSduId_u8 == id;
  }
  if (!found) TpError(sid, LINIF_E_PARAMETER);
  return E_NOT_OK;
}
}  // namespace

Std_ReturnType LinTp_CancelTransmit(PduIdType LinTpTxSduId) {
  return TpRefused(LINTP_SID_CANCELTRANSMIT, LinTpTxSduId, true);
}

Std_ReturnType LinTp_CancelReceive(PduIdType LinTpRxSduId) {
  return TpRefused(LINTP_SID_CANCELRECEIVE, LinTpRxSduId, false);
}

Std_ReturnType LinTp_ChangeParameter(PduIdType id, TPParameterType parameter, uint16 value) {
  (void)parameter;
  (void)value;
  return TpRefused(LINTP_SID_CHANGEPARAMETER, id, false);
}

void LinTp_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    TpError(LINTP_SID_VERSION, LINIF_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = LINIF_VENDOR_ID;
  versioninfo->moduleID = LINIF_MODULE_ID;
  versioninfo->sw_major_version = 3u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 0u;
}

Std_ReturnType LinIf_Tp_InitChannel(NetworkHandleType Channel) {
  if (LinIf_Status_u8 != 1u) {
    TpError(LINTP_SID_INIT, LINIF_E_UNINIT);
    return E_NOT_OK;
  }
  if (LinTp_Status_u8 != 1u) {
    TpError(LINTP_SID_INIT, LINTP_E_UNINIT);
    return E_NOT_OK;
  }
  const uint8 ch = linif::Channel(Channel);
  // 0xFF means that the network handle has no LinIf channel. Of adds the check that this channel
  // has a LinTp part.
  LinTp_ChnlVar_t* t = ch != 0xFFu ? lintp::Of(ch) : nullptr;
  if (t == nullptr) {
    TpError(LINTP_SID_INIT, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  Lock();
  ChannelIdle(*t);
  Unlock();
  return E_OK;
}

}  // extern "C"
