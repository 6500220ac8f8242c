// The FlexRay transport protocol: messages of up to 1024 bytes carried as a
// start frame, consecutive frames and a last frame over one N-PDU pair, with
// flow control from the receiver. Two channels, each a small state machine
// stepped by the main function; all timers count main-function calls. Every
// length taken from a frame is checked against the frame, the message and the
// buffer the router announced before anything is copied.
#include "FrTp.h"

#include "Det.h"
#include "FrIf.h"
#include "FrTp_Cfg.h"
#include "Os.h"
#include "PduR.h"
#include "kvo_BswSrv.h"

namespace {
constexpr uint8 kSidTransmit = 2u, kSidCancelTx = 3u, kSidChangeParam = 4u, kSidReadParam = 11u,
                kSidMain = 16u, kSidVersion = 39u, kSidTxConf = 64u, kSidTrigger = 65u, kSidRxInd = 66u;
// One past the last index, so a range check against FRTP_NUM_CHANNELS also catches it. Zero could
// not mean none, since it is a real channel.
constexpr uint8 kNoChannel = FRTP_NUM_CHANNELS;
constexpr uint8 kNoNPdu = FRTP_NUM_TXNPDU;
constexpr uint8 kStartPayload = 8u;  // start and last frames carry data from byte 8
}  // namespace

extern "C" {
// Stays off until FrTp_Init has filled the tables below; transfers are neither started nor
// advanced while it is off.
FrTp_MainStateType FrTp_MainState = FRTP_OFF;
FrTp_ConnRamDataType FrTp_ConnRamData[FRTP_NUM_CONN];
FrTp_TxNPduRamDataType FrTp_TxNPduRamData[FRTP_NUM_TXNPDU];
FrTp_ChanRamDataType FrTp_ChanRamData[FRTP_NUM_CHANNELS];
// The channel the next main-function call serves first; FrTp_MainFunction moves it on by one each
// time.
uint8 FrTp_ChannelLoopStart_u8;
}

namespace {
void Report(uint8 sid, uint8 err) { (void)Det_ReportError(FRTP_MODULE_ID, 0u, sid, err); }
void Lock() { Os_SuspendAllInterrupts(); }
void Unlock() { Os_ResumeAllInterrupts(); }

// Valid only once ActConnIdx has been set for the transfer, which StartFrameIdle and FrTp_Transmit
// do right after claiming a channel.
const FrTp_ConnConfType& ConnOf(const FrTp_ChanRamDataType& ch) { return FrTp_ConnConf[ch.ActConnIdx]; }
const FrTp_ConnCtrlRefConfType& CtrlOf(const FrTp_ChanRamDataType& ch) { return *ConnOf(ch).ConnCtrlRefPtr; }

// Length is left as it was; the owner is what FrTp_TriggerTransmit and FrTp_TxConfirmation test,
// so a freed N-PDU is refused by both.
void FreeNPdu(uint8 n) {
  FrTp_TxNPduRamData[n].State = FRTP_TX_NPDU_IDLE;
  FrTp_TxNPduRamData[n].Channel = kNoChannel;
}

// Searches by owner instead of using TxNPduNum, because that field is already cleared once a frame
// has been handed over, while the N-PDU stays owned until its confirmation.
void FreeChannelNPdus(uint8 c) {
  for (uint8 n = 0; n < FRTP_NUM_TXNPDU; ++n) {
    if (FrTp_TxNPduRamData[n].Channel == c) FreeNPdu(n);
  }
  FrTp_ChanRamData[c].TxNPduNum = kNoNPdu;
}

// The first idle N-PDU of the connection's range long enough for `need`
// bytes, marked as waiting and owned by the channel; kNoNPdu when none.
uint8 GetFreeNPdu(uint8 c, PduLengthType need) {
  const FrTp_ConnConfType& conn = ConnOf(FrTp_ChanRamData[c]);
  // The range includes its last N-PDU; the second bound keeps a configured range from running past
  // the RAM table.
  for (uint8 n = conn.FirstTxNPduId; n <= conn.LastTxNPduId && n < FRTP_NUM_TXNPDU; ++n) {
    if (FrTp_TxNPduRamData[n].State == FRTP_TX_NPDU_IDLE && FrTp_TxNPduConf[n].Length >= need) {
      // Claimed before the frame is built, so that the other channel cannot pick the same N-PDU
      // while this one is still filling it.
      FrTp_TxNPduRamData[n].State = FRTP_TX_NPDU_WAITFORTXCONF;
      FrTp_TxNPduRamData[n].Channel = c;
      return n;
    }
  }
  return kNoNPdu;
}

// Finds the N-PDU to resend after a refusal or a missing confirmation. Its buffer and Length still
// hold the frame, so a retry needs no rebuilding.
uint8 OwnedNPdu(uint8 c) {
  for (uint8 n = 0; n < FRTP_NUM_TXNPDU; ++n) {
    if (FrTp_TxNPduRamData[n].Channel == c) return n;
  }
  return kNoNPdu;
}

// Searching and claiming must not be interrupted, or two transfers could take the same channel.
// Both callers therefore hold the lock, and keep it until the connection points to the channel.
uint8 GetFreeChannel(FrTp_StateType state) {
  for (uint8 c = 0; c < FRTP_NUM_CHANNELS; ++c) {
    if (FrTp_ChanRamData[c].MainState == FRTP_IDLE) {
      FrTp_ChanRamData[c].MainState = state;
      return c;
    }
  }
  return kNoChannel;
}

// The remote address goes first, as the target, then the local one. With La 0x0102 and Ra 0x0304
// the bytes are 03 04 01 02; the peer answers with 01 02 03 04, which FrTp_RxIndication matches as
// target La and source Ra.
void SetHeader(uint8* buf, const FrTp_ConnConfType& conn) {
  buf[0] = static_cast<uint8>(conn.Ra >> 8);
  buf[1] = static_cast<uint8>(conn.Ra);
  buf[2] = static_cast<uint8>(conn.La >> 8);
  buf[3] = static_cast<uint8>(conn.La);
}

// Releases connection and channel together, so neither can point to a finished transfer. It only
// forgets the N-PDU number and does not free owned N-PDUs: a caller that may still own one must
// call FreeChannelNPdus first.
void SetIdle(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  FrTp_ConnRamData[ch.ActConnIdx].Channel = kNoChannel;
  ch.MainState = FRTP_IDLE;
  ch.IntState = FRTP_TXRX_IDLE;
  ch.ctTimeout = FRTP_TIMER_STOPPED;
  ch.UnExpPdu = FALSE;
  ch.TxCancel = FALSE;
  ch.CopyInd = FALSE;
  ch.TxNPduNum = kNoNPdu;
  ch.TxPduFilledLength = 0u;
}

// The channel is idle before the router is told, so a new FrTp_Transmit made from within the
// router's callback already finds the connection free. N-PDUs are not freed here; AbortRx does
// that for transfers that may still own one.
void CloseRx(uint8 c, Std_ReturnType result) {
  const PduIdType id = ConnOf(FrTp_ChanRamData[c]).RxNSduId;
  SetIdle(c);
  PduR_FrTpRxIndication(id, result);
}

// Frees the N-PDUs before going idle, so a confirmation that arrives late finds its N-PDU unowned
// and is reported instead of advancing some later transfer on this channel.
void CloseTx(uint8 c, Std_ReturnType result) {
  const PduIdType id = ConnOf(FrTp_ChanRamData[c]).TxNSduId;
  FreeChannelNPdus(c);
  SetIdle(c);
  PduR_FrTpTxConfirmation(id, result);
}

// For use where a flow control may still be in flight or waiting for a retry: its N-PDU is
// released as well. The error is reported only after the router has been told.
void AbortRx(uint8 c, uint8 sid, uint8 err) {
  FreeChannelNPdus(c);
  CloseRx(c, E_NOT_OK);
  Report(sid, err);
}

// Always reports under the main function's service id; RxFlowControl ends a transfer through
// CloseTx instead, so that its errors carry the id of the receive indication.
void AbortTx(uint8 c, uint8 err) {
  CloseTx(c, E_NOT_OK);
  Report(kSidMain, err);
}

// An expired timer stays at 0, as the countdown skips that value. A state that waits for the
// router or for an N-PDU can therefore make one last attempt in the same step and give up only if
// that fails too.
inline bool TimerAtZero(const FrTp_ChanRamDataType& ch) { return ch.ctTimeout == 0u; }

// ---------------------------------------------------------------- receiver

// Picks the flow control to send when no buffer is there: a wait while
// waits are left, else an abort.
void ChooseWaitOrAbort(FrTp_ChanRamDataType& ch, bool countWait) {
  if (ch.ctBufRetry > 0u) {
    ch.FrameType = FRTP_FT_WT;
    if (countWait) --ch.ctBufRetry;
  } else {
    ch.FrameType = FRTP_FT_ABT;
  }
  ch.IntState = FRTP_RX_TRANSMITFRAME;
}

// After the start frame's payload went to the router: CTS while buffer is
// left, otherwise wait for one (or wait/abort at once).
void AfterFirstCopy(FrTp_ChanRamDataType& ch, bool waitNow) {
  ch.RemTrnLen = static_cast<PduLengthType>(ch.RemTrnLen - ch.CurTrnLen);
  ch.ApplBufLen = static_cast<PduLengthType>(ch.ApplBufLen - ch.CurTrnLen);
  ch.CurTrnLen = 0u;
  // The start frame counts as number 0, so the first consecutive frame must carry 1.
  ch.CurSeqNum = 1u;
  if (ch.ApplBufLen > 0u) {
    ch.FrameType = FRTP_FT_CTS;
    // Buffer was found, so the next shortage starts again with the full number of waits.
    ch.ctBufRetry = CtrlOf(ch).MaxBufReq;
    ch.IntState = FRTP_RX_TRANSMITFRAME;
  } else if (waitNow) {
    ChooseWaitOrAbort(ch, true);
  } else {
    ch.IntState = FRTP_RX_SENDFC;
  }
}

// A start frame on an idle connection takes a free channel. An unsegmented
// message goes to the router at once, or waits for its buffer; a segmented one
// (refused on a connection to several receivers) hands over its first payload
// and answers with flow control, waits for a buffer, or aborts.
void StartFrameIdle(uint8 connIdx, const uint8* data, PduLengthType fpl, PduLengthType ml) {
  const FrTp_ConnConfType& conn = FrTp_ConnConf[connIdx];
  const FrTp_ConnCtrlRefConfType& ctrl = *conn.ConnCtrlRefPtr;
  Lock();
  // Channel and connection are linked under one lock; otherwise a transmit request on the same
  // connection could slip in between and take a second channel.
  const uint8 c = GetFreeChannel(FRTP_RECEPTION);
  if (c == kNoChannel) {
    Unlock();
    Report(kSidRxInd, 7u);
    return;
  }
  FrTp_ConnRamData[connIdx].Channel = c;
  Unlock();
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  ch.ActConnIdx = connIdx;
  ch.ReqTrnLen = ml;
  ch.RemTrnLen = ml;
  ch.ctBufRetry = ctrl.MaxBufReq;
  ch.Error = FRTP_NO_ERROR;
  ch.UnExpPdu = FALSE;
  ch.TxCancel = FALSE;
  ch.ApplBufAvail_b = FALSE;
  ch.TxPduRetryTimeSet = FALSE;
  ch.TxNPduNum = kNoNPdu;
  ch.NoOfTxConf = 0u;
  ch.CurSeqNum = 0u;
  PduLengthType bs = 0u;
  // The const is cast away only because PduInfoType has a plain pointer; the payload is handed to
  // the router to read.
  PduInfoType info = {const_cast<uint8*>(data), fpl};
  if (fpl == ml) {
    ch.FrameType = FRTP_FT_UNSEGMENTED;
    const BufReq_ReturnType r = PduR_FrTpStartOfReception(conn.RxNSduId, &info, ml, &bs);
    ch.ApplBufLen = bs;
    // The router must have room for the whole message here, because an unsegmented message is
    // handed over in one copy and no flow control follows.
    if (r == BUFREQ_OK && bs >= ml) {
      if (PduR_FrTpCopyRxData(conn.RxNSduId, &info, &bs) == BUFREQ_OK) {
        CloseRx(c, E_OK);
      } else {
        CloseRx(c, E_NOT_OK);
        Report(kSidRxInd, 0x37u);
      }
    } else if (r == BUFREQ_OK || r == BUFREQ_E_BUSY) {
      // With no time allowed for a buffer the message ends at once; it cannot be answered with a
      // wait frame, since unsegmented messages have no flow control.
      if (ctrl.TimeoutBr == 0u) {
        CloseRx(c, E_NOT_OK);
        Report(kSidRxInd, r == BUFREQ_OK ? 0x38u : 0x39u);
      } else {
        // The frame's data belong to the caller, and the next attempt runs in a later
        // main-function call, so the payload is kept in the channel.
        kvo_BswSrv_MemCopy(ch.RxBuffer, data, fpl);
        // Remembers whether the router has already accepted the reception. If so,
        // RxRequestReceived only asks again for room; if it was busy, the start of reception has
        // to be repeated.
        ch.ApplBufAvail_b = (r == BUFREQ_OK) ? TRUE : FALSE;
        ch.CurTrnLen = fpl;
        // The extra one makes up for the countdown that runs before the state's work. TimeoutBr 3
        // loads 4, so the router is asked at 3, 2, 1 and 0, and the last attempt decides.
        ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutBr + 1u);
        ch.IntState = FRTP_RX_REQUESTRECEIVED;
      }
    } else {
      CloseRx(c, E_NOT_OK);
      Report(kSidRxInd, 0x39u);
    }
    return;
  }
  // The router has not been asked yet at this point, so the channel is given back directly;
  // CloseRx would report the end of a reception that the router never saw start.
  if (conn.MultRcvr) {
    Lock();
    FrTp_ConnRamData[connIdx].Channel = kNoChannel;
    ch.MainState = FRTP_IDLE;
    ch.IntState = FRTP_TXRX_IDLE;
    Unlock();
    Report(kSidRxInd, 0x14u);
    return;
  }
  ch.FrameType = FRTP_FT_SEGMENTED;
  ch.CurTrnLen = fpl;
  ch.ctTimeout = static_cast<uint16>(ctrl.BufRetryTime + 1u);
  const BufReq_ReturnType r = PduR_FrTpStartOfReception(conn.RxNSduId, &info, ml, &bs);
  ch.ApplBufLen = bs;
  // Room for the start frame's own payload is enough here; the rest of the message is granted
  // block by block through flow control.
  if (r == BUFREQ_OK && bs >= fpl) {
    ch.ApplBufAvail_b = TRUE;
    if (PduR_FrTpCopyRxData(conn.RxNSduId, &info, &bs) == BUFREQ_OK) {
      AfterFirstCopy(ch, ctrl.BufRetryTime == 0u);
    } else {
      // The channel stays busy after a failed copy so that the sender can be told: the next
      // main-function step sends the abort, and RxConfirmation closes the reception.
      ch.FrameType = FRTP_FT_ABT;
      ch.IntState = FRTP_RX_TRANSMITFRAME;
      Report(kSidRxInd, 0x37u);
    }
  } else if (r == BUFREQ_OK || r == BUFREQ_E_BUSY) {
    ch.ApplBufAvail_b = (r == BUFREQ_OK) ? TRUE : FALSE;
    kvo_BswSrv_MemCopy(ch.RxBuffer, data, fpl);
    if (ctrl.BufRetryTime == 0u) {
      ChooseWaitOrAbort(ch, false);
    } else {
      ch.IntState = FRTP_RX_REQUESTRECEIVED;
    }
  } else {
    ch.FrameType = (r == BUFREQ_E_OVFL) ? FRTP_FT_OVFLW : FRTP_FT_ABT;
    ch.IntState = FRTP_RX_TRANSMITFRAME;
    Report(kSidRxInd, 0x39u);
  }
}

