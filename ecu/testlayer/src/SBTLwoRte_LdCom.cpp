// Test case 19: large-data communication over the interface PDU 17 (a CAN
// frame each way) and the transport PDU 18 (segmented on CAN), with the
// callbacks the large-data module calls for them. The callbacks record what
// happened; the test's commands send, and read back and check what came in.
//
// Every callback checks its pointers before it touches them (error id 1
// for a missing one) and every copy stays inside its buffer: an interface
// reception keeps at most 8 bytes, a transport reception at most the length
// announced at its start, and the tool's lengths are cut to the test data.
#include "ComM.h"
#include "LdCom.h"
#include "SBTLwoRte.h"
#include "TestLayer.h"
#include "kvoCObt_Cfg.h"

namespace {

constexpr uint8 kBufferSize = 15u;
constexpr uint8 kIfSize = 8u;
constexpr uint8 kTpSize = 50u;
constexpr PduLengthType kTxSegmentMax = 32u;  // most bytes one copy-transmit request may ask for
constexpr PduIdType kIfTxPdu = 17u;
constexpr PduIdType kTpTxPdu = 18u;

// Error ids of the callbacks.
constexpr uint8 kErrNone = 0u;
constexpr uint8 kErrArgument = 1u;
constexpr uint8 kErrSegment = 2u;

uint8 SBTLwoRte_LdCom_GetBuffer[kBufferSize];
uint8 SBTLwoRte_LdCom_Action;
uint8 SBTLwoRte_LdCom_TestEngineResp_au8[kBufferSize];  // never cleared
uint8 ZURU_Test_IF_Data[kIfSize];
uint16 SBTLwoRte_LdCom_IF_DataLen;
uint8 ZURU_LdCom_IF_Rx_Data[kIfSize];
uint16 SBTLwoRte_LdCom_IF_Rx_Len;
uint8 ZURU_Test_TP_Data[kTpSize];
uint8 ZURU_Test_TP_Rx_Data[kTpSize];
uint16 SBTLwoRte_LdCom_TP_DataLen;
uint16 SBTLwoRte_LdCom_TP_Rx_Len;
PduInfoType ZURU_PduInfoPtr;
PduInfoType ZURU_TP_Tx_PduInfoPtr;  // the transmit data not handed out yet
uint8 SBTLwoRte_LdCom_IF_TxConfstate;
uint8 SBTLwoRte_LdCom_IF_RcvdState;
uint8 SBTLwoRte_LdCom_TP_TxConfstate;
uint8 SBTLwoRte_LdCom_TP_RcvdState;
uint8 SBTLwoRte_LdCom_Tx_ErrorId;
uint8 SBTLwoRte_LdCom_Rx_ErrorId;
uint8 SBTLwoRte_LdCom_ReadBufferIndex;

// A PDU whose data pointer may be used for its length.
bool Usable(const PduInfoType* info) {
  return (info != nullptr) && ((info->SduLength == 0u) || (info->SduDataPtr != nullptr));
}

uint8 Min(uint8 a, uint8 b) { return (a < b) ? a : b; }

}  // namespace

