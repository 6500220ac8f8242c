// The CAN interface: module state, initialisation and the transmit path with
// its one-frame-per-PDU buffer for hardware transmit handles that wait for a
// confirmation.
#include <cstring>

#include "Can.h"
#include "CanIf_Prv.h"
#include "CanTSyn.h"
#include "CanTp.h"
#include "J1939Nm.h"
#include "J1939Tp.h"
#include "PduR.h"
#include "Xcp.h"

extern "C" {
boolean CanIf_Init_Flag = FALSE;
CanIf_ControllerStateType CanIf_ControllerState_0[CANIF_CFG_NUM_CONTROLLERS];
CanIf_NotifStatusType CanIf_TxConf_State[CANIF_CFG_NUM_CONTROLLERS];
uint8 CanIf_WakeUp_Event[CANIF_CFG_NUM_CONTROLLERS];
uint8 CanIf_NewMsg_Rx[CANIF_CFG_NUM_CONTROLLERS];
uint32 CanIf_Dynamic_CanTxPdu_CanId_0[CANIF_CFG_NUM_DYNAMIC_TX_PDUS];
uint8 CanIf_TxBuffer_0[CANIF_CFG_TX_BUFFER_SIZE];
boolean CanIf_TxBufferAllocated_0[CANIF_CFG_NUM_TX_PDUS];
boolean CanIf_HTHBusyStatusFlag_a_b_0[CANIF_CFG_NUM_BUFFER_GROUPS];
// TRUE while a buffered PDU of the transport protocol waits without data:
// its frame is fetched when the buffer drains it.
boolean CanIf_TxBufferFetch_0[CANIF_CFG_NUM_TX_PDUS];
}

namespace canif {
namespace {

bool IsBuffered(const CanIf_TxPduInfo& pdu) { return pdu.TxBufferOffset != CANIF_NOT_BUFFERED; }

uint8 SlotSize(const CanIf_TxPduInfo& pdu) {
  return static_cast<uint8>(1u + pdu.Dlc + pdu.MetaDataLength_u32);
}

// Largest data part of a frame of the PDU's identifier type.
uint8 MaxData(uint8 idType) { return IsFdType(idType) ? CANIF_MAX_DATA_FD : CANIF_MAX_DATA_CLASSIC; }

// The identifier of a frame of the PDU whose SDU (metadata at its end) is
// given; the caller made sure that the SDU holds the metadata.
Can_IdType CanIdOf(const CanIf_TxPduInfo& pdu, const uint8* sdu, PduLengthType sduLength) {
  const bool dynamic = pdu.CanTxPduIdType != CANIF_STATIC_CANID;
  uint32 base;
  if (dynamic) {
    SchM_Enter_CanIf_DynIdNoNest();
    base = CanIf_Dynamic_CanTxPdu_CanId_0[pdu.CanTxPduIdType];
    SchM_Exit_CanIf_DynIdNoNest();
  } else {
    base = pdu.CanId;
  }
  uint32 id = base;
  const PduLengthType meta = pdu.MetaDataLength_u32;
  if (meta > 0u) {
    uint32 value = 0u;
    for (PduLengthType i = 0u; i < meta; ++i) {
      value |= static_cast<uint32>(sdu[sduLength - meta + i]) << (8u * i);
    }
    const uint32 merged = (base & pdu.TxPduCanIdMask_u32) | (value & ~pdu.TxPduCanIdMask_u32);
    if (pdu.CanIdType < 2u) {
      id = (meta <= 1u) ? merged : (value & 0xFFFFu);
    } else {
      id = (meta <= 3u) ? merged : value;
    }
  }
  if (!dynamic || meta > 0u) {
    id = (id & 0x3FFFFFFFu) | (static_cast<uint32>(pdu.CanIdType) << 30);
  }
  return id;
}

// A frame on its way to the driver: its SDU (data, then metadata) lives in
// data, or is fetched from the transport protocol first.
struct Frame {
  uint8 data[CANIF_MAX_SDU];
  const uint8* sdu;
  PduLengthType length;
  bool fetch;
};

// Fetches the frame of a transport-protocol PDU into frame.data.
bool Fetch(const CanIf_TxPduInfo& pdu, Frame& frame) {
  PduInfoType info{frame.data, MaxData(pdu.CanIdType)};
  if (CanTp_TriggerTransmit(pdu.TargetTxPduId, &info) != E_OK ||
      info.SduLength > MaxData(pdu.CanIdType) + pdu.MetaDataLength_u32) {
    return false;
  }
  frame.sdu = frame.data;
  frame.length = info.SduLength;
  return true;
}

// Hands the frame to the driver; FALSE when it could not be sent.
bool Write(const CanIf_TxPduInfo& pdu, Frame& frame) {
  if (frame.fetch && !Fetch(pdu, frame)) {
    return false;
  }
  if (frame.length < pdu.MetaDataLength_u32) {
    return false;  // never read metadata from outside the SDU
  }
  Can_PduType can;
  can.sdu = const_cast<uint8*>(frame.sdu);
  can.id = CanIdOf(pdu, frame.sdu, frame.length);
  can.swPduHandle = pdu.CanTxPduId;
  can.length = static_cast<uint8>(frame.length - pdu.MetaDataLength_u32);
  return Can_Write(pdu.HthRefId, &can) == CAN_OK;
}

// After a frame of a buffered group was sent or refused.
void Settle(const CanIf_TxPduInfo& pdu, bool sent) {
  SchM_Enter_CanIf_TxMuxing();
  CanIf_TxBufferAllocated_0[pdu.CanTxPduId] = FALSE;
  CanIf_TxBufferFetch_0[pdu.CanTxPduId] = FALSE;
  if (!sent && IsBuffered(pdu)) {
    CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] = FALSE;
  }
  SchM_Exit_CanIf_TxMuxing();
}

// Stores the SDU in the PDU's slot; without data the frame is to be fetched.
void Store(const CanIf_TxPduInfo& pdu, const PduInfoType* info) {
  uint8* slot = &CanIf_TxBuffer_0[pdu.TxBufferOffset];
  SchM_Enter_CanIf_TxBufAccessNoNest();
  if (info->SduDataPtr == nullptr) {
    slot[0] = 0u;
    CanIf_TxBufferFetch_0[pdu.CanTxPduId] = TRUE;
  } else {
    slot[0] = static_cast<uint8>(info->SduLength);
    std::memcpy(&slot[1], info->SduDataPtr, info->SduLength);
    CanIf_TxBufferFetch_0[pdu.CanTxPduId] = FALSE;
  }
  CanIf_TxBufferAllocated_0[pdu.CanTxPduId] = TRUE;
  SchM_Exit_CanIf_TxBufAccessNoNest();
}

// Empties the slots of the controller's buffered PDUs and frees them; with
// freeGroups their groups are freed too.
void ClearSlots(uint8 controller, bool freeGroups) {
  for (PduIdType i = 0u; i < CANIF_CFG_NUM_TX_PDUS; ++i) {
    const CanIf_TxPduInfo& pdu = CanIf_TxPduConfig_0[i];
    if (!IsBuffered(pdu) || pdu.ControllerRefId != controller) {
      continue;
    }
    SchM_Enter_CanIf_TxBufAccessNoNest();
    if (freeGroups) {
      CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] = FALSE;
    }
    CanIf_TxBufferAllocated_0[i] = FALSE;
    CanIf_TxBufferFetch_0[i] = FALSE;
    std::memset(&CanIf_TxBuffer_0[pdu.TxBufferOffset], 0, SlotSize(pdu));
    SchM_Exit_CanIf_TxBufAccessNoNest();
  }
}

}  // namespace