// Checks the start frame fully before a channel is touched, so a malformed frame leaves a running
// reception unharmed. A valid one goes to StartFrameIdle, or is parked for MainRx when the
// connection is already receiving.
void RxStartFrame(uint8 connIdx, const PduInfoType* info) {
  const uint8* d = info->SduDataPtr;
  const PduLengthType len = info->SduLength;
  if ((d[4] & 0x0Fu) != 0u) {
    Report(kSidRxInd, 0x23u);
    return;
  }
  const FrTp_ConnConfType& conn = FrTp_ConnConf[connIdx];
  if (conn.RxNSduId == FRTP_NO_RXNSDU || !conn.RxNSduPresent) {
    Report(kSidRxInd, 3u);
    return;
  }
  // Bytes 5 to 7 are read below, and a start frame needs at least one payload byte after its
  // 8-byte header. The caller has only made sure of the first five bytes.
  if (len < 9u) {
    Report(kSidRxInd, 0x24u);
    return;
  }
  // Byte 5 is this frame's payload and bytes 6 and 7 the message length, high byte first: 08 01 2C
  // means 8 bytes here out of 300.
  const PduLengthType fpl = d[5];
  const PduLengthType ml = static_cast<PduLengthType>((d[6] << 8) | d[7]);
  // The payload is kept in 8-byte buffers: a larger one is a length error.
  if (fpl > kStartPayload || len < fpl + 8u) {
    Report(kSidRxInd, 0x24u);
    return;
  }
  if (ml == 0u) {
    Report(kSidRxInd, 6u);
    return;
  }
  if (fpl == 0u) {
    Report(kSidRxInd, 0x42u);
    return;
  }
  // A payload longer than its message would make RemTrnLen wrap below zero later, and MaxTransmit
  // bounds what this connection accepts.
  if (ml < fpl || ml > conn.ConnCtrlRefPtr->MaxTransmit) {
    Report(kSidRxInd, 0x43u);
    return;
  }
  Lock();
  const uint8 c = FrTp_ConnRamData[connIdx].Channel;
  if (c == kNoChannel) {
    // StartFrameIdle takes the lock itself, so it is released before the call.
    Unlock();
    StartFrameIdle(connIdx, d + 8, fpl, ml);
    return;
  }
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  if (ch.MainState == FRTP_RECEPTION) {
    // Only the new values are stored here; the old message's lengths stay until MainRx has told
    // the router of its end. A further start frame before that step simply replaces this one.
    ch.NewTrnLen = ml;
    ch.NewCurTrnLen = fpl;
    // Overwriting FrameType also makes RxConfirmation ignore a flow control of the old message
    // that is still in flight: it falls to the default case, where UnExpPdu keeps the channel
    // open.
    ch.FrameType = (fpl < ml) ? FRTP_FT_SEGMENTED : FRTP_FT_UNSEGMENTED;
    kvo_BswSrv_MemCopy(ch.NewRxBuffer, d + 8, fpl);
    ch.ctTimeout = FRTP_TIMER_STOPPED;
    ch.ApplBufAvail_b = FALSE;
    ch.UnExpPdu = TRUE;
    Unlock();
  } else {
    Unlock();
    Report(kSidRxInd, 0x44u);
  }
}

