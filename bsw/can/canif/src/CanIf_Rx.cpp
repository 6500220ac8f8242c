// The CAN interface's receive path: from the driver's receive handle to the
// receive L-PDU and its user.
#include <cstring>

#include "CanIf_Prv.h"
#include "CanTSyn.h"
#include "CanTp.h"
#include "J1939Nm.h"
#include "J1939Tp.h"
#include "PduR.h"
#include "Xcp.h"

extern "C" {
// Filters the frames the CAN driver reports and hands accepted ones to an upper module, all within
// the driver's call. CanIf_RxIndication checks arguments and controller state, Match turns handle
// and identifier into an index into CanIf_RxPduConfig_0, and Dispatch calls the receiver named by
// that entry. The controller modes are only read here; the path writes the per-controller
// notification state and, for XCP, the shared copy buffer. The two lookup services at the end
// search receive PDU tables apart from this path.
uint8 CanSduDataBuffer[CANIF_MAX_SDU];
}

namespace {

constexpr PduIdType kNoPdu = 0xFFFFu;

// Whether the frame type (bits 31..30) is one the L-PDU accepts.
bool TypeAccepted(const CanIf_RxPduConfigType& pdu, uint8 frameType) {
  // The high nibble masks the frame type and the low nibble is the value required. For example,
  // 0x20 accepts types 0 and 1 (standard, classic or FD), 0x32 accepts only type 2, and 0x00
  // accepts all four.
  return (pdu.CanIdType & 0x0Fu) == ((pdu.CanIdType >> 4) & frameType);
}

// Both bounds are inclusive in comparison mode. Otherwise upperOrMask selects the bits that must
// equal those of lower: with lower 0x400 and mask 0x7F0, 0x40A matches and 0x41A does not.
bool InRange(uint32 id, uint32 lower, uint32 upperOrMask, uint32 rangeMask) {
  if (rangeMask == CANIF_RANGE_COMPARISON) {
    return id >= lower && id <= upperOrMask;
  }
  return ((id ^ lower) & upperOrMask) == 0u;
}

// The receive L-PDU of a frame on the handle, or kNoPdu.
PduIdType Match(const CanIf_HrhConfigType& hrh, Can_IdType canId) {
  const uint8 type = canif::IdTypeOf(canId);
  const uint32 id = canId & 0x3FFFFFFFu;
  switch (hrh.HrhInfo) {
    case CANIF_FULL:
      // Consecutive L-PDUs can share the handle's one identifier and differ in the frame type they
      // accept; the first that fits wins.
      for (uint32 i = 0u; i < hrh.NumCanId; ++i) {
        const PduIdType p = static_cast<PduIdType>(hrh.PduIdx + i);
        if (p < CANIF_CFG_NUM_RX_PDUS && (canId & CAN_ID_MASK) == hrh.CanId &&
            TypeAccepted(CanIf_RxPduConfig_0[p], type)) {
          return p;
        }
      }
      return kNoPdu;
    case CANIF_BASIC_RANGE_SFON_SINTGT: {
      // NumCanId is a count here, so the upper end is exclusive: CanId 0x600 with NumCanId 0x10
      // covers 0x600 to 0x60F.
      const bool in = hrh.HrhRangeMask == CANIF_RANGE_COMPARISON
                          ? (id >= hrh.CanId && id - hrh.CanId < hrh.NumCanId)
                          : ((id ^ hrh.CanId) & hrh.HrhRangeMask) == 0u;
      if (in && hrh.PduIdx < CANIF_CFG_NUM_RX_PDUS && TypeAccepted(CanIf_RxPduConfig_0[hrh.PduIdx], type)) {
        return hrh.PduIdx;
      }
      return kNoPdu;
    }
    case CANIF_BASIC_RANGE_SFON_MULTGT:
      // In this case PduIdx indexes the range table, not the PDU table. Where ranges overlap, the
      // first with a fitting frame type wins, so table order matters.
      for (uint32 i = 0u; i < hrh.NumCanId && hrh.PduIdx + i < CANIF_CFG_NUM_RANGES; ++i) {
        const CanIf_RxPduCanIdRangeConfigType& range = CanIf_RxPduCanIdRangeConfig_0[hrh.PduIdx + i];
        if (InRange(id, range.LowerCanId, range.UpperCanId, hrh.HrhRangeMask) &&
            range.PduIdx < CANIF_CFG_NUM_RX_PDUS && TypeAccepted(CanIf_RxPduConfig_0[range.PduIdx], type)) {
          return range.PduIdx;
        }
      }
      return kNoPdu;
    default:  // a list of single identifiers: none is configured
      return kNoPdu;
  }
}

// Receivers get a pointer to the driver's data or to the caller's stack frame, so outside the XCP
// case they must copy whatever they need after returning.
void Dispatch(const CanIf_RxPduConfigType& pdu, Can_IdType canId, const PduInfoType& info) {
  const PduIdType target = pdu.TargetRxPduId;
  switch (pdu.User) {
    case PDUR:
      PduR_CanIfRxIndication(target, &info);
      break;
    case CANTP:
      CanTp_RxIndication(target, &info);
      break;
    case CAN_TSYN:
      CanTSyn_RxIndication(target, &info);
      break;
    case XCP: {
      SchM_Enter_CanIf_RxBufAccessNoNest();
      // XCP gets a pointer into this static buffer, which the next XCP frame overwrites.
      std::memcpy(CanSduDataBuffer, info.SduDataPtr, info.SduLength);
      SchM_Exit_CanIf_RxBufAccessNoNest();
      const PduInfoType copy{CanSduDataBuffer, info.SduLength};
      Xcp_CanIfRxIndication(target, &copy);
      break;
    }
    case J1939TP:
      J1939Tp_RxIndication(target, &info);
      break;
    case J1939NM:
      // Without metadata the PDU would not carry the identifier, so it is dropped silently.
      if (pdu.MetaDataLength_u32 > 0u) {
        J1939Nm_RxIndication(target, &info);
      }
      break;
    case USER:
      if (pdu.CbkIdx < CANIF_CFG_NUM_RX_CBKS && CanIf_RxCbk_0[pdu.CbkIdx].UserRxIndication != nullptr) {
        // The callback gets the identifier without the frame type bits.
        const CanIf_PduInfoType user{info.SduDataPtr, info.SduLength, canId & 0x3FFFFFFFu};
        CanIf_RxCbk_0[pdu.CbkIdx].UserRxIndication(target, &user);
      }
      break;
    default:  // network management, ECU state manager and complex drivers receive nothing
      break;
  }
}

}  // namespace

