// The CAN transport protocol: carries SDUs of up to 4095 bytes (65535 with
// long frames) as single, first, consecutive and flow-control frames. Four
// channels, each a small state machine stepped by the main function; all
// timers count main-function ticks. Frames are never built in advance: a
// frame is requested from the CAN interface without data and built when the
// lower layer fetches it with CanTp_TriggerTransmit. Every field taken from
// the bus is checked against the frame before it is used.
#include <cstring>

#include "CanTp_Prv.h"

extern "C" {
uint8 CanTp_MainState;
const CanTp_ConfigType* CanTp_CfgPtr;
CanTp_TickType CanTp_MainFunctionTicks;
uint8 CanTp_SubState[CANTP_NUM_CHANNELS];
CanTp_ChannelType CanTp_Channel[CANTP_NUM_CHANNELS];
uint8 CanTp_TxConfirmationChannel[CANTP_NUM_CONFIRMATION_SLOTS];

const uint8 CanTp_State[9] = {CANTP_STATE_IDLE, CANTP_STATE_TX, CANTP_STATE_TX,
                              CANTP_STATE_TX,   CANTP_STATE_TX, CANTP_STATE_RX,
                              CANTP_STATE_RX,   CANTP_STATE_RX, CANTP_STATE_RX};
const uint8 CanTp_PciSize[6] = {1u, 2u, 2u, 6u, 1u, 3u};
const uint8 CanTp_PciFrameType[6] = {CANTP_FRAME_SF, CANTP_FRAME_SF, CANTP_FRAME_FF,
                                     CANTP_FRAME_FF, CANTP_FRAME_CF, CANTP_FRAME_FC};
const uint8 CanTp_AddressSize[5] = {0u, 1u, 1u, 1u, 0u};
const uint8 CanTp_CanDlTable[65] = {
    8,  8,  8,  8,  8,  8,  8,  8,  8,                                   // 0-8
    12, 12, 12, 12, 16, 16, 16, 16, 20, 20, 20, 20, 24, 24, 24, 24,      // 9-24
    32, 32, 32, 32, 32, 32, 32, 32,                                      // 25-32
    48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,      // 33-48
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};     // 49-64
}

CanTp_TickType CanTp_StMinToTicks(uint8 stmin) {
  uint32 us;
  if (stmin <= 0x7Fu) {
    us = stmin * 1000u;
  } else if (stmin >= 0xF1u && stmin <= 0xF9u) {
    us = (stmin - 0xF0u) * 100u;
  } else {
    us = 127000u;
  }
  return static_cast<CanTp_TickType>(us * 500u / 1000000u);
}

