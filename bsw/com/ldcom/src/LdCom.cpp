// The large-data communication: every service checks its arguments in a
// fixed order, looks its PDU up in the constant table and makes exactly one
// call, downwards to the router or upwards to the PDU's own callback. It
// never touches PDU data and keeps no state besides the initialisation.
#include "Det.h"
#include "LdCom.h"
#include "PduR.h"

namespace {

// Joins the PDU router to per-PDU callbacks, with one flag and one table pointer as its whole
// state. Transmit PDUs of both kinds share one id range and one table, whose apiType_b tells which
// callback row belongs to them, while interface and transport receptions each have a table and id
// range of their own. A call passes the initialisation check, then the id check, then the pointer
// check, and the first failure reports one error and ends it. LdCom_Init must come first, since
// the id checks read the table through the pointer it sets.
LdCom_InitStatusType LdCom_InitStatus_b = FALSE;
const LdCom_GlobalCfgType* LdCom_GlobalCfgPtr_pgcs = nullptr;

// Result of a refused call that has a Std_ReturnType answer: 2 before the
// initialisation, E_NOT_OK otherwise.
constexpr Std_ReturnType kNotInitialised = 2u;

// The single way to the error tracer; its answer is dropped, so reporting never changes what a
// service returns.
void Report(uint8 service, uint8 error) {
  (void)Det_ReportError(LDCOM_MODULE_ID, LDCOM_INSTANCE_ID, service, error);
}

// The first check of every service. Ids are compared in their full width.
bool Initialised(uint8 service) {
  // Must come before any use of the table pointer, which is null until LdCom_Init has run.
  if (LdCom_InitStatus_b != TRUE) {
    Report(service, LDCOM_E_UNINIT);
    return false;
  }
  return true;
}

// The transmit row of an id of the given kind, or null (error 4 reported).
const LdCom_TxIpduTableType* TxRow(uint8 service, PduIdType id, LdCom_ApiType kind) {
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  // The range test has to stand first, as it keeps the kind from being read beyond the table. An
  // id in range but of the other kind gets the same error.
  if ((id >= cfg.noTxPdus_t) || (cfg.txIpduTable_p[id].apiType_b != kind)) {
    Report(service, LDCOM_E_INVALID_PDU_SDU_ID);
    return nullptr;
  }
  return &cfg.txIpduTable_p[id];
}

// Serves the receive tables, which hold a single kind each, so no kind is compared. Narrowing the
// id to the uint8 of the count would turn 256 into 0 and select a wrong row.
bool InRange(uint8 service, PduIdType id, LdCom_PduIdType count) {
  if (id >= count) {
    Report(service, LDCOM_E_INVALID_PDU_SDU_ID);
    return false;
  }
  return true;
}

// Takes the finished condition rather than a pointer, so services with two required pointers still
// report a single error.
bool Given(uint8 service, bool given) {
  if (!given) Report(service, LDCOM_E_PARAM_POINTER);
  return given;
}

// The cast is valid only for a row with apiType_b LDCOM_IF. Callers get their row from TxRow with
// that kind; otherwise a function pointer of another signature would be called.
const LdCom_TxIfFnPtrTableType& IfCallbacks(const LdCom_TxIpduTableType& row) {
  return *static_cast<const LdCom_TxIfFnPtrTableType*>(row.FnPtrTable_p);
}

// The counterpart for LDCOM_TP rows, under the same condition.
const LdCom_TxTpFnPtrTableType& TpCallbacks(const LdCom_TxIpduTableType& row) {
  return *static_cast<const LdCom_TxTpFnPtrTableType*>(row.FnPtrTable_p);
}

}  // namespace

extern "C" {

void LdCom_Init(const LdCom_ConfigType* config) {
  (void)config;
  // The pointer is set before the flag, so a set flag implies a usable table.
  LdCom_GlobalCfgPtr_pgcs = &LdCom_GlobalCfgData_cs;
  LdCom_InitStatus_b = TRUE;
}

// Clearing the flag is enough to make all services refuse; the table pointer stays and is set
// again by the next LdCom_Init.
void LdCom_DeInit(void) { LdCom_InitStatus_b = FALSE; }

// Accepts both kinds, so it checks the range itself instead of using TxRow, and reports a bad id
// with its own code, LDCOM_E_INVALID_TX_ID. The router's result goes back to the caller unchanged.
Std_ReturnType LdCom_Transmit(PduIdType Id, const PduInfoType* PduInfoPtr) {
  if (!Initialised(LDCOM_SID_TRANSMIT)) return kNotInitialised;
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  if (Id >= cfg.noTxPdus_t) {
    Report(LDCOM_SID_TRANSMIT, LDCOM_E_INVALID_TX_ID);
    return E_NOT_OK;
  }
  if (!Given(LDCOM_SID_TRANSMIT, PduInfoPtr != nullptr)) return E_NOT_OK;
  // Both kinds go the same way: the router's row decides the lower module.
  return PduR_LdComTransmit(cfg.txIpduTable_p[Id].pduRPduId_t, PduInfoPtr);
}

void LdCom_TxConfirmation(PduIdType TxPduId) {
  if (!Initialised(LDCOM_SID_TXCONFIRMATION)) return;
  const LdCom_TxIpduTableType* row = TxRow(LDCOM_SID_TXCONFIRMATION, TxPduId, LDCOM_IF);
  // A table without interface PDUs ends the call silently; a null row has already been reported by
  // TxRow.
  if ((row == nullptr) || (LdCom_GlobalCfgPtr_pgcs->noTxIfPdus_t == 0u)) return;
  if (IfCallbacks(*row).LdCom_TxConfirmation != nullptr) IfCallbacks(*row).LdCom_TxConfirmation();
}

// Lets the upper layer fill the PDU at the moment of sending. The callback's result is returned as
// it is.
Std_ReturnType LdCom_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  if (!Initialised(LDCOM_SID_TRIGGERTRANSMIT)) return kNotInitialised;
  const LdCom_TxIpduTableType* row = TxRow(LDCOM_SID_TRIGGERTRANSMIT, TxPduId, LDCOM_IF);
  // Evaluation stops at the first failure, so a bad id together with a null pointer reports only
  // the id.
  if ((row == nullptr) || !Given(LDCOM_SID_TRIGGERTRANSMIT, PduInfoPtr != nullptr) ||
      (LdCom_GlobalCfgPtr_pgcs->noTxIfPdus_t == 0u)) {
    return E_NOT_OK;
  }
  const auto trigger = IfCallbacks(*row).LdCom_TriggerTransmit;
  // A missing callback gives E_NOT_OK without a development error, as there is no data to send.
  return (trigger != nullptr) ? trigger(PduInfoPtr) : E_NOT_OK;
}

