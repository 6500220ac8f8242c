// The PDU router: initialisation and the routing of every service by the
// calling module's row table and the function tables the rows index.
#include "PduR_Prv.h"

using pdur::ReportError;

extern "C" {
// Leaves PDUR_UNINIT once, in PduR_iInit, and nothing here sets it back. The services compare only
// with PDUR_UNINIT, so they do not tell PDUR_REDUCED from PDUR_ONLINE.
PduR_StateType PduR_State = PDUR_UNINIT;
const PduR_PBConfigType* PduR_Base = nullptr;
}

namespace {

constexpr uint8 kSidInit = 0u;
constexpr uint8 kSidGetConfigurationId = 2u;

// Check and error report in one. Some public services call it only for the report and discard the
// result, because they have already seen that the state is PDUR_UNINIT.
bool Initialised(uint8 serviceId) {
  if (PduR_State == PDUR_UNINIT) {
    ReportError(serviceId, PDUR_E_INIT_FAILED);
    return false;
  }
  return true;
}

// ---- Upper layers -------------------------------------------------------------

const PduR_RT_UpToLo* UpRow(const PduR_RT_UpToLo* rows, PduIdType count, PduIdType id) {
  // Maps a handle to its row, or to null when the table is absent or the handle too large. With
  // count 4, handle 3 gives the last row and handle 4 gives null.
  return (rows != nullptr && id < count) ? &rows[id] : nullptr;
}

// Common path of the upper-layer transmit services. It checks state, then pointer, then handle,
// and reports only the first failure. The row then supplies both the function to call and the
// handle that the lower module knows. The caller picks the table and sid; tp adds one report for a
// rejected transport request.
Std_ReturnType UpTransmit(const PduR_RT_UpToLo* rows, PduIdType count, PduIdType id, const PduInfoType* ptr,
                          uint8 sid, bool tp) {
  // Must come first: the table lookup below dereferences PduR_Base, which is null before
  // initialisation.
  if (!Initialised(sid)) {
    return E_NOT_OK;
  }
  if (ptr == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return E_NOT_OK;
  }
  // The row is tested before its index is read, and the index before the table is read. The
  // short-circuit evaluation keeps that order, so a bad handle ends as a null function pointer.
  const PduR_RT_UpToLo* row = UpRow(rows, count, id);
  const auto transmit = row != nullptr && row->loTransmitID < PDUR_CFG_NUM_LO_TRANSMIT
                            ? PduR_Base->PduR_RPTablesPtr->loTxTablePtr[row->loTransmitID].PduR_loTransmitFunc
                            : nullptr;
  // One test covers three causes: an unknown handle, a function index beyond the table, and an
  // empty table entry. All are reported as an invalid PDU ID.
  if (transmit == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return E_NOT_OK;
  }
  // From here on the upper layer's handle is no longer used; the lower module gets loId from the
  // row.
  const Std_ReturnType result = transmit(row->loId, ptr);
  // Interface PDUs return a rejection to the caller without a report. For transport PDUs it is
  // also reported, and the result itself is passed on unchanged in both cases.
  if (tp && result != E_OK) {
    ReportError(sid, PDUR_E_TP_TX_REQ_REJECTED);
  }
  return result;
}

// Same lookup as UpTransmit, but through loCancelTransmitID, which has its own table and limit.
// The two indices of a row are independent, so a PDU can be transmittable while its cancel entry
// is PduR_invId_UpCancelTransmit, which refuses without a report.
Std_ReturnType UpCancel(const PduR_RT_UpToLo* rows, PduIdType count, PduIdType id, uint8 sid) {
  if (!Initialised(sid)) {
    return E_NOT_OK;
  }
  const PduR_RT_UpToLo* row = UpRow(rows, count, id);
  const auto cancel =
      row != nullptr && row->loCancelTransmitID < PDUR_CFG_NUM_LO_CANCEL
          ? PduR_Base->PduR_RPTablesPtr->loCnclTxTablePtr[row->loCancelTransmitID].PduR_loCancelTransmitFunc
          : nullptr;
  if (cancel == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return E_NOT_OK;
  }
  return cancel(row->loId);
}

// These three accessors dereference PduR_Base and do not check the index, so they may be evaluated
// only after initialisation and with one of the configured module constants.
const PduR_UpConfig& UpIf(uint8 index) { return PduR_Base->UpIfConf[index]; }
const PduR_UpConfig& UpTp(uint8 index) { return PduR_Base->UpTpConf[index]; }
const PduR_CddConfig& Cdd(uint8 index) { return PduR_Base->cddConf[index]; }

// ---- Lower interface modules ----------------------------------------------------

void LoRxIndication(const PduR_RT_LoIfRxToUp* rows, PduIdType count, PduIdType id, const PduInfoType* ptr,
                    uint8 sid) {
  // Tested before the pointer and the handle, so a frame arriving before initialisation is dropped
  // with PDUR_E_INIT_FAILED whatever its other arguments are.
  if (!Initialised(sid)) {
    return;
  }
  if (ptr == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return;
  }
  // The handle belongs to the lower module's own numbering. Two modules may use the same number,
  // because each brings its own table.
  const PduR_RT_LoIfRxToUp* row = (rows != nullptr && id < count) ? &rows[id] : nullptr;
  const auto indication =
      row != nullptr && row->upRxIndicationID < PDUR_CFG_NUM_UP_IF_RX
          ? PduR_Base->PduR_RPTablesPtr->upIfRxIndTablePtr[row->upRxIndicationID].PduR_upIfRxIndicationFunc
          : nullptr;
  // Reception has no return value, so a PDU without a valid target is dropped and the error report
  // is the only trace.
  if (indication == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return;
  }
  // The target may be an upper layer or the router's gateway entry. In the gateway case upId is
  // the gateway number and the data goes straight out to another bus within this call.
  indication(row->upId, ptr);
}

// Takes the row's contents instead of the row, since the two kinds of interface keep them in
// different structures. Callers must have checked the state already, because this function reads
// the tables through PduR_Base.
void LoTxConfirmation(PduIdType upId, uint8 confirmationId, bool found, uint8 sid) {
  const auto confirmation =
      found && confirmationId < PDUR_CFG_NUM_UP_IF_TXCONF
          ? PduR_Base->PduR_RPTablesPtr->upIfTxConfTablePtr[confirmationId].PduR_upIfTxConfirmationFunc
          : nullptr;
  // Also reached with found false. The lookup then yields null without looking at confirmationId.
  if (confirmation == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return;
  }
  confirmation(upId);
}

// Confirmation for modules whose rows have no trigger index. It unpacks the row and leaves the
// function lookup and the error report to LoTxConfirmation.
void LoIfDTxConfirmation(const PduR_LoIfDConfig& cfg, PduIdType id, uint8 sid) {
  if (!Initialised(sid)) {
    return;
  }
  const bool found = cfg.LoIfTxToUp != nullptr && id < cfg.LoIfTxToUp_NrEntries;
  // The zeros only fill the arguments when there is no row. Zero is itself a valid index, so found
  // has to be passed along to keep entry 0 from being called.
  LoTxConfirmation(found ? cfg.LoIfTxToUp[id].upId : 0u, found ? cfg.LoIfTxToUp[id].upTxConfirmationID : 0u,
                   found, sid);
}

// Counterpart of LoIfDTxConfirmation for rows that also hold a trigger index. The bodies match,
// but the row types differ in layout, so one cannot read the other's table.
void LoIfTTTxConfirmation(const PduR_LoIfTTConfig& cfg, PduIdType id, uint8 sid) {
  if (!Initialised(sid)) {
    return;
  }
  const bool found = cfg.LoIfTxToUp != nullptr && id < cfg.LoIfTxToUp_NrEntries;
  LoTxConfirmation(found ? cfg.LoIfTxToUp[id].upId : 0u, found ? cfg.LoIfTxToUp[id].upTxConfirmationID : 0u,
                   found, sid);
}

// Lets an interface collect its data at the moment it sends. It uses the same row as the
// confirmation, so one handle identifies the PDU in both calls, and ptr is the buffer the upper
// layer or gateway FIFO fills.
Std_ReturnType LoTriggerTransmit(const PduR_LoIfTTConfig& cfg, PduIdType id, PduInfoType* ptr, uint8 sid) {
  if (!Initialised(sid)) {
    return E_OK;
  }
  if (ptr == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return E_OK;
  }
  const PduR_RT_LoTtIfTxToUp* row =
      (cfg.LoIfTxToUp != nullptr && id < cfg.LoIfTxToUp_NrEntries) ? &cfg.LoIfTxToUp[id] : nullptr;
  // upTriggerTxID and upTxConfirmationID sit in the same row but index different tables with
  // different limits, so they must not be exchanged.
  const auto trigger = row != nullptr && row->upTriggerTxID < PDUR_CFG_NUM_UP_IF_TRIGGER
                           ? PduR_Base->PduR_RPTablesPtr->upIfTrigTxTablePtr[row->upTriggerTxID].PduR_upIfTriggerTxFunc
                           : nullptr;
  if (trigger == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return E_OK;
  }
  // The callee's result goes back unchanged. This is how an entry such as
  // PduR_NF_TriggerTransmit_Func tells the interface E_NOT_OK.
  return trigger(row->upId, ptr);
}

const PduR_LoIfTTConfig& LoIfTT(uint8 index) { return PduR_Base->LoIfTTConf[index]; }

// ---- Lower transport protocols --------------------------------------------------

const PduR_RT_LoTpRxToUp* TpRxRow(uint8 lo, PduIdType id) {
  // lo selects the transport protocol and is not range-checked. The public services pass a fixed
  // PDUR_LOTP_ constant, and only the handle comes from outside.
  const PduR_LoTpConfig& cfg = PduR_Base->LoTpConf[lo];
  return (cfg.LoTpRxToUp != nullptr && id < cfg.LoTpRxToUp_NrEntries) ? &cfg.LoTpRxToUp[id] : nullptr;
}

// Transmit handles have their own table and count, so the same number can mean one PDU here and a
// different one in TpRxRow.
const PduR_RT_LoTpTxToUp* TpTxRow(uint8 lo, PduIdType id) {
  const PduR_LoTpConfig& cfg = PduR_Base->LoTpConf[lo];
  return (cfg.LoTpTxToUp != nullptr && id < cfg.LoTpTxToUp_NrEntries) ? &cfg.LoTpTxToUp[id] : nullptr;
}

// Needs an initialised router, as it dereferences PduR_Base. The transport functions call it after
// their state check.
const PduR_RPTablesType& Tables() { return *PduR_Base->PduR_RPTablesPtr; }

// Opens a segmented reception. The upper layer decides whether it accepts the announced length and
// reports its free space through bufferSizePtr. When the router itself refuses the call,
// *bufferSizePtr is left unwritten, so the caller must look at the result first.
BufReq_ReturnType TpStartOfReception(uint8 lo, uint8 sid, PduIdType id, PduInfoType* info,
                                     PduLengthType TpSduLength, PduLengthType* bufferSizePtr) {
  if (!Initialised(sid)) {
    return BUFREQ_E_NOT_OK;
  }
  if (info == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  const PduR_RT_LoTpRxToUp* row = TpRxRow(lo, id);
  // The start, copy and end of a reception come from three indices in one row, all checked against
  // PDUR_CFG_NUM_UP_TP_RX. They should lead to the same upper layer, because the router keeps no
  // record of the running reception.
  const auto f = row != nullptr && row->upStartOfReceptionID < PDUR_CFG_NUM_UP_TP_RX
                     ? Tables().upTpStartRxTablePtr[row->upStartOfReceptionID].PduR_upTpStartOfReceptionFunc
                     : nullptr;
  if (f == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return BUFREQ_E_NOT_OK;
  }
  return f(row->upId, info, TpSduLength, bufferSizePtr);
}

// Passes one received segment upwards. The router stores nothing between segments: each call looks
// up its row anew, and the upper layer alone tracks how far the reception has got.
BufReq_ReturnType TpCopyRxData(uint8 lo, uint8 sid, PduIdType id, PduInfoType* ptr,
                               PduLengthType* bufferSizePtr) {
  if (!Initialised(sid)) {
    return BUFREQ_E_NOT_OK;
  }
  if (ptr == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  const PduR_RT_LoTpRxToUp* row = TpRxRow(lo, id);
  const auto f = row != nullptr && row->upProvideRxBufID < PDUR_CFG_NUM_UP_TP_RX
                     ? Tables().upTpRxDataTablePtr[row->upProvideRxBufID].PduR_upTpCopyRxDataFunc
                     : nullptr;
  if (f == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return BUFREQ_E_NOT_OK;
  }
  return f(row->upId, ptr, bufferSizePtr);
}

// Ends a reception. std carries the outcome and is forwarded even when it signals a failure, so
// that the upper layer can release its buffer.
void TpRxIndication(uint8 lo, uint8 sid, PduIdType id, Std_ReturnType std) {
  if (!Initialised(sid)) {
    return;
  }
  const PduR_RT_LoTpRxToUp* row = TpRxRow(lo, id);
  const auto f = row != nullptr && row->upRxIndicationID < PDUR_CFG_NUM_UP_TP_RX
                     ? Tables().upTpRxIndTablePtr[row->upRxIndicationID].PduR_upTpRxIndicationFunc
                     : nullptr;
  if (f == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return;
  }
  f(row->upId, std);
}

// Here data flows from the upper layer into ptr, though the transport protocol makes the call.
// retry is passed on as it comes and is not examined by the router.
BufReq_ReturnType TpCopyTxData(uint8 lo, uint8 sid, PduIdType id, PduInfoType* ptr, RetryInfoType* retry,
                               PduLengthType* availableDataPtr) {
  if (!Initialised(sid)) {
    return BUFREQ_E_NOT_OK;
  }
  if (ptr == nullptr) {
    ReportError(sid, PDUR_E_NULL_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  const PduR_RT_LoTpTxToUp* row = TpTxRow(lo, id);
  // The transmit side has its own limit, PDUR_CFG_NUM_UP_TP_TX, shared by the copy and the
  // confirmation tables.
  const auto f = row != nullptr && row->upProvideTxBufID < PDUR_CFG_NUM_UP_TP_TX
                     ? Tables().upTpTxDataTablePtr[row->upProvideTxBufID].PduR_upTpCopyTxDataFunc
                     : nullptr;
  if (f == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return BUFREQ_E_NOT_OK;
  }
  return f(row->upId, ptr, retry, availableDataPtr);
}

// Ends a transmission that began in UpTransmit. The upper layer gets upId from this row, so the
// configuration must pair it with the handle that was used for the request.
void TpTxConfirmation(uint8 lo, uint8 sid, PduIdType id, Std_ReturnType std) {
  if (!Initialised(sid)) {
    return;
  }
  const PduR_RT_LoTpTxToUp* row = TpTxRow(lo, id);
  const auto f = row != nullptr && row->upTxConfirmationID < PDUR_CFG_NUM_UP_TP_TX
                     ? Tables().upTpTxConfTablePtr[row->upTxConfirmationID].PduR_upTpTxConfirmationFunc
                     : nullptr;
  if (f == nullptr) {
    ReportError(sid, PDUR_E_PDU_ID_INVALID);
    return;
  }
  f(row->upId, std);
}

// Puts the run-time state of the buffered gateways into its start condition. The configuration is
// const, but it points to writable objects, and these are what is set here.
void InitGateways() {
  // The same count bounds the gateway numbers in the FIFO functions, so a number they accept has
  // been initialised here.
  for (uint16 i = 0u; i < PduR_Base->totalNoOfGwIfRps; ++i) {
    const PduR_GT_If& gw = PduR_Base->gwIf[i];
    // isFifoType decides what the untyped buffer pointer refers to. A wrong flag would make the
    // cast read one structure as the other.
    if (gw.isFifoType == TRUE) {
      const auto* fifo = static_cast<const PduR_FIFO_fixed*>(gw.buffer);
      // Equal pointers alone do not mean empty, since a full ring has them equal as well. The used
      // count set below makes the difference.
      fifo->dyn->readPtr = fifo->begin;
      fifo->dyn->writePtr = fifo->begin;
      fifo->dyn->actLen = 0u;
      fifo->dyn->used = 0u;
      // With no confirmation pending, the first PDU stored is sent at once instead of waiting for
      // a confirmation that would not come.
      fifo->dyn->txConfPending = 0u;
    } else {
      const auto* buf = static_cast<const PduR_Buf_If_dynamic*>(gw.buffer);
      // The single buffer starts at its configured memory and length, so it describes valid
      // storage before a first PDU arrives.
      buf->gwBuf->SduDataPtr = buf->begin;
      buf->gwBuf->SduLength = buf->confLen;
    }
  }
}

}  // namespace

extern "C" {

// ---- Initialisation -------------------------------------------------------------

void PduR_iInit(const PduR_PBConfigType* ConfigPtr) {
  (void)ConfigPtr;
  // A repeated call is reported and changes nothing, so PDUs waiting in a gateway FIFO are not
  // lost.
  if (PduR_State != PDUR_UNINIT) {
    ReportError(kSidInit, PDUR_E_INIT_FAILED);
    return;
  }
  PduR_State = PDUR_REDUCED;
  // The router runs on the linked-in configuration whatever the argument is. Passing a null
  // pointer to PduR_Init is therefore possible.
  PduR_Base = &PduR_GlobalPBConfig;
  // Reads the gateway list through PduR_Base, so it has to follow the assignment. The state
  // becomes PDUR_ONLINE only after the FIFOs have valid pointers.
  InitGateways();
  PduR_State = PDUR_ONLINE;
}

// The public PduR_Init reaches PduR_iInit through this step, so the three entry points behave
// alike and the repeated-call check applies to each.
void PduR_dInit(const PduR_PBConfigType* ConfigPtr) { PduR_iInit(ConfigPtr); }
void PduR_Init(const PduR_PBConfigType* ConfigPtr) { PduR_dInit(ConfigPtr); }

// Returns 0 before initialisation along with the error report, so a result of 0 does not by itself
// prove that a configuration is active.
uint16 PduR_GetConfigurationId(void) {
  if (!Initialised(kSidGetConfigurationId)) {
    return 0u;
  }
  return PduR_Base->configId;
}

void PduR_EnableRouting(PduR_RoutingPathGroupIdType id) { (void)id; }
void PduR_DisableRouting(PduR_RoutingPathGroupIdType id) { (void)id; }

// ---- Upper layers: each public service forwards to its twin -------------------

#define PDUR_UP_TRANSMIT(Name, Rows, Count, Sid, Tp)                                 \
  Std_ReturnType PduR_d##Name##Transmit(PduIdType id, const PduInfoType* ptr) {      \
    if (PduR_State == PDUR_UNINIT) {                                                 \
      return UpTransmit(nullptr, 0u, id, ptr, Sid, Tp);                              \
    }                                                                                \
    return UpTransmit(Rows, Count, id, ptr, Sid, Tp);                                \
  }                                                                                  \
  Std_ReturnType PduR_##Name##Transmit(PduIdType id, const PduInfoType* ptr) {       \
    return PduR_d##Name##Transmit(id, ptr);                                          \
  }
// The macro pastes the row and count expressions into the branch for an initialised router. They
// read PduR_Base, so evaluating them earlier would dereference null; before initialisation
// UpTransmit gets an empty table and only reports. The number is the service ID for reports and
// repeats between modules, as Com and Dcm both use 11. The last argument is true for the transport
// users, whose rejected requests are reported.
PDUR_UP_TRANSMIT(Com, UpIf(PDUR_UPIF_COM).UpToLo, UpIf(PDUR_UPIF_COM).UpToLo_NrEntries, 11u, false)
PDUR_UP_TRANSMIT(IpduM, UpIf(PDUR_UPIF_IPDUM).UpToLo, UpIf(PDUR_UPIF_IPDUM).UpToLo_NrEntries, 21u, false)
PDUR_UP_TRANSMIT(J1939Rm, UpIf(PDUR_UPIF_J1939RM).UpToLo, UpIf(PDUR_UPIF_J1939RM).UpToLo_NrEntries, 31u, false)
PDUR_UP_TRANSMIT(LdCom, UpIf(PDUR_UPIF_LDCOM).UpToLo, UpIf(PDUR_UPIF_LDCOM).UpToLo_NrEntries, 41u, false)
PDUR_UP_TRANSMIT(kvo_SBTLwoRte_CanStack, Cdd(PDUR_CDD_CANSTACK).CddToLo,
                 Cdd(PDUR_CDD_CANSTACK).CddToLo_NrEntries, 96u, false)
PDUR_UP_TRANSMIT(Dcm, UpTp(PDUR_UPTP_DCM).UpToLo, UpTp(PDUR_UPTP_DCM).UpToLo_NrEntries, 11u, true)
PDUR_UP_TRANSMIT(Dlt, UpTp(PDUR_UPTP_DLT).UpToLo, UpTp(PDUR_UPTP_DLT).UpToLo_NrEntries, 21u, true)
PDUR_UP_TRANSMIT(J1939Dcm, UpTp(PDUR_UPTP_J1939DCM).UpToLo, UpTp(PDUR_UPTP_J1939DCM).UpToLo_NrEntries, 31u,
                 true)
PDUR_UP_TRANSMIT(CDDtoLinTP, Cdd(PDUR_CDD_LINTP).CddToLo, Cdd(PDUR_CDD_LINTP).CddToLo_NrEntries, 97u, true)
#undef PDUR_UP_TRANSMIT

#define PDUR_UP_CANCEL(Name, Cfg, Sid)                                                          \
  Std_ReturnType PduR_d##Name##CancelTransmit(PduIdType id) {                                  \
    if (PduR_State == PDUR_UNINIT) {                                                            \
      return UpCancel(nullptr, 0u, id, Sid);                                                    \
    }                                                                                           \
    return UpCancel(Cfg.UpToLo, Cfg.UpToLo_NrEntries, id, Sid);                                 \
  }                                                                                             \
  Std_ReturnType PduR_##Name##CancelTransmit(PduIdType id) { return PduR_d##Name##CancelTransmit(id); }
PDUR_UP_CANCEL(Dcm, UpTp(PDUR_UPTP_DCM), 12u)
PDUR_UP_CANCEL(J1939Rm, UpIf(PDUR_UPIF_J1939RM), 32u)
PDUR_UP_CANCEL(J1939Dcm, UpTp(PDUR_UPTP_J1939DCM), 32u)
#undef PDUR_UP_CANCEL

// ---- Lower interface modules ------------------------------------------------------

void PduR_dCanIfRxIndication(PduIdType id, const PduInfoType* ptr) {
  // The table can be taken from PduR_Base only after initialisation. With an empty table
  // LoRxIndication stops at its own state check and makes the report.
  if (PduR_State == PDUR_UNINIT) {
    LoRxIndication(nullptr, 0u, id, ptr, 11u);
    return;
  }
  // CAN interface rows are in LoIfDConf, whose transmit rows have no trigger index. That is why
  // this module has no trigger-transmit service and is not created by the macro below.
  const PduR_LoIfDConfig& cfg = PduR_Base->LoIfDConf[PDUR_LOIFD_CANIF];
  LoRxIndication(cfg.LoIfRxToUp, cfg.LoIfRxToUp_NrEntries, id, ptr, 11u);
}
void PduR_CanIfRxIndication(PduIdType id, const PduInfoType* ptr) { PduR_dCanIfRxIndication(id, ptr); }

void PduR_dCanIfTxConfirmation(PduIdType id) {
  // The helper takes the configuration by reference, and forming it needs PduR_Base. The early
  // return therefore comes first and only leaves the error report to Initialised.
  if (PduR_State == PDUR_UNINIT) {
    (void)Initialised(13u);
    return;
  }
  LoIfDTxConfirmation(PduR_Base->LoIfDConf[PDUR_LOIFD_CANIF], id, 13u);
}
void PduR_CanIfTxConfirmation(PduIdType id) { PduR_dCanIfTxConfirmation(id); }

// Creates the services of one interface that can fetch its data at send time. Reception and
// confirmation get a public function and its twin, but trigger transmit gets the twin alone: the
// public ones are written out below because IpduM needs a different body.
#define PDUR_LO_IF_TT(Name, Index, SidRx, SidConf, SidTrig)                            \
  void PduR_d##Name##RxIndication(PduIdType id, const PduInfoType* ptr) {              \
    if (PduR_State == PDUR_UNINIT) {                                                   \
      LoRxIndication(nullptr, 0u, id, ptr, SidRx);                                     \
      return;                                                                          \
    }                                                                                  \
    LoRxIndication(LoIfTT(Index).LoIfRxToUp, LoIfTT(Index).LoIfRxToUp_NrEntries, id, ptr, SidRx); \
  }                                                                                    \
  void PduR_##Name##RxIndication(PduIdType id, const PduInfoType* ptr) {               \
    PduR_d##Name##RxIndication(id, ptr);                                               \
  }                                                                                    \
  void PduR_d##Name##TxConfirmation(PduIdType id) {                                    \
    if (PduR_State == PDUR_UNINIT) {                                                   \
      (void)Initialised(SidConf);                                                      \
      return;                                                                          \
    }                                                                                  \
    LoIfTTTxConfirmation(LoIfTT(Index), id, SidConf);                                  \
  }                                                                                    \
  void PduR_##Name##TxConfirmation(PduIdType id) { PduR_d##Name##TxConfirmation(id); } \
  Std_ReturnType PduR_d##Name##TriggerTransmit(PduIdType id, PduInfoType* ptr) {       \
    if (PduR_State == PDUR_UNINIT) {                                                   \
      (void)Initialised(SidTrig);                                                      \
      return E_OK;                                                                     \
    }                                                                                  \
    return LoTriggerTransmit(LoIfTT(Index), id, ptr, SidTrig);                         \
  }