namespace {

// --- Small helpers --------------------------------------------------------------------

void DevError(uint8 sid, uint8 error) { (void)Det_ReportError(CANTP_MODULE_ID, CANTP_INSTANCE_ID, sid, error); }
void RunError(uint8 sid, uint8 error) {
  (void)Det_ReportRuntimeError(CANTP_MODULE_ID, CANTP_INSTANCE_ID, sid, error);
}

const CanTp_ConfigType& Cfg() { return *CanTp_CfgPtr; }
const CanTp_RxSduType& RxSdu(CanTp_SduIdType id) { return Cfg().RxSdu[id]; }
const CanTp_TxSduType& TxSdu(CanTp_SduIdType id) { return Cfg().TxSdu[id]; }
const CanTp_TimeOutStructType& RxTimeouts(CanTp_SduIdType id) { return Cfg().TimeOut[RxSdu(id).TimeOutId]; }
const CanTp_TimeOutStructType& TxTimeouts(CanTp_SduIdType id) { return Cfg().TimeOut[TxSdu(id).TimeOutId]; }
uint8 RxA(CanTp_SduIdType id) { return CanTp_AddressSize[RxSdu(id).AddressFormatId]; }
uint8 TxA(CanTp_SduIdType id) { return CanTp_AddressSize[TxSdu(id).AddressFormatId]; }

CanTp_ChannelType& Ch(uint8 ch) { return CanTp_Channel[ch]; }
// A reception refused before the upper layer heard of it (a first frame
// longer than any SDU): it ends without a reception indication.
bool s_rxUnannounced[CANTP_NUM_CHANNELS];
uint8 StateOf(uint8 ch) { return CanTp_State[CanTp_SubState[ch]]; }

// Ticks since the channel's last event.
CanTp_TickType Elapsed(uint8 ch) {
  return static_cast<CanTp_TickType>(CanTp_MainFunctionTicks - Ch(ch).InitialTicks);
}
void Restart(uint8 ch) { Ch(ch).InitialTicks = CanTp_MainFunctionTicks; }

void Idle(uint8 ch) { CanTp_SubState[ch] = CANTP_IDLE; }

// A slot stays held until its frame is confirmed, also when the transfer
// that sent the frame has ended meanwhile (restarted or aborted): a late
// confirmation must not be taken for the next frame of the slot. A frame
// whose confirmation never comes (the CAN interface drops buffered frames
// when a controller stops) holds its slot no longer than its sender's
// confirmation timeout; then the slot is freed with that timeout's error.
struct SlotHold {
  CanTp_TickType since;  // when the frame was requested
  CanTp_TickType limit;  // the sender's N_As or N_Ar
  uint8 error;           // reported when the limit passes
};
SlotHold s_slotHold[CANTP_NUM_CONFIRMATION_SLOTS];

// Frees the slot when the channel holds it.
void FreeSlot(uint8 slot, uint8 ch) {
  if (CanTp_TxConfirmationChannel[slot] == ch) {
    CanTp_TxConfirmationChannel[slot] = CANTP_NO_CHANNEL;
  }
}
bool SlotBusy(uint8 slot) { return CanTp_TxConfirmationChannel[slot] != CANTP_NO_CHANNEL; }

uint8 SlotOf(uint8 ch) {
  return StateOf(ch) == CANTP_STATE_TX ? TxSdu(Ch(ch).ActiveSduId).TxConfirmationId
                                       : RxSdu(Ch(ch).ActiveSduId).TxConfirmationId;
}

// Ends the channel's transfer with E_NOT_OK to the router, once, and leaves
// it idle; the direction follows the channel's state.
void Abort(uint8 ch) {
  const uint8 state = StateOf(ch);
  const CanTp_SduIdType sdu = Ch(ch).ActiveSduId;
  if (state == CANTP_STATE_IDLE) {
    return;
  }
  Idle(ch);
  if (state == CANTP_STATE_TX) {
    PduR_CanTpTxConfirmation(TxSdu(sdu).PduRPduHandleId, E_NOT_OK);
  } else if (!s_rxUnannounced[ch]) {
    PduR_CanTpRxIndication(RxSdu(sdu).PduRPduHandleId, E_NOT_OK);
  }
}

// Ends the transfer and frees the slot the channel holds.
void AbortWithSlot(uint8 ch) {
  FreeSlot(SlotOf(ch), ch);
  Abort(ch);
}

PduLengthType CfPayload(uint8 frameLength, uint8 a) { return static_cast<PduLengthType>(frameLength - a - 1u); }

uint16 CfsFor(PduLengthType remaining, PduLengthType perCf) {
  return static_cast<uint16>((remaining + perCf - 1u) / perCf);
}

// Requests the channel's next frame from the CAN interface without data. The
// state and slot are set first: the lower layer may fetch the frame, or even
// confirm it, before the request returns.
void CanIfTransmit(uint8 ch, uint8 nextState, uint8 slot, PduIdType txPduId, uint8 length) {
  CanTp_SubState[ch] = nextState;
  CanTp_TxConfirmationChannel[slot] = ch;
  const bool tx = nextState == CANTP_TX_WAIT_CONFIRMATION;
  const CanTp_SduIdType sdu = Ch(ch).ActiveSduId;
  s_slotHold[slot] = {CanTp_MainFunctionTicks, tx ? TxTimeouts(sdu).AsArTicks : RxTimeouts(sdu).AsArTicks,
                      static_cast<uint8>(tx ? CANTP_E_TX_COM : CANTP_E_RX_COM)};
  PduInfoType info{nullptr, length};
  if (CanIf_Transmit(txPduId, &info) != E_OK && CanTp_SubState[ch] == nextState) {
    AbortWithSlot(ch);
    RunError(CANTP_MAINFUNCTION_SID, CANTP_E_COM);
  }
}

// --- Transmission --------------------------------------------------------------------

// Frame request of states 1 and 4: asks the sender whether the payload is
// available, then requests the frame.
void RequestFrame(uint8 ch, PduLengthType payload) {
  CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  if (Elapsed(ch) > TxTimeouts(c.ActiveSduId).CsCrTicks) {
    Abort(ch);
    RunError(CANTP_MAINFUNCTION_SID, CANTP_E_TX_COM);
    return;
  }
  PduInfoType empty{nullptr, 0u};
  PduLengthType available = 0u;
  const BufReq_ReturnType r = PduR_CanTpCopyTxData(sdu.PduRPduHandleId, &empty, nullptr, &available);
  if (CanTp_SubState[ch] != CANTP_TX_REQUEST_ACCEPTED && CanTp_SubState[ch] != CANTP_TX_SEND_CF) {
    return;  // the sender cancelled meanwhile
  }
  if ((r == BUFREQ_OK && available < payload) || r == BUFREQ_E_BUSY) {
    return;  // next main function
  }
  if (r != BUFREQ_OK) {
    Abort(ch);
    RunError(CANTP_MAINFUNCTION_SID, CANTP_E_COM);
    return;
  }
  Restart(ch);
  CanIfTransmit(ch, CANTP_TX_WAIT_CONFIRMATION, sdu.TxConfirmationId, sdu.TxPduId, sdu.TX_DL);
}

void TxRequestAccepted(uint8 ch) {
  CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  if (SlotBusy(sdu.TxConfirmationId)) {
    return;
  }
  c.BlockCfsRemaining = 0u;
  c.SduLengthRemaining = c.SduLength;
  c.SN = 1u;
  const PduLengthType payload = CanTp_PciFrameType[c.PciId] == CANTP_FRAME_SF
                                    ? c.SduLength
                                    : static_cast<PduLengthType>(sdu.TX_DL - TxA(c.ActiveSduId) - CanTp_PciSize[c.PciId]);
  RequestFrame(ch, payload);
}

// Ends the transfer once its timer has passed limit; a wait for a
// confirmation also gives up the confirmation slot it holds.
void ExpireAfter(uint8 ch, CanTp_TickType limit, bool holdsSlot, uint8 error) {
  if (Elapsed(ch) <= limit) return;
  if (holdsSlot) {
    AbortWithSlot(ch);
  } else {
    Abort(ch);
  }
  RunError(CANTP_MAINFUNCTION_SID, error);
}

void TxWaitConfirmation(uint8 ch) {
  ExpireAfter(ch, TxTimeouts(Ch(ch).ActiveSduId).AsArTicks, true, CANTP_E_TX_COM);
}

void TxWaitFlowControl(uint8 ch) {
  ExpireAfter(ch, TxTimeouts(Ch(ch).ActiveSduId).BsBrTicks, false, CANTP_E_TX_COM);
}

void TxSendConsecutiveFrame(uint8 ch) {
  CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  if (SlotBusy(sdu.TxConfirmationId)) {
    return;
  }
  const bool afterCf = c.PciId == CANTP_PCI_CF;
  if (afterCf && Elapsed(ch) <= c.STminTicks) {
    return;
  }
  c.PciId = CANTP_PCI_CF;
  const PduLengthType perCf = CfPayload(sdu.TX_DL, TxA(c.ActiveSduId));
  RequestFrame(ch, c.SduLengthRemaining < perCf ? c.SduLengthRemaining : perCf);
}

// Confirmation of an SF, FF or CF.
void TxFrameConfirmed(uint8 ch) {
  CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  Restart(ch);
  const PduLengthType sent = static_cast<PduLengthType>(sdu.TX_DL - TxA(c.ActiveSduId) - CanTp_PciSize[c.PciId]);
  c.SduLengthRemaining = c.SduLengthRemaining > sent ? static_cast<PduLengthType>(c.SduLengthRemaining - sent) : 0u;
  if (c.PciId == CANTP_PCI_CF) {
    c.SN = static_cast<uint8>((c.SN + 1u) & 0x0Fu);
    if (c.BlockCfsRemaining > 0u) {
      --c.BlockCfsRemaining;
    }
  }
  if (c.SduLengthRemaining == 0u) {
    Idle(ch);
    PduR_CanTpTxConfirmation(sdu.PduRPduHandleId, E_OK);
  } else if (c.BlockCfsRemaining > 0u) {
    CanTp_SubState[ch] = CANTP_TX_SEND_CF;
  } else {
    c.PciId = CANTP_PCI_FC;
    CanTp_SubState[ch] = CANTP_TX_WAIT_FC;
  }
}

// A wait from the receiver: the sender hears that its SDU is still being
// carried (it is asked how much of it is available, as before a frame), so
// that a sender supervising the transfer does not give up an SDU that the
// receiver holds back within N_Bs, however often. A sender that no longer
// has the SDU ends the transfer.
void TellSenderOfWait(uint8 ch) {
  PduInfoType empty{nullptr, 0u};
  PduLengthType available = 0u;
  const BufReq_ReturnType r =
      PduR_CanTpCopyTxData(TxSdu(Ch(ch).ActiveSduId).PduRPduHandleId, &empty, nullptr, &available);
  if (r != BUFREQ_OK && r != BUFREQ_E_BUSY && CanTp_SubState[ch] == CANTP_TX_WAIT_FC) {
    Abort(ch);
    RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
  }
}

// A flow control for the transmission waiting on the channel.
void ProcessRxFlowControl(uint8 ch, const uint8* pci) {
  CanTp_ChannelType& c = Ch(ch);
  Restart(ch);
  const uint8 status = pci[0] & 0x0Fu;
  if (status == CANTP_FS_WAIT) {
    TellSenderOfWait(ch);
    return;
  }
  if (status != CANTP_FS_CTS) {
    Abort(ch);
    return;
  }
  if (c.STminTicks == CANTP_FIRST_FC) {
    c.BS = pci[1];
    c.STminTicks = CanTp_StMinToTicks(pci[2]);
  }
  const uint16 needed = CfsFor(c.SduLengthRemaining, CfPayload(TxSdu(c.ActiveSduId).TX_DL, TxA(c.ActiveSduId)));
  c.BlockCfsRemaining = (c.BS == 0u || c.BS > needed) ? needed : c.BS;
  CanTp_SubState[ch] = CANTP_TX_SEND_CF;
}

// --- Reception -----------------------------------------------------------------------

// What one received frame concerns, from its PDU row and PCI byte.
struct RxContext {
  uint8 frameType;
  uint8 channel;
  CanTp_SduIdType sdu;  // Rx SDU, or Tx SDU for a flow control
  PduIdType handle;
  uint8 a;
  bool padding;
  const uint8* data;
  PduLengthType length;
};

// Result of the length check.
struct RxLengths {
  uint32 canDl;  // minimum frame length; 0xFF: invalid
  uint8 offset;
  PduLengthType sduLength;
  bool tooLong;  // a first frame announcing more than 0xFFFF bytes
};
constexpr uint32 kInvalid = 0xFFu;

bool IsFrameLength(PduLengthType len) {
  return len == 8u || len == 12u || len == 16u || len == 20u || len == 24u || len == 32u || len == 48u ||
         len == 64u;
}

uint32 Padded(bool padding, uint32 used) {
  if (!padding) {
    return used;
  }
  return used <= 64u ? CanTp_CanDlTable[used] : kInvalid;
}

// The SDU length and data offset of a received N-PDU, by frame type, and the
// CAN data length the frame must have (padded where padding is on). canDl is
// kInvalid for an impossible length or a frame shorter than that; a first
// frame announcing more than 65535 bytes is marked tooLong.
RxLengths LengthCheck(const RxContext& x) {
  const uint8* d = x.data;
  const uint8 a = x.a;
  const PduLengthType len = x.length;
  RxLengths r{kInvalid, 0u, 0u, false};
  switch (x.frameType) {
    case CANTP_FRAME_SF:
      if (len <= 8u) {
        r.offset = static_cast<uint8>(a + 1u);
        r.sduLength = d[a] & 0x0Fu;
        if (r.sduLength >= 1u && r.sduLength <= 8u - r.offset) {
          r.canDl = x.padding ? 8u : static_cast<uint32>(r.offset + r.sduLength);
        }
      } else {
        r.offset = static_cast<uint8>(a + 2u);
        r.sduLength = d[a + 1u];
        if ((d[a] & 0x0Fu) == 0u && r.sduLength > 7u - a && r.sduLength <= len - r.offset &&
            a + r.sduLength + 2u <= 64u) {
          r.canDl = Padded(x.padding, r.offset + r.sduLength);
        }
      }
      break;
    case CANTP_FRAME_FF: {
      if (!IsFrameLength(len)) {
        break;
      }
      uint32 ffDl = ((d[a] & 0x0Fu) << 8) | d[a + 1u];
      r.offset = static_cast<uint8>(a + 2u);
      if (ffDl == 0u) {
        r.offset = static_cast<uint8>(a + 6u);
        ffDl = (static_cast<uint32>(d[a + 2u]) << 24) | (static_cast<uint32>(d[a + 3u]) << 16) |
               (static_cast<uint32>(d[a + 4u]) << 8) | d[a + 5u];
        if (ffDl < 4096u) {
          break;
        }
        if (ffDl > 65535u) {
          // No SDU can be that long: the sender gets an overflow flow control.
          r.tooLong = true;
          r.canDl = len;
          break;
        }
      }
      if (ffDl < static_cast<uint32>(len - a - (len > 8u ? 1u : 0u))) {
        break;
      }
      r.sduLength = static_cast<PduLengthType>(ffDl);
      r.canDl = len;
      break;
    }
    case CANTP_FRAME_CF: {
      const CanTp_ChannelType& c = Ch(x.channel);
      r.offset = static_cast<uint8>(a + 1u);
      const PduLengthType perCf = c.RX_DL > r.offset ? static_cast<PduLengthType>(c.RX_DL - r.offset) : 0u;
      if (c.SduLengthRemaining < perCf) {
        r.canDl = Padded(x.padding, static_cast<uint32>(c.SduLengthRemaining) + r.offset);
      } else {
        r.canDl = c.RX_DL;
      }
      break;
    }
    default:  // flow control
      r.offset = static_cast<uint8>(a + 1u);
      r.canDl = x.padding ? 8u : static_cast<uint32>(a + 3u);
      break;
  }
  if (r.canDl == kInvalid || len < r.canDl) {
    r.canDl = kInvalid;
  }
  return r;
}

void LengthError(const RxContext& x) {
  const uint8 state = CanTp_SubState[x.channel];
  if (state == CANTP_TX_WAIT_FC || state == CANTP_RX_WAIT_CF) {
    Abort(x.channel);
  }
  if (x.padding) {
    DevError(CANTP_RXINDICATION_SID, CANTP_E_PADDING);
  } else {
    RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
  }
}

// Whether the channel takes a new SF or FF of the SDU; a reception of the
// same SDU in progress ends first.
bool AcceptConnection(const RxContext& x, PduLengthType sduLength) {
  const uint8 ch = x.channel;
  const uint8 state = StateOf(ch);
  if (state == CANTP_STATE_TX) {
    return false;
  }
  if (state == CANTP_STATE_RX) {
    if (Ch(ch).ActiveSduId != x.sdu) {
      return false;
    }
    Abort(ch);
  }
  s_rxUnannounced[ch] = false;
  CanTp_ChannelType& c = Ch(ch);
  CanTp_SubState[ch] = CANTP_RX_REQUEST_ACCEPTED;
  c.ActiveSduId = x.sdu;
  c.SduLength = sduLength;
  Restart(ch);
  return true;
}

void ProcessRxSingleFrame(const RxContext& x, const RxLengths& l) {
  if (!AcceptConnection(x, l.sduLength)) {
    return;
  }
  PduInfoType info{const_cast<uint8*>(x.data) + l.offset, l.sduLength};
  PduLengthType size = 0u;
  const BufReq_ReturnType r = PduR_CanTpStartOfReception(x.handle, &info, l.sduLength, &size);
  Idle(x.channel);
  if (r == BUFREQ_OK && size >= l.sduLength) {
    const BufReq_ReturnType copied = PduR_CanTpCopyRxData(x.handle, &info, &size);
    PduR_CanTpRxIndication(x.handle, copied == BUFREQ_OK ? E_OK : E_NOT_OK);
  } else if (r == BUFREQ_OK || r == BUFREQ_E_OVFL) {
    PduR_CanTpRxIndication(x.handle, E_NOT_OK);
  }
}

void ProcessRxFirstFrame(const RxContext& x, const RxLengths& l) {
  if (!AcceptConnection(x, l.sduLength)) {
    return;
  }
  const uint8 ch = x.channel;
  CanTp_ChannelType& c = Ch(ch);
  c.RX_DL = static_cast<uint8>(x.length);
  if (l.tooLong) {
    s_rxUnannounced[ch] = true;
    c.FlowStatus = CANTP_FS_OVFL;
    c.BS = 0u;
    CanTp_SubState[ch] = CANTP_RX_SEND_FC;
    return;
  }
  const PduLengthType payload = static_cast<PduLengthType>(x.length - l.offset);
  PduInfoType info{const_cast<uint8*>(x.data) + l.offset, payload};
  PduLengthType size = 0u;
  const BufReq_ReturnType r = PduR_CanTpStartOfReception(x.handle, &info, l.sduLength, &size);
  if (CanTp_SubState[ch] != CANTP_RX_REQUEST_ACCEPTED) {
    return;
  }
  if (r == BUFREQ_OK) {
    if (size < payload) {
      Abort(ch);
      return;
    }
    const BufReq_ReturnType copied = PduR_CanTpCopyRxData(x.handle, &info, &size);
    if (CanTp_SubState[ch] != CANTP_RX_REQUEST_ACCEPTED) {
      return;
    }
    if (copied != BUFREQ_OK) {
      Abort(ch);
      RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
      return;
    }
    c.SduLengthRemaining = static_cast<PduLengthType>(l.sduLength - payload);
    c.BS = 0u;
    c.STminTicks = CANTP_FIRST_FC;
    c.FcWait = 0u;
    c.SN = 1u;
    c.FlowStatus = CANTP_FS_WAIT;
    CanTp_SubState[ch] = CANTP_RX_SEND_FC;
  } else if (r == BUFREQ_E_OVFL) {
    c.FlowStatus = CANTP_FS_OVFL;
    c.BS = 0u;
    CanTp_SubState[ch] = CANTP_RX_SEND_FC;
  } else {
    Idle(ch);
  }
}

// The next block needs a flow control (status still to decide).
void PrepareFcTransmit(uint8 ch) {
  Ch(ch).FlowStatus = CANTP_FS_WAIT;
  Ch(ch).FcWait = 0u;
  CanTp_SubState[ch] = CANTP_RX_SEND_FC;
}

void ProcessRxConsecutiveFrame(const RxContext& x, const RxLengths& l) {
  const uint8 ch = x.channel;
  CanTp_ChannelType& c = Ch(ch);
  if (CanTp_SubState[ch] != CANTP_RX_WAIT_CF || c.ActiveSduId != x.sdu || c.BlockCfsRemaining == 0u) {
    return;
  }
  if ((x.data[x.a] & 0x0Fu) != c.SN) {
    Abort(ch);
    return;
  }
  Restart(ch);
  const PduLengthType inFrame = static_cast<PduLengthType>(l.canDl - l.offset);
  const PduLengthType n = c.SduLengthRemaining < inFrame ? c.SduLengthRemaining : inFrame;
  PduInfoType info{const_cast<uint8*>(x.data) + l.offset, n};
  PduLengthType size = 0u;
  const BufReq_ReturnType r = PduR_CanTpCopyRxData(x.handle, &info, &size);
  if (CanTp_SubState[ch] != CANTP_RX_WAIT_CF) {
    return;
  }
  if (r != BUFREQ_OK) {
    Abort(ch);
    RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
    return;
  }
  c.SN = static_cast<uint8>((c.SN + 1u) & 0x0Fu);
  c.SduLengthRemaining = static_cast<PduLengthType>(c.SduLengthRemaining - n);
  --c.BlockCfsRemaining;
  if (c.SduLengthRemaining == 0u) {
    Idle(ch);
    PduR_CanTpRxIndication(x.handle, E_OK);
  } else if (c.BlockCfsRemaining == 0u) {
    PrepareFcTransmit(ch);
  }
}

// Decides the flow status of the next flow control from the free buffer.
void SetRxBlockInfo(uint8 ch, PduLengthType size) {
  CanTp_ChannelType& c = Ch(ch);
  const PduLengthType perCf = CfPayload(c.RX_DL, RxA(c.ActiveSduId));
  if (c.STminTicks == CANTP_FIRST_FC) {
    const uint8 cfgBs = Cfg().Param[RxSdu(c.ActiveSduId).ParamId].Param[1];
    const uint32 fit = size / perCf;
    const uint8 n = static_cast<uint8>(fit > 255u ? 255u : fit);
    if (size >= c.SduLengthRemaining) {
      c.BS = (cfgBs == 0u) ? 0u : (cfgBs < n ? cfgBs : n);
    } else {
      c.BS = (cfgBs == 0u) ? n : (cfgBs < n ? cfgBs : n);
    }
  }
  // A block never needs more than what remains: the last block of a block
  // size above one may be shorter.
  const uint32 block = static_cast<uint32>(c.BS) * perCf;
  const uint32 need = c.BS == 0u ? c.SduLengthRemaining : (block < c.SduLengthRemaining ? block : c.SduLengthRemaining);
  if (size < need) {
    c.FlowStatus = CANTP_FS_WAIT;
    return;
  }
  c.FlowStatus = CANTP_FS_CTS;
  c.BlockCfsRemaining = c.BS == 0u ? CfsFor(c.SduLengthRemaining, perCf) : c.BS;
  c.STminTicks = 0u;
}

void RxRequestAccepted(uint8 ch) {
  if (Elapsed(ch) > RxTimeouts(Ch(ch).ActiveSduId).BsBrTicks) {
    Abort(ch);
    RunError(CANTP_MAINFUNCTION_SID, CANTP_E_RX_COM);
  }
}

void RxSendFlowControl(uint8 ch) {
  CanTp_ChannelType& c = Ch(ch);
  const CanTp_RxSduType& sdu = RxSdu(c.ActiveSduId);
  if (SlotBusy(sdu.TxConfirmationId)) {
    return;
  }
  c.BlockCfsRemaining = 0u;
  if (c.FlowStatus != CANTP_FS_OVFL) {
    PduInfoType empty{nullptr, 0u};
    PduLengthType size = 0u;
    const BufReq_ReturnType r = PduR_CanTpCopyRxData(sdu.PduRPduHandleId, &empty, &size);
    if (CanTp_SubState[ch] != CANTP_RX_SEND_FC) {
      return;
    }
    if (r != BUFREQ_OK) {
      Abort(ch);
      RunError(CANTP_MAINFUNCTION_SID, CANTP_E_COM);
      return;
    }
    if (c.FlowStatus == CANTP_FS_WAIT) {
      SetRxBlockInfo(ch, size);
    }
  }
  if (c.FlowStatus == CANTP_FS_WAIT) {
    if (c.FcWait > 0u && Elapsed(ch) < RxTimeouts(c.ActiveSduId).BsBrTicks) {
      return;  // the next wait frame is not due yet
    }
    if (c.FcWait >= Cfg().Param[sdu.ParamId].FcWaitMax) {
      Abort(ch);
      RunError(CANTP_MAINFUNCTION_SID, CANTP_E_RX_COM);
      return;
    }
    ++c.FcWait;
  }
  Restart(ch);
  c.PciId = CANTP_PCI_FC;
  CanIfTransmit(ch, CANTP_RX_WAIT_FC_CONFIRMATION, sdu.TxConfirmationId, sdu.TxPduId, 8u);
}

void RxWaitFcConfirmation(uint8 ch) {
  ExpireAfter(ch, RxTimeouts(Ch(ch).ActiveSduId).AsArTicks, true, CANTP_E_RX_COM);
}

void RxWaitConsecutiveFrame(uint8 ch) {
  ExpireAfter(ch, RxTimeouts(Ch(ch).ActiveSduId).CsCrTicks, false, CANTP_E_RX_COM);
}

void FcTxConfirmation(uint8 ch) {
  CanTp_ChannelType& c = Ch(ch);
  switch (c.FlowStatus) {
    case CANTP_FS_CTS:
      Restart(ch);
      CanTp_SubState[ch] = CANTP_RX_WAIT_CF;
      break;
    case CANTP_FS_WAIT:
      if (c.SduLengthRemaining > 0u) {
        CanTp_SubState[ch] = CANTP_RX_SEND_FC;
      } else {
        Idle(ch);
      }
      break;
    default:
      Abort(ch);
      break;
  }
}

void ChannelIdle(uint8) {}

// Frees the slots whose holder no longer waits for their confirmation once
// the sender's timeout has passed (a holder still waiting ends its transfer
// itself with the same error).
void ReleaseOrphanedSlots() {
  for (uint8 slot = 0u; slot < CANTP_NUM_CONFIRMATION_SLOTS; ++slot) {
    const uint8 ch = CanTp_TxConfirmationChannel[slot];
    if (ch == CANTP_NO_CHANNEL) {
      continue;
    }
    const uint8 state = CanTp_SubState[ch];
    const bool waiting =
        (state == CANTP_TX_WAIT_CONFIRMATION || state == CANTP_RX_WAIT_FC_CONFIRMATION) && SlotOf(ch) == slot;
    const SlotHold& h = s_slotHold[slot];
    if (!waiting && static_cast<CanTp_TickType>(CanTp_MainFunctionTicks - h.since) > h.limit) {
      CanTp_TxConfirmationChannel[slot] = CANTP_NO_CHANNEL;
      RunError(CANTP_MAINFUNCTION_SID, h.error);
    }
  }
}

using StateFunction = void (*)(uint8);
constexpr StateFunction CanTp_StateFunctions[9] = {
    ChannelIdle,      TxRequestAccepted,  TxWaitConfirmation,   TxWaitFlowControl,     TxSendConsecutiveFrame,
    RxRequestAccepted, RxSendFlowControl, RxWaitFcConfirmation, RxWaitConsecutiveFrame};

// The context of a received frame; false (error reported) when the frame is
// unusable.
bool GetRxContext(PduIdType rxPduId, const PduInfoType& info, RxContext& x) {
  const CanTp_RxPduType& pdu = Cfg().RxPdu[rxPduId];
  CanTp_SduIdType rxSduId = pdu.RxSduId;
  CanTp_SduIdType txSduId = pdu.TxSduId;
  x.data = info.SduDataPtr;
  x.length = info.SduLength;
  if (pdu.GetSduPair != nullptr) {
    if (x.length == 0u) {
      RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
      return false;
    }
    pdu.GetSduPair(&txSduId, &rxSduId, x.data[0]);
  }
  // The PCI byte's place depends on the SDU's addressing; a frame too short
  // to carry it is a length error that reads nothing and touches no channel.
  const bool rxOk = rxSduId < Cfg().NumberOfRxSdus;
  const bool txOk = txSduId < Cfg().NumberOfTxSdus;
  const uint8 pciAt = rxOk ? RxA(rxSduId) : (txOk ? TxA(txSduId) : 0u);
  if (x.length <= pciAt) {
    RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
    return false;
  }
  x.frameType = static_cast<uint8>(x.data[pciAt] >> 4);
  uint8 error = 0u;
  if (x.frameType > CANTP_FRAME_FC) {
    error = CANTP_E_PARAM_CONFIG;
  } else if (x.frameType == CANTP_FRAME_FC) {
    const CanTp_TxSduType* tx = txOk ? &TxSdu(txSduId) : nullptr;
    if (tx == nullptr || CanTp_SubState[tx->ChannelId] != CANTP_TX_WAIT_FC ||
        Ch(tx->ChannelId).ActiveSduId != txSduId) {
      error = CANTP_E_PARAM_CONFIG;
    } else {
      x.channel = tx->ChannelId;
      x.sdu = txSduId;
      x.handle = tx->PduRPduHandleId;
      x.a = TxA(txSduId);
      x.padding = (tx->BitFields & CANTP_PADDING) != 0u;
    }
  } else if (!rxOk) {
    error = CANTP_E_PARAM_CONFIG;
  } else {
    const CanTp_RxSduType& rx = RxSdu(rxSduId);
    x.channel = rx.ChannelId;
    x.sdu = rxSduId;
    x.handle = rx.PduRPduHandleId;
    x.a = RxA(rxSduId);
    x.padding = (rx.BitFields & CANTP_PADDING) != 0u;
    if ((rx.BitFields & CANTP_FUNCTIONAL) != 0u && x.frameType != CANTP_FRAME_SF) {
      error = CANTP_E_INVALID_TATYPE;
    }
  }
  if (error != 0u) {
    RunError(CANTP_RXINDICATION_SID, error);
    return false;
  }
  if (x.length <= x.a) {  // a flow control's SDU may place the PCI elsewhere
    RunError(CANTP_RXINDICATION_SID, CANTP_E_COM);
    return false;
  }
  return true;
}

// Id check of a service; false (reported) when the module is not initialised
// or the id is out of range.
bool IsNoDevError(PduIdType id, uint8 sid, uint8 error) {
  if (CanTp_MainState != 1u) {
    DevError(sid, CANTP_E_UNINIT);
    return false;
  }
  uint8 count;
  switch (sid) {
    case CANTP_TRANSMIT_SID:
    case CANTP_CANCELTRANSMIT_SID:
      count = Cfg().NumberOfTxSdus;
      break;
    case CANTP_TRIGGERTRANSMIT_SID:
    case CANTP_TXCONFIRMATION_SID:
      count = Cfg().NumberOfTxPdus;
      break;
    default:
      count = Cfg().NumberOfRxPdus;
      break;
  }
  if (id >= count) {
    DevError(sid, error);
    return false;
  }
  return true;
}

void ResetChannels() {
  for (uint8 ch = 0u; ch < CANTP_NUM_CHANNELS; ++ch) {
    CanTp_SubState[ch] = CANTP_IDLE;
    CanTp_Channel[ch] = CanTp_ChannelType{};
    s_rxUnannounced[ch] = false;
  }
  for (uint8& slot : CanTp_TxConfirmationChannel) {
    slot = CANTP_NO_CHANNEL;
  }
}

// --- Frame builders ------------------------------------------------------------------

void Pad(uint8* buf, uint32 from, uint32 to) {
  if (to > from) {
    std::memset(buf + from, CANTP_PADDING_BYTE, to - from);
  }
}

// The length of a frame of `length` used bytes: with padding on, the next
// valid CAN data length, the bytes in between padded.
uint32 PaddedToCanDl(uint8 bitFields, uint8* buf, uint32 length) {
  if ((bitFields & CANTP_PADDING) == 0u) {
    return length;
  }
  const uint32 padded = CanTp_CanDlTable[length];
  Pad(buf, length, padded);
  return padded;
}

// Copies n bytes of the SDU behind the PCI; false (reported) on a refusal.
bool CopyTx(const CanTp_TxSduType& sdu, uint8* at, PduLengthType n) {
  PduInfoType info{at, n};
  PduLengthType available = 0u;
  if (PduR_CanTpCopyTxData(sdu.PduRPduHandleId, &info, nullptr, &available) != BUFREQ_OK) {
    RunError(CANTP_TRIGGERTRANSMIT_SID, CANTP_E_COM);
    return false;
  }
  return true;
}

Std_ReturnType CreateTxSingleFrame(uint8 ch, PduInfoType& out) {
  const CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  const uint8 a = TxA(c.ActiveSduId);
  const uint8 offset = static_cast<uint8>(a + CanTp_PciSize[c.PciId]);
  uint8* buf = out.SduDataPtr;
  if (!CopyTx(sdu, buf + offset, c.SduLengthRemaining)) {
    return E_NOT_OK;
  }
  if (a == 1u) {
    buf[0] = sdu.Address;
  }
  if (c.PciId == CANTP_PCI_SF) {
    buf[a] = static_cast<uint8>(c.SduLengthRemaining);
  } else {
    buf[a] = 0u;
    buf[a + 1u] = static_cast<uint8>(c.SduLengthRemaining);
  }
  out.SduLength = static_cast<PduLengthType>(PaddedToCanDl(sdu.BitFields, buf, offset + c.SduLengthRemaining));
  return E_OK;
}

Std_ReturnType CreateTxFirstFrame(uint8 ch, PduInfoType& out) {
  const CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  const uint8 a = TxA(c.ActiveSduId);
  const uint8 offset = static_cast<uint8>(a + CanTp_PciSize[c.PciId]);
  uint8* buf = out.SduDataPtr;
  if (!CopyTx(sdu, buf + offset, static_cast<PduLengthType>(sdu.TX_DL - offset))) {
    return E_NOT_OK;
  }
  if (a == 1u) {
    buf[0] = sdu.Address;
  }
  if (c.PciId == CANTP_PCI_FF) {
    buf[a] = static_cast<uint8>(0x10u | ((c.SduLength >> 8) & 0x0Fu));
    buf[a + 1u] = static_cast<uint8>(c.SduLength & 0xFFu);
  } else {
    const uint32 len = c.SduLength;
    buf[a] = 0x10u;
    buf[a + 1u] = 0u;
    buf[a + 2u] = static_cast<uint8>(len >> 24);
    buf[a + 3u] = static_cast<uint8>(len >> 16);
    buf[a + 4u] = static_cast<uint8>(len >> 8);
    buf[a + 5u] = static_cast<uint8>(len);
  }
  out.SduLength = sdu.TX_DL;
  return E_OK;
}

Std_ReturnType CreateTxConsecutiveFrame(uint8 ch, PduInfoType& out) {
  const CanTp_ChannelType& c = Ch(ch);
  const CanTp_TxSduType& sdu = TxSdu(c.ActiveSduId);
  const uint8 a = TxA(c.ActiveSduId);
  const PduLengthType perCf = CfPayload(sdu.TX_DL, a);
  const bool last = c.SduLengthRemaining <= perCf;
  const PduLengthType n = last ? c.SduLengthRemaining : perCf;
  uint8* buf = out.SduDataPtr;
  if (!CopyTx(sdu, buf + a + 1u, n)) {
    return E_NOT_OK;
  }
  if (a == 1u) {
    buf[0] = sdu.Address;
  }
  buf[a] = static_cast<uint8>(0x20u | c.SN);
  const uint32 length = last ? PaddedToCanDl(sdu.BitFields, buf, a + 1u + n) : sdu.TX_DL;
  out.SduLength = static_cast<PduLengthType>(length);
  return E_OK;
}

Std_ReturnType CreateTxFlowControlFrame(uint8 ch, PduInfoType& out) {
  const CanTp_ChannelType& c = Ch(ch);
  const CanTp_RxSduType& sdu = RxSdu(c.ActiveSduId);
  const uint8 a = RxA(c.ActiveSduId);
  uint8* buf = out.SduDataPtr;
  if (a == 1u) {
    buf[0] = sdu.Address;
  }
  buf[a] = static_cast<uint8>(0x30u | c.FlowStatus);
  buf[a + 1u] = c.BS;
  buf[a + 2u] = Cfg().Param[sdu.ParamId].Param[0];
  uint32 length = a + 3u;
  if ((sdu.BitFields & CANTP_PADDING) != 0u) {
    Pad(buf, length, 8u);
    length = 8u;
  }
  out.SduLength = static_cast<PduLengthType>(length);
  return E_OK;
}

}  // namespace

