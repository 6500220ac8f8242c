// Diagnostics over IP on TCP. This build keeps the two TCP records that count
// the active TCP connections (the entity status reports them); routing
// activation, alive check and diagnostic messages are not in it, so the
// socket adaptor's TP callbacks refuse every stream and the router's
// transmit requests are refused.
#include "DoIP_Prv.h"

extern "C" {
DoIP_Type_TCPConnection DoIP_TCPConnection[DOIP_NUM_TCP_RECORDS];
}

namespace doip {
namespace {

constexpr uint16 kFree = 0xFFFFu;

// The common checks of the TP callbacks: initialised, then the PDU id.
bool TpChecksPass(uint8 sid, PduIdType id) {
  if (DoIP_Initialized == FALSE) {
    ReportError(sid, DOIP_E_UNINIT);
    return false;
  }
  if (id < Cfg().udpConnSize || id >= Cfg().connSize) {
    ReportError(sid, DOIP_E_INVALID_PDU_SDU_ID);
    return false;
  }
  return true;
}

}  // namespace

void TcpInit() {
  for (DoIP_Type_TCPConnection& t : DoIP_TCPConnection) t.connIdx = kFree;
}

void TcpOpen(uint16 idx) {
  for (DoIP_Type_TCPConnection& t : DoIP_TCPConnection) {
    if (t.connIdx == kFree || !IsConnectionActive(t.connIdx) || t.connIdx == idx) {
      t.connIdx = idx;
      ++DoIP_NumOfActiveTCPConnections;
      return;
    }
  }
  ReportError(DOIP_TCPCONNECTION_SID, DOIP_E_NO_RESOURCE);
}

void TcpClose(uint16 idx) {
  for (DoIP_Type_TCPConnection& t : DoIP_TCPConnection) {
    if (t.connIdx == idx) t.connIdx = kFree;
  }
  if (DoIP_NumOfActiveTCPConnections == 0u) {
    ReportError(DOIP_TCPCONNECTION_SID, DOIP_E_INVALID_INDEX);
  } else {
    --DoIP_NumOfActiveTCPConnections;
  }
}

}  // namespace doip

using namespace doip;

extern "C" {

Std_ReturnType DoIP_TpTransmit(PduIdType DoIPPduRTxId, const PduInfoType* DoIPPduRTxInfoPtr) {
  (void)DoIPPduRTxId;
  (void)DoIPPduRTxInfoPtr;
  if (DoIP_Initialized == FALSE) ReportError(DOIP_TPTRANSMIT_SID, DOIP_E_UNINIT);
  return E_NOT_OK;
}

BufReq_ReturnType DoIP_SoAdTpStartOfReception(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                              PduLengthType TpSduLength, PduLengthType* BufferSizePtr) {
  (void)PduInfoPtr;
  (void)TpSduLength;
  (void)BufferSizePtr;
  (void)TpChecksPass(DOIP_SOADTPSTARTOFRECEPTION_SID, RxPduId);
  return BUFREQ_E_NOT_OK;
}

BufReq_ReturnType DoIP_SoAdTpCopyRxData(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                        PduLengthType* BufferSizePtr) {
  (void)PduInfoPtr;
  (void)BufferSizePtr;
  (void)TpChecksPass(DOIP_SOADTPCOPYRXDATA_SID, RxPduId);
  return BUFREQ_E_NOT_OK;
}

BufReq_ReturnType DoIP_SoAdTpCopyTxData(PduIdType TxPduId, const PduInfoType* PduInfoPtr, RetryInfoType* Retry,
                                        PduLengthType* AvailableDataPtr) {
  (void)PduInfoPtr;
  (void)Retry;
  (void)AvailableDataPtr;
  (void)TpChecksPass(DOIP_SOADTPCOPYTXDATA_SID, TxPduId);
  return BUFREQ_E_NOT_OK;
}

void DoIP_SoAdTpRxIndication(PduIdType RxPduId, Std_ReturnType Result) {
  (void)Result;
  (void)TpChecksPass(DOIP_SOADTPRXINDICATION_SID, RxPduId);
}

void DoIP_SoAdTpTxConfirmation(PduIdType TxPduId, Std_ReturnType Result) {
  (void)Result;
  (void)TpChecksPass(DOIP_SOADTPTXCONFIRMATION_SID, TxPduId);
}

}  // extern "C"
