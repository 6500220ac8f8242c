// The I-PDU multiplexer: merges a static and one of several dynamic parts
// into one bus PDU on transmission, and splits received multiplexed PDUs by
// their selector field.
#include <initializer_list>

#include "Det.h"
#include "IpduM.h"
#include "IpduM_Cfg.h"
#include "PduR.h"

namespace {

// Works on the buffer and RAM record configured for a multiplexed transmit PDU. IpduM_Transmit
// copies the part it is given into that buffer, may first refresh the other part through the
// router, and sends the whole if the trigger mode asks for it. With a timeout configured the PDU
// then stays requested, and refuses new parts, until IpduM_TxConfirmation or IpduM_MainFunction
// releases it. Reception runs the other way, from one frame into the buffers of the matching parts
// and up to the router. The services do their work only after IpduM_Init has filled the buffers
// and set the flag.
constexpr uint16 kModuleId = 52u;
constexpr uint8 kInstanceId = 0u;

constexpr uint8 kSidInit = 0x00u;
constexpr uint8 kSidTransmit = 0x03u;
constexpr uint8 kSidMainFunction = 0x10u;
constexpr uint8 kSidTxConfirmation = 0x40u;
constexpr uint8 kSidTriggerTransmit = 0x41u;
constexpr uint8 kSidRxIndication = 0x42u;

constexpr uint8 kErrParam = 0x10u;
constexpr uint8 kErrPointer = 0x11u;
constexpr uint8 kErrUninit = 0x20u;

// Time added by each IpduM_MainFunction call, so timeouts hold only if that function is called
// every 10 ms.
constexpr uint32 kTickMicroseconds = 10000u;
constexpr PduLengthType kFetchBufferSize = 1500u;

// Set as the last step of IpduM_Init; the services test it before anything else.
IpduM_StatusType IpduM_Uninit_Flag = IPDUM_UNINIT;
IpduM_TimerType IpduM_SwTimer;
// Scratch space shared by all fetches: its content lasts only until the next FetchPart call, which
// is why that function copies the parts out at once.
uint8 IpduM_FetchBuffer[kFetchBufferSize];

void ReportError(uint8 service, uint8 error) { (void)Det_ReportError(kModuleId, kInstanceId, service, error); }

// The length plays no role here, so a PDU with a buffer and zero length passes.
bool HasBuffer(const PduInfoType* info) { return (info != nullptr) && (info->SduDataPtr != nullptr); }

// The development checks of a service, in their order: initialised, a buffer
// given (always true for the services that take none), the handle below
// count. Reports the first that fails.
bool Accepted(uint8 service, PduIdType id, uint16 count, bool bufferGiven = true) {
  uint8 error = 0u;
  if (IpduM_Uninit_Flag != IPDUM_INIT) {
    error = kErrUninit;
  } else if (!bufferGiven) {
    error = kErrPointer;
  } else if (id >= count) {
    error = kErrParam;
  } else {
    return true;
  }
  ReportError(service, error);
  return false;
}

// Copies the bits of one part from the source image to the same positions
// of the destination. Source bytes at or beyond srcLength are not present
// and are not copied.
void IpduM_CopyBuffer(boolean byteOrder, const IpduM_SubPartType& part, const uint8* src, PduLengthType srcLength,
                      uint8* dst) {
  // Signed, because a part that continues downwards can step from byte 0 to -1; copyBits then
  // skips the byte.
  sint32 byteIdx = static_cast<sint32>(part.SegmentPos / 8u);
  const uint32 bit = part.SegmentPos % 8u;
  uint32 remaining = part.SegmentLen;
  // Replaces only the masked bits, so neighbouring parts in the same destination byte survive. The
  // check covers the source length only; the destination must be large enough for the configured
  // segments.
  auto copyBits = [&](uint8 mask) {
    if ((byteIdx >= 0) && (static_cast<uint32>(byteIdx) < srcLength)) {
      dst[byteIdx] = static_cast<uint8>((dst[byteIdx] & ~mask) | (src[byteIdx] & mask));
    }
  };
  if (remaining == 0u) {
    return;
  }
  // The first byte may be partial. With SegmentPos 12 and SegmentLen 10 the copy starts in byte 1
  // at bit 4, takes 4 bits with mask 0xF0 and leaves 6.
  const uint32 first = (remaining < (8u - bit)) ? remaining : (8u - bit);
  copyBits(static_cast<uint8>(((1u << first) - 1u) << bit));
  remaining -= first;
  // In the example above the next byte is 2 when byteOrder is TRUE and 0 when it is FALSE.
  const sint32 step = (byteOrder != FALSE) ? 1 : -1;
  while (remaining >= 8u) {
    byteIdx += step;
    copyBits(0xFFu);
    remaining -= 8u;
  }
  // The tail sits in the low bits of the last byte: the 6 bits left in the example give mask 0x3F.
  if (remaining > 0u) {
    byteIdx += step;
    copyBits(static_cast<uint8>((1u << remaining) - 1u));
  }
}

// A request may consist of several separate segments; a count of zero leaves the destination as it
// was.
void CopyParts(boolean byteOrder, const IpduM_SubPartType* parts, uint8 count, const uint8* src,
               PduLengthType srcLength, uint8* dst) {
  for (uint8 i = 0u; i < count; ++i) {
    IpduM_CopyBuffer(byteOrder, parts[i], src, srcLength, dst);
  }
}

// Fetches a transmit request's current content from the upper layer and
// copies its parts into the multiplexed buffer.
Std_ReturnType FetchPart(uint16 reqId, const IpduM_TxMPduType& mpdu) {
  const IpduM_TxRequestType& req = IpduMConfig.TxReqTabPtr[reqId];
  PduInfoType info = {IpduM_FetchBuffer, kFetchBufferSize};
  // The router knows the request by its own handle, not by the table index. SduLength goes in as
  // the room available and is read back as the length delivered.
  const Std_ReturnType result = PduR_IpduMTriggerTransmit(IpduM_TxConfTable[reqId], &info);
  if (result == E_OK) {
    // Caps the reported length so that the copy never reads past the fetch buffer.
    const PduLengthType length = (info.SduLength < kFetchBufferSize) ? info.SduLength : kFetchBufferSize;
    CopyParts(mpdu.byteOrder, req.TxBaseSubPart, req.NumOfSubParts, IpduM_FetchBuffer, length, mpdu.MPduBuffPtr);
  }
  return result;
}

// Tells whether a part of this type sends the PDU or is merely stored for a later transmission.
// IPDUM_NONE and unknown modes fall to the default and send nothing.
boolean Triggers(const IpduM_TxMPduType& mpdu, uint8 partType) {
  switch (mpdu.TxTriggMode) {
    case IPDUM_STATIC_PART_TRIGGER:
      return (partType == IPDUM_STATIC_PART) ? TRUE : FALSE;
    case IPDUM_DYNAMIC_PART_TRIGGER:
      return (partType == IPDUM_DYNAMIC_PART) ? TRUE : FALSE;
    case IPDUM_STATIC_OR_DYNAMIC_PART_TRIGGER:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" {

void IpduM_Init(const IpduM_ConfigType* ConfigPtr) {
  if (ConfigPtr != nullptr) {
    ReportError(kSidInit, kErrPointer);
    return;
  }
  IpduM_SwTimer.SwFRTimer = 0u;
  IpduM_SwTimer.tiPrevTicks = 0u;
  for (uint16 m = 0u; m < IpduMConfig.NumTxMPdu; ++m) {
    const IpduM_TxMPduType& mpdu = IpduMConfig.TxMPduTabPtr[m];
    IpduM_TxRamType& ram = IpduM_TxRamData[m];
    ram.StaticPartPduId = IPDUM_NO_PDU;
    ram.DynPartPduId = IPDUM_NO_PDU;
    // Gives a static part sent before any dynamic one a dynamic request to refresh.
    ram.PrevDynPartPduId = mpdu.InitialDynPduId;
    ram.TxState = IPDUM_TX_READY;
    ram.TxConfirmTimer = 0u;
    // IpduM_InitValues: the initial dynamic part, then the static part.
    (void)FetchPart(mpdu.InitialDynPduId, mpdu);
    if (mpdu.StaticPduId != IPDUM_NO_PDU) {
      (void)FetchPart(mpdu.StaticPduId, mpdu);
    }
  }
  // Set last, so services called back during the fetches above still answer as uninitialised.
  IpduM_Uninit_Flag = IPDUM_INIT;
}

// Stores one part and, depending on the trigger mode, sends the multiplexed PDU. E_OK may
// therefore mean only that the part was stored, with nothing passed to the router.
Std_ReturnType IpduM_Transmit(PduIdType PdumTxPduId, const PduInfoType* PduInfoPtr) {
  if (!Accepted(kSidTransmit, PdumTxPduId, IpduMConfig.NumTxReq, HasBuffer(PduInfoPtr))) {
    return E_NOT_OK;
  }
  const IpduM_TxRequestType& req = IpduMConfig.TxReqTabPtr[PdumTxPduId];
  const IpduM_TxMPduType& mpdu = IpduMConfig.TxMPduTabPtr[req.MPduId];
  IpduM_TxRamType& ram = IpduM_TxRamData[req.MPduId];
  // The buffer stays untouched while a confirmation is awaited; the caller gets E_NOT_OK without a
  // development error.
  if (ram.TxState != IPDUM_TX_READY) {
    return E_NOT_OK;
  }
  const boolean active = (mpdu.TxTriggMode != IPDUM_NONE) ? TRUE : FALSE;
  Std_ReturnType result = E_OK;
  if (req.IPduType == IPDUM_STATIC_PART) {
    // A static part travels with the dynamic part used last. That one is fetched afresh only if
    // its request has ipduMJITUpdate set; otherwise the content already in the buffer is sent.
    const uint16 dyn = ram.PrevDynPartPduId;
    if ((dyn < IpduMConfig.NumTxReq) && (IpduMConfig.TxReqTabPtr[dyn].ipduMJITUpdate != FALSE) && (active != FALSE)) {
      result = FetchPart(dyn, mpdu);
      if (result == E_OK) {
        ram.DynPartPduId = IpduM_TxConfTable[dyn];
      }
    }
    // Kept for the confirmation even if this call sends nothing. With a static trigger, a dynamic
    // part stored earlier is thus confirmed together with the static part that sends it.
    ram.StaticPartPduId = IpduM_TxConfTable[PdumTxPduId];
  } else {
    const uint16 stat = mpdu.StaticPduId;
    if ((stat != IPDUM_NO_PDU) && (IpduMConfig.TxReqTabPtr[stat].ipduMJITUpdate != FALSE) && (active != FALSE)) {
      result = FetchPart(stat, mpdu);
      if (result == E_OK) {
        ram.StaticPartPduId = IpduM_TxConfTable[stat];
      }
    }
    // Two different ids: the router handle serves the confirmation, the request id serves later
    // fetches.
    ram.DynPartPduId = IpduM_TxConfTable[PdumTxPduId];
    ram.PrevDynPartPduId = PdumTxPduId;
  }
  // Runs after the fetch, so the caller's data wins where segments overlap, and runs even when the
  // fetch failed.
  CopyParts(mpdu.byteOrder, req.TxBaseSubPart, req.NumOfSubParts, PduInfoPtr->SduDataPtr, PduInfoPtr->SduLength,
            mpdu.MPduBuffPtr);
  if ((result != E_OK) || (active == FALSE) || (Triggers(mpdu, req.IPduType) == FALSE)) {
    return result;
  }
  const PduInfoType out = {mpdu.MPduBuffPtr, mpdu.TxMPduLen};
  result = PduR_IpduMTransmit(mpdu.TargetPduId, &out);
  // The router refused the PDU, so the remembered parts are dropped and will not be confirmed.
  if (result != E_OK) {
    ram.StaticPartPduId = IPDUM_NO_PDU;
    ram.DynPartPduId = IPDUM_NO_PDU;
  } else if (mpdu.TxConfirmTimeout != 0u) {
    ram.TxConfirmTimer = IpduM_SwTimer.SwFRTimer;
    ram.TxState = IPDUM_TX_REQUESTED;
  }
  return result;
}

// Releases the PDU and passes the confirmation on to the parts it carried, dynamic before static.
void IpduM_TxConfirmation(PduIdType TxPduId) {
  if (!Accepted(kSidTxConfirmation, TxPduId, IpduMConfig.NumTxMPdu)) {
    return;
  }
  const IpduM_TxMPduType& mpdu = IpduMConfig.TxMPduTabPtr[TxPduId];
  IpduM_TxRamType& ram = IpduM_TxRamData[TxPduId];
  // Without a timeout or with mode IPDUM_NONE the state never becomes requested, so those
  // confirmations are accepted in any state.
  const boolean counts = ((ram.TxState == IPDUM_TX_REQUESTED) || (mpdu.TxConfirmTimeout == 0u) ||
                          (mpdu.TxTriggMode == IPDUM_NONE))
                             ? TRUE
                             : FALSE;
  if (counts == FALSE) {
    return;  // late: supervision already ended
  }
  ram.TxState = IPDUM_TX_READY;
  // The handles are taken out and cleared before the router is called, so a callback that
  // transmits again finds the PDU ready and the handles it stores are not erased afterwards.
  const PduIdType dyn = ram.DynPartPduId;
  const PduIdType stat = ram.StaticPartPduId;
  ram.DynPartPduId = IPDUM_NO_PDU;
  ram.StaticPartPduId = IPDUM_NO_PDU;
  if (dyn != IPDUM_NO_PDU) {
    PduR_IpduMTxConfirmation(dyn);
  }
  if (stat != IPDUM_NO_PDU) {
    PduR_IpduMTxConfirmation(stat);
  }
}

// A frame too short to hold its selector is ignored; of a shorter frame than
// the parts read only the bytes present are copied, the rest of each part's
// buffer keeps its previous value.
void IpduM_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!Accepted(kSidRxIndication, RxPduId, IpduMConfig.NumRxMPdu, HasBuffer(PduInfoPtr))) {
    return;
  }
  const IpduM_RxMPduType& mpdu = IpduMConfig.RxMPduTabPtr[RxPduId];
  const uint8* data = PduInfoPtr->SduDataPtr;
  const PduLengthType length = PduInfoPtr->SduLength;
  // SelectorByte is an index, so with index 2 a frame needs at least 3 bytes.
  if (length <= mpdu.SelectorByte) {
    return;
  }
  // The masked value is not shifted: byte 0xA7 with mask 0xF0 gives 0xA0, and the table must hold
  // 0xA0. It stays below 256 and cannot be mistaken for IPDUM_STATIC_SELECTOR.
  const uint16 selector = static_cast<uint16>(data[mpdu.SelectorByte] & mpdu.SelectorMask);
  const IpduM_RxUpPduType* staticPart = nullptr;
  const IpduM_RxUpPduType* dynamicPart = nullptr;
  // The search stops at the matching dynamic part, so the static part is found only if its row
  // comes before that one.
  for (uint16 i = 0u; i < mpdu.TotalNumOfIPdus; ++i) {
    const IpduM_RxUpPduType& part = IpduMConfig.RxUpPduTabPtr[mpdu.RxUpPduBaseAddr + i];
    if (part.SelectorValue == IPDUM_STATIC_SELECTOR) {
      staticPart = &part;
    } else if (part.SelectorValue == selector) {
      dynamicPart = &part;
      break;
    }
  }
  // The dynamic part is delivered first. With an unknown selector only the static part goes up.
  for (const IpduM_RxUpPduType* part : {dynamicPart, staticPart}) {
    if (part == nullptr) {
      continue;
    }
    CopyParts(mpdu.byteOrder, part->RxBaseSubPart, part->NumOfSubParts, data, length, part->RxBuffPtr);
    // The configured length is reported even if the frame was shorter.
    const PduInfoType up = {part->RxBuffPtr, part->RxIPduLen};
    PduR_IpduMRxIndication(part->RxUpHandleId, &up);
  }
}

// Hands out the current content of the multiplexed buffer, after refreshing the parts marked
// ipduMJITUpdate. The first failed fetch ends the call before anything reaches the caller's
// buffer.
Std_ReturnType IpduM_TriggerTransmit(PduIdType PdumTxPduId, PduInfoType* PduInfoPtr) {
  if (!Accepted(kSidTriggerTransmit, PdumTxPduId, IpduMConfig.NumTxMPdu, HasBuffer(PduInfoPtr))) {
    return E_NOT_OK;
  }
  const IpduM_TxMPduType& mpdu = IpduMConfig.TxMPduTabPtr[PdumTxPduId];
  const IpduM_TxRamType& ram = IpduM_TxRamData[PdumTxPduId];
  const uint16 dyn = ram.PrevDynPartPduId;
  if ((dyn < IpduMConfig.NumTxReq) && (IpduMConfig.TxReqTabPtr[dyn].ipduMJITUpdate != FALSE) &&
      (FetchPart(dyn, mpdu) != E_OK)) {
    return E_NOT_OK;
  }
  const uint16 stat = mpdu.StaticPduId;
  if ((stat != IPDUM_NO_PDU) && (IpduMConfig.TxReqTabPtr[stat].ipduMJITUpdate != FALSE) &&
      (FetchPart(stat, mpdu) != E_OK)) {
    return E_NOT_OK;
  }
  for (PduLengthType i = 0u; i < mpdu.TxMPduLen; ++i) {
    PduInfoPtr->SduDataPtr[i] = mpdu.MPduBuffPtr[i];
  }
  PduInfoPtr->SduLength = mpdu.TxMPduLen;
  return E_OK;
}

// Advances the time and ends overdue waits for a confirmation.
void IpduM_MainFunction(void) {
  if (IpduM_Uninit_Flag != IPDUM_INIT) {
    ReportError(kSidMainFunction, kErrUninit);
    return;
  }
  IpduM_SwTimer.SwFRTimer += kTickMicroseconds;
  for (uint16 m = 0u; m < IpduMConfig.NumTxMPdu; ++m) {
    const IpduM_TxMPduType& mpdu = IpduMConfig.TxMPduTabPtr[m];
    IpduM_TxRamType& ram = IpduM_TxRamData[m];
    // The unsigned difference stays right when the timer wraps: start 4294960000 and now 2704 give
    // 10000. A timeout of 25000 ends on the third call after the transmission, at 30000.
    if ((ram.TxState == IPDUM_TX_REQUESTED) && (mpdu.TxConfirmTimeout != 0u) &&
        ((IpduM_SwTimer.SwFRTimer - ram.TxConfirmTimer) >= mpdu.TxConfirmTimeout)) {
      ram.TxState = IPDUM_TX_READY;
    }
  }
}

}  // extern "C"