using canif::ReportError;

extern "C" {

// Takes a received frame: dropped unless the controller is started and its
// receive path online, matched to a receive PDU by hardware object and
// identifier, given the identifier as metadata where the PDU carries some, and
// refused when shorter than the PDU's configured DLC.
void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc, const uint8* CanSduPtr) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_UNINIT);
    return;
  }
  if (Hrh >= CANIF_CFG_NUM_HRHS) {
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_PARAM_HRH);
    return;
  }
  // CanDlc is used as a byte count. This limit keeps the copy into frame in bounds and leaves 4 of
  // its 68 bytes for metadata.
  if (CanDlc > CANIF_MAX_DATA_FD) {
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_PARAM_DLC);
    return;
  }
  if (CanSduPtr == nullptr) {
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_PARAM_POINTER);
    return;
  }
  const CanIf_HrhConfigType& hrh = CanIf_HrhConfig_0[Hrh];
  const uint8 controller = hrh.ControllerId;
  SchM_Enter_CanIf_TxRxNotifNoNest();
  // Set before the identifier, mode and matching checks, so even a frame dropped by those marks
  // the controller as notified.
  CanIf_TxConf_State[controller] = CANIF_TX_RX_NOTIFICATION;
  SchM_Exit_CanIf_TxRxNotifNoNest();

  SchM_Enter_CanIf_ControllerState();
  // One copy under the lock keeps device mode and channel mode consistent with each other.
  const CanIf_ControllerStateType state = CanIf_ControllerState_0[controller];
  SchM_Exit_CanIf_ControllerState();

  const uint32 id = CanId & 0x3FFFFFFFu;
  const bool standard = canif::IdTypeOf(CanId) < 2u;
  // Checked before the mode, so a bad identifier is reported even while the controller is stopped.
  if (id > (standard ? 0x7FFu : CAN_ID_MASK)) {
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_PARAM_CANID);
    return;
  }
  if (state.DeviceMode != CANIF_CS_STARTED ||
      (state.ChannelMode != CANIF_GET_RX_ONLINE && state.ChannelMode != CANIF_GET_ONLINE &&
       state.ChannelMode != CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE)) {
    return;
  }
  const PduIdType rx = Match(hrh, CanId);
  if (rx == kNoPdu) {
    return;
  }
  const CanIf_RxPduConfigType& pdu = CanIf_RxPduConfig_0[rx];

  uint8 frame[CANIF_MAX_SDU];
  PduInfoType info{const_cast<uint8*>(CanSduPtr), CanDlc};
  const PduLengthType meta = pdu.MetaDataLength_u32;
  if (meta > 0u) {
    std::memcpy(frame, CanSduPtr, CanDlc);
    for (PduLengthType i = 0u; i < meta && i < 4u; ++i) {
      // Appends the identifier after the payload, lowest byte first: 0x18FEF100 on an 8-byte frame
      // puts 00 F1 FE 18 in bytes 8 to 11.
      frame[CanDlc + i] = static_cast<uint8>(id >> (8u * i));
    }
    info.SduDataPtr = frame;
    info.SduLength = static_cast<PduLengthType>(CanDlc + meta);
  }
  // Compares the received length without metadata. A configured Dlc of 0 turns the check off, and
  // longer frames pass uncut: with Dlc 8, 7 bytes are refused and 12 are delivered as 12.
  if (pdu.Dlc != 0u && pdu.Dlc > CanDlc) {
    if (CanIf_Callback.Dlc_Error_Notification != nullptr) {
      (void)CanIf_Callback.Dlc_Error_Notification(pdu.RxPduId, CanDlc);
    }
    ReportError(CANIF_SID_RX_INDICATION, CANIF_E_INVALID_DLC);
    return;
  }
  Dispatch(pdu, CanId, info);
}