extern "C" {

uint8 ZURU_memcmp(void* ZURU_Source1_PV, void* ZURU_Source2_PV, unsigned int ZURU_Length) {
  const auto* a = static_cast<const uint8*>(ZURU_Source1_PV);
  const auto* b = static_cast<const uint8*>(ZURU_Source2_PV);
  for (unsigned int i = 0u; i < ZURU_Length; ++i) {
    if (a[i] != b[i]) return 1u;
  }
  return 0u;
}

uint8 SBTLwoRte_LdCom_IF_ValRxData(void) {
  SBTLwoRte_LdCom_TestEngineResp_au8[1] = (SBTLwoRte_LdCom_IF_Rx_Len == SBTLwoRte_LdCom_IF_DataLen) ? 1u : 0u;
  return ZURU_memcmp(ZURU_LdCom_IF_Rx_Data, ZURU_Test_IF_Data, SBTLwoRte_LdCom_IF_DataLen);
}

uint8 SBTLwoRte_LdCom_TP_ValRxData(void) {
  SBTLwoRte_LdCom_TestEngineResp_au8[1] = (SBTLwoRte_LdCom_TP_Rx_Len == SBTLwoRte_LdCom_TP_DataLen) ? 1u : 0u;
  return ZURU_memcmp(ZURU_Test_TP_Rx_Data, ZURU_Test_TP_Data, SBTLwoRte_LdCom_TP_DataLen);
}

// ---- Callbacks of the large-data module ------------------------------------------

void Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(const PduInfoType* SBTLwoRte_Rx_PduInfoPtr) {
  if (!Usable(SBTLwoRte_Rx_PduInfoPtr)) {
    SBTLwoRte_LdCom_Rx_ErrorId = kErrArgument;
    return;
  }
  SBTLwoRte_LdCom_IF_RcvdState = 1u;
  SBTLwoRte_LdCom_IF_Rx_Len = SBTLwoRte_Rx_PduInfoPtr->SduLength;  // a longer PDU fails the length check
  const PduLengthType n = (SBTLwoRte_LdCom_IF_Rx_Len < kIfSize) ? SBTLwoRte_LdCom_IF_Rx_Len : kIfSize;
  kvo_SBTLwoRte_MemCopy(ZURU_LdCom_IF_Rx_Data, SBTLwoRte_Rx_PduInfoPtr->SduDataPtr, n);
}

void Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx(void) { SBTLwoRte_LdCom_IF_TxConfstate = 1u; }

void Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx(Std_ReturnType) { SBTLwoRte_LdCom_TP_TxConfstate = 1u; }

BufReq_ReturnType Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx(PduInfoType* info, RetryInfoType* retry,
                                                               PduLengthType* availableDataPtr) {
  SBTLwoRte_LdCom_Tx_ErrorId = kErrNone;
  if (!Usable(info) || (availableDataPtr == nullptr)) {
    SBTLwoRte_LdCom_Tx_ErrorId = kErrArgument;
    return BUFREQ_E_NOT_OK;
  }
  // A retry is not served (the data handed out is gone); a missing record
  // is no retry.
  if ((retry != nullptr) && (retry->TpDataState != TP_DATACONF)) SBTLwoRte_LdCom_Tx_ErrorId = kErrArgument;
  const PduLengthType n = info->SduLength;
  if (n > kTxSegmentMax) {
    SBTLwoRte_LdCom_Tx_ErrorId = kErrSegment;
    return BUFREQ_E_NOT_OK;
  }
  if (n == 0u) {
    *availableDataPtr = kTxSegmentMax;
    return BUFREQ_OK;
  }
  if (n > ZURU_TP_Tx_PduInfoPtr.SduLength) return BUFREQ_E_BUSY;
  kvo_SBTLwoRte_MemCopy(info->SduDataPtr, ZURU_TP_Tx_PduInfoPtr.SduDataPtr, n);
  ZURU_TP_Tx_PduInfoPtr.SduDataPtr += n;
  ZURU_TP_Tx_PduInfoPtr.SduLength = static_cast<PduLengthType>(ZURU_TP_Tx_PduInfoPtr.SduLength - n);
  *availableDataPtr = ZURU_TP_Tx_PduInfoPtr.SduLength;
  return BUFREQ_OK;
}

BufReq_ReturnType Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType TpSduLength,
                                                                     PduLengthType* bufferSizePtr) {
  if ((info == nullptr) || (bufferSizePtr == nullptr)) {
    SBTLwoRte_LdCom_Rx_ErrorId = kErrArgument;
    return BUFREQ_E_NOT_OK;
  }
  if (TpSduLength > kTpSize) return BUFREQ_E_OVFL;
  *bufferSizePtr = TpSduLength;
  SBTLwoRte_LdCom_TP_Rx_Len = TpSduLength;
  kvo_SBTLwoRte_ClearBuffer(ZURU_Test_TP_Rx_Data, kTpSize);
  return BUFREQ_OK;
}

BufReq_ReturnType Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType* bufferSizePtr) {
  if (!Usable(info) || (bufferSizePtr == nullptr)) {
    SBTLwoRte_LdCom_Rx_ErrorId = kErrArgument;
    return BUFREQ_E_NOT_OK;
  }
  const PduLengthType n = info->SduLength;
  // Nothing is written past the length announced at the start of reception.
  if (static_cast<uint32>(SBTLwoRte_LdCom_ReadBufferIndex) + n > SBTLwoRte_LdCom_TP_Rx_Len) return BUFREQ_E_OVFL;
  kvo_SBTLwoRte_MemCopy(&ZURU_Test_TP_Rx_Data[SBTLwoRte_LdCom_ReadBufferIndex], info->SduDataPtr, n);
  SBTLwoRte_LdCom_ReadBufferIndex = static_cast<uint8>(SBTLwoRte_LdCom_ReadBufferIndex + n);
  *bufferSizePtr = static_cast<PduLengthType>(SBTLwoRte_LdCom_TP_Rx_Len - n);
  return BUFREQ_OK;
}

void Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(Std_ReturnType) {
  SBTLwoRte_LdCom_TP_RcvdState = 1u;
  SBTLwoRte_LdCom_ReadBufferIndex = 0u;
}