// RxPduId counts within the interface receptions only; the same number in a transport service
// means another PDU.
void LdCom_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!Initialised(LDCOM_SID_RXINDICATION)) return;
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  if (!InRange(LDCOM_SID_RXINDICATION, RxPduId, cfg.noRxIfPdus_t) ||
      !Given(LDCOM_SID_RXINDICATION, PduInfoPtr != nullptr)) {
    return;
  }
  const auto indication = cfg.rxIfIpduTable_p[RxPduId].LdCom_RxIndication;
  if (indication != nullptr) indication(PduInfoPtr);
}

// Passes the transport protocol's request for the next piece of data to the PDU's callback. Before
// the initialisation it answers BUFREQ_E_NOT_OK, not the 2 of the Std_ReturnType services.
BufReq_ReturnType LdCom_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType* retry,
                                   PduLengthType* availableDataPtr) {
  if (!Initialised(LDCOM_SID_COPYTXDATA)) return BUFREQ_E_NOT_OK;
  const LdCom_TxIpduTableType* row = TxRow(LDCOM_SID_COPYTXDATA, id, LDCOM_TP);
  // A null retry is let through and not reported, so the callback has to cope with it.
  if ((row == nullptr) || !Given(LDCOM_SID_COPYTXDATA, (info != nullptr) && (availableDataPtr != nullptr)) ||
      (LdCom_GlobalCfgPtr_pgcs->noTxTpPdus_t == 0u)) {
    return BUFREQ_E_NOT_OK;
  }
  const auto copy = TpCallbacks(*row).LdCom_CopyTxData;
  return (copy != nullptr) ? copy(info, retry, availableDataPtr) : BUFREQ_E_NOT_OK;
}

// Ends a transport transmission; result is handed on without being examined, so failures reach the
// callback too.
void LdCom_TpTxConfirmation(PduIdType id, Std_ReturnType result) {
  if (!Initialised(LDCOM_SID_TPTXCONFIRMATION)) return;
  const LdCom_TxIpduTableType* row = TxRow(LDCOM_SID_TPTXCONFIRMATION, id, LDCOM_TP);
  if ((row == nullptr) || (LdCom_GlobalCfgPtr_pgcs->noTxTpPdus_t == 0u)) return;
  if (TpCallbacks(*row).LdCom_TpTxConfirmation != nullptr) TpCallbacks(*row).LdCom_TpTxConfirmation(result);
}

// Opens a transport reception. The callback alone decides on TpSduLength and writes the buffer
// size; without a callback the reception is refused.
BufReq_ReturnType LdCom_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                         PduLengthType* bufferSizePtr) {
  if (!Initialised(LDCOM_SID_STARTOFRECEPTION)) return BUFREQ_E_NOT_OK;
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  if (!InRange(LDCOM_SID_STARTOFRECEPTION, id, cfg.noRxTpPdus_t) ||
      !Given(LDCOM_SID_STARTOFRECEPTION, (info != nullptr) && (bufferSizePtr != nullptr))) {
    return BUFREQ_E_NOT_OK;
  }
  const auto start = cfg.rxTpIpduTable_p[id].LdCom_StartOfReception;
  return (start != nullptr) ? start(info, TpSduLength, bufferSizePtr) : BUFREQ_E_NOT_OK;
}

// Each piece is handed on by itself. No check is made that LdCom_StartOfReception came before, so
// that order is up to the caller and the callback.
BufReq_ReturnType LdCom_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr) {
  if (!Initialised(LDCOM_SID_COPYRXDATA)) return BUFREQ_E_NOT_OK;
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  if (!InRange(LDCOM_SID_COPYRXDATA, id, cfg.noRxTpPdus_t) ||
      !Given(LDCOM_SID_COPYRXDATA, (info != nullptr) && (bufferSizePtr != nullptr))) {
    return BUFREQ_E_NOT_OK;
  }
  const auto copy = cfg.rxTpIpduTable_p[id].LdCom_CopyRxData;
  return (copy != nullptr) ? copy(info, bufferSizePtr) : BUFREQ_E_NOT_OK;
}

// Closes a transport reception with its result, good or bad; a missing callback is passed over
// silently.
void LdCom_TpRxIndication(PduIdType id, Std_ReturnType result) {
  if (!Initialised(LDCOM_SID_TPRXINDICATION)) return;
  const LdCom_GlobalCfgType& cfg = *LdCom_GlobalCfgPtr_pgcs;
  if (!InRange(LDCOM_SID_TPRXINDICATION, id, cfg.noRxTpPdus_t)) return;
  const auto indication = cfg.rxTpIpduTable_p[id].LdCom_TpRxIndication;
  if (indication != nullptr) indication(result);
}

}  // extern "C"