void ConfirmToUser(const CanIf_TxPduInfo& pdu) {
  const PduIdType target = pdu.TargetTxPduId;
  switch (pdu.TxUser) {
    case PDUR:
      PduR_CanIfTxConfirmation(target);
      break;
    case CANTP:
      CanTp_TxConfirmation(target);
      break;
    case CAN_TSYN:
      CanTSyn_TxConfirmation(target);
      break;
    case XCP:
      Xcp_CanIfTxConfirmation(target);
      break;
    case J1939TP:
      J1939Tp_TxConfirmation(target);
      break;
    case J1939NM:
      J1939Nm_TxConfirmation(target);
      break;
    case CDD:
    case USER:
      if (pdu.CbkIdx < CANIF_CFG_NUM_TX_CBKS && CanIf_TxCbk_0[pdu.CbkIdx].UserTxConfirmation != nullptr) {
        CanIf_TxCbk_0[pdu.CbkIdx].UserTxConfirmation(target);
      }
      break;
    default:  // network management and the ECU state manager are not confirmed
      break;
  }
}

}  // namespace canif

using namespace canif;

extern "C" {

void CanIf_Init(const CanIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  for (uint8 c = 0u; c < CANIF_CFG_NUM_CONTROLLERS; ++c) {
    CanIf_ControllerState_0[c].DeviceMode = CANIF_CS_UNINIT;
    CanIf_ControllerState_0[c].ChannelMode = CANIF_GET_OFFLINE;
    CanIf_TxConf_State[c] = CANIF_NO_NOTIFICATION;
    CanIf_WakeUp_Event[c] = 0u;
    CanIf_NewMsg_Rx[c] = 0u;
  }
  for (const CanIf_TxPduInfo& pdu : CanIf_TxPduConfig_0) {
    if (pdu.CanTxPduIdType != CANIF_STATIC_CANID) {
      CanIf_Dynamic_CanTxPdu_CanId_0[pdu.CanTxPduIdType] =
          (static_cast<uint32>(pdu.CanIdType) << 30) | (pdu.CanId & 0x3FFFFFFFu);
    }
  }
  std::memset(CanIf_TxBuffer_0, 0, sizeof CanIf_TxBuffer_0);
  for (uint8 c = 0u; c < CANIF_CFG_NUM_CONTROLLERS; ++c) {
    CanIf_ControllerState_0[c].DeviceMode = CANIF_CS_STOPPED;
  }
  CanIf_Init_Flag = TRUE;
}

void CanIf_DeInit(void) {}

// Sends a PDU: confirmed at once without sending while the channel is
// offline-active, refused while transmission is stopped or when the length
// does not fit. A buffered PDU whose hardware object is busy waits in its
// buffer; a request that finds an old frame still there only withdraws it.
Std_ReturnType CanIf_Transmit(PduIdType CanTxPduId, const PduInfoType* PduInfoPtr) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(CANIF_SID_TRANSMIT, CANIF_E_UNINIT);
    return E_NOT_OK;
  }
  if (CanTxPduId >= CANIF_CFG_NUM_TX_PDUS) {
    ReportError(CANIF_SID_TRANSMIT, CANIF_E_INVALID_TXPDUID);
    return E_NOT_OK;
  }
  const CanIf_TxPduInfo& pdu = CanIf_TxPduConfig_0[CanTxPduId];
  // Only the transport protocol hands its frames down without data: they
  // are fetched from it when they are sent.
  if (PduInfoPtr == nullptr || (PduInfoPtr->SduDataPtr == nullptr && pdu.TxUser != CANTP)) {
    ReportError(CANIF_SID_TRANSMIT, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }

  SchM_Enter_CanIf_ControllerState();
  const CanIf_ControllerStateType state = CanIf_ControllerState_0[pdu.ControllerRefId];
  SchM_Exit_CanIf_ControllerState();
  if (state.DeviceMode == CANIF_CS_STARTED &&
      (state.ChannelMode == CANIF_GET_OFFLINE_ACTIVE ||
       state.ChannelMode == CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE)) {
    ConfirmToUser(pdu);
    return E_OK;
  }
  if (state.DeviceMode != CANIF_CS_STARTED ||
      (state.ChannelMode != CANIF_GET_TX_ONLINE && state.ChannelMode != CANIF_GET_ONLINE)) {
    ReportError(CANIF_SID_TRANSMIT, CANIF_E_STOPPED);
    return E_NOT_OK;
  }

  const bool fetch = PduInfoPtr->SduDataPtr == nullptr;
  const PduLengthType length = PduInfoPtr->SduLength;
  const PduLengthType meta = pdu.MetaDataLength_u32;
  bool lengthOk;
  if (!fetch && length < meta) {
    lengthOk = false;  // the identifier would be read from outside the SDU
  } else if (pdu.CanTxPduIdType != CANIF_STATIC_CANID && meta > 0u) {
    lengthOk = length <= MaxData(pdu.CanIdType) + meta;
  } else if (pdu.CanTxPduIdType != CANIF_STATIC_CANID) {
    const bool fd = (CanIf_Dynamic_CanTxPdu_CanId_0[pdu.CanTxPduIdType] & CAN_ID_FD_FLAG) != 0u;
    lengthOk = length <= (fd ? CANIF_MAX_DATA_FD : CANIF_MAX_DATA_CLASSIC);
  } else {
    lengthOk = length <= MaxData(pdu.CanIdType) + meta;
  }
  if (!lengthOk) {
    ReportError(CANIF_SID_TRANSMIT, CANIF_E_DATA_LENGTH_MISMATCH);
    return E_NOT_OK;
  }

  if (IsBuffered(pdu)) {
    SchM_Enter_CanIf_TxMuxing();
    const bool busy = CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] == TRUE;
    if (!busy) {
      SchM_Enter_CanIf_TxBufAccessNoNest();
      const bool allocated = CanIf_TxBufferAllocated_0[CanTxPduId] == TRUE;
      SchM_Exit_CanIf_TxBufAccessNoNest();
      if (allocated) {
        // A frame left over in the slot: the request only withdraws it.
        CanIf_TxBufferAllocated_0[CanTxPduId] = FALSE;
        CanIf_TxBufferFetch_0[CanTxPduId] = FALSE;
        SchM_Exit_CanIf_TxMuxing();
        return E_NOT_OK;
      }
      CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] = TRUE;
      SchM_Exit_CanIf_TxMuxing();
    } else {
      if (!fetch && length > pdu.Dlc + meta) {
        SchM_Exit_CanIf_TxMuxing();
        ReportError(CANIF_SID_TRANSMIT, CANIF_E_DATA_LENGTH_MISMATCH);
        return E_NOT_OK;
      }
      Store(pdu, PduInfoPtr);
      SchM_Exit_CanIf_TxMuxing();
      return E_OK;
    }
  }

  Frame frame{};
  frame.sdu = PduInfoPtr->SduDataPtr;
  frame.length = length;
  frame.fetch = fetch;
  const bool sent = Write(pdu, frame);
  Settle(pdu, sent);
  return sent ? E_OK : E_NOT_OK;
}