// Runs under the lock held by FrTp_RxIndication. The last frame must account for exactly the bytes
// still missing, so a lost frame shows up here as a wrong length and the message is never passed
// on as complete.
void RxLastFrame(uint8 c, const PduInfoType* info) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const uint8* d = info->SduDataPtr;
  const PduLengthType len = info->SduLength;
  if (ch.MainState != FRTP_RECEPTION || ch.IntState != FRTP_RX_RECEIVECF || ch.UnExpPdu ||
      ch.Error != FRTP_NO_ERROR || len < 8u) {
    Report(kSidRxInd, len < 8u ? 0x24u : 0x18u);
    return;
  }
  const PduLengthType fpl = d[5];
  const PduLengthType ml = static_cast<PduLengthType>((d[6] << 8) | d[7]);
  uint8 err = 0u;
  if (ml != ch.ReqTrnLen) {
    err = 0x12u;
  } else if (fpl != ch.RemTrnLen) {
    err = 0x42u;
  } else if (fpl > ch.BfS) {
    err = 0x39u;
  } else if (len < fpl + 8u) {
    err = 0x24u;
  }
  if (err != 0u) {
    FreeChannelNPdus(c);
    CloseRx(c, 0x5Bu);
    Report(kSidRxInd, err);
    return;
  }
  ch.BfS = static_cast<PduLengthType>(ch.BfS - fpl);
  ch.RemTrnLen = static_cast<PduLengthType>(ch.RemTrnLen - fpl);
  ++ch.CurSeqNum;
  PduInfoType p = {const_cast<uint8*>(d + 8), fpl};
  PduLengthType bs = 0u;
  const PduIdType id = ConnOf(ch).RxNSduId;
  // For an empty last frame this is a zero-length copy, and its result still decides whether the
  // message ends with success.
  if (PduR_FrTpCopyRxData(id, &p, &bs) == BUFREQ_OK) {
    CloseRx(c, E_OK);
  } else {
    CloseRx(c, E_NOT_OK);
    Report(kSidRxInd, 0x37u);
  }
}

// Takes one frame of the block granted by the last flow control. Order matters: sequence, then
// length against the frame, then against block and message, and only then are counters changed and
// data copied.
void RxConsecutiveFrame(uint8 c, const PduInfoType* info) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const uint8* d = info->SduDataPtr;
  const PduLengthType len = info->SduLength;
  if (ch.MainState != FRTP_RECEPTION || ch.IntState != FRTP_RX_RECEIVECF || ch.UnExpPdu ||
      ch.Error != FRTP_NO_ERROR || len < 7u) {
    Report(kSidRxInd, len < 7u ? 0x24u : 0x18u);
    return;
  }
  // Only the low four bits travel, so 15 is followed by 0. CurSeqNum itself wraps at 256, a
  // multiple of 16, which keeps the two in step.
  if ((d[4] & 0x0Fu) != (ch.CurSeqNum & 0x0Fu)) {
    // The frame is dropped and the error only noted; MainRx aborts the reception in its next step,
    // and until then further frames are refused because Error is set.
    ch.Error = FRTP_SN_ERROR;
    return;
  }
  const PduLengthType fpl = d[5];
  if (fpl == 0u || len < fpl + 6u) {
    Report(kSidRxInd, 0x24u);
    return;
  }
  // Never more than the block the router made room for, nor past the message.
  if (fpl > ch.BfS || fpl > ch.RemTrnLen) {
    Report(kSidRxInd, 0x43u);
    return;
  }
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  ch.BfS = static_cast<PduLengthType>(ch.BfS - fpl);
  ch.RemTrnLen = static_cast<PduLengthType>(ch.RemTrnLen - fpl);
  ++ch.CurSeqNum;
  // Each accepted frame restarts the wait for the next one; when it runs out in this state, MainRx
  // aborts.
  ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutCr + 1u);
  PduInfoType p = {const_cast<uint8*>(d + 6), fpl};
  PduLengthType bs = 0u;
  if (PduR_FrTpCopyRxData(ConnOf(ch).RxNSduId, &p, &bs) != BUFREQ_OK) {
    CloseRx(c, E_NOT_OK);
    Report(kSidRxInd, 0x37u);
    return;
  }
  ch.ApplBufLen = bs;
  // Type 0x70 ends the block: the sender now waits for flow control, so the receiver goes to ask
  // the router for room. After type 0x50 it stays ready for the next frame.
  if ((d[4] & 0xF0u) == 0x70u) {
    ch.ctTimeout = static_cast<uint16>(ctrl.BufRetryTime + 1u);
    ch.IntState = FRTP_RX_SENDFC;
  }
}

// Accepted only while the sender waits for it and no cancel is pending. The low half of byte 4
// carries the same values as the FRTP_FT constants: 3 grants a block, 5 asks to wait, 6 aborts and
// 7 reports an overflow.
void RxFlowControl(uint8 c, const PduInfoType* info) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const uint8* d = info->SduDataPtr;
  if (ch.MainState != FRTP_TRANSMISSION || ch.IntState != FRTP_TX_WAITFORFC || ch.TxCancel) {
    Report(kSidRxInd, 0x48u);
    return;
  }
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  switch (d[4] & 0x0Fu) {
    case 3u: {
      // Only this kind uses bytes 5 to 7, so the longer length is demanded here and not for the
      // others, which are sent with 5 bytes.
      if (info->SduLength < 8u) {
        Report(kSidRxInd, 0x46u);
        return;
      }
      const FrTp_ConnConfType& conn = ConnOf(ch);
      const uint8 nPdus = static_cast<uint8>(conn.LastTxNPduId - conn.FirstTxNPduId + 1u);
      // The upper five bits limit the N-PDUs and the lower three are an exponent for the
      // separation time. For 0x12 that is 2 N-PDUs and 1 shifted by 2, so 4 cycles, converted to
      // main-function calls.
      const uint8 mnpc = static_cast<uint8>(d[5] >> 3);
      if (mnpc == 0u) {
        ch.MNPC = nPdus;
        ch.SC = 0u;
      } else {
        ch.MNPC = mnpc < nPdus ? mnpc : nPdus;
        ch.SC = static_cast<uint16>((1u << (d[5] & 0x07u)) * FRTP_CYCLES_TO_CALLS);
      }
      PduLengthType bfs = static_cast<PduLengthType>((d[6] << 8) | d[7]);
      // A block size of 0 means no limit, so it becomes the rest of the message; BfsTx then caps
      // it. With 292 bytes left, a received 0 and BfsTx 128, the block is 128 bytes.
      if (bfs == 0u || bfs > ch.RemTrnLen) bfs = ch.RemTrnLen;
      if (bfs > ctrl.BfsTx) bfs = ctrl.BfsTx;
      ch.BfS = bfs;
      ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutCs + 1u);
      ch.ctBufRetry = ctrl.MaxBufReq;
      ch.IntState = FRTP_TX_GETBUFFER;
      break;
    }
    case 5u:
      // Each wait uses up one of MaxBufReq and restarts the time-out, so a receiver that keeps
      // asking for more time cannot hold the channel for ever. A granted block refills the count.
      if (ch.ctBufRetry == 0u) {
        CloseTx(c, E_NOT_OK);
        Report(kSidRxInd, 0x13u);
      } else {
        --ch.ctBufRetry;
        ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutBs + 1u);
      }
      break;
    case 6u:
      CloseTx(c, E_NOT_OK);
      break;
    case 7u:
      CloseTx(c, E_NOT_OK);
      Report(kSidRxInd, 0x15u);
      break;
    default:
      CloseTx(c, E_NOT_OK);
      Report(kSidRxInd, 0x17u);
      break;
  }
}

// Hands the N-PDU to FrIf for a receiver's flow control or a retry of it.
void RxSendNPdu(uint8 c, uint8 n, bool first) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  // State and confirmation count are set before FrIf is called, because FrTp_TriggerTransmit hands
  // out the frame only in this state.
  ch.NoOfTxConf = 1u;
  ch.IntState = FRTP_RX_WAITFORTXCONFIRM;
  PduInfoType p = {FrTp_TxNPduConf[n].BufPtr, FrTp_TxNPduRamData[n].Length};
  if (FrIf_Transmit(FrTp_TxNPduConf[n].PduId, &p) == E_OK) {
    ch.ctTimeout = ctrl.TimeoutAr;
    return;
  }
  // MaxFrIfRetry counts the attempts after the first. With 2, a refusal waits and MainRx lowers
  // the count to 1, then to 0; a third refusal finds 0 and aborts.
  if ((first ? ctrl.MaxFrIfRetry : ch.ctFrIfRetry) == 0u) {
    AbortRx(c, kSidMain, 0x31u);
    return;
  }
  ch.ctTimeout = ctrl.FrIfRetryTime;
  ch.IntState = FRTP_RX_WAITFORFRIFRETRY;
}