// ---- The test case -------------------------------------------------------------------

void SBTLwoRte_LdCom_ActionFunction(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, kBufferSize, SBTLwoRte_LdCom_GetBuffer);
  SBTLwoRte_LdCom_Action = SBTLwoRte_LdCom_GetBuffer[0];
  switch (SBTLwoRte_LdCom_Action) {
    case 4u:
    case 6u: {
      const uint8 n = Min(SBTLwoRte_LdCom_GetBuffer[1], kIfSize);
      SBTLwoRte_LdCom_IF_DataLen = n;
      kvo_SBTLwoRte_MemCopy(ZURU_Test_IF_Data, &SBTLwoRte_LdCom_GetBuffer[2], n);
      break;
    }
    case 7u:
    case 9u: {
      const uint8 n = Min(SBTLwoRte_LdCom_GetBuffer[1], kTpSize);
      SBTLwoRte_LdCom_TP_DataLen = n;
      for (uint8 i = 0u; i < n; ++i) ZURU_Test_TP_Data[i] = i;
      break;
    }
    default:
      break;
  }
}

// Runs the LdCom test's current action and puts its answer into the slot's
// buffer: the ComM mode query and requests, the interface and transport
// transmissions, and the checks of their confirmations and received data.
// Passed when the action's call succeeded or its check held.
kvoC_Obt_TestResult SBTLwoRte_LdCom_Evaluation(uint8 slot) {
  uint8* const resp = SBTLwoRte_LdCom_TestEngineResp_au8;
  Std_ReturnType value = E_NOT_OK;
  switch (SBTLwoRte_LdCom_Action) {
    case 0u: {
      ComM_ModeType mode = COMM_NO_COMMUNICATION;
      value = ComM_GetCurrentComMode(0u, &mode);
      resp[0] = mode;
      break;
    }
    case 1u:
      value = ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION);
      break;
    case 2u:
      value = ComM_RequestComMode(0u, COMM_NO_COMMUNICATION);
      break;
    case 3u:
      ComM_CommunicationAllowed(0u, TRUE);
      value = E_OK;
      break;
    case 4u:
      ZURU_PduInfoPtr.SduDataPtr = ZURU_Test_IF_Data;
      ZURU_PduInfoPtr.SduLength = kIfSize;
      value = LdCom_Transmit(kIfTxPdu, &ZURU_PduInfoPtr);
      break;
    case 5u:
      resp[0] = SBTLwoRte_LdCom_IF_TxConfstate;
      SBTLwoRte_LdCom_IF_TxConfstate = 0u;
      value = E_OK;
      break;
    case 6u:
      resp[0] = SBTLwoRte_LdCom_IF_RcvdState;
      resp[2] = SBTLwoRte_LdCom_IF_ValRxData();
      SBTLwoRte_LdCom_IF_RcvdState = 0u;
      value = ((resp[0] == 1u) && (resp[1] == 1u) && (resp[2] == 0u)) ? E_OK : E_NOT_OK;
      break;
    case 7u:
      // The record is set first: the transport may ask for the data at once.
      ZURU_TP_Tx_PduInfoPtr.SduDataPtr = ZURU_Test_TP_Data;
      ZURU_TP_Tx_PduInfoPtr.SduLength = SBTLwoRte_LdCom_TP_DataLen;
      ZURU_PduInfoPtr.SduDataPtr = ZURU_Test_TP_Data;
      ZURU_PduInfoPtr.SduLength = SBTLwoRte_LdCom_TP_DataLen;
      value = LdCom_Transmit(kTpTxPdu, &ZURU_PduInfoPtr);
      resp[0] = SBTLwoRte_LdCom_Tx_ErrorId;
      break;
    case 8u:
      resp[0] = SBTLwoRte_LdCom_TP_TxConfstate;
      SBTLwoRte_LdCom_TP_TxConfstate = 0u;
      value = E_OK;
      break;
    case 9u:
      resp[0] = SBTLwoRte_LdCom_TP_RcvdState;
      resp[2] = SBTLwoRte_LdCom_TP_ValRxData();
      resp[3] = SBTLwoRte_LdCom_Rx_ErrorId;
      SBTLwoRte_LdCom_TP_RcvdState = 0u;
      value = ((resp[0] == 1u) && (resp[1] == 1u) && (resp[2] == 0u) && (resp[3] == kErrNone)) ? E_OK : E_NOT_OK;
      break;
    default:
      break;
  }
  kvoCObt_SetVariableParameter(slot, kBufferSize, resp);
  return (value == E_OK) ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

}  // extern "C"