void CanIf_TxConfirmation(PduIdType CanTxPduId) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(CANIF_SID_TX_CONFIRMATION, CANIF_E_UNINIT);
    return;
  }
  if (CanTxPduId >= CANIF_CFG_NUM_TX_PDUS) {
    ReportError(CANIF_SID_TX_CONFIRMATION, CANIF_E_INVALID_TXPDUID);
    return;
  }
  const CanIf_TxPduInfo& pdu = CanIf_TxPduConfig_0[CanTxPduId];
  SchM_Enter_CanIf_TxRxNotifNoNest();
  if (CanIf_ControllerState_0[pdu.ControllerRefId].DeviceMode == CANIF_CS_STARTED) {
    CanIf_TxConf_State[pdu.ControllerRefId] = CANIF_TX_RX_NOTIFICATION;
  }
  SchM_Exit_CanIf_TxRxNotifNoNest();

  const CanIf_TxPduInfo* next = nullptr;
  Frame frame{};
  if (IsBuffered(pdu)) {
    SchM_Enter_CanIf_TxMuxing();
    CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] = FALSE;
    for (PduIdType i = pdu.StartIdx; i <= pdu.EndIdx; ++i) {
      if (CanIf_TxBufferAllocated_0[i] == TRUE) {
        next = &CanIf_TxPduConfig_0[i];
        break;
      }
    }
    if (next != nullptr) {
      CanIf_HTHBusyStatusFlag_a_b_0[pdu.HTHStatusFlagIdx] = TRUE;
      SchM_Enter_CanIf_TxBufAccessNoNest();
      const uint8* slot = &CanIf_TxBuffer_0[next->TxBufferOffset];
      frame.length = slot[0];
      std::memcpy(frame.data, &slot[1], SlotSize(*next) - 1u);
      frame.sdu = frame.data;
      frame.fetch = CanIf_TxBufferFetch_0[next->CanTxPduId] == TRUE;
      SchM_Exit_CanIf_TxBufAccessNoNest();
    }
    SchM_Exit_CanIf_TxMuxing();
  }
  if (next != nullptr) {
    Settle(*next, Write(*next, frame));
  }
  ConfirmToUser(pdu);
}