void RxTransmitFrame(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnConfType& conn = ConnOf(ch);
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  // The first flow control of a message widens the running timer from BufRetryTime to TimeoutBr.
  // With 10 and 50, a timer loaded with 11 that has reached 8 becomes 48, so the time already
  // spent still counts.
  if (!ch.TxPduRetryTimeSet) {
    ch.TxPduRetryTimeSet = TRUE;
    if (ch.ctTimeout != FRTP_TIMER_STOPPED)
      ch.ctTimeout = static_cast<uint16>(ch.ctTimeout + ctrl.TimeoutBr - ctrl.BufRetryTime);
  }
  const uint8 n = GetFreeNPdu(c, 8u);
  // Without a free N-PDU the state is kept, so the frame is tried again in each step until the
  // timer expires.
  if (n == kNoNPdu) {
    if (TimerAtZero(ch)) AbortRx(c, kSidMain, 0x52u);
    return;
  }
  uint8* b = FrTp_TxNPduConf[n].BufPtr;
  SetHeader(b, conn);
  b[4] = static_cast<uint8>(0x80u + ch.FrameType);
  FrTp_TxNPduRamData[n].Length = 5u;
  if (ch.FrameType == FRTP_FT_CTS) {
    // Grants the smaller of the router's room and the missing bytes, then the connection's limit,
    // where 0 means none. Room 256, 292 missing and limit 64 give 64, sent as 00 40. When nothing
    // is missing, the room itself is sent.
    PduLengthType block = (ch.RemTrnLen == 0u || ch.ApplBufLen < ch.RemTrnLen) ? ch.ApplBufLen : ch.RemTrnLen;
    const uint16 limit = FrTp_ConnRamData[ch.ActConnIdx].BfS;
    if (limit != 0u && block > limit) block = limit;
    // The grant is remembered, since the receive functions refuse data beyond it.
    ch.BfS = block;
    b[5] = FrTp_ConnRamData[ch.ActConnIdx].BC;
    b[6] = static_cast<uint8>(block >> 8);
    b[7] = static_cast<uint8>(block);
    FrTp_TxNPduRamData[n].Length = 8u;
  }
  ch.ctFrIfRetry = ctrl.MaxFrIfRetry;
  ch.ctAsArRetry = ctrl.MaxAr;
  RxSendNPdu(c, n, true);
}

// Repeats the router's request for a start frame whose payload waits in RxBuffer. An unsegmented
// message needs room for all of it before the timer expires; a segmented one needs room for its
// first payload and can put the sender off with wait frames.
void RxRequestReceived(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const PduIdType id = ConnOf(ch).RxNSduId;
  PduLengthType bs = 0u;
  BufReq_ReturnType r;
  const bool single = ch.FrameType == FRTP_FT_UNSEGMENTED;
  if (!ch.ApplBufAvail_b) {
    PduInfoType p = {ch.RxBuffer, single ? ch.ReqTrnLen : ch.CurTrnLen};
    r = PduR_FrTpStartOfReception(id, &p, ch.ReqTrnLen, &bs);
  } else {
    // A zero-length copy moves no data; it only asks an already started reception how much room
    // there is now.
    PduInfoType p = {nullptr, 0u};
    r = PduR_FrTpCopyRxData(id, &p, &bs);
  }
  ch.ApplBufLen = bs;
  if (single) {
    if (r == BUFREQ_OK) {
      ch.ApplBufAvail_b = TRUE;
      if (bs >= ch.ReqTrnLen) {
        PduInfoType p = {ch.RxBuffer, ch.ReqTrnLen};
        if (PduR_FrTpCopyRxData(id, &p, &bs) == BUFREQ_OK) {
          CloseRx(c, E_OK);
        } else {
          AbortRx(c, kSidMain, 0x37u);
        }
      } else if (TimerAtZero(ch)) {
        AbortRx(c, kSidMain, 0x38u);
      }
    } else if (r != BUFREQ_E_BUSY || TimerAtZero(ch)) {
      AbortRx(c, kSidMain, 0x39u);
    }
    return;
  }
  if (r == BUFREQ_OK && bs >= ch.CurTrnLen) {
    ch.ApplBufAvail_b = TRUE;
    PduInfoType p = {ch.RxBuffer, ch.CurTrnLen};
    if (ch.CurTrnLen == 0u || PduR_FrTpCopyRxData(id, &p, &bs) == BUFREQ_OK) {
      AfterFirstCopy(ch, TimerAtZero(ch));
    } else {
      ch.FrameType = FRTP_FT_ABT;
      ch.IntState = FRTP_RX_TRANSMITFRAME;
      Report(kSidMain, 0x37u);
    }
  } else if (r == BUFREQ_OK || r == BUFREQ_E_BUSY) {
    if (r == BUFREQ_OK) ch.ApplBufAvail_b = TRUE;
    if (TimerAtZero(ch)) ChooseWaitOrAbort(ch, true);
  } else {
    ch.FrameType = (r == BUFREQ_E_OVFL) ? FRTP_FT_OVFLW : FRTP_FT_ABT;
    ch.IntState = FRTP_RX_TRANSMITFRAME;
  }
}

// Asks the router for room between blocks. No room is accepted when nothing is missing any more,
// because the sender may still owe an empty last frame and needs a clear-to-send for it.
void RxSendFc(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  PduLengthType bs = 0u;
  PduInfoType p = {nullptr, 0u};
  const BufReq_ReturnType r = PduR_FrTpCopyRxData(ConnOf(ch).RxNSduId, &p, &bs);
  ch.ApplBufLen = bs;
  if ((r == BUFREQ_OK && bs == 0u && ch.RemTrnLen > 0u) || r == BUFREQ_E_BUSY) {
    if (TimerAtZero(ch)) ChooseWaitOrAbort(ch, true);
    return;
  }
  if (r == BUFREQ_OK) {
    ch.FrameType = FRTP_FT_CTS;
    ch.ctBufRetry = CtrlOf(ch).MaxBufReq;
  } else {
    ch.FrameType = (r == BUFREQ_E_OVFL) ? FRTP_FT_OVFLW : FRTP_FT_ABT;
  }
  ch.IntState = FRTP_RX_TRANSMITFRAME;
}

// One main-function step of a receiving channel: a start frame that arrived
// during a message ends it and takes its place; an expired timer retries the
// flow control or aborts; then the state's work runs (a retry, asking the
// router for a buffer, sending flow control, aborting on a sequence error).
void MainRx(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  Lock();
  if (ch.UnExpPdu) {
    // A new start frame ends the message in progress and takes its place.
    PduR_FrTpRxIndication(ConnOf(ch).RxNSduId, E_NOT_OK);
    ch.UnExpPdu = FALSE;
    ch.IntState = FRTP_RX_REQUESTRECEIVED;
    ch.ReqTrnLen = ch.NewTrnLen;
    ch.RemTrnLen = ch.NewTrnLen;
    ch.CurTrnLen = ch.NewCurTrnLen;
    ch.ctBufRetry = ctrl.MaxBufReq;
    ch.Error = FRTP_NO_ERROR;
    ch.TxPduRetryTimeSet = FALSE;
    ch.NoOfTxConf = 0u;
    kvo_BswSrv_MemCopy(ch.RxBuffer, ch.NewRxBuffer, ch.NewCurTrnLen);
    // The new message waits for the router (and then for an N-PDU) under
    // the time-outs of a start frame that found the connection idle.
    ch.ctTimeout = static_cast<uint16>((ch.FrameType == FRTP_FT_UNSEGMENTED ? ctrl.TimeoutBr : ctrl.BufRetryTime) + 1u);
    // A flow control of the old message may still be unconfirmed. Freeing its N-PDU means a late
    // confirmation is not taken for one of the new message.
    const uint8 n = OwnedNPdu(c);
    if (n != kNoNPdu) FreeNPdu(n);
    ch.TxNPduNum = kNoNPdu;
  }
  // Counts before the state's work; a timer loaded with n therefore expires in the n-th step after
  // it.
  if (ch.ctTimeout != 0u && ch.ctTimeout != FRTP_TIMER_STOPPED) --ch.ctTimeout;
  if (ch.ctTimeout == 0u) {
    switch (ch.IntState) {
      case FRTP_RX_WAITFORTXCONFIRM:
        ch.ctTimeout = FRTP_TIMER_STOPPED;
        if (ch.ctAsArRetry == 0u) {
          AbortRx(c, kSidMain, 0x56u);
          Unlock();
          return;
        }
        --ch.ctAsArRetry;
        // The second switch below resends in this same step, so the retry does not cost another
        // call.
        ch.IntState = FRTP_RX_FRIFRETRY;
        break;
      case FRTP_RX_WAITFORFRIFRETRY:
        ch.ctTimeout = FRTP_TIMER_STOPPED;
        if (ch.ctFrIfRetry > 0u) --ch.ctFrIfRetry;
        ch.IntState = FRTP_RX_FRIFRETRY;
        break;
      case FRTP_RX_RECEIVECF:
      case FRTP_RX_WAITFORRETRY:
        ch.ctTimeout = FRTP_TIMER_STOPPED;
        AbortRx(c, kSidMain, 0x29u);
        Unlock();
        return;
      // The other states see the timer at 0 themselves and decide after one more attempt.
      default:
        break;
    }
  }
  switch (ch.IntState) {
    case FRTP_RX_FRIFRETRY: {
      const uint8 n = OwnedNPdu(c);
      if (n != kNoNPdu) RxSendNPdu(c, n, false);
      break;
    }
    case FRTP_RX_REQUESTRECEIVED:
      RxRequestReceived(c);
      break;
    case FRTP_RX_RECEIVECF:
      if (ch.Error == FRTP_SN_ERROR) {
        ch.Error = FRTP_NO_ERROR;
        AbortRx(c, kSidMain, 0x32u);
      }
      break;
    case FRTP_RX_SENDFC:
      RxSendFc(c);
      break;
    default:
      break;
  }
  // Checked after the switch because the state's work may just have chosen a flow control, which
  // then leaves in the same step, or may have closed the channel.
  if (ch.MainState == FRTP_RECEPTION && ch.IntState == FRTP_RX_TRANSMITFRAME) RxTransmitFrame(c);
  Unlock();
}

