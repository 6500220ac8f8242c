// The test upper layer of the LIN transport protocol: one transmit source
// that the test application hands over, one receive area and one slot for
// the result of the last reception or transmission.
#include "CDDtoLinTP.h"

#include <cstring>

// The part of the message still to be sent: pointer and length move together with each copy.
typedef struct {
  uint16 CddToLinTp_TxTpLength;
  const uint8* CddToLinTp_DataPtr;
} CddtoLinTp_TxDataInfo_st;

// The unused part of the receive area: SduDataPtr is the next free byte and SduLength the room
// left, not the amount received.
typedef struct {
  PduInfoType Cdd_CddToLinTpRxPduBuffer_st;
  boolean Cdd_CddTpLinTpCopyRxData_b;
} Cdd_CddToLinTpRxPdu_st;

extern "C" {

uint8 Cdd_CddToLinTpRxArea_au8[CDDTOLINTP_RX_AREA_SIZE];

// Empty until the application hands over data, so a copy request before that is refused.
CddtoLinTp_TxDataInfo_st CddtoLinTp_TxDataInfo = {0u, nullptr};
// Every start of reception records the room of the receive area.
Cdd_CddToLinTpRxPdu_st Cdd_CddToLinTpRxPdu_tst = {{Cdd_CddToLinTpRxArea_au8, 0u}, TRUE};
// Shared by receptions and transmissions: a later event overwrites one not yet fetched.
uint16 id_Appl = 0u;
uint8 result_Appl = 0u;

// Accepts a message only if its whole length, 1 to 4095 bytes, fits the area, and reports that
// length as the buffer size.
BufReq_ReturnType CDDtoLinTP_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                              PduLengthType* bufferSizePtr) {
  (void)id;
  if (info == nullptr || TpSduLength == 0u || TpSduLength > CDDTOLINTP_RX_AREA_SIZE) return BUFREQ_E_NOT_OK;
  if (bufferSizePtr != nullptr) {
    *bufferSizePtr = TpSduLength;
    if (Cdd_CddToLinTpRxPdu_tst.Cdd_CddTpLinTpCopyRxData_b == TRUE) {
      // Rewinds to the start of the area, so a new message overwrites the previous one.
      Cdd_CddToLinTpRxPdu_tst.Cdd_CddToLinTpRxPduBuffer_st.SduDataPtr = Cdd_CddToLinTpRxArea_au8;
      // The room is the announced length, not the size of the area, so later copies cannot exceed
      // what was announced.
      Cdd_CddToLinTpRxPdu_tst.Cdd_CddToLinTpRxPduBuffer_st.SduLength = TpSduLength;
    }
  }
  return BUFREQ_OK;
}

// Appends one segment. After a start with 20 bytes, a segment of 8 leaves room for 12 and the next
// one lands at offset 8. Zero length is refused here, unlike in CDDtoLinTP_CopyTxData.
BufReq_ReturnType CDDtoLinTP_CopyRxData(PduIdType id, PduInfoType* ptr, PduLengthType* bufferSizePtr) {
  (void)id;
  PduInfoType& area = Cdd_CddToLinTpRxPdu_tst.Cdd_CddToLinTpRxPduBuffer_st;
  if (ptr == nullptr || bufferSizePtr == nullptr || ptr->SduLength == 0u) return BUFREQ_E_NOT_OK;
  // Never beyond the room the start of reception recorded.
  if (ptr->SduDataPtr == nullptr || area.SduDataPtr == nullptr || ptr->SduLength > area.SduLength) {
    return BUFREQ_E_NOT_OK;
  }
  std::memcpy(area.SduDataPtr, ptr->SduDataPtr, ptr->SduLength);
  area.SduDataPtr += ptr->SduLength;
  area.SduLength = static_cast<PduLengthType>(area.SduLength - ptr->SduLength);
  *bufferSizePtr = area.SduLength;
  return BUFREQ_OK;
}

void CDDtoLinTP_RxIndication(PduIdType id, NotifResultType result) {
  id_Appl = static_cast<uint16>(id);
  result_Appl = result;
}

// Hands out the next piece of the application's data. With 20 bytes waiting, a request for 8
// leaves 12.
BufReq_ReturnType CDDtoLinTP_CopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry,
                                        PduLengthType* availableDataPtr) {
  (void)id;
  CddtoLinTp_TxDataInfo_st& tx = CddtoLinTp_TxDataInfo;
  if (ptr == nullptr) return BUFREQ_E_NOT_OK;
  // Answered before the pointer checks below, so a query needs no destination buffer.
  if (ptr->SduLength == 0u) {
    // A query of what is left.
    if (availableDataPtr != nullptr) *availableDataPtr = tx.CddToLinTp_TxTpLength;
    return BUFREQ_OK;
  }
  // No retry window is kept: a request to send data again is refused.
  if (retry != nullptr && retry->TpDataState == TP_DATARETRY) return BUFREQ_E_NOT_OK;
  // All refusals come before the copy, so a request that is too long consumes nothing and a
  // shorter one can follow.
  if (ptr->SduLength > tx.CddToLinTp_TxTpLength || ptr->SduDataPtr == nullptr || tx.CddToLinTp_DataPtr == nullptr) {
    return BUFREQ_E_NOT_OK;
  }
  std::memcpy(ptr->SduDataPtr, tx.CddToLinTp_DataPtr, ptr->SduLength);
  tx.CddToLinTp_DataPtr += ptr->SduLength;
  tx.CddToLinTp_TxTpLength = static_cast<uint16>(tx.CddToLinTp_TxTpLength - ptr->SduLength);
  if (availableDataPtr != nullptr) *availableDataPtr = tx.CddToLinTp_TxTpLength;
  return BUFREQ_OK;
}

void CDDtoLinTP_TxConfirmation(PduIdType id, NotifResultType result) {
  id_Appl = static_cast<uint16>(id);
  result_Appl = result;
}

Std_ReturnType CDDtoLinTP_TriggerTransmit(void) { return E_OK; }

// Stores the pointer, not the bytes: the application must keep its buffer valid and unchanged
// until everything has been copied. A new call replaces whatever was still unsent.
void CDDtoLinTP_TxDataByte_Info_Appl(PduInfoType Data_Tx_Info) {
  CddtoLinTp_TxDataInfo.CddToLinTp_DataPtr = Data_Tx_Info.SduDataPtr;
  CddtoLinTp_TxDataInfo.CddToLinTp_TxTpLength = static_cast<uint16>(Data_Tx_Info.SduLength);
}

// Reads and clears the slot, even when both pointers are null, so an event can be fetched once.
// Only the low byte of the id is returned: 0x0123 arrives as 0x23.
static void Notify(uint8* id, uint8* result) {
  if (id != nullptr) *id = static_cast<uint8>(id_Appl & 0xFFu);
  if (result != nullptr) *result = result_Appl;
  id_Appl = 0u;
  result_Appl = 0u;
}

// Both functions empty the same slot, so either one can take the other's event.
void CDDtoLinTP_RxIndication_Notify_Appl(uint8* id, uint8* result) { Notify(id, result); }
void CDDtoLinTP_TxConfirmation_Notify_Appl(uint8* id, uint8* result) { Notify(id, result); }

void CDDtoLinTP_RxDataByte_Info_Appl(int* Appl_Rx_Ptr) { (void)Appl_Rx_Ptr; }

}  // extern "C"