void CanIf_WriteTxBuffer(PduIdType CanTxPduId, const PduInfoType* PduInfoPtr) {
  if (CanTxPduId >= CANIF_CFG_NUM_TX_PDUS || PduInfoPtr == nullptr) {
    return;
  }
  const CanIf_TxPduInfo& pdu = CanIf_TxPduConfig_0[CanTxPduId];
  if (!IsBuffered(pdu) || (PduInfoPtr->SduDataPtr != nullptr &&
                           PduInfoPtr->SduLength > static_cast<PduLengthType>(SlotSize(pdu) - 1u))) {
    return;
  }
  Store(pdu, PduInfoPtr);
}

void CanIf_ClearBuffer(uint8 Controller, uint8 BufferType) {
  if (BufferType == CANIF_TRANSMIT) {
    ClearSlots(Controller, true);
  }
}

void CanIf_ClearTxChannelBuffer(uint8 Controller) {
  // The stored frames are dropped and their PDUs freed; a frame already
  // handed to the driver keeps its group busy until it is confirmed.
  ClearSlots(Controller, false);
}

Std_ReturnType CanIf_ReturnTxPduId(PduIdType CanIfTxTargetPduId, PduIdType* CanIfTxPduIdPtr) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(CANIF_SID_RETURN_TX_PDU_ID, CANIF_E_UNINIT);
    return E_NOT_OK;
  }
  if (CanIfTxPduIdPtr == nullptr) {
    ReportError(CANIF_SID_RETURN_TX_PDU_ID, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  for (const CanIf_TxPduInfo& pdu : CanIf_TxPduConfig_0) {
    if (pdu.TargetTxPduId == CanIfTxTargetPduId && pdu.TxUser == USER) {
      *CanIfTxPduIdPtr = pdu.CanTxPduId;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

void CanIf_ResetDynamicTxId(PduIdType CanTxPduId) { (void)CanTxPduId; }

}  // extern "C"