// What follows depends on the flow control that went out. After a clear-to-send the data may come;
// after a wait the router is asked again; after an abort or overflow the reception is closed, only
// now that the frame has left.
void RxConfirmation(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  if (ch.IntState != FRTP_RX_WAITFORTXCONFIRM) {
    Report(kSidTxConf, 0x18u);
    return;
  }
  if (--ch.NoOfTxConf != 0u) return;
  switch (ch.FrameType) {
    case FRTP_FT_CTS:
      ch.ctTimeout = ctrl.TimeoutCr;
      ch.IntState = FRTP_RX_RECEIVECF;
      break;
    case FRTP_FT_WT:
      ch.ctTimeout = static_cast<uint16>(ctrl.BufRetryTime + 1u);
      // If nothing has been handed over yet, the first payload is still in RxBuffer and must go
      // through RxRequestReceived. Otherwise the data were delivered and only new room is needed.
      ch.IntState = (ch.RemTrnLen == ch.ReqTrnLen) ? FRTP_RX_REQUESTRECEIVED : FRTP_RX_SENDFC;
      break;
    case FRTP_FT_OVFLW:
      if (!ch.UnExpPdu) {
        CloseRx(c, E_NOT_OK);
        Report(kSidTxConf, 0x15u);
      }
      break;
    default:
      // With a new start frame parked, the channel must stay: MainRx ends the old message and
      // starts the new one.
      if (!ch.UnExpPdu) CloseRx(c, E_NOT_OK);
      break;
  }
}

// ---------------------------------------------------------------- sender

// Hands an N-PDU of the sender to FrIf.
void TxSendNPdu(uint8 c, uint8 n, bool startFrame, bool consecutive) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  ++ch.NoOfTxConf;
  // A new frame gets the full number of resends. MainTx therefore does not come through here for a
  // retry, which would refill the count and never reach its end.
  ch.ctAsArRetry = ctrl.MaxAs;
  ch.IntState = FRTP_TX_WAITFORTXCONFIRM;
  PduInfoType p = {FrTp_TxNPduConf[n].BufPtr, FrTp_TxNPduRamData[n].Length};
  if (FrIf_Transmit(FrTp_TxNPduConf[n].PduId, &p) == E_OK) {
    // Refilled on each accepted frame, so the limit applies to refusals in a row and not to the
    // whole message.
    ch.ctFrIfRetry = ctrl.MaxFrIfRetry;
    ch.ctTimeout = ctrl.TimeoutAs;
    return;
  }
  if ((startFrame ? ctrl.MaxFrIfRetry : ch.ctFrIfRetry) == 0u) {
    AbortTx(c, consecutive ? 0x13u : 0x51u);
    return;
  }
  if (startFrame) ch.ctFrIfRetry = ctrl.MaxFrIfRetry;
  ch.ctTimeout = ctrl.FrIfRetryTime;
  ch.IntState = FRTP_TX_WAITFORFRIFRETRY;
}

// Builds the start frame: asks the router how much data it has, copies up to a
// start frame's payload (over several calls while data are missing) and sends
// the frame with the message length once it is full. A router that has nothing
// or refuses aborts the transfer when the timer runs out.
void TxTransmitRequest(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnConfType& conn = ConnOf(ch);
  uint8 n = ch.TxNPduNum;
  if (n == kNoNPdu) {
    // A message to several receivers cannot be split, so its N-PDU must hold the 8-byte header and
    // all the data.
    n = GetFreeNPdu(c, conn.MultRcvr ? static_cast<PduLengthType>(ch.ReqTrnLen + 8u) : 8u);
    if (n == kNoNPdu) {
      if (TimerAtZero(ch)) AbortTx(c, 0x52u);
      return;
    }
    ch.TxNPduNum = n;
  }
  uint8* b = FrTp_TxNPduConf[n].BufPtr;
  PduLengthType avail = 0u;
  PduInfoType ask = {nullptr, 0u};
  // From the first question on, a cancel closes the router's copy.
  ch.CopyInd = TRUE;
  const BufReq_ReturnType r = PduR_FrTpCopyTxData(conn.TxNSduId, &ask, nullptr, &avail);
  ch.ApplBufLen = avail;
  if (r == BUFREQ_OK && avail == 0u) {
    if (TimerAtZero(ch)) {
      AbortTx(c, 0x54u);
    } else if (ch.CurTrnLen == 0u) {
      FreeNPdu(n);
      ch.TxNPduNum = kNoNPdu;
    }
    return;
  }
  if (r == BUFREQ_OK) {
    // The amount is the least of the room in the N-PDU, the 8-byte payload, the router's data and
    // the message's rest. With 300 bytes to send and 5 available, 5 are copied now and 3 in a
    // later step, behind them.
    PduLengthType want = static_cast<PduLengthType>(FrTp_TxNPduConf[n].Length - 8u - ch.CurTrnLen);
    if (want > kStartPayload - ch.CurTrnLen) want = static_cast<PduLengthType>(kStartPayload - ch.CurTrnLen);
    if (want > avail) want = avail;
    if (want > ch.ReqTrnLen - ch.CurTrnLen) want = static_cast<PduLengthType>(ch.ReqTrnLen - ch.CurTrnLen);
    PduInfoType p = {b + 8u + ch.CurTrnLen, want};
    if (PduR_FrTpCopyTxData(conn.TxNSduId, &p, nullptr, &avail) != BUFREQ_OK) {
      AbortTx(c, 0x53u);
      return;
    }
    ch.ApplBufLen = avail;
    ch.CurTrnLen = static_cast<PduLengthType>(ch.CurTrnLen + want);
    if (ch.CurTrnLen == ch.ReqTrnLen || ch.CurTrnLen == kStartPayload) {
      // The channel stops filling this N-PDU but still owns it until the confirmation.
      ch.TxNPduNum = kNoNPdu;
      SetHeader(b, conn);
      b[4] = 0x40u;
      // A 300-byte message sends 08 01 2C and 16 bytes in all. A 6-byte one sends 06 00 06 and 14
      // bytes; equal lengths tell the receiver that no more frames follow.
      if (ch.ReqTrnLen > kStartPayload) {
        b[5] = kStartPayload;
        b[6] = static_cast<uint8>(ch.ReqTrnLen >> 8);
        b[7] = static_cast<uint8>(ch.ReqTrnLen);
        FrTp_TxNPduRamData[n].Length = 16u;
      } else {
        b[5] = static_cast<uint8>(ch.ReqTrnLen);
        b[6] = 0u;
        b[7] = static_cast<uint8>(ch.ReqTrnLen);
        FrTp_TxNPduRamData[n].Length = static_cast<PduLengthType>(ch.ReqTrnLen + 8u);
      }
      ch.CurSeqNum = 1u;
      TxSendNPdu(c, n, true, false);
    } else if (TimerAtZero(ch)) {
      AbortTx(c, 0x13u);
    }
    return;
  }
  if (r == BUFREQ_E_BUSY) {
    if (TimerAtZero(ch)) {
      AbortTx(c, 0x36u);
    } else if (ch.CurTrnLen == 0u) {
      FreeNPdu(n);
      ch.TxNPduNum = kNoNPdu;
    }
    return;
  }
  AbortTx(c, 0x36u);
}

