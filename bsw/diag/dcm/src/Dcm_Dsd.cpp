// The dispatcher: finds the service row of a received request, checks
// session, security, mode rules and sub-function, calls the handler and turns
// its result into a positive, negative, pending or no response; then the
// confirmations once the response has gone.
#include "Dcm_Prv.h"

extern "C" {
// One context serves the request in work and the periodic messages alike, so sourceofRequest must
// tell them apart: 0 for a received request, 2 for a periodic message.
Dcm_MsgContextType Dcm_DsldMsgContext_st;
// Mailbox from the main function to Dcm_CoOpr_MainFunction. Its flags are set under the global
// lock and are taken and cleared together there.
Dcm_DsldCoOpScheduleType_tst Dcm_DsldProcessCoOpSchedule_st;
// Rows of the active table. It must change together with datActiveSrvtable_u8: the search takes
// the row count through that index but the rows through this pointer.
const Dcm_Dsld_ServiceType* Dcm_DsldSrvTable_pcst;
uint8 Dcm_SrvOpstatus_u8;
Std_ReturnType Dcm_retVal_u8;
}

namespace {
// Refusal code of a main-scheduler handler. It outlives a single call because a pending handler is
// called again in later cycles; Verify clears it before the first call.
Dcm_NegativeResponseCodeType s_dataNrc_u8 = 0u;

const Dcm_Dsld_sid_tableType& ActiveTable() {
  return Dcm_Dsld_Conf_cs.sid_table_pcs[Dcm_DsldGlobal_st.datActiveSrvtable_u8];
}
// The index is stored only once Verify has found a row. After an unknown service it still holds an
// earlier value, so cancel and confirmation test dataResponseByDsd_b before they use the row.
const Dcm_Dsld_ServiceType& ActiveRow() { return Dcm_DsldSrvTable_pcst[Dcm_DsldGlobal_st.idxService_u8]; }

// Ties a call to the request in work. A preempting request changes dataActiveRxPduId_u8 as soon as
// it is received, so a late result for the old one no longer matches and is ignored.
bool Acceptable(const Dcm_MsgContextType* ctx) {
  return ctx != nullptr &&
         (ctx->msgAddInfo.sourceofRequest == 0u || Dcm_DsldGlobal_st.stDslState_en == DSL_ROETYPE1_RECIEVED) &&
         ctx->dcmRxPduId == Dcm_DsldGlobal_st.dataActiveRxPduId_u8;
}

// The handler of the row in work: called at once for a main-scheduler row,
// handed to the co-operative main function otherwise (and then assumed
// pending: the co-operative handler concludes its request itself).
void CallHandler() {
  const Dcm_Dsld_ServiceType& row = ActiveRow();
  if (row.mainscheduler_b) {
    Dcm_retVal_u8 = row.service_handler_fp(Dcm_SrvOpstatus_u8, &Dcm_DsldMsgContext_st, &s_dataNrc_u8);
  } else {
    // The co-operative side copies and clears this record under the same lock; without it, a flag
    // set between its copy and its clear would be lost.
    SchM_Enter_Dcm_Global_NoNest();
    Dcm_DsldProcessCoOpSchedule_st.adrServiceHandler_pfct = row.service_handler_fp;
    // OR-ed in, so that a cancel or init still waiting in the mailbox survives.
    Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 |= DCM_COOP_CALL;
    SchM_Exit_Dcm_Global_NoNest();
    Dcm_retVal_u8 = DCM_E_PENDING;
  }
}

void EvaluateResult() {
  switch (Dcm_retVal_u8) {
    case E_OK:
      Dcm_SrvOpstatus_u8 = DCM_INITIAL;
      Dcm_ProcessingDone(&Dcm_DsldMsgContext_st);
      break;
    // The state stays DSD_CALL_SERVICE, and Dcm_DsdStateMachine calls the handler again in the
    // next cycle.
    case DCM_E_PENDING:
      break;
    case DCM_E_FORCE_RCRRP:
      (void)Dcm_ForceRespPend();
      break;
    // Every other result is a refusal. A handler that named no code is answered with conditions
    // not correct, since 0 would be no valid refusal.
    default:
      Dcm_SrvOpstatus_u8 = DCM_INITIAL;
      Dcm_SetNegResponse(&Dcm_DsldMsgContext_st, s_dataNrc_u8 != 0u ? s_dataNrc_u8 : DCM_E_CONDITIONSNOTCORRECT);
      Dcm_ProcessingDone(&Dcm_DsldMsgContext_st);
      break;
  }
}

void RejectByDispatcher(Dcm_NegativeResponseCodeType nrc) {
  // Must be set first: it lets Dcm_ProcessingDone move on to DSD_SEND although no service was
  // called, and keeps the refusal away from the application's response modification.
  Dcm_DsldGlobal_st.dataResponseByDsd_b = TRUE;
  Dcm_SetNegResponse(&Dcm_DsldMsgContext_st, nrc);
  Dcm_ProcessingDone(&Dcm_DsldMsgContext_st);
}

// Returns 0 when the sub-function may run, otherwise the code to refuse with. The checks run in
// the order session, security, mode rule, and the first failure decides the code.
Dcm_NegativeResponseCodeType CheckSubFunction(const Dcm_Dsld_ServiceType& row, uint8 protocolId) {
  Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  Dcm_NegativeResponseCodeType nrc = 0u;
  if (ctx.reqDataLen == 0u) {
    // Without a sub-function byte the request is always refused; for a row without
    // servicelocator_b the application may choose the code, with the length error as fallback.
    if (!row.servicelocator_b) {
      DcmAppl_DcmGetNRCForMinLengthCheck(protocolId, row.sid_u8, &nrc);
    }
    return nrc != 0u ? nrc : DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
  }
  if (row.ptr_subservice_table_pcs == nullptr) {
    return 0u;
  }
  uint8 sf = ctx.reqData[0];
  if (row.sid_u8 == 0x86u) {
    // Bit 6 is left out of the look-up only: 0x45 is searched, and passed to the mode rule, as
    // 0x05, while the request buffer keeps 0x45 for the handler.
    sf = static_cast<uint8>(sf & 0xBFu);
  }
  for (uint8 i = 0u; i < row.num_sf_u8; ++i) {
    const Dcm_Dsld_SubServiceType& sub = row.ptr_subservice_table_pcs[i];
    if (sub.subservice_id_u8 != sf) {
      continue;
    }
    if ((sub.allowed_session_b32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
      return DCM_E_SUBFUNCTIONNOTSUPPORTEDINACTIVESESSION;
    }
    if ((sub.allowed_security_b32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
      return DCM_E_SECURITYACCESSDENIED;
    }
    // A rule configured for the sub-function replaces the general application callout; the two are
    // not combined.
    const Std_ReturnType r = sub.adrUserSubServiceModeRule_pfct != nullptr
                                 ? sub.adrUserSubServiceModeRule_pfct(&nrc, row.sid_u8, sf)
                                 : DcmAppl_UserSubServiceModeRuleService(&nrc, row.sid_u8, sf);
    if (r != E_OK) {
      return nrc != 0u ? nrc : DCM_E_CONDITIONSNOTCORRECT;
    }
    return 0u;
  }
  return DCM_E_SUBFUNCTIONNOTSUPPORTED;
}

// Dispatches the received request: prepares the message context, finds the
// service in the active table, checks session, security and mode rule, then
// the sub-function (taking the suppress-positive-response bit off it), and
// calls the service. A refusal becomes the dispatcher's negative response.
void Verify() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  const Dcm_Dsld_protocol_tableType& proto = Dcm_CurProtocol();
  // Needed before the first possible refusal, because Dcm_SetNegResponse writes through this
  // pointer.
  g.adrActiveTxBuffer_tpu8 = proto.tx_buffer_pa;
  ctx.resMaxDataLen = proto.tx_buffer_size_u32 - 1u;
  ctx.msgAddInfo.sourceofRequest = 0u;
  ctx.msgAddInfo.suppressPosResponse = FALSE;
  g.dataResponseByDsd_b = FALSE;
  const uint8* rx = proto.rx_buffer1_pa;
  g.dataSid_u8 = rx[0];
  // Back to positive for each request; a negative type left from the previous one would make
  // Dcm_SetNegResponse drop the new code as a second one.
  g.stResponseType_en = DCM_DSLD_POS_RESPONSE;
  ctx.resDataLen = 0u;
  Dcm_DsldTransmit_st.dataTxDataLength_u32 = 0u;
  // Has to match the active PDU before anything is rejected, or Acceptable would ignore the
  // refusal and no answer would go out.
  ctx.dcmRxPduId = g.dataActiveRxPduId_u8;
  ctx.idContext = g.dataSid_u8;
  ctx.msgAddInfo.reqType = g.dataActiveRxPduId_u8 > DCM_LAST_PHYSICAL_RX_PDU ? 1u : 0u;
  const Dcm_Dsld_sid_tableType& table = ActiveTable();
  uint8 idx = 0u;
  while (idx < table.num_services_u8 && Dcm_DsldSrvTable_pcst[idx].sid_u8 != g.dataSid_u8) {
    ++idx;
  }
  if (idx == table.num_services_u8) {
    RejectByDispatcher(DCM_E_SERVICENOTSUPPORTED);
    return;
  }
  g.idxService_u8 = idx;
  const Dcm_Dsld_ServiceType& row = Dcm_DsldSrvTable_pcst[idx];
  // The length without the service identifier; the test for 0 keeps the unsigned subtraction from
  // wrapping.
  ctx.reqDataLen = g.dataRequestLength_u16 > 0u ? g.dataRequestLength_u16 - 1u : 0u;
  ctx.reqData = proto.rx_buffer1_pa + 1;
  // Payload starts at offset 3 because a positive response puts its identifier at offset 2, while
  // a negative one fills offsets 0 to 2.
  ctx.resData = proto.tx_buffer_pa + 3;
  Dcm_NegativeResponseCodeType nrc = 0u;
  if ((row.allowed_session_b32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
    nrc = table.nrc_sessnot_supported_u8;
  } else if ((row.allowed_security_b32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
    nrc = DCM_E_SECURITYACCESSDENIED;
  } else {
    Dcm_NegativeResponseCodeType ruleNrc = 0u;
    const Std_ReturnType r = row.adrUserServiceModeRule_pfct != nullptr
                                 ? row.adrUserServiceModeRule_pfct(&ruleNrc, row.sid_u8)
                                 : DcmAppl_UserServiceModeRuleService(&ruleNrc, row.sid_u8);
    if (r != E_OK) {
      nrc = ruleNrc != 0u ? ruleNrc : DCM_E_CONDITIONSNOTCORRECT;
    }
  }
  if (nrc == 0u && row.subfunction_exist_b) {
    // Bit 7 asks for no positive response: 0x81 becomes sub-function 0x01 with suppression on. It
    // must be off before CheckSubFunction compares the byte with the table.
    if (ctx.reqDataLen > 0u && (ctx.reqData[0] & 0x80u) != 0u) {
      ctx.msgAddInfo.suppressPosResponse = TRUE;
      ctx.reqData[0] = static_cast<uint8>(ctx.reqData[0] & 0x7Fu);
    }
    nrc = CheckSubFunction(row, proto.protocolid_u8);
    if (nrc != 0u && g.dataSid_u8 == 0x27u && row.servicelocator_b) {
      Dcm_ResetAccessType();
    }
  }
  if (nrc != 0u) {
    RejectByDispatcher(nrc);
    return;
  }
  // Set before the call, since a handler may conclude, ask for response-pending or deliver a page
  // at once, and those functions act on this state.
  g.stDsdState_en = DSD_CALL_SERVICE;
  s_dataNrc_u8 = 0u;
  CallHandler();
  EvaluateResult();
}

}  // namespace

// Turns the index into one bit for the rows' masks: index 2 gives 0x4. The index must stay below
// 32.
uint32 Dcm_DsldGetActiveSessionMask_u32(void) { return 1u << Dcm_DsldGlobal_st.idxActiveSession_u8; }
uint32 Dcm_DsldGetActiveSecurityMask_u32(void) { return 1u << Dcm_DsldGlobal_st.idxActiveSecurity_u8; }

void Dcm_DsldCallServiceIni(uint8 table) {
  const Dcm_Dsld_sid_tableType& t = Dcm_Dsld_Conf_cs.sid_table_pcs[table];
  for (uint8 i = 0u; i < t.num_services_u8; ++i) {
    const Dcm_Dsld_ServiceType& row = t.ptr_service_table_pcs[i];
    if (row.Service_init_fp == nullptr) {
      continue;
    }
    // With an init posted, Dcm_CoOpr_MainFunction initialises these rows itself. Callers therefore
    // post the flag before calling here, or the rows would be initialised twice.
    if (!row.mainscheduler_b && (Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 & DCM_COOP_INIT) != 0u) {
      continue;
    }
    row.Service_init_fp();
  }
}

void Dcm_DsdCancelService(void) {
  const Dcm_DsdStatesType_ten dsd = Dcm_DsldGlobal_st.stDsdState_en;
  if (dsd != DSD_CALL_SERVICE && dsd != DSD_SEND) {
    return;
  }
  // An answer made by the dispatcher leaves no handler at work that could be cancelled.
  if (Dcm_DsldGlobal_st.dataResponseByDsd_b) {
    return;
  }
  const Dcm_Dsld_ServiceType& row = ActiveRow();
  if (row.mainscheduler_b) {
    Dcm_NegativeResponseCodeType nrc = 0u;
    (void)row.service_handler_fp(DCM_CANCEL, &Dcm_DsldMsgContext_st, &nrc);
  } else {
    SchM_Enter_Dcm_Global_NoNest();
    Dcm_DsldProcessCoOpSchedule_st.adrServiceHandler_pfct = row.service_handler_fp;
    Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 |= DCM_COOP_CANCEL;
    SchM_Exit_Dcm_Global_NoNest();
  }
}

// Only prepares the three-byte frame; nothing is sent until Dcm_ProcessingDone is called.
extern "C" void Dcm_SetNegResponse(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType nrc) {
  if (!Acceptable(ctx)) {
    return;
  }
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.stResponseType_en == DCM_DSLD_NEG_RESPONSE) {
    return;  // the first NRC of a request wins
  }
  g.adrActiveTxBuffer_tpu8[0] = 0x7Fu;
  g.adrActiveTxBuffer_tpu8[1] = g.dataSid_u8;
  g.adrActiveTxBuffer_tpu8[2] = nrc;
  g.stResponseType_en = DCM_DSLD_NEG_RESPONSE;
}

// Sets start address and length of the response and triggers its transmission. A length of 0 means
// no answer: the session layer then ends the request at once.
extern "C" void Dcm_ProcessingDone(const Dcm_MsgContextType* ctx) {
  if (!Acceptable(ctx)) {
    return;
  }
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_DsldTxType_tst& t = Dcm_DsldTransmit_st;
  if (g.stDsdState_en == DSD_CALL_SERVICE || g.dataResponseByDsd_b) {
    g.stDsdState_en = DSD_SEND;
  }
  uint8* tx = g.adrActiveTxBuffer_tpu8;
  if (g.stResponseType_en == DCM_DSLD_POS_RESPONSE && ctx->resDataLen > ctx->resMaxDataLen) {
    // A response that does not fit the buffer is refused, never sent cut.
    g.dataResponseByDsd_b = TRUE;
    Dcm_SetNegResponse(ctx, 0x14u);
  }
  if (g.stResponseType_en == DCM_DSLD_POS_RESPONSE) {
    uint32 n = 0u;
    if (!g.dataResponseByDsd_b) {
      // Cannot wrap, as a longer response was turned negative above. The callout receives the free
      // room in n and returns the bytes it appended: with 100 allowed and 90 used, a reported 15
      // is cut to 10.
      const uint32 free = ctx->resMaxDataLen - ctx->resDataLen;
      n = free;
      DcmAppl_DcmModifyResponse(g.dataSid_u8, 0u, ctx->resData + ctx->resDataLen, &n);
      if (n > free) {
        n = free;
      }
    }
    // Once a response-pending frame has been sent the tester waits for a final answer, so
    // suppression no longer applies.
    if (!ctx->msgAddInfo.suppressPosResponse || g.cntrWaitpendCounter_u8 > 0u) {
      tx[2] = static_cast<uint8>(g.dataSid_u8 + 0x40u);
      t.adrTxBuffer_tpu8 = tx + 2;
      t.dataTxDataLength_u32 = ctx->resDataLen + n + 1u;
    } else {
      t.dataTxDataLength_u32 = 0u;
    }
  } else {
    if (!g.dataResponseByDsd_b) {
      uint32 n = 0u;
      // The application may replace the code in place, which is why it is read back from the
      // buffer afterwards.
      DcmAppl_DcmModifyResponse(g.dataSid_u8, tx[2], tx + 2, &n);
    }
    const uint8 nrc = tx[2];
    // For a functionally addressed request these codes stay unanswered, unless a response-pending
    // has already gone out.
    const bool quiet = nrc == DCM_E_SERVICENOTSUPPORTED || nrc == DCM_E_SUBFUNCTIONNOTSUPPORTED ||
                       nrc == DCM_E_REQUESTOUTOFRANGE || nrc == DCM_E_SUBFUNCTIONNOTSUPPORTEDINACTIVESESSION ||
                       nrc == DCM_E_SERVICENOTSUPPORTEDINACTIVESESSION;
    t.adrTxBuffer_tpu8 = tx;
    if (g.dataActiveRxPduId_u8 <= DCM_LAST_PHYSICAL_RX_PDU || !quiet || g.cntrWaitpendCounter_u8 > 0u) {
      t.dataTxDataLength_u32 = 3u;
    } else {
      t.dataTxDataLength_u32 = 0u;
    }
  }
  const bool stopping = g.stDslPreemptionState_en == DSL_STOP_PROTOCOL ||
                        g.stDslPreemptionState_en == DSL_STOP_PROTOCOL_RECEIVING;
  if (!stopping && g.stDsdState_en == DSD_SEND) {
    Dcm_Dsld_triggerTransmit();
  }
}

void Dcm_DsdStateMachine(void) {
  switch (Dcm_DsldGlobal_st.stDsdState_en) {
    case DSD_VERIFY_DIAGNOSTIC_DATA:
      Verify();
      break;
    case DSD_CALL_SERVICE:
      Dcm_DsldPagedBufferTimeout();
      Dcm_DsldRoeRdpiTimeOut();
      // Either timeout above may have ended the work and set DSD_IDLE; the handler must not be
      // called then.
      if (Dcm_DsldGlobal_st.stDsdState_en == DSD_CALL_SERVICE) {
        CallHandler();
        EvaluateResult();
      }
      break;
    case DSD_SEND:
      Dcm_DsldRoeRdpiTimeOut();
      break;
    case DSD_TX_CONFIRMATION:
      Dcm_DsdTxConfirmation();
      break;
    default:
      break;
  }
}

void Dcm_DsldDataConfirmation(Std_ReturnType result) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  g.dataResult_u8 = result;
  // While a later page is being filled the state is DSD_CALL_SERVICE, so the paged flag is tested
  // as well.
  if (g.stDsdState_en == DSD_SEND || g.flgPagedBufferTxOn_b) {
    g.stDsdState_en = DSD_TX_CONFIRMATION;
  }
  if (Dcm_SesChgOnWarmResp_b) {
    Dcm_SesChgOnWarmResp_b = FALSE;
    const uint8 pos = Dcm_ctDiaSess_u8;
    DcmAppl_Switch_DcmDiagnosticSessionControl(Dcm_Dsp_Session[pos].SessionMode);
    Dcm_DsldSetsessionTiming(Dcm_Dsp_Session[pos].P2str_max_u32, Dcm_Dsp_Session[pos].P2_max_u32);
    (void)Dcm_SetSesCtrlType(Dcm_Dsp_Session[pos].session_level);
    if (result != E_OK) {
      // The answer did not reach the tester (over DoIP its connection ended
      // with the old start, and it finds the new one seconds later, once it
      // has waited its P2* in vain). The session waits for it instead of
      // ending by S3 before it can come back; its first request restarts S3.
      SchM_Enter_Dcm_DsldTimer_NoNest();
      g.dataTimeoutMonitor_u32 = DCM_JUMP_SESSION_HOLD_TICKS;
      SchM_Exit_Dcm_DsldTimer_NoNest();
    }
  }
  // Comes after the state change, because it reports the end of diagnostics only in
  // DSD_TX_CONFIRMATION.
  Dcm_DslDsd_ComMChannelUpdate();
}

void Dcm_DsdTxConfirmation(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  const bool ok = g.dataResult_u8 == E_OK;
  const bool pos = g.stResponseType_en == DCM_DSLD_POS_RESPONSE;
  const Dcm_ConfirmationStatusType status =
      pos ? (ok ? DCM_RES_POS_OK : DCM_RES_POS_NOT_OK) : (ok ? DCM_RES_NEG_OK : DCM_RES_NEG_NOT_OK);
  if (g.flgPagedBufferTxOn_b) {
    Dcm_DsldEndPaged();
    if (status == DCM_RES_POS_NOT_OK) {
      DcmAppl_DcmCancelPagedBufferProcessing(g.dataSid_u8);
    }
  }
  g.stDsdState_en = DSD_IDLE;
  if (ctx.msgAddInfo.sourceofRequest == 0u) {
    const uint16 tester = Dcm_ActiveConn().testaddr_u16;
    if (!g.dataResponseByDsd_b) {
      if (ActiveRow().servicelocator_b) {
        Dcm_DspConfirmation(g.dataSid_u8, ctx.dcmRxPduId, tester, status);
      } else {
        DcmAppl_DcmConfirmation(g.dataSid_u8, ctx.dcmRxPduId, tester, status);
      }
    } else if (Dcm_DsldGenRejectSent_b) {
      DcmAppl_DcmConfirmation_GeneralReject(g.dataSid_u8, ctx.dcmRxPduId, status);
    } else if (status <= DCM_RES_POS_NOT_OK) {
      DcmAppl_DcmConfirmation(g.dataSid_u8, ctx.dcmRxPduId, tester, status);
    }
  } else if (ctx.msgAddInfo.sourceofRequest == 2u) {
    DcmAppl_DcmConfirmationRDPI(0x2Au, ctx.dcmRxPduId, status);
  }
}

extern "C" Std_ReturnType Dcm_GetActiveServiceTable(uint8* table) {
  if (table == nullptr) {
    return E_NOT_OK;
  }
  *table = Dcm_DsldGlobal_st.datActiveSrvtable_u8;
  return E_OK;
}

// Ends the work in hand before switching. The cancel needs the old table, because the handler is
// found through its rows.
extern "C" Std_ReturnType Dcm_SetActiveServiceTable(uint8 table) {
  if (table >= DCM_NUM_SERVICE_TABLES) {
    Dcm_DetError(DCM_SID_SETACTIVESERVICETABLE, DCM_E_SERVICE_TABLE_OUTOFBOUNDS);
    return E_NOT_OK;
  }
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (!Dcm_IsDefaultSession()) {
    DcmAppl_Switch_DcmDiagnosticSessionControl(Dcm_Dsp_Session[0].SessionMode);
    (void)Dcm_SetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
  }
  if (g.stDsdState_en != DSD_IDLE) {
    // Dcm_CancelTransmit_u8 cancels the PDU noted as old, so the active one is copied there first.
    g.dataOldtxPduId_u8 = g.dataActiveTxPduId_u8;
    (void)Dcm_CancelTransmit_u8();
    Dcm_DsdCancelService();
    Dcm_SrvOpstatus_u8 = DCM_INITIAL;
  }
  Dcm_DsldEndPaged();
  Dcm_DsldTransmit_st.flgApplWaitPend_b = FALSE;
  Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
  g.stDsdState_en = DSD_IDLE;
  g.stDslState_en = DSL_READY_FOR_RECEPTION;
  g.datActiveSrvtable_u8 = table;
  Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[table].ptr_service_table_pcs;
  SchM_Enter_Dcm_Global_NoNest();
  Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 |= DCM_COOP_INIT;
  Dcm_DsldProcessCoOpSchedule_st.idxServiceTableIndex_u8 = table;
  SchM_Exit_Dcm_Global_NoNest();
  Dcm_DsldCallServiceIni(table);
  return E_OK;
}

void Dcm_ConfirmationRespPend(Dcm_ConfirmationStatusType status) { DcmAppl_ConfirmationRespPend(status); }

extern "C" void Dcm_CoOpr_MainFunction(void) {
  if (!Dcm_acceptRequests_b && !Dcm_isInitialised_b) {
    return;
  }
  SchM_Enter_Dcm_Global_NoNest();
  Dcm_DsldCoOpScheduleType_tst s = Dcm_DsldProcessCoOpSchedule_st;
  // Cleared in the same locked section as the copy; the handlers then run on the copy with
  // interrupts enabled.
  Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 = 0u;
  const Dcm_DsdStatesType_ten dsd = Dcm_DsldGlobal_st.stDsdState_en;
  SchM_Exit_Dcm_Global_NoNest();
  Dcm_NegativeResponseCodeType nrc = 0u;
  if ((s.flgPendingRequest_u8 & DCM_COOP_CANCEL) != 0u && s.adrServiceHandler_pfct != nullptr) {
    (void)s.adrServiceHandler_pfct(DCM_CANCEL, &Dcm_DsldMsgContext_st, &nrc);
  }
  if ((s.flgPendingRequest_u8 & DCM_COOP_INIT) != 0u && s.idxServiceTableIndex_u8 < DCM_NUM_SERVICE_TABLES) {
    const Dcm_Dsld_sid_tableType& t = Dcm_Dsld_Conf_cs.sid_table_pcs[s.idxServiceTableIndex_u8];
    for (uint8 i = 0u; i < t.num_services_u8; ++i) {
      const Dcm_Dsld_ServiceType& row = t.ptr_service_table_pcs[i];
      if (!row.mainscheduler_b && row.Service_init_fp != nullptr) {
        row.Service_init_fp();
      }
    }
  }
  // A call left over from a request that has already concluded is dropped by the state test.
  // Cancel and init come first, so a new call never precedes them.
  if ((s.flgPendingRequest_u8 & DCM_COOP_CALL) != 0u && dsd == DSD_CALL_SERVICE && s.adrServiceHandler_pfct != nullptr) {
    (void)s.adrServiceHandler_pfct(Dcm_SrvOpstatus_u8, &Dcm_DsldMsgContext_st, &nrc);
  }
}
