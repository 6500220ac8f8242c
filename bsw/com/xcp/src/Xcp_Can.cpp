// XCP on CAN: one packet per frame through the CAN interface, no header and
// no padding.
#include "CanIf.h"
#include "Xcp_Prv.h"

namespace {
// Every entry point that touches the configuration asks this first, because the records are
// readable only once the status has been set to 1.
bool Initialised() { return Xcp_GlobalNoInit.InitStatus_u8 == 1u; }
}  // namespace

// The checks run from the state to the pointers to the contents, so the length is read only
// through a pointer already tested. A rejected frame is reported and dropped.
extern "C" void Xcp_CanIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!Initialised()) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_NOT_INITIALIZED);
  } else if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_NULL_POINTER);
  } else if (RxPduId != 0u) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_INVALID_PDUID);
  } else if (PduInfoPtr->SduLength == 0u) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_ZERO_LENGTH);
  } else {
    // Only id 0 gets this far, so the table is read at its first entry.
    Xcp_Receive(PduInfoPtr, Xcp_CanCfgConst.RxPduId2TlId_u8[RxPduId]);
  }
}

// Returns the CAN interface's own result for a packet that passes the checks; a packet that fails
// one is reported and gives E_NOT_OK.
extern "C" Std_ReturnType Xcp_CanTransmit(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId,
                                          Xcp_PduIdType XcpTxPduId) {
  (void)XcpTransportLayerId;
  uint8 err = 0u;
  const Xcp_CanTlCfgConst_t& cfg = Xcp_CanCfgConst.CanTlCfg[0];
  if (!Initialised()) {
    err = XCP_E_NOT_INITIALIZED;
  } else if (XcpPacketPtr == nullptr || XcpPacketPtr->SduDataPtr == nullptr) {
    err = XCP_E_NULL_POINTER;
  } else if (XcpPacketPtr->SduLength == 0u) {
    err = XCP_E_ZERO_LENGTH;
  } else if ((XcpPacketPtr->SduDataPtr[0] <= 0xFBu && XcpPacketPtr->SduLength > cfg.Max_Dto_u16) ||
             (XcpPacketPtr->SduDataPtr[0] >= 0xFCu && XcpPacketPtr->SduLength > cfg.Max_Cto_u8)) {
    err = XCP_E_TOO_LONG;
  } else {
    // 0xFF stands for "no id chosen" and takes the configured one.
    const uint8 id = XcpTxPduId == 0xFFu ? cfg.TxPduCfgOffset_u8 : XcpTxPduId;
    if (id != 0u) {
      err = XCP_E_INVALID_PDUID;
    } else {
      return CanIf_Transmit(Xcp_CanCfgConst.CanTxPduCfg[id].CanIfTxPduId, XcpPacketPtr);
    }
  }
  Xcp_DetReport(XCP_SID_TRANSMIT, err);
  return E_NOT_OK;
}

extern "C" void Xcp_CanIfTxConfirmation(PduIdType TxPduId) {
  if (!Initialised()) {
    Xcp_DetReport(XCP_SID_TL_CONFIRMATION, XCP_E_NOT_INITIALIZED);
  } else if (TxPduId != 0u) {
    Xcp_DetReport(XCP_SID_TL_CONFIRMATION, XCP_E_INVALID_PDUID);
  } else {
    Xcp_TxConfirmation(Xcp_CanCfgConst.TxPduId2TlId_u8[TxPduId]);
  }
}

// The 0xFF returned for a foreign transport layer is the same value Xcp_CanTransmit replaces with
// the configured id.
extern "C" Xcp_PduIdType Xcp_CanGetTxPduId(uint8 XcpPacketId, uint16 XcpEventChannelNumber,
                                           uint8 XcpTransportLayerId) {
  (void)XcpPacketId;
  (void)XcpEventChannelNumber;
  if (XcpTransportLayerId != 0u) {
    Xcp_DetReport(XCP_SID_TRANSMIT, XCP_E_INVALID_TLID);
    return 0xFFu;
  }
  return Xcp_CanCfgConst.CanTlCfg[0].TxPduCfgOffset_u8;
}

extern "C" void Xcp_CanInit(uint8, uint8) {}
extern "C" void Xcp_CanConnect(uint8) {}
extern "C" Std_ReturnType Xcp_CanDisconnect(uint8) { return E_OK; }
extern "C" void Xcp_CanTransportLayerCmd(const PduInfoType*, PduInfoType*, uint8) {}