// Reception and trigger transmit share a service ID in each of these rows, for example 11 for
// CanNm, while the confirmation has its own, here 13.
PDUR_LO_IF_TT(CanNm, PDUR_LOIFTT_CANNM, 11u, 13u, 11u)
PDUR_LO_IF_TT(FrIf, PDUR_LOIFTT_FRIF, 21u, 23u, 21u)
PDUR_LO_IF_TT(FrNm, PDUR_LOIFTT_FRNM, 31u, 33u, 31u)
PDUR_LO_IF_TT(IpduM, PDUR_LOIFTT_IPDUM, 24u, 25u, 24u)
PDUR_LO_IF_TT(LinIf, PDUR_LOIFTT_LINIF, 41u, 43u, 41u)
PDUR_LO_IF_TT(SoAdIf, PDUR_LOIFTT_SOADIF, 51u, 53u, 51u)
#undef PDUR_LO_IF_TT

Std_ReturnType PduR_CanNmTriggerTransmit(PduIdType id, PduInfoType* ptr) { return PduR_dCanNmTriggerTransmit(id, ptr); }
// These forward to the checked twins. IpduM must not be added in the same form, as it has its own
// function below.
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType id, PduInfoType* ptr) { return PduR_dFrIfTriggerTransmit(id, ptr); }
Std_ReturnType PduR_FrNmTriggerTransmit(PduIdType id, PduInfoType* ptr) { return PduR_dFrNmTriggerTransmit(id, ptr); }
Std_ReturnType PduR_LinIfTriggerTransmit(PduIdType id, PduInfoType* ptr) { return PduR_dLinIfTriggerTransmit(id, ptr); }
Std_ReturnType PduR_SoAdIfTriggerTransmit(PduIdType id, PduInfoType* ptr) { return PduR_dSoAdIfTriggerTransmit(id, ptr); }