// Sends up to MNPC consecutive frames of the current block, each carrying what
// the router's data, the block and the N-PDU allow; the block's last frame is
// marked end-of-block, and a short end of the message goes as a last frame. A
// frame whose data are only partly there waits in its N-PDU for the rest.
void TxSendCf(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnConfType& conn = ConnOf(ch);
  ch.NoOfTxConf = 0u;
  for (uint8 f = 0; f < ch.MNPC; ++f) {
    // Counts the router's data and the bytes already waiting in a partly filled N-PDU; with
    // neither there is nothing to build.
    if (static_cast<uint32>(ch.ApplBufLen) + ch.TxPduFilledLength == 0u || ch.Error != FRTP_NO_ERROR) return;
    uint8 n = ch.TxNPduNum;
    if (n == kNoNPdu) {
      n = GetFreeNPdu(c, 8u);
      if (n == kNoNPdu) {
        if (f == 0u && TimerAtZero(ch)) AbortTx(c, 0x52u);
        return;
      }
      FrTp_TxNPduRamData[n].Length = 0u;
      ch.TxPduFilledLength = 0u;
    }
    const PduLengthType rest = static_cast<PduLengthType>(ch.RemTrnLen - ch.CurTrnLen);
    const PduLengthType avail = static_cast<PduLengthType>(ch.ApplBufLen + ch.TxPduFilledLength);
    // The length starts as the message's rest and is cut by the available data, the block and the
    // frame size in turn. Partial means the frame waits for more data; endEarly means it goes out
    // now and closes the block.
    PduLengthType len = rest;
    bool partial = false, endEarly = false;
    if (len > avail) {
      len = avail;
      partial = true;
    }
    if (ch.BfS <= len) {
      len = ch.BfS;
      partial = false;
    } else if (ch.BfS != rest) {
      endEarly = true;
      partial = false;
    }
    const PduLengthType maxCf = static_cast<PduLengthType>(FrTp_TxNPduConf[n].Length - 6u);
    // A full frame is never held back and does not end the block. With 292 left, 100 available,
    // block 128 and a 64-byte N-PDU, 58 go as type 5; then 42 of the remaining 70 close the block
    // as type 7.
    if (len >= maxCf) {
      len = maxCf;
      partial = false;
      endEarly = false;
    }
    uint8* b = FrTp_TxNPduConf[n].BufPtr;
    // The header is written once, when the N-PDU is still empty. A later step that adds data must
    // keep the type and sequence number chosen then.
    if (ch.TxPduFilledLength == 0u) {
      SetHeader(b, conn);
      if (len == rest || (ch.RemTrnLen <= kStartPayload && partial && !endEarly)) {
        // A last frame carries at most 8 bytes. A longer end of the message goes as a plain
        // consecutive frame, and TxSendLf follows it with an empty last frame.
        if (len <= kStartPayload) {
          b[4] = 0x90u;
          b[6] = static_cast<uint8>(ch.ReqTrnLen >> 8);
          b[7] = static_cast<uint8>(ch.ReqTrnLen);
          FrTp_TxNPduRamData[n].Length = 8u;
        } else {
          b[4] = static_cast<uint8>(0x50u + (ch.CurSeqNum & 0x0Fu));
          ++ch.CurSeqNum;
          FrTp_TxNPduRamData[n].Length = 6u;
        }
      } else if (len == ch.BfS || endEarly) {
        b[4] = static_cast<uint8>(0x70u + (ch.CurSeqNum & 0x0Fu));
        ++ch.CurSeqNum;
        FrTp_TxNPduRamData[n].Length = 6u;
      } else {
        b[4] = static_cast<uint8>(0x50u + (ch.CurSeqNum & 0x0Fu));
        ++ch.CurSeqNum;
        FrTp_TxNPduRamData[n].Length = 6u;
      }
    }
    b[5] = static_cast<uint8>(len);
    // Byte 5 gives the whole payload, but only the new part is fetched. Length marks where it
    // goes: after a 6-byte header and 10 bytes already there, copying goes on at byte 16.
    const PduLengthType copy = static_cast<PduLengthType>(len - ch.TxPduFilledLength);
    PduInfoType p = {b + FrTp_TxNPduRamData[n].Length, copy};
    PduLengthType left = 0u;
    if (PduR_FrTpCopyTxData(conn.TxNSduId, &p, nullptr, &left) != BUFREQ_OK) {
      AbortTx(c, 0x53u);
      return;
    }
    ch.CopyInd = TRUE;
    FrTp_TxNPduRamData[n].Length = static_cast<PduLengthType>(FrTp_TxNPduRamData[n].Length + copy);
    ch.ApplBufLen = static_cast<PduLengthType>(ch.ApplBufLen > copy ? ch.ApplBufLen - copy : 0u);
    if (!partial) {
      ch.BfS = static_cast<PduLengthType>(ch.BfS - len);
      ch.TxNPduNum = kNoNPdu;
      ch.TxPduFilledLength = 0u;
      // Taken off RemTrnLen only by the confirmation, so the bytes in flight still count as
      // unsent.
      ch.CurTrnLen = static_cast<PduLengthType>(ch.CurTrnLen + len);
      const uint8 type = static_cast<uint8>(b[4] >> 4);
      TxSendNPdu(c, n, false, type == 5u || type == 7u);
      return;
    }
    ch.TxNPduNum = n;
    // Kept for the next step, which adds these bytes to the router's new amount and copies only
    // what is missing.
    ch.TxPduFilledLength = len;
    if (f == 0u) ch.IntState = FRTP_TX_GETBUFFER;
    return;
  }
}

// A zero-length copy asks how much the router can give. If there is data, MainTx goes on to
// TxSendCf in the same step; a busy or empty router is asked again until the timer expires.
void TxGetBuffer(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  PduLengthType avail = 0u;
  PduInfoType ask = {nullptr, 0u};
  const BufReq_ReturnType r = PduR_FrTpCopyTxData(ConnOf(ch).TxNSduId, &ask, nullptr, &avail);
  if (r == BUFREQ_OK && avail > 0u) {
    ch.ApplBufLen = avail;
    ch.IntState = FRTP_TX_SENDCF;
  } else if (r == BUFREQ_OK || r == BUFREQ_E_BUSY) {
    if (TimerAtZero(ch)) AbortTx(c, r == BUFREQ_OK ? 0x54u : 0x36u);
  } else {
    AbortTx(c, 0x36u);
  }
}

// Closes a message whose data have all gone out in consecutive frames. The frame has no payload,
// only the total length, which the receiver compares with that of the start frame.
void TxSendLf(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const uint8 n = GetFreeNPdu(c, 8u);
  if (n == kNoNPdu) {
    if (TimerAtZero(ch)) AbortTx(c, 0x52u);
    return;
  }
  uint8* b = FrTp_TxNPduConf[n].BufPtr;
  SetHeader(b, ConnOf(ch));
  b[4] = 0x90u;
  b[5] = 0u;
  b[6] = static_cast<uint8>(ch.ReqTrnLen >> 8);
  b[7] = static_cast<uint8>(ch.ReqTrnLen);
  FrTp_TxNPduRamData[n].Length = 8u;
  TxSendNPdu(c, n, false, false);
}

// One main-function step of a sending channel: a cancel ends the transfer
// (closing the router's copy); an expired timer retries or aborts; then the
// state's work runs: the start frame, asking for data, a retry towards FrIf,
// the last frame, or the consecutive frames.
void MainTx(uint8 c) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  Lock();
  if (ch.TxCancel) {
    ch.TxCancel = FALSE;
    if (ch.CopyInd) {
      ch.CopyInd = FALSE;
      // The zero-length copy must come before CloseTx, which clears the transfer and sends the
      // router its negative confirmation.
      PduInfoType p = {nullptr, 0u};
      PduLengthType avail = 0u;
      (void)PduR_FrTpCopyTxData(ConnOf(ch).TxNSduId, &p, nullptr, &avail);
    }
    CloseTx(c, E_NOT_OK);
    Unlock();
    return;
  }
  if (ch.ctTimeout != 0u && ch.ctTimeout != FRTP_TIMER_STOPPED) {
    --ch.ctTimeout;
    // Acts only in the step in which the timer reaches 0, and then stops it. States in the default
    // case keep the 0, so that their own work sees it.
    if (ch.ctTimeout == 0u) {
      bool stop = true;
      switch (ch.IntState) {
        case FRTP_TX_WAITFORSC:
          ch.IntState = FRTP_TX_GETBUFFER;
          break;
        case FRTP_TX_WAITFORFRIFRETRY:
          if (ch.ctFrIfRetry > 0u) --ch.ctFrIfRetry;
          ch.IntState = FRTP_TX_FRIFRETRY;
          break;
        case FRTP_TX_WAITFORFC:
          AbortTx(c, 0x33u);
          break;
        case FRTP_TX_WAITFORACK:
          AbortTx(c, 0x55u);
          break;
        case FRTP_TX_WAITFORTXCONFIRM:
          if (ch.ctAsArRetry == 0u) {
            AbortTx(c, 0x28u);
          } else {
            --ch.ctAsArRetry;
            ch.IntState = FRTP_TX_FRIFRETRY;
          }
          break;
        default:
          stop = false;  // the state itself acts on the expired timer
          break;
      }
      if (stop) ch.ctTimeout = FRTP_TIMER_STOPPED;
    }
  }
  Unlock();
  // The time-out handling above may have closed the transfer; its state must not be worked on
  // then.
  if (ch.MainState != FRTP_TRANSMISSION) return;
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  switch (ch.IntState) {
    case FRTP_TX_TRANSMITREQUEST:
      TxTransmitRequest(c);
      break;
    case FRTP_TX_GETBUFFER:
      TxGetBuffer(c);
      break;
    case FRTP_TX_FRIFRETRY: {
      const uint8 n = OwnedNPdu(c);
      if (n == kNoNPdu) break;
      // Resends the frame still in the N-PDU. The confirmation count is set to 1 rather than
      // raised, as the earlier attempt's confirmation is no longer expected, and ctAsArRetry keeps
      // running down.
      ch.IntState = FRTP_TX_WAITFORTXCONFIRM;
      ch.NoOfTxConf = 1u;
      PduInfoType p = {FrTp_TxNPduConf[n].BufPtr, FrTp_TxNPduRamData[n].Length};
      if (FrIf_Transmit(FrTp_TxNPduConf[n].PduId, &p) == E_OK) {
        ch.ctFrIfRetry = ctrl.MaxFrIfRetry;
        ch.ctTimeout = ctrl.TimeoutAs;
      } else if (ch.ctFrIfRetry == 0u) {
        AbortTx(c, 0x51u);
      } else {
        ch.ctTimeout = ctrl.FrIfRetryTime;
        ch.IntState = FRTP_TX_WAITFORFRIFRETRY;
      }
      break;
    }
    case FRTP_TX_SENDLF:
      TxSendLf(c);
      break;
    default:
      break;
  }
  if (ch.MainState == FRTP_TRANSMISSION && ch.IntState == FRTP_TX_SENDCF) TxSendCf(c);
}