extern "C" {

void CanTp_Init(const CanTp_ConfigType*) {
  CanTp_MainState = 0u;
  CanTp_CfgPtr = &CanTp_Config;
  ResetChannels();
  CanTp_MainState = 1u;
}

void CanTp_Shutdown(void) {
  if (CanTp_MainState != 1u) {
    DevError(CANTP_SHUTDOWN_SID, CANTP_E_UNINIT);
    return;
  }
  CanTp_MainState = 0u;
  ResetChannels();
  CanTp_CfgPtr = nullptr;
}

void CanTp_MainFunction(void) {
  if (CanTp_MainState != 1u) {
    DevError(CANTP_MAINFUNCTION_SID, CANTP_E_UNINIT);
    return;
  }
  ReleaseOrphanedSlots();
  for (uint8 ch = 0u; ch < CANTP_NUM_CHANNELS; ++ch) {
    CanTp_StateFunctions[CanTp_SubState[ch]](ch);
  }
  ++CanTp_MainFunctionTicks;
}

void CanTp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!IsNoDevError(RxPduId, CANTP_RXINDICATION_SID, CANTP_E_INVALID_RX_ID)) {
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    RunError(CANTP_RXINDICATION_SID, CANTP_E_PARAM_POINTER);
    return;
  }
  RxContext x{};
  if (!GetRxContext(RxPduId, *PduInfoPtr, x)) {
    return;
  }
  const RxLengths l = LengthCheck(x);
  if (l.canDl == kInvalid) {
    LengthError(x);
    return;
  }
  switch (x.frameType) {
    case CANTP_FRAME_SF:
      ProcessRxSingleFrame(x, l);
      break;
    case CANTP_FRAME_FF:
      ProcessRxFirstFrame(x, l);
      break;
    case CANTP_FRAME_CF:
      ProcessRxConsecutiveFrame(x, l);
      break;
    default:
      ProcessRxFlowControl(x.channel, x.data + x.a);
      break;
  }
}