// The multiplexer fetches its static part from Com without the router's
// checks; a handle beyond the table is refused rather than read past it.
Std_ReturnType PduR_IpduMTriggerTransmit(PduIdType PdumTxPduId, PduInfoType* IpduM_BuffInitValues) {
  // Reads PduR_GlobalPBConfig directly instead of PduR_Base, so it does not depend on PduR_Init
  // having run and can serve initial values early.
  const PduR_LoIfTTConfig& cfg = PduR_GlobalPBConfig.LoIfTTConf[PDUR_LOIFTT_IPDUM];
  // The refusal goes only to the caller and produces no error report. With 5 entries, handle 4 is
  // served and handle 5 returns E_NOT_OK.
  if (PdumTxPduId >= cfg.LoIfTxToUp_NrEntries) {
    return E_NOT_OK;
  }
  const PduR_RT_LoTtIfTxToUp& row = cfg.LoIfTxToUp[PdumTxPduId];
  // The row's function index and the table entry are used as configured, so each row of this table
  // needs a valid upTriggerTxID and a non-null function.
  return PduR_GlobalPBConfig.PduR_RPTablesPtr->upIfTrigTxTablePtr[row.upTriggerTxID].PduR_upIfTriggerTxFunc(
      row.upId, IpduM_BuffInitValues);
}