// The confirmed frame's type decides the next step: a start frame or end of block waits for flow
// control, a plain consecutive frame goes on with the block. For 300 bytes, a confirmed start
// frame leaves 292.
void TxConfirmationOfSender(uint8 c, uint8 pciType) {
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  const FrTp_ConnCtrlRefConfType& ctrl = CtrlOf(ch);
  if (--ch.NoOfTxConf != 0u) return;
  ch.RemTrnLen = static_cast<PduLengthType>(ch.RemTrnLen - ch.CurTrnLen);
  ch.CurTrnLen = 0u;
  if (ch.RemTrnLen == 0u) {
    // All data are out, but a plain consecutive frame does not end the message, so the empty last
    // frame is still due.
    if (pciType == 5u) {
      ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutCs + 1u);
      ch.IntState = FRTP_TX_SENDLF;
    } else {
      CloseTx(c, E_OK);
    }
  } else if (pciType == 5u) {
    // A separation time delays only frames within a block; after it MainTx asks the router for
    // data again.
    if (ch.SC > 0u) {
      ch.ctTimeout = ch.SC;
      ch.IntState = FRTP_TX_WAITFORSC;
    } else {
      ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutCs + 1u);
      ch.IntState = FRTP_TX_GETBUFFER;
    }
  } else {
    ch.ctBufRetry = ctrl.MaxBufReq;
    ch.ctTimeout = static_cast<uint16>(ctrl.TimeoutBs + 1u);
    ch.IntState = FRTP_TX_WAITFORFC;
  }
}
}  // namespace