Std_ReturnType CanTp_Transmit(PduIdType CanTpTxSduId, const PduInfoType* CanTpTxInfoPtr) {
  if (!IsNoDevError(CanTpTxSduId, CANTP_TRANSMIT_SID, CANTP_E_INVALID_TX_ID)) {
    return E_NOT_OK;
  }
  if (CanTpTxInfoPtr == nullptr) {
    RunError(CANTP_TRANSMIT_SID, CANTP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const PduLengthType len = CanTpTxInfoPtr->SduLength;
  if (len == 0u) {
    RunError(CANTP_TRANSMIT_SID, CANTP_E_COM);
    return E_NOT_OK;
  }
  const CanTp_SduIdType id = static_cast<CanTp_SduIdType>(CanTpTxSduId);
  const CanTp_TxSduType& sdu = TxSdu(id);
  const uint32 a = TxA(id);
  uint8 kind;
  if (len + a + 1u <= 8u) {
    kind = CANTP_PCI_SF;
  } else if (sdu.TX_DL > 8u && len + a + 2u <= sdu.TX_DL) {
    kind = CANTP_PCI_SF_ESC;
  } else if (len > 4095u) {
    kind = CANTP_PCI_FF_ESC;
  } else {
    kind = CANTP_PCI_FF;
  }
  const bool tooLong = (sdu.BitFields & CANTP_FUNCTIONAL) != 0u ? CanTp_PciFrameType[kind] != CANTP_FRAME_SF
                                                                 : (sdu.TX_DL == 8u && len > 4095u);
  if (tooLong) {
    RunError(CANTP_TRANSMIT_SID, CANTP_E_INVALID_TATYPE);
    return E_NOT_OK;
  }
  const uint8 ch = sdu.ChannelId;
  if (CanTp_SubState[ch] != CANTP_IDLE) {
    return E_NOT_OK;
  }
  CanTp_ChannelType& c = Ch(ch);
  c.ActiveSduId = id;
  c.PciId = kind;
  c.SduLength = len;
  c.STminTicks = CANTP_FIRST_FC;
  Restart(ch);
  CanTp_SubState[ch] = CANTP_TX_REQUEST_ACCEPTED;
  return E_OK;
}

Std_ReturnType CanTp_CancelTransmit(PduIdType CanTpTxSduId) {
  if (!IsNoDevError(CanTpTxSduId, CANTP_CANCELTRANSMIT_SID, CANTP_E_INVALID_TX_ID)) {
    return E_NOT_OK;
  }
  const CanTp_TxSduType& sdu = TxSdu(static_cast<CanTp_SduIdType>(CanTpTxSduId));
  const uint8 ch = sdu.ChannelId;
  if ((sdu.BitFields & CANTP_NO_CANCEL) != 0u || StateOf(ch) != CANTP_STATE_TX ||
      Ch(ch).ActiveSduId != CanTpTxSduId) {
    RunError(CANTP_CANCELTRANSMIT_SID, CANTP_E_OPER_NOT_SUPPORTED);
    return E_NOT_OK;
  }
  if (CanTp_SubState[ch] == CANTP_TX_WAIT_CONFIRMATION) {
    FreeSlot(sdu.TxConfirmationId, ch);
  }
  Abort(ch);
  return E_OK;
}

void CanTp_TxConfirmation(PduIdType TxPduId) {
  if (!IsNoDevError(TxPduId, CANTP_TXCONFIRMATION_SID, CANTP_E_INVALID_TX_ID)) {
    return;
  }
  const uint8 ch = CanTp_TxConfirmationChannel[TxPduId];
  if (ch == CANTP_NO_CHANNEL) {
    return;
  }
  // The slot is free again whatever the channel does now: a confirmation
  // that arrives after its transfer ended must not hold the slot for ever.
  CanTp_TxConfirmationChannel[TxPduId] = CANTP_NO_CHANNEL;
  if (CanTp_SubState[ch] == CANTP_TX_WAIT_CONFIRMATION) {
    TxFrameConfirmed(ch);
  } else if (CanTp_SubState[ch] == CANTP_RX_WAIT_FC_CONFIRMATION) {
    FcTxConfirmation(ch);
  }
}

Std_ReturnType CanTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  if (!IsNoDevError(TxPduId, CANTP_TRIGGERTRANSMIT_SID, CANTP_E_INVALID_TX_ID)) {
    return E_NOT_OK;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    RunError(CANTP_TRIGGERTRANSMIT_SID, CANTP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const uint8 ch = CanTp_TxConfirmationChannel[TxPduId];
  if (ch == CANTP_NO_CHANNEL) {
    return E_NOT_OK;
  }
  const uint8 state = CanTp_SubState[ch];
  const PduLengthType needed = state == CANTP_TX_WAIT_CONFIRMATION ? TxSdu(Ch(ch).ActiveSduId).TX_DL : 8u;
  if (PduInfoPtr->SduLength < needed) {
    RunError(CANTP_TRIGGERTRANSMIT_SID, CANTP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  PduInfoPtr->SduLength = 0u;
  const uint8 type = CanTp_PciFrameType[Ch(ch).PciId];
  const bool ready = type == CANTP_FRAME_FC ? state == CANTP_RX_WAIT_FC_CONFIRMATION
                                            : state == CANTP_TX_WAIT_CONFIRMATION;
  if (!ready) {
    return E_NOT_OK;
  }
  switch (type) {
    case CANTP_FRAME_SF:
      return CreateTxSingleFrame(ch, *PduInfoPtr);
    case CANTP_FRAME_FF:
      return CreateTxFirstFrame(ch, *PduInfoPtr);
    case CANTP_FRAME_CF:
      return CreateTxConsecutiveFrame(ch, *PduInfoPtr);
    default:
      return CreateTxFlowControlFrame(ch, *PduInfoPtr);
  }
}

}  // extern "C"