// ---- Lower transport protocols -------------------------------------------------------

#define PDUR_LO_TP(Lo, Index, Base)                                                                     \
  BufReq_ReturnType PduR_d##Lo##StartOfReception(PduIdType id, PduInfoType* info, PduLengthType len,    \
                                                 PduLengthType* size) {                                 \
    if (PduR_State == PDUR_UNINIT) {                                                                    \
      (void)Initialised(Base + 2u);                                                                     \
      return BUFREQ_E_NOT_OK;                                                                           \
    }                                                                                                   \
    return TpStartOfReception(Index, Base + 2u, id, info, len, size);                                  \
  }                                                                                                     \
  BufReq_ReturnType PduR_##Lo##StartOfReception(PduIdType id, PduInfoType* info, PduLengthType len,     \
                                                PduLengthType* size) {                                  \
    return PduR_d##Lo##StartOfReception(id, info, len, size);                                          \
  }                                                                                                     \
  BufReq_ReturnType PduR_d##Lo##CopyRxData(PduIdType id, PduInfoType* ptr, PduLengthType* size) {       \
    if (PduR_State == PDUR_UNINIT) {                                                                    \
      (void)Initialised(Base);                                                                          \
      return BUFREQ_E_NOT_OK;                                                                           \
    }                                                                                                   \
    return TpCopyRxData(Index, Base, id, ptr, size);                                                    \
  }                                                                                                     \
  BufReq_ReturnType PduR_##Lo##CopyRxData(PduIdType id, PduInfoType* ptr, PduLengthType* size) {        \
    return PduR_d##Lo##CopyRxData(id, ptr, size);                                                       \
  }                                                                                                     \
  void PduR_d##Lo##RxIndication(PduIdType id, Std_ReturnType std) {                                     \
    if (PduR_State == PDUR_UNINIT) {                                                                    \
      (void)Initialised(Base + 1u);                                                                     \
      return;                                                                                           \
    }                                                                                                   \
    TpRxIndication(Index, Base + 1u, id, std);                                                          \
  }                                                                                                     \
  void PduR_##Lo##RxIndication(PduIdType id, Std_ReturnType std) { PduR_d##Lo##RxIndication(id, std); } \
  BufReq_ReturnType PduR_d##Lo##CopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry,        \
                                           PduLengthType* available) {                                  \
    if (PduR_State == PDUR_UNINIT) {                                                                    \
      (void)Initialised(Base + 3u);                                                                     \
      return BUFREQ_E_NOT_OK;                                                                           \
    }                                                                                                   \
    return TpCopyTxData(Index, Base + 3u, id, ptr, retry, available);                                   \
  }                                                                                                     \
  BufReq_ReturnType PduR_##Lo##CopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry,         \
                                          PduLengthType* available) {                                   \
    return PduR_d##Lo##CopyTxData(id, ptr, retry, available);                                           \
  }                                                                                                     \
  void PduR_d##Lo##TxConfirmation(PduIdType id, Std_ReturnType std) {                                   \
    if (PduR_State == PDUR_UNINIT) {                                                                    \
      (void)Initialised(Base + 4u);                                                                     \
      return;                                                                                           \
    }                                                                                                   \
    TpTxConfirmation(Index, Base + 4u, id, std);                                                        \
  }                                                                                                     \
  void PduR_##Lo##TxConfirmation(PduIdType id, Std_ReturnType std) { PduR_d##Lo##TxConfirmation(id, std); }
// The number is the base of five consecutive service IDs: copy receive data, receive indication,
// start of reception, copy transmit data and transmit confirmation. CanTp thus reports 11, 12, 13,
// 14 and 15. Bases lie ten apart, so the protocols do not overlap.
PDUR_LO_TP(CanTp, PDUR_LOTP_CANTP, 11u)
PDUR_LO_TP(DoIP, PDUR_LOTP_DOIP, 21u)
PDUR_LO_TP(FrTp, PDUR_LOTP_FRTP, 31u)
PDUR_LO_TP(J1939Tp, PDUR_LOTP_J1939TP, 41u)
PDUR_LO_TP(LinTp, PDUR_LOTP_LINTP, 51u)
#undef PDUR_LO_TP

}  // extern "C"