extern "C" {

void FrTp_Init(void) {
  for (uint8 i = 0; i < FRTP_NUM_CONN; ++i) {
    FrTp_ConnRamData[i].Channel = kNoChannel;
    // Copied to RAM, so this also undoes earlier changes made by FrTp_ChangeParameter.
    FrTp_ConnRamData[i].BC = FrTp_ConnConf[i].ConnCtrlRefPtr->BC;
    FrTp_ConnRamData[i].BfS = FrTp_ConnConf[i].ConnCtrlRefPtr->BfS;
  }
  for (uint8 c = 0; c < FRTP_NUM_CHANNELS; ++c) {
    FrTp_ChanRamData[c] = FrTp_ChanRamDataType{};
    // Clearing to zero is not enough for these two: N-PDU 0 is a real one, and a timer at 0 counts
    // as expired.
    FrTp_ChanRamData[c].TxNPduNum = kNoNPdu;
    FrTp_ChanRamData[c].ctTimeout = FRTP_TIMER_STOPPED;
  }
  for (uint8 n = 0; n < FRTP_NUM_TXNPDU; ++n) {
    FreeNPdu(n);
    FrTp_TxNPduRamData[n].Length = 0u;
  }
  FrTp_ChannelLoopStart_u8 = 0u;
  // Set last, when every table is ready for a call that tests the state.
  FrTp_MainState = FRTP_ON;
}

// Only closes the door: transfers in progress are frozen as they are, and the router is not told.
// The next FrTp_Init clears them.
void FrTp_Shutdown(void) { FrTp_MainState = FRTP_OFF; }

// Changes block size or BC for flow controls sent later. It is refused while the connection
// receives, so the values stay the same throughout a message. An unknown id returns E_NOT_OK
// without a report.
Std_ReturnType FrTp_ChangeParameter(PduIdType id, TPParameterType parameter, uint16 value) {
  if (FrTp_MainState != FRTP_ON) {
    Report(kSidChangeParam, 1u);
    return E_NOT_OK;
  }
  for (uint8 i = 0; i < FRTP_NUM_CONN; ++i) {
    const FrTp_ConnConfType& conn = FrTp_ConnConf[i];
    if (!conn.RxNSduPresent || conn.RxNSduId != id) continue;
    Std_ReturnType ret = E_NOT_OK;
    uint8 err = 0u;
    Lock();
    const uint8 c = FrTp_ConnRamData[i].Channel;
    if (c != kNoChannel && FrTp_ChanRamData[c].MainState == FRTP_RECEPTION) {
      err = 0x18u;
    } else if (parameter == TP_BC && value < 256u) {
      FrTp_ConnRamData[i].BC = static_cast<uint8>(value);
      ret = E_OK;
    } else if (parameter == TP_BFS) {
      FrTp_ConnRamData[i].BfS = value;
      ret = E_OK;
    } else {
      err = 4u;
    }
    Unlock();
    if (err != 0u) Report(kSidChangeParam, err);
    return ret;
  }
  return E_NOT_OK;
}

Std_ReturnType FrTp_ReadParameter(PduIdType id, TPParameterType parameter, uint16* value) {
  if (value == nullptr) {
    Report(kSidReadParam, 2u);
    return E_NOT_OK;
  }
  // The id is looked up before the module state is tested, so an unknown id is refused without a
  // report even when the module is off.
  for (uint8 i = 0; i < FRTP_NUM_CONN; ++i) {
    const FrTp_ConnConfType& conn = FrTp_ConnConf[i];
    if (!conn.RxNSduPresent || conn.RxNSduId != id) continue;
    if (FrTp_MainState != FRTP_ON) {
      Report(kSidReadParam, 1u);
      return E_NOT_OK;
    }
    if (parameter != TP_BC && parameter != TP_BFS) {
      Report(kSidReadParam, 4u);
      return E_NOT_OK;
    }
    Lock();
    *value = (parameter == TP_BC) ? FrTp_ConnRamData[i].BC : FrTp_ConnRamData[i].BfS;
    Unlock();
    return E_OK;
  }
  return E_NOT_OK;
}

// Cancelling a reception is not offered: the request is refused whatever the id, and a running
// reception goes on.
Std_ReturnType FrTp_CancelReceive(PduIdType) { return E_NOT_OK; }

void FrTp_GetVersionInfo(Std_VersionInfoType* info) {
  if (info == nullptr) {
    Report(kSidVersion, 2u);
    return;
  }
  info->vendorID = FRTP_VENDOR_ID;
  info->moduleID = FRTP_MODULE_ID;
  info->sw_major_version = 2u;
  info->sw_minor_version = 0u;
  info->sw_patch_version = 0u;
}

// Finds the connection by the frame's address pair, as several can share an N-PDU, then passes the
// frame on by the upper half of byte 4. Only a start frame may arrive without a channel; the
// others belong to a transfer in progress.
void FrTp_RxIndication(PduIdType RxPduId, const PduInfoType* info) {
  if (RxPduId >= FRTP_NUM_RXNPDU) {
    Report(kSidRxInd, 3u);
    return;
  }
  if (FrTp_MainState != FRTP_ON) {
    Report(kSidRxInd, 1u);
    return;
  }
  // Four address bytes and the type byte must be there before they are read; the frame handlers
  // check the rest of the length for their own type.
  if (info == nullptr || info->SduDataPtr == nullptr || info->SduLength <= 4u) {
    Report(kSidRxInd, 0x22u);
    return;
  }
  const uint8* d = info->SduDataPtr;
  const uint16 ta = static_cast<uint16>((d[0] << 8) | d[1]);
  const uint16 sa = static_cast<uint16>((d[2] << 8) | d[3]);
  const FrTp_RxNPduConfType& rx = FrTp_RxNPduConf[RxPduId];
  uint8 connIdx = FRTP_NUM_CONN;
  for (uint8 i = 0; i < rx.NoOfConn; ++i) {
    const FrTp_ConnConfType& conn = FrTp_ConnConf[rx.RxNPduPoolConfPtr[i].ConnConfIdx];
    if (conn.La == ta && conn.Ra == sa) {
      connIdx = rx.RxNPduPoolConfPtr[i].ConnConfIdx;
      break;
    }
  }
  if (connIdx == FRTP_NUM_CONN) {
    Report(kSidRxInd, 0x41u);
    return;
  }
  const uint8 type = static_cast<uint8>(d[4] & 0xF0u);
  if (type == 0x40u) {
    // Called without the lock, because RxStartFrame takes it itself; the handlers below expect it
    // to be held.
    RxStartFrame(connIdx, info);
    return;
  }
  if (type != 0x90u && type != 0x80u && type != 0x50u && type != 0x70u) {
    Report(kSidRxInd, 0x21u);
    return;
  }
  const uint8 c = FrTp_ConnRamData[connIdx].Channel;
  if (c == kNoChannel) {
    Report(kSidRxInd, type == 0x80u ? 0x45u : 0x19u);
    return;
  }
  Lock();
  if (type == 0x90u) {
    RxLastFrame(c, info);
  } else if (type == 0x80u) {
    RxFlowControl(c, info);
  } else {
    RxConsecutiveFrame(c, info);
  }
  Unlock();
}

void FrTp_MainFunction(void) {
  if (FrTp_MainState != FRTP_ON) return;
  uint8 c = FrTp_ChannelLoopStart_u8;
  // The starting channel moves on with each call, so with two channels the order is 0, 1 and then
  // 1, 0. Neither always gets the first pick of the free N-PDUs.
  for (uint8 k = 0; k < FRTP_NUM_CHANNELS; ++k, c = static_cast<uint8>((c + 1u) % FRTP_NUM_CHANNELS)) {
    if (FrTp_ChanRamData[c].MainState == FRTP_RECEPTION) {
      MainRx(c);
    } else if (FrTp_ChanRamData[c].MainState == FRTP_TRANSMISSION) {
      MainTx(c);
    }
  }
  FrTp_ChannelLoopStart_u8 = static_cast<uint8>((FrTp_ChannelLoopStart_u8 + 1u) % FRTP_NUM_CHANNELS);
}

// Only books the transfer: the length is noted and the data are fetched later through the router,
// when the main function builds the frames. A connection carries one transfer at a time, so a
// running reception also refuses the request.
Std_ReturnType FrTp_Transmit(PduIdType txSduId, const PduInfoType* info) {
  if (FrTp_MainState != FRTP_ON) {
    Report(kSidTransmit, 1u);
    return E_NOT_OK;
  }
  if (txSduId >= FRTP_NUM_TXNSDU) {
    Report(kSidTransmit, 3u);
    return E_NOT_OK;
  }
  if (info == nullptr || info->SduLength == 0u) {
    Report(kSidTransmit, 0x22u);
    return E_NOT_OK;
  }
  const uint8 connIdx = FrTp_TxNSduConf[txSduId].ConnConfIdx;
  const FrTp_ConnConfType& conn = FrTp_ConnConf[connIdx];
  if (FrTp_ConnRamData[connIdx].Channel != kNoChannel) {
    Report(kSidTransmit, 0x27u);
    return E_NOT_OK;
  }
  if (info->SduLength > conn.ConnCtrlRefPtr->MaxTransmit) {
    Report(kSidTransmit, 0x46u);
    return E_NOT_OK;
  }
  if (conn.MultRcvr && info->SduLength > conn.MaxPduPyLd) {
    Report(kSidTransmit, 5u);
    return E_NOT_OK;
  }
  Lock();
  const uint8 c = GetFreeChannel(FRTP_TRANSMISSION);
  if (c == kNoChannel) {
    Unlock();
    Report(kSidTransmit, 7u);
    return E_NOT_OK;
  }
  FrTp_ConnRamData[connIdx].Channel = c;
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  ch.ActConnIdx = connIdx;
  ch.ReqTrnLen = info->SduLength;
  ch.RemTrnLen = info->SduLength;
  ch.ctBufRetry = conn.ConnCtrlRefPtr->MaxBufReq;
  ch.ApplBufLen = 0u;
  ch.CurTrnLen = 0u;
  ch.TxNPduNum = kNoNPdu;
  ch.TxPduFilledLength = 0u;
  ch.NoOfTxConf = 0u;
  // One frame and no separation time until the receiver's flow control gives its own values.
  ch.MNPC = 1u;
  ch.SC = 0u;
  ch.Error = FRTP_NO_ERROR;
  ch.TxCancel = FALSE;
  ch.CopyInd = FALSE;
  ch.ctTimeout = static_cast<uint16>(conn.ConnCtrlRefPtr->TimeoutCs + 1u);
  ch.IntState = FRTP_TX_TRANSMITREQUEST;
  Unlock();
  return E_OK;
}

// Only marks the transfer; MainTx ends it in its next step and the router then gets a negative
// confirmation. Until then the mark stops FrTp_TriggerTransmit and flow control from being served.
Std_ReturnType FrTp_CancelTransmitRequest(PduIdType txSduId) {
  if (FrTp_MainState != FRTP_ON) {
    Report(kSidCancelTx, 1u);
    return E_NOT_OK;
  }
  if (txSduId >= FRTP_NUM_TXNSDU) {
    Report(kSidCancelTx, 3u);
    return E_NOT_OK;
  }
  const uint8 connIdx = FrTp_TxNSduConf[txSduId].ConnConfIdx;
  Lock();
  const uint8 c = FrTp_ConnRamData[connIdx].Channel;
  if (c != kNoChannel && FrTp_ChanRamData[c].MainState == FRTP_TRANSMISSION) {
    FrTp_ChanRamData[c].TxCancel = TRUE;
    Unlock();
    return E_OK;
  }
  Unlock();
  Report(kSidCancelTx, 0x57u);
  return E_NOT_OK;
}

Std_ReturnType FrTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* info) {
  if (TxPduId >= FRTP_NUM_TXNPDU) {
    Report(kSidTrigger, 3u);
    return E_NOT_OK;
  }
  if (FrTp_MainState != FRTP_ON) {
    Report(kSidTrigger, 1u);
    return E_NOT_OK;
  }
  if (info == nullptr || info->SduDataPtr == nullptr) {
    Report(kSidTrigger, 0x22u);
    return E_NOT_OK;
  }
  const FrTp_TxNPduRamDataType& np = FrTp_TxNPduRamData[TxPduId];
  // On entry SduLength is the room in the caller's buffer; on success it is set to the bytes
  // copied.
  if (info->SduLength < np.Length) {
    Report(kSidTrigger, 0x49u);
    return E_NOT_OK;
  }
  if (np.Channel >= FRTP_NUM_CHANNELS) {
    Report(kSidTrigger, 0x18u);
    return E_NOT_OK;
  }
  const FrTp_ChanRamDataType& ch = FrTp_ChanRamData[np.Channel];
  if (ch.TxCancel) {
    Report(kSidTrigger, 0x58u);
    return E_NOT_OK;
  }
  // Only in these states is the N-PDU a finished frame. While a sender is still collecting data
  // its buffer is incomplete and must not be handed out.
  if ((ch.MainState == FRTP_TRANSMISSION && ch.IntState == FRTP_TX_WAITFORTXCONFIRM) ||
      (ch.MainState == FRTP_RECEPTION && ch.IntState == FRTP_RX_WAITFORTXCONFIRM)) {
    kvo_BswSrv_MemCopy(info->SduDataPtr, FrTp_TxNPduConf[TxPduId].BufPtr, np.Length);
    info->SduLength = np.Length;
    return E_OK;
  }
  Report(kSidTrigger, 0x18u);
  return E_NOT_OK;
}

void FrTp_TxConfirmation(PduIdType TxPduId) {
  if (TxPduId >= FRTP_NUM_TXNPDU) {
    Report(kSidTxConf, 3u);
    return;
  }
  FrTp_TxNPduRamDataType& np = FrTp_TxNPduRamData[TxPduId];
  if (np.State != FRTP_TX_NPDU_WAITFORTXCONF || np.Channel >= FRTP_NUM_CHANNELS) {
    Report(kSidTxConf, FrTp_MainState != FRTP_ON ? 1u : 0x22u);
    return;
  }
  const uint8 c = np.Channel;
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[c];
  // Keeps the decrement in the confirmation handlers from wrapping from 0 to 255.
  if (ch.NoOfTxConf == 0u) {
    Report(kSidTxConf, 0x25u);
    return;
  }
  Lock();
  // Read before the N-PDU is freed, since the buffer may be filled with another frame afterwards.
  // The type is what tells the sender how to go on.
  const uint8 pciType = static_cast<uint8>(FrTp_TxNPduConf[TxPduId].BufPtr[4] >> 4);
  // Freed first, so that the next frame of the channel finds it idle.
  FreeNPdu(static_cast<uint8>(TxPduId));
  if (ch.MainState == FRTP_TRANSMISSION && ch.IntState == FRTP_TX_WAITFORTXCONFIRM) {
    TxConfirmationOfSender(c, pciType);
  } else if (ch.MainState == FRTP_RECEPTION) {
    RxConfirmation(c);
  } else {
    Report(kSidTxConf, 0x18u);
  }
  Unlock();
}
}