Std_ReturnType CanIf_ReturnRxPduId(PduIdType CanIfRxTargetPduId, PduIdType* CanIfRxPduIdPtr) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(CANIF_SID_RETURN_RX_PDU_ID, CANIF_E_UNINIT);
    return E_NOT_OK;
  }
  if (CanIfRxPduIdPtr == nullptr) {
    ReportError(CANIF_SID_RETURN_RX_PDU_ID, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  for (const CanIf_RxPduConfigType& pdu : CanIf_RxPduConfig_0) {
    // Only entries of user USER count, so an equal target id belonging to another module is
    // skipped. On failure the output stays unwritten.
    if (pdu.TargetRxPduId == CanIfRxTargetPduId && pdu.User == USER) {
      *CanIfRxPduIdPtr = pdu.RxPduId;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

// Returns the table index, not an id, and Count when nothing matches or Table is null. Status is
// written only on a hit, so callers must preset it or test the result against Count.
PduIdType CanIf_SearchRxPduId(const CanIf_RxPduConfigType* Table, PduIdType Count, PduIdType RxPduId,
                              uint8* Status) {
  for (PduIdType i = 0u; Table != nullptr && i < Count; ++i) {
    if (Table[i].RxPduId == RxPduId) {
      if (Status != nullptr) {
        *Status = 0u;
      }
      return i;
    }
  }
  return Count;
}

}  // extern "C"
