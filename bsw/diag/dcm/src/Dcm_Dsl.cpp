// The session layer: initialisation, reception and transmission over the
// router, P2/P2*/S3 supervision with response-pending frames, preemption by
// a higher-priority protocol and the communication-manager interplay.
#include <cstring>

#include "ComM.h"
#include "Det.h"
#include "Dcm_DtcPrv.h"
#include "Dcm_Prv.h"
#include "Os.h"
#include "PduR.h"

extern "C" {
Dcm_DsldInternalStructureType_tst Dcm_DsldGlobal_st;
Dcm_DsldTimingsType_tst Dcm_DsldTimer_st;
Dcm_DsldTxType_tst Dcm_DsldTransmit_st;
PduInfoType Dcm_DsldPduInfo_st;
Dcm_DslDsdRxPduArray_tst Dcm_DslDsdRxPduArray_ast[DCM_NUM_RX_PDUS];
Dcm_Dsld_ComMChannel Dcm_active_commode_e[DCM_NUM_CHANNELS];
Dcm_ActiveDiagnosticState_ten Dcm_ActiveDiagnosticState_en;
const Dcm_Dsld_protocol_tableType* Dcm_DsldProtocol_pcst;
const uint8* Dcm_DsldRxTable_pcu8;
const Dcm_Dsld_connType* Dcm_DsldConnTable_pcst;
const uint8* Dcm_DsldSessionTable_pcu8;
uint8 Dcm_CurProtocol_u8 = DCM_NO_PROTOCOL;
uint8 Dcm_DsldRasterCounter_u8;
boolean Dcm_isInitialised_b;
boolean Dcm_acceptRequests_b;
boolean Dcm_flgCancelTransmit_b;
boolean Dcm_StopProtocolflag_b;
boolean Dcm_DsldGenRejectSent_b;
uint32 Dcm_Dsp_SecaGlobaltimer_u32;
Dcm_UpdatePage_fp Dcm_adrUpdatePage_pfct;
}

namespace {
bool s_initDone = false;
bool s_cancelAccepted = false;
// The router Tx PDU whose cancelled transmission's confirmation is still to
// be ignored (while Dcm_flgCancelTransmit_b is set).
PduIdType s_cancelledTxPdu = DCM_NO_PDU;
// Main-function cycles the session layer still waits for the lower layer's
// next step (a copy) or confirmation of the frame in flight.
uint32 s_confirmWait = 0u;
uint32 s_usedCore = 0u;  // core id + 1 of the first main-function call, 0 = none yet
const uint8* s_frameStart = nullptr;  // first byte of the frame in flight (retries rewind to it at most)
// Paged response: started, bytes of the whole response not yet handed to
// the lower layer, and the bytes of the last page kept at the buffer start
// for the next one.
bool s_pagedStarted = false;
uint32 s_pagedLeft = 0u;
uint32 s_pageRest = 0u;

// The wait for the lower layer is bounded by P2* of the session: a lower
// layer that neither takes more of the frame, asks what is left of it, nor
// confirms it for that long has lost the transmission, and no tester waits
// for its answer any more. A transport still carrying the frame says so
// within its own time-outs (the CAN transport asks at each wait of the
// receiver's flow control), however long the receiver holds it back.
void RestartConfirmationWait() {
  SchM_Enter_Dcm_DsldTimer_NoNest();
  s_confirmWait = Dcm_DsldTimer_st.dataTimeoutP2StrMax_u32 / DCM_TICK_US;
  SchM_Exit_Dcm_DsldTimer_NoNest();
}
void Confirmed(PduIdType routerId, Std_ReturnType result);

inline bool Stopping() {
  return Dcm_DsldGlobal_st.stDslPreemptionState_en == DSL_STOP_PROTOCOL ||
         Dcm_DsldGlobal_st.stDslPreemptionState_en == DSL_STOP_PROTOCOL_RECEIVING;
}
inline const Dcm_Dsld_connType& ConnOf(PduIdType rx) { return Dcm_DsldConnTable_pcst[Dcm_DsldRxTable_pcu8[rx]]; }
inline const Dcm_Dsld_protocol_tableType& ProtoOf(PduIdType rx) { return Dcm_DsldProtocol_pcst[ConnOf(rx).protocol_num_u8]; }
inline Dcm_Dsld_commodeType ChannelState(const Dcm_Dsld_connType& c) { return Dcm_active_commode_e[c.channel_idx_u8].ComMState; }
inline NetworkHandleType NetworkOf(const Dcm_Dsld_connType& c) { return Dcm_active_commode_e[c.channel_idx_u8].ComMChannelId; }

// A functional TesterPresent with the suppress bit, as offered at the start of reception.
bool IsFuncTpr(PduIdType rx, const PduInfoType* info, PduLengthType length) {
  return rx > DCM_LAST_PHYSICAL_RX_PDU && length == 2u && info->SduDataPtr != nullptr && info->SduLength >= 2u &&
         info->SduDataPtr[0] == 0x3Eu && info->SduDataPtr[1] == 0x80u;
}

void AcceptOnly(PduIdType rx) {
  for (PduIdType i = 0u; i < DCM_NUM_RX_PDUS; ++i) {
    Dcm_DslDsdRxPduArray_ast[i].Dcm_DsldCopyRxData_b = (i == rx);
  }
}

// A request of another connection while one is in work: it wins when its
// protocol has a strictly higher priority (lower level) than the one it meets.
BufReq_ReturnType Preemption(PduIdType rx, PduLengthType length) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_Dsld_protocol_tableType& proto = ProtoOf(rx);
  if (length > proto.rx_buffer_size_u32) {
    return BUFREQ_E_OVFL;
  }
  const uint8 against = g.dataNewRxPduId_u8 != DCM_NO_PDU ? ProtoOf(g.dataNewRxPduId_u8).premption_level_u8
                                                          : Dcm_CurProtocol().premption_level_u8;
  if (proto.premption_level_u8 < against) {
    g.stDslPreemptionState_en = DSL_STOP_PROTOCOL_RECEIVING;
    g.dataNewRxPduId_u8 = rx;
    g.dataNewdataRequestLength_u16 = length;
    AcceptOnly(rx);
    return BUFREQ_OK;
  }
  return proto.nrc21_b ? BUFREQ_OK : BUFREQ_E_NOT_OK;
}

// The receive area of a request overlaps the periodic or event message still
// waiting in the same buffer: the unsent bytes move behind the receive area.
void KeepFrameClearOf(const Dcm_Dsld_protocol_tableType& proto) {
  PduInfoType& d = Dcm_DsldPduInfo_st;
  const uint8* rxEnd = proto.rx_buffer1_pa + proto.rx_buffer_size_u32;
  if (d.SduDataPtr == nullptr || d.SduDataPtr >= rxEnd || d.SduDataPtr + d.SduLength <= proto.rx_buffer1_pa ||
      proto.rx_buffer_size_u32 + d.SduLength > proto.tx_buffer_size_u32) {
    return;
  }
  uint8* to = proto.tx_buffer_pa + proto.rx_buffer_size_u32;
  std::memmove(to, d.SduDataPtr, d.SduLength);
  d.SduDataPtr = to;
  s_frameStart = to;
}

// A request of the protocol in work while a periodic or event message is
// being sent: it is taken and served once the message has gone.
BufReq_ReturnType PassThrough(PduIdType rx, PduLengthType length) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_Dsld_protocol_tableType& proto = ProtoOf(rx);
  if (g.dataPassRxPduId_u8 != DCM_NO_PDU) {
    return proto.nrc21_b ? BUFREQ_OK : BUFREQ_E_NOT_OK;
  }
  if (length > proto.rx_buffer_size_u32) {
    return BUFREQ_E_OVFL;
  }
  const bool sameProtocol = proto.protocolid_u8 == Dcm_CurProtocol().protocolid_u8;
  if (sameProtocol && proto.premption_level_u8 <= ProtoOf(g.dataActiveRxPduId_u8).premption_level_u8) {
    g.dataPassRxPduId_u8 = rx;
    g.dataPassdataRequestLength_u16 = length;
    AcceptOnly(rx);
    Dcm_DsldTransmit_st.stDslNextState_en = DSL_RECEIVING;
    KeepFrameClearOf(proto);
    return BUFREQ_OK;
  }
  if (sameProtocol) {
    Dcm_StartS3MaxMonitoring();
  }
  return proto.nrc21_b ? BUFREQ_OK : BUFREQ_E_NOT_OK;
}

}  // namespace

void SchM_Enter_Dcm_Global_NoNest(void) { Os_SuspendAllInterrupts(); }
void SchM_Exit_Dcm_Global_NoNest(void) { Os_ResumeAllInterrupts(); }
void SchM_Enter_Dcm_DsldTimer_NoNest(void) { Os_SuspendAllInterrupts(); }
void SchM_Exit_Dcm_DsldTimer_NoNest(void) { Os_ResumeAllInterrupts(); }

void Dcm_DetError(uint8 apiId, uint8 errorId) { (void)Det_ReportError(DCM_MODULE_ID, 0u, apiId, errorId); }

void Dcm_StartS3MaxMonitoring(void) {
  SchM_Enter_Dcm_DsldTimer_NoNest();
  Dcm_DsldGlobal_st.dataTimeoutMonitor_u32 = DCM_S3_TICKS;
  SchM_Exit_Dcm_DsldTimer_NoNest();
}

void Dcm_SetP3MaxMonitoring(boolean flag) { Dcm_DsldGlobal_st.flgMonitorP3timer_b = flag; }

extern "C" void Dcm_Init(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_Dsld_confType& cfg = Dcm_Dsld_Conf_cs;
  Dcm_DsldProtocol_pcst = cfg.protocol_table_pcs;
  Dcm_DsldRxTable_pcu8 = cfg.ptr_rxtable_pca;
  Dcm_DsldConnTable_pcst = cfg.ptr_conntable_pcs;
  Dcm_DsldSessionTable_pcu8 = cfg.session_lookup_table_pcau8;
  s_initDone = false;
  std::memset(&g, 0, sizeof g);
  Dcm_DsldTimer_st = {DCM_DEFAULT_P2STAR_US, DCM_DEFAULT_P2_US};
  Dcm_ActiveDiagnosticState_en = DCM_COMM_ACTIVE;
  DcmAppl_DcmUpdateRxTable();
  Dcm_isInitialised_b = FALSE;
  Dcm_acceptRequests_b = FALSE;
  Dcm_CurProtocol_u8 = DCM_NO_PROTOCOL;
  Dcm_StopProtocolflag_b = FALSE;
  Dcm_flgCancelTransmit_b = FALSE;
  s_cancelledTxPdu = DCM_NO_PDU;
  s_confirmWait = 0u;
  Dcm_DsldGenRejectSent_b = FALSE;
  Dcm_DsldSessionflag_b = FALSE;
  Dcm_DsldRasterCounter_u8 = 0u;
  Dcm_Dsp_SecaGlobaltimer_u32 = 0u;
  Dcm_SrvOpstatus_u8 = DCM_INITIAL;
  g.datActiveSrvtable_u8 = 0u;
  Dcm_DsldSrvTable_pcst = cfg.sid_table_pcs[0].ptr_service_table_pcs;
  for (uint8 i = 0u; i < DCM_NUM_CHANNELS; ++i) {
    Dcm_active_commode_e[i] = {Dcm_Dsld_ComMChannelId_acu8[i], DCM_DSLD_NO_COM_MODE};
  }
  g.stDslState_en = DSL_READY_FOR_RECEPTION;
  g.stDsdState_en = DSD_IDLE;
  g.dataActiveTxPduId_u8 = DCM_NO_PDU;
  g.dataOldtxPduId_u8 = DCM_NO_PDU;
  g.dataNewRxPduId_u8 = DCM_NO_PDU;
  g.dataPassRxPduId_u8 = DCM_NO_PDU;
  g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
  g.adrActiveTxBuffer_tpu8 = Dcm_DsldProtocol_pcst[0].tx_buffer_pa;
  Dcm_DsldTransmit_st = {nullptr, 0u, FALSE, DSL_READY_FOR_RECEPTION};
  Dcm_DsldPduInfo_st = {nullptr, 0u};
  s_frameStart = nullptr;
  Dcm_DsldEndPaged();
  Dcm_DsldProcessCoOpSchedule_st = {nullptr, nullptr, 0u, 0u};
  std::memset(&Dcm_DsldMsgContext_st, 0, sizeof Dcm_DsldMsgContext_st);
  Dcm_BootInit();
  Dcm_VinIni();
  Dcm_DsldPeriodicSchedulerIni();
  Dcm_IocbiStatusIni();
  Dcm_DslDsdRestoreSecaTimer();
  for (Dcm_DslDsdRxPduArray_tst& r : Dcm_DslDsdRxPduArray_ast) {
    r = {{nullptr, 0u}, DCM_NO_SID, FALSE, FALSE};
  }
  s_usedCore = 0u;
  s_initDone = true;
  Dcm_acceptRequests_b = TRUE;
}

extern "C" void Dcm_MainFunction(void) {
  if (!s_initDone) {
    return;
  }
  const uint32 core = DcmAppl_Dcm_CheckUsedCore();
  if (s_usedCore == 0u) {
    s_usedCore = core + 1u;
  } else if (s_usedCore != core + 1u) {
    Dcm_DetError(DCM_SID_MAINFUNCTION, DCM_E_MIXED_CORE);
  }
  if (Dcm_Dsp_SecaGlobaltimer_u32 != 0xFFFFFFFFu) {
    ++Dcm_Dsp_SecaGlobaltimer_u32;
  }
  if (Dcm_ReadyForBoot_b) {
    Dcm_WarmStartMain();
  }
  if (!Dcm_ReadyForBoot_b) {
    Dcm_isInitialised_b = TRUE;
  }
  Dcm_ProcessResetToDefault();
  if (Dcm_DsldGlobal_st.stDsdState_en == DSD_TX_CONFIRMATION) {
    Dcm_DsdTxConfirmation();
  }
  Dcm_CCMmodeStatusCheck();
  Dcm_RdpiMainFunction();
  Dcm_DslStateMachine();
  Dcm_DsdStateMachine();
  Dcm_CDTCModeStatusCheck();
  Dcm_VinMainFunction();
}

// ---- Reception ----------------------------------------------------------

// Opens the reception of a request; length 0 asks for the buffer size. The
// request is taken when the layer is idle (in the default session, or on the
// active connection); otherwise a functional TesterPresent is accepted on the
// side, a request of the same level waits behind a periodic or event message,
// and one of another connection may preempt the request in work.
extern "C" BufReq_ReturnType Dcm_StartOfReception(PduIdType id, const PduInfoType* info, PduLengthType length,
                                                  PduLengthType* size) {
  if (id >= DCM_NUM_RX_PDUS) {
    Dcm_DetError(DCM_SID_STARTOFRECEPTION, DCM_E_DCMRXPDUID_RANGE_EXCEED);
    return BUFREQ_E_NOT_OK;
  }
  if (info == nullptr) {
    Dcm_DetError(DCM_SID_STARTOFRECEPTION, DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  if (!Dcm_acceptRequests_b || !Dcm_isInitialised_b) {
    return BUFREQ_E_NOT_OK;
  }
  const uint8 connIdx = Dcm_DsldRxTable_pcu8[id];
  const Dcm_Dsld_connType& conn = Dcm_DsldConnTable_pcst[connIdx];
  const Dcm_Dsld_protocol_tableType& proto = Dcm_DsldProtocol_pcst[conn.protocol_num_u8];
  if (ChannelState(conn) == DCM_DSLD_NO_COM_MODE) {
    return BUFREQ_E_NOT_OK;
  }
  Dcm_DslDsdRxPduArray_tst& pdu = Dcm_DslDsdRxPduArray_ast[id];
  pdu.Dcm_DsldCopyRxData_b = FALSE;
  pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
  if (length == 0u) {
    if (size == nullptr) {
      Dcm_DetError(DCM_SID_STARTOFRECEPTION, DCM_E_PARAM_POINTER);
      return BUFREQ_E_NOT_OK;
    }
    *size = static_cast<PduLengthType>(proto.rx_buffer_size_u32);
    return BUFREQ_OK;
  }
  if (size == nullptr) {
    Dcm_DetError(DCM_SID_STARTOFRECEPTION, DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  if (DcmAppl_DcmGetRxPermission(proto.protocolid_u8, id, info, length) != E_OK) {
    return BUFREQ_E_NOT_OK;
  }
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const bool funcTpr = IsFuncTpr(id, info, length);
  BufReq_ReturnType r = BUFREQ_E_NOT_OK;
  if (Dcm_IsDefaultSession() || connIdx == g.nrActiveConn_u8) {
    if (length > proto.rx_buffer_size_u32) {
      return BUFREQ_E_OVFL;
    }
    SchM_Enter_Dcm_Global_NoNest();
    const bool funcTprOther = funcTpr && connIdx != g.nrActiveConn_u8;
    if (g.stDslState_en == DSL_READY_FOR_RECEPTION && !funcTprOther && !Stopping()) {
      g.stDslState_en = DSL_RECEIVING;
      if (conn.protocol_num_u8 != g.idxCurrentProtocol_u8) {
        g.flgCommActive_b = FALSE;
      }
      g.dataActiveRxPduId_u8 = id;
      g.dataActiveTxPduId_u8 = conn.txpduid_num_u8;
      g.nrActiveConn_u8 = connIdx;
      g.idxCurrentProtocol_u8 = conn.protocol_num_u8;
      g.dataRequestLength_u16 = length;
      AcceptOnly(id);
      r = BUFREQ_OK;
    } else if (funcTpr) {
      pdu.Dcm_DsldFuncTp_b = TRUE;
      r = BUFREQ_OK;
    } else if (g.stDslState_en == DSL_ROETYPE1_RECIEVED &&
               proto.premption_level_u8 == Dcm_CurProtocol().premption_level_u8) {
      r = PassThrough(id, length);
    } else if (connIdx != g.nrActiveConn_u8) {
      r = Preemption(id, length);
    }
    SchM_Exit_Dcm_Global_NoNest();
  } else if (funcTpr) {
    pdu.Dcm_DsldFuncTp_b = TRUE;
    r = BUFREQ_OK;
  } else {
    SchM_Enter_Dcm_Global_NoNest();
    r = Preemption(id, length);
    SchM_Exit_Dcm_Global_NoNest();
  }
  if (r == BUFREQ_OK) {
    *size = length;
    if (pdu.Dcm_DsldCopyRxData_b) {
      pdu.Dcm_DsldRxPduBuffer_st = {proto.rx_buffer1_pa, length};
    }
  }
  return r;
}

extern "C" BufReq_ReturnType Dcm_CopyRxData(PduIdType id, const PduInfoType* info, PduLengthType* size) {
  if (id >= DCM_NUM_RX_PDUS) {
    Dcm_DetError(DCM_SID_COPYRXDATA, DCM_E_DCMRXPDUID_RANGE_EXCEED);
    return BUFREQ_E_NOT_OK;
  }
  if (info == nullptr || size == nullptr) {
    Dcm_DetError(DCM_SID_COPYRXDATA, DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  Dcm_DslDsdRxPduArray_tst& pdu = Dcm_DslDsdRxPduArray_ast[id];
  const Dcm_Dsld_connType& conn = ConnOf(id);
  const Dcm_Dsld_protocol_tableType& proto = ProtoOf(id);
  if (info->SduLength == 0u) {
    *size = pdu.Dcm_DsldCopyRxData_b ? pdu.Dcm_DsldRxPduBuffer_st.SduLength
                                     : static_cast<PduLengthType>(proto.rx_buffer_size_u32);
    return BUFREQ_OK;
  }
  if (info->SduDataPtr == nullptr) {
    Dcm_DetError(DCM_SID_COPYRXDATA, DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  BufReq_ReturnType r = BUFREQ_E_NOT_OK;
  if (!pdu.Dcm_DsldCopyRxData_b) {
    if (pdu.Dcm_DsldFuncTp_b || (proto.nrc21_b && ChannelState(conn) == DCM_DSLD_FULL_COM_MODE)) {
      r = BUFREQ_OK;
    }
  } else {
    PduInfoType& w = pdu.Dcm_DsldRxPduBuffer_st;
    if (info->SduLength > w.SduLength || w.SduDataPtr == nullptr) {
      Dcm_DetError(DCM_SID_COPYRXDATA, DCM_E_INTERFACE_BUFFER_OVERFLOW);
      return BUFREQ_E_NOT_OK;
    }
    std::memcpy(w.SduDataPtr, info->SduDataPtr, info->SduLength);
    w.SduDataPtr += info->SduLength;
    w.SduLength = static_cast<PduLengthType>(w.SduLength - info->SduLength);
    *size = w.SduLength;
    r = BUFREQ_OK;
  }
  if (r == BUFREQ_OK) {
    SchM_Enter_Dcm_Global_NoNest();
    if (pdu.Dcm_DsldSId_u16 == DCM_NO_SID && !pdu.Dcm_DsldFuncTp_b) {
      pdu.Dcm_DsldSId_u16 = info->SduDataPtr[0];
    }
    SchM_Exit_Dcm_Global_NoNest();
  }
  return r;
}

// A request's reception has ended. On success: ComM hears of diagnostic
// activity, a request that was not taken is answered busy (NRC 0x21), a
// functional TesterPresent restarts S3, a preempting or waiting request takes
// over, and the active one is marked received under P2. On failure the
// reception is dropped and the layer is ready for the next request.
extern "C" void Dcm_TpRxIndication(PduIdType id, Std_ReturnType result) {
  if (id >= DCM_NUM_RX_PDUS) {
    Dcm_DetError(DCM_SID_TPRXINDICATION, DCM_E_DCMRXPDUID_RANGE_EXCEED);
    return;
  }
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_DslDsdRxPduArray_tst& pdu = Dcm_DslDsdRxPduArray_ast[id];
  const uint8 connIdx = Dcm_DsldRxTable_pcu8[id];
  const Dcm_Dsld_connType& conn = Dcm_DsldConnTable_pcst[connIdx];
  const Dcm_Dsld_protocol_tableType& proto = Dcm_DsldProtocol_pcst[conn.protocol_num_u8];
  SchM_Enter_Dcm_Global_NoNest();
  Dcm_DsldDslStatesType_ten state = g.stDslState_en;
  const bool accepted = pdu.Dcm_DsldCopyRxData_b;
  const bool flagTpr = pdu.Dcm_DsldFuncTp_b;
  if (result == E_OK) {
    uint16 length = g.dataRequestLength_u16;
    if (id == g.dataNewRxPduId_u8) {
      length = g.dataNewdataRequestLength_u16;
    } else if (id == g.dataPassRxPduId_u8) {
      length = g.dataPassdataRequestLength_u16;
    }
    const uint8* buf = proto.rx_buffer1_pa;
    const bool func3E80 =
        accepted && id > DCM_LAST_PHYSICAL_RX_PDU && length == 2u && buf[0] == 0x3Eu && buf[1] == 0x80u;
    const bool sameProtocol = conn.protocol_num_u8 == g.idxCurrentProtocol_u8;
    if ((sameProtocol && Dcm_IsDefaultSession() && !flagTpr && !func3E80) ||
        (!sameProtocol && accepted && !flagTpr)) {
      Dcm_DsldRasterCounter_u8 = 0u;
      Dcm_CheckActiveDiagnosticStatus(NetworkOf(conn));
    }
    if (!accepted && !flagTpr) {
      if (proto.nrc21_b) {
        if (ChannelState(conn) == DCM_DSLD_FULL_COM_MODE) {
          PduInfoType busy{nullptr, 3u};
          if (PduR_DcmTransmit(conn.txpduid_num_u8, &busy) != E_OK) {
            pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
          }
        } else {
          Dcm_DetError(DCM_SID_BUSYANSWER, DCM_E_FULLCOMM_DISABLED);
        }
      }
    } else if (!accepted) {
      DcmAppl_DcmIndicationFuncTpr();
      if ((state == DSL_READY_FOR_RECEPTION && connIdx == g.nrActiveConn_u8) || state == DSL_ROETYPE1_RECIEVED) {
        Dcm_StartS3MaxMonitoring();
      }
      pdu.Dcm_DsldFuncTp_b = FALSE;
      pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
    } else {
      pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
      pdu.Dcm_DsldCopyRxData_b = FALSE;
      if (func3E80) {
        DcmAppl_DcmIndicationFuncTpr();
        if (sameProtocol || id == g.dataActiveRxPduId_u8) {
          // Taken as the active request (or alongside it): nothing to
          // process; back to reception with S3 restarted.
          if (id == g.dataPassRxPduId_u8) {
            g.dataPassRxPduId_u8 = DCM_NO_PDU;
            Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
            if (state == DSL_RECEIVING) {
              state = DSL_READY_FOR_RECEPTION;
            }
          }
          if (state == DSL_RECEIVING && id == g.dataActiveRxPduId_u8) {
            state = DSL_READY_FOR_RECEPTION;
          }
          if (state == DSL_READY_FOR_RECEPTION) {
            Dcm_StartS3MaxMonitoring();
          }
        }
        if (id == g.dataNewRxPduId_u8) {
          g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
          g.dataNewRxPduId_u8 = DCM_NO_PDU;
        }
      } else if (id == g.dataNewRxPduId_u8) {
        const Dcm_Dsld_connType& oldConn = Dcm_ActiveConn();
        Dcm_DsldTimer_st.dataTimeoutP2max_u32 = DCM_DEFAULT_P2_US;
        g.dataOldtxPduId_u8 = g.dataActiveTxPduId_u8;
        g.dataActiveTxPduId_u8 = DCM_NO_PDU;
        g.stDslPreemptionState_en = DSL_STOP_PROTOCOL;
        g.dataActiveRxPduId_u8 = id;
        if (oldConn.channel_idx_u8 != conn.channel_idx_u8) {
          ComM_DCM_InactiveDiagnostic(NetworkOf(oldConn));
        }
        g.dataNewRxPduId_u8 = DCM_NO_PDU;
        g.dataPassRxPduId_u8 = DCM_NO_PDU;
        g.dataRequestLength_u16 = length;
        g.dataTimeoutMonitor_u32 = Dcm_UsToTicks(DCM_DEFAULT_P2_US, proto.dataP2TmrAdjust);
      } else if (id == g.dataPassRxPduId_u8) {
        // Served once the periodic or event message in flight has gone (at
        // once when it already has).
        g.dataOldtxPduId_u8 = g.dataActiveTxPduId_u8;
        if (state == DSL_RECEIVING) {
          state = DSL_REQUEST_RECEIVED;
        } else {
          g.stDslPreemptionState_en = DSL_STOP_ROE;
          if (Dcm_DsldMsgContext_st.msgAddInfo.sourceofRequest == 1u) {
            g.datActiveSrvtable_u8 = g.dataOldSrvtable_u8;
            Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[g.dataOldSrvtable_u8].ptr_service_table_pcs;
          }
        }
        g.dataPassRxPduId_u8 = DCM_NO_PDU;
        g.dataRequestLength_u16 = length;
        g.dataActiveRxPduId_u8 = id;
        g.nrActiveConn_u8 = connIdx;
        g.dataTimeoutMonitor_u32 = Dcm_UsToTicks(Dcm_DsldTimer_st.dataTimeoutP2max_u32, proto.dataP2TmrAdjust);
      } else if (id == g.dataActiveRxPduId_u8 && state == DSL_RECEIVING) {
        state = DSL_REQUEST_RECEIVED;
        g.dataTimeoutMonitor_u32 = Dcm_UsToTicks(Dcm_DsldTimer_st.dataTimeoutP2max_u32, proto.dataP2TmrAdjust);
      }
    }
  } else {
    pdu.Dcm_DsldCopyRxData_b = FALSE;
    pdu.Dcm_DsldFuncTp_b = FALSE;
    pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
    if (id == g.dataActiveRxPduId_u8 && state == DSL_RECEIVING) {
      state = DSL_READY_FOR_RECEPTION;
      Dcm_StartS3MaxMonitoring();
    }
    if (id == g.dataNewRxPduId_u8) {
      g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
      g.dataNewRxPduId_u8 = DCM_NO_PDU;
    }
    if (id == g.dataPassRxPduId_u8) {
      g.dataPassRxPduId_u8 = DCM_NO_PDU;
      Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
      if (state == DSL_RECEIVING) {
        state = DSL_READY_FOR_RECEPTION;
      }
      Dcm_StartS3MaxMonitoring();
    }
  }
  g.stDslState_en = state;
  SchM_Exit_Dcm_Global_NoNest();
}

// ---- Transmission ---------------------------------------------------------

void Dcm_DsldFrameIntermediateResponse(uint8 nrc) {
  Dcm_DsldGlobal_st.stDslState_en = DSL_WAIT_FOR_CONFIRMATION;
  Dcm_DsldWaitPendBuffer_au8[0] = 0x7Fu;
  Dcm_DsldWaitPendBuffer_au8[1] = Dcm_DsldGlobal_st.dataSid_u8;
  Dcm_DsldWaitPendBuffer_au8[2] = nrc;
  Dcm_DsldPduInfo_st = {Dcm_DsldWaitPendBuffer_au8, 3u};
}

void Dcm_DsldSendResponse(const PduInfoType* pduInfo) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  s_frameStart = pduInfo->SduDataPtr;
  const bool roeRdpi = g.stDslState_en == DSL_ROETYPE1_RECIEVED;
  if (roeRdpi) {
    if (Stopping()) {
      return;
    }
    g.dataActiveTxPduId_u8 = ConnOf(g.dataActiveRxPduId_u8).txpduid_num_u8;
  }
  Std_ReturnType r = E_NOT_OK;
  if (Dcm_ActiveChannelState() == DCM_DSLD_FULL_COM_MODE) {
    // A cancelled transmission of this PDU is over once the lower layer
    // takes a new one: a confirmation from now on is the new frame's.
    if (Dcm_flgCancelTransmit_b && s_cancelledTxPdu == g.dataActiveTxPduId_u8) {
      Dcm_flgCancelTransmit_b = FALSE;
      s_cancelledTxPdu = DCM_NO_PDU;
    }
    RestartConfirmationWait();
    r = PduR_DcmTransmit(g.dataActiveTxPduId_u8, pduInfo);
  }
  if (r == E_OK) {
    return;
  }
  if (Dcm_DsldTransmit_st.stDslNextState_en == DSL_READY_FOR_RECEPTION || roeRdpi) {
    if (!roeRdpi) {
      Dcm_StartS3MaxMonitoring();
    }
    Dcm_DsldGenRejectSent_b = FALSE;
    g.stDslState_en = roeRdpi ? Dcm_DsldTransmit_st.stDslNextState_en : DSL_READY_FOR_RECEPTION;
    Dcm_DsldDataConfirmation(E_NOT_OK);
  } else {
    g.stDslState_en = DSL_WAIT_FOR_P2MAX;
    if (Dcm_DsldTransmit_st.flgApplWaitPend_b) {
      Dcm_DsldTransmit_st.flgApplWaitPend_b = FALSE;
      Dcm_DslDsdConfirmRespPend(g.dataSid_u8, DCM_RES_NEG_NOT_OK);
      Dcm_ConfirmationRespPend(DCM_RES_NEG_NOT_OK);
    }
  }
}

// A service's response is ready to go. An empty (suppressed) one ends the
// request at once; otherwise it is sent now or after the frame awaiting its
// confirmation. A service asking for response-pending gets a 0x78 frame, unless
// half of P2* still remains or the limit is reached (a general reject follows).
void Dcm_Dsld_triggerTransmit(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_DsldTxType_tst& t = Dcm_DsldTransmit_st;
  if (!t.flgApplWaitPend_b) {
    if (t.dataTxDataLength_u32 == 0u) {
      if (g.stDslState_en != DSL_ROETYPE1_RECIEVED) {
        Dcm_StartS3MaxMonitoring();
      }
      Dcm_DslDsd_SessionHandling();
      g.stDslState_en = DSL_READY_FOR_RECEPTION;
      g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
      Dcm_DsldDataConfirmation(E_OK);
      return;
    }
    bool send = false;
    SchM_Enter_Dcm_Global_NoNest();
    if (!Stopping()) {
      if (g.stDslState_en == DSL_WAIT_FOR_P2MAX || g.stDslState_en == DSL_SEND_GENERAL_REJECT) {
        Dcm_DsldPduInfo_st = {t.adrTxBuffer_tpu8, static_cast<PduLengthType>(t.dataTxDataLength_u32)};
        g.cntrWaitpendCounter_u8 = 0u;
        g.stDslState_en = DSL_WAIT_FOR_CONFIRMATION;
        t.stDslNextState_en = DSL_READY_FOR_RECEPTION;
        send = true;
      } else if (g.stDslState_en == DSL_ROETYPE1_RECIEVED) {
        Dcm_DsldPduInfo_st = {t.adrTxBuffer_tpu8, static_cast<PduLengthType>(t.dataTxDataLength_u32)};
        g.cntrWaitpendCounter_u8 = 0u;
        send = true;
      } else if (g.stDslState_en == DSL_WAIT_FOR_CONFIRMATION) {
        t.stDslNextState_en = DSL_SEND_FINAL_RESPONSE;
      }
    }
    SchM_Exit_Dcm_Global_NoNest();
    if (send) {
      Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
    }
    return;
  }
  // A service asked for a response-pending.
  uint8 status = 0xFFu;
  // Not needed yet while half of P2* remains: P2* in microseconds / 20000
  // is half of it in 10 ms ticks (250 for 5 s), without the timer adjustment.
  if (g.cntrWaitpendCounter_u8 >= 1u && g.dataTimeoutMonitor_u32 >= Dcm_DsldTimer_st.dataTimeoutP2StrMax_u32 / 20000u) {
    status = DCM_RES_NEG_OK;
  } else if (g.cntrWaitpendCounter_u8 >= DCM_MAX_WAITPEND) {
    status = DCM_RES_NEG_NOT_OK;
    g.stDslState_en = DSL_SEND_GENERAL_REJECT;
  } else if (g.stDslState_en == DSL_WAIT_FOR_P2MAX && !Stopping()) {
    Dcm_DsldFrameIntermediateResponse(DCM_E_RESPONSEPENDING);
    if (g.cntrWaitpendCounter_u8 != 0xFFu) {
      ++g.cntrWaitpendCounter_u8;
    }
    t.stDslNextState_en = DSL_WAIT_FOR_P2MAX;
    Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
    return;
  }
  if (status != 0xFFu) {
    t.flgApplWaitPend_b = FALSE;
    Dcm_DslDsdConfirmRespPend(g.dataSid_u8, status);
    Dcm_ConfirmationRespPend(status);
  }
}

extern "C" Std_ReturnType Dcm_ForceRespPend(void) {
  if (Dcm_DsldGlobal_st.stDsdState_en != DSD_CALL_SERVICE || Dcm_DsldMsgContext_st.msgAddInfo.sourceofRequest != 0u ||
      Dcm_DsldTransmit_st.flgApplWaitPend_b) {
    return E_NOT_OK;
  }
  Dcm_DsldTransmit_st.flgApplWaitPend_b = TRUE;
  Dcm_Dsld_triggerTransmit();
  return E_OK;
}

namespace {

// The rest of a page that the lower layer cannot take whole goes to the
// start of the buffer, and the service is asked for the next page.
BufReq_ReturnType NextPage() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  PduInfoType& d = Dcm_DsldPduInfo_st;
  if (d.SduLength != 0u) {
    std::memmove(g.adrActiveTxBuffer_tpu8, d.SduDataPtr, d.SduLength);
  }
  s_pageRest = d.SduLength;
  d = {g.adrActiveTxBuffer_tpu8, 0u};
  g.stDslState_en = DSL_WAIT_FOR_DATA;
  return BUFREQ_E_BUSY;
}

// Copy-out of the frame in flight (or of the page in hand).
BufReq_ReturnType CopyFrame(PduInfoType* info, const RetryInfoType* retry, PduLengthType* available, bool paged) {
  PduInfoType& d = Dcm_DsldPduInfo_st;
  if (d.SduDataPtr == nullptr) {
    return BUFREQ_E_NOT_OK;
  }
  if (retry != nullptr && retry->TpDataState == TP_DATARETRY) {
    // A retry rewinds within the bytes already handed out, never before the frame.
    const PduLengthType copied = static_cast<PduLengthType>(d.SduDataPtr - s_frameStart);
    if (retry->TxTpDataCnt == 0u || info->SduDataPtr == nullptr || retry->TxTpDataCnt > copied) {
      return BUFREQ_E_NOT_OK;
    }
    d.SduDataPtr -= retry->TxTpDataCnt;
    d.SduLength = static_cast<PduLengthType>(d.SduLength + retry->TxTpDataCnt);
    if (paged) {
      s_pagedLeft += retry->TxTpDataCnt;
    }
  }
  const bool morePages = paged && s_pagedLeft > d.SduLength;
  if (info->SduLength == 0u) {
    if (morePages && d.SduLength == 0u) {
      return NextPage();
    }
    *available = d.SduLength;
    return BUFREQ_OK;
  }
  if (info->SduDataPtr == nullptr) {
    return BUFREQ_E_NOT_OK;
  }
  if (info->SduLength > d.SduLength) {
    return morePages && info->SduLength <= s_pagedLeft ? NextPage() : BUFREQ_E_NOT_OK;
  }
  std::memcpy(info->SduDataPtr, d.SduDataPtr, info->SduLength);
  d.SduDataPtr += info->SduLength;
  d.SduLength = static_cast<PduLengthType>(d.SduLength - info->SduLength);
  if (paged) {
    s_pagedLeft -= info->SduLength;
  }
  *available = d.SduLength;
  return BUFREQ_OK;
}

}  // namespace

// The lower layer fetches a response frame: the frame in flight, the next page
// of a paged response, or BUFREQ_E_BUSY while a page is still being filled. A
// PDU that is not the active one may only carry the 3-byte busy answer (NRC
// 0x21) to a request that could not be taken.
extern "C" BufReq_ReturnType Dcm_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType* retry,
                                            PduLengthType* available) {
  if (info == nullptr || available == nullptr) {
    Dcm_DetError(DCM_SID_COPYTXDATA, DCM_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  if (id >= DCM_NUM_TX_PDUS) {
    Dcm_DetError(DCM_SID_COPYTXDATA, DCM_E_DCMTXPDUID_RANGE_EXCEED);
    return BUFREQ_E_NOT_OK;
  }
  const PduIdType routerId = Dcm_DsldTxTable_cast[id];
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (routerId != g.dataActiveTxPduId_u8) {
    // The busy answer of a request that could not be taken.
    for (PduIdType rx = 0u; rx < DCM_NUM_RX_PDUS; ++rx) {
      const Dcm_DslDsdRxPduArray_tst& pdu = Dcm_DslDsdRxPduArray_ast[rx];
      if (pdu.Dcm_DsldSId_u16 != DCM_NO_SID && ConnOf(rx).txpduid_num_u8 == routerId && ProtoOf(rx).nrc21_b) {
        if (info->SduLength == 0u) {
          *available = 3u;
          return BUFREQ_OK;
        }
        if (info->SduLength < 3u || info->SduDataPtr == nullptr) {
          return BUFREQ_E_NOT_OK;
        }
        info->SduDataPtr[0] = 0x7Fu;
        info->SduDataPtr[1] = static_cast<uint8>(pdu.Dcm_DsldSId_u16);
        info->SduDataPtr[2] = DCM_E_BUSYREPEATREQUEST;
        *available = 0u;
        return BUFREQ_OK;
      }
    }
    return BUFREQ_E_NOT_OK;
  }
  BufReq_ReturnType r = BUFREQ_E_NOT_OK;
  SchM_Enter_Dcm_Global_NoNest();
  switch (g.stDslState_en) {
    case DSL_WAIT_FOR_CONFIRMATION:
    case DSL_ROETYPE1_RECIEVED:
      r = CopyFrame(info, retry, available, false);
      break;
    case DSL_DATA_READY:
      if (info->SduLength > g.dataCurrentPageRespLength_u32) {
        Dcm_DetError(DCM_SID_COPYTXDATA, DCM_E_PAGE_TOO_LONG);
        break;
      }
      Dcm_DsldPduInfo_st = {g.adrActiveTxBuffer_tpu8, static_cast<PduLengthType>(g.dataCurrentPageRespLength_u32)};
      s_frameStart = g.adrActiveTxBuffer_tpu8;
      g.stDslState_en = DSL_WAIT_PAGE_TXCONFIRM;
      r = CopyFrame(info, retry, available, true);
      break;
    case DSL_WAIT_FOR_DATA:
      r = BUFREQ_E_BUSY;
      break;
    case DSL_WAIT_PAGE_TXCONFIRM:
      r = CopyFrame(info, retry, available, true);
      break;
    default:
      break;
  }
  SchM_Exit_Dcm_Global_NoNest();
  if (r == BUFREQ_OK) {
    RestartConfirmationWait();
  }
  return r;
}

extern "C" void Dcm_TpTxConfirmation(PduIdType id, Std_ReturnType result) {
  if (id >= DCM_NUM_TX_PDUS) {
    Dcm_DetError(DCM_SID_TPTXCONFIRMATION, DCM_E_DCMRXPDUID_RANGE_EXCEED);
    return;
  }
  const PduIdType routerId = Dcm_DsldTxTable_cast[id];
  for (PduIdType rx = 0u; rx < DCM_NUM_RX_PDUS; ++rx) {
    Dcm_DslDsdRxPduArray_tst& pdu = Dcm_DslDsdRxPduArray_ast[rx];
    if (pdu.Dcm_DsldSId_u16 != DCM_NO_SID && ConnOf(rx).txpduid_num_u8 == routerId && ProtoOf(rx).nrc21_b) {
      pdu.Dcm_DsldSId_u16 = DCM_NO_SID;
      break;
    }
  }
  // Only the confirmation of the cancelled transmission is ignored, whenever
  // the lower layer gives it (the CAN transport does within its cancel).
  if (Dcm_flgCancelTransmit_b && routerId == s_cancelledTxPdu) {
    Dcm_flgCancelTransmit_b = FALSE;
    s_cancelledTxPdu = DCM_NO_PDU;
    return;
  }
  Confirmed(routerId, result);
}

namespace {
// The end of the frame in flight on a router Tx PDU, as the lower layer
// confirmed it or as the session layer gave it up.
void Confirmed(PduIdType routerId, Std_ReturnType result) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_DsldDslStatesType_ten state = g.stDslState_en;
  const bool roeRdpi = state == DSL_ROETYPE1_RECIEVED;
  const bool paged = g.flgPagedBufferTxOn_b &&
                     (state == DSL_DATA_READY || state == DSL_WAIT_FOR_DATA || state == DSL_WAIT_PAGE_TXCONFIRM);
  if (routerId != g.dataActiveTxPduId_u8 || (state != DSL_WAIT_FOR_CONFIRMATION && !roeRdpi && !paged)) {
    return;
  }
  Dcm_DsldTxType_tst& t = Dcm_DsldTransmit_st;
  if (g.cntrWaitpendCounter_u8 == 0u || roeRdpi || paged) {
    if (!roeRdpi) {
      Dcm_StartS3MaxMonitoring();
    }
    g.dataResult_u8 = result;
    Dcm_DslDsd_SessionHandling();
    Dcm_DsldDataConfirmation(result);
    if (roeRdpi && g.stDslPreemptionState_en == DSL_STOP_ROE) {
      // The request that came during the message is served now.
      g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
      t.stDslNextState_en = DSL_READY_FOR_RECEPTION;
      g.stDslState_en = DSL_REQUEST_RECEIVED;
    } else if (!(Stopping() && g.stDsdState_en == DSD_SEND)) {
      g.stDslState_en = t.stDslNextState_en;
    }
    return;
  }
  uint8 status = DCM_RES_NEG_NOT_OK;
  if (result == E_OK) {
    SchM_Enter_Dcm_DsldTimer_NoNest();
    g.dataTimeoutMonitor_u32 = Dcm_UsToTicks(Dcm_DsldTimer_st.dataTimeoutP2StrMax_u32, Dcm_CurProtocol().dataP2StarTmrAdjust);
    SchM_Exit_Dcm_DsldTimer_NoNest();
    status = DCM_RES_NEG_OK;
  }
  g.stDslState_en = t.stDslNextState_en;
  if (t.flgApplWaitPend_b) {
    t.flgApplWaitPend_b = FALSE;
    Dcm_DslDsdConfirmRespPend(g.dataSid_u8, status);
    Dcm_ConfirmationRespPend(status);
  }
}
}  // namespace

extern "C" void Dcm_TxConfirmation(PduIdType id) { Dcm_TpTxConfirmation(id, E_OK); }

extern "C" void Dcm_TriggerTransmit(PduIdType, PduInfoType*) {}

namespace {
// Cancels the lower layer's transmission on a router Tx PDU. Its
// confirmation is to be ignored from before the call on: the CAN transport
// confirms within the cancel, another lower layer may do so later. A refused
// cancel brings no confirmation to ignore.
Std_ReturnType CancelInFlight(PduIdType routerId) {
  Dcm_flgCancelTransmit_b = TRUE;
  s_cancelledTxPdu = routerId;
  const Std_ReturnType r = PduR_DcmCancelTransmit(routerId);
  if (r != E_OK && s_cancelledTxPdu == routerId) {
    Dcm_flgCancelTransmit_b = FALSE;
    s_cancelledTxPdu = DCM_NO_PDU;
  }
  return r;
}
}  // namespace

uint8 Dcm_CancelTransmit_u8(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const bool needed = g.stDslState_en == DSL_WAIT_FOR_CONFIRMATION ||
                      (g.stDslState_en == DSL_ROETYPE1_RECIEVED && g.stDsdState_en == DSD_SEND) ||
                      g.flgPagedBufferTxOn_b;
  if (!needed) {
    return E_NOT_OK;
  }
  if (g.flgPagedBufferTxOn_b) {
    DcmAppl_DcmCancelPagedBufferProcessing(g.dataSid_u8);
  }
  const Std_ReturnType r = CancelInFlight(g.dataOldtxPduId_u8);
  if (r != E_OK) {
    (void)Dcm_StopProtocol(Dcm_CurProtocol_u8);
    Dcm_StopProtocolflag_b = TRUE;
  }
  return r;
}

// ---- Paged responses -----------------------------------------------------------

namespace {
// The whole response goes as one transmission of its total length; the
// lower layer pulls it page by page.
void SendFirstPage() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  g.stDslState_en = DSL_DATA_READY;
  g.cntrWaitpendCounter_u8 = 0u;
  Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
  const PduInfoType whole{g.adrActiveTxBuffer_tpu8, static_cast<PduLengthType>(Dcm_DsldTransmit_st.dataTxDataLength_u32)};
  Dcm_DsldSendResponse(&whole);
}
}  // namespace

void Dcm_DsldEndPaged(void) {
  Dcm_DsldGlobal_st.flgPagedBufferTxOn_b = FALSE;
  Dcm_DsldGlobal_st.dataPagedBufferTimeout_u32 = 0u;
  Dcm_DsldGlobal_st.dataCurrentPageRespLength_u32 = 0u;
  Dcm_adrUpdatePage_pfct = nullptr;
  s_pagedStarted = false;
  s_pagedLeft = 0u;
  s_pageRest = 0u;
}

extern "C" void Dcm_StartPagedProcessing(const Dcm_MsgContextType* ctx) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (ctx == nullptr || s_pagedStarted || ctx->resDataLen > Dcm_CurProtocol().maxResponseLength_u32 - 1u) {
    Dcm_DetError(DCM_SID_STARTPAGEDPROCESSING, DCM_E_INTERFACE_BUFFER_OVERFLOW);
    return;
  }
  s_pagedStarted = true;
  s_pageRest = 0u;
  Dcm_DsldTransmit_st.dataTxDataLength_u32 = ctx->resDataLen + 1u;
  s_pagedLeft = Dcm_DsldTransmit_st.dataTxDataLength_u32;
  if (Dcm_adrUpdatePage_pfct != nullptr) {
    Dcm_adrUpdatePage_pfct(g.adrActiveTxBuffer_tpu8 + 3, ctx->resMaxDataLen);
  }
}

extern "C" void Dcm_ProcessPage(uint32 len) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_DsldTxType_tst& t = Dcm_DsldTransmit_st;
  const Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  if (Stopping() || g.stDsdState_en != DSD_CALL_SERVICE || !s_pagedStarted) {
    return;
  }
  if (!g.flgPagedBufferTxOn_b) {
    // The first page lies behind the response SID, which it carries.
    if (len > ctx.resMaxDataLen || len + 1u > s_pagedLeft) {
      return;
    }
    uint8* tx = g.adrActiveTxBuffer_tpu8;
    tx[2] = static_cast<uint8>(g.dataSid_u8 + 0x40u);
    g.adrActiveTxBuffer_tpu8 = tx + 2;
    t.adrTxBuffer_tpu8 = tx + 2;
    g.dataCurrentPageRespLength_u32 = len + 1u;
    g.flgPagedBufferTxOn_b = TRUE;
    g.stDsdState_en = DSD_SEND;
    t.stDslNextState_en = DSL_SEND_FINAL_RESPONSE;
    if (g.stDslState_en != DSL_WAIT_FOR_CONFIRMATION) {
      if (!ctx.msgAddInfo.suppressPosResponse) {
        SendFirstPage();
      } else {
        g.dataTimeoutMonitor_u32 = 0u;
      }
    }
    return;
  }
  // A later page follows what the lower layer left of the previous one; an
  // empty page leaves the response to the page timeout.
  if (len == 0u || g.stDslState_en != DSL_WAIT_FOR_DATA || len > ctx.resMaxDataLen + 1u - s_pageRest ||
      s_pageRest + len > s_pagedLeft) {
    return;
  }
  g.dataCurrentPageRespLength_u32 = s_pageRest + len;
  s_pageRest = 0u;
  g.stDsdState_en = DSD_SEND;
  g.stDslState_en = DSL_DATA_READY;
}

void Dcm_DsldPagedBufferTimeout(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (!g.flgPagedBufferTxOn_b || g.dataPagedBufferTimeout_u32 == 0u) {
    return;
  }
  if (--g.dataPagedBufferTimeout_u32 != 0u) {
    return;
  }
  Dcm_DetError(DCM_SID_PAGEDBUFFERTIMEOUT, DCM_E_PAGEDBUFFER_TIMEOUT);
  g.stDsdState_en = DSD_IDLE;
  g.stDslState_en = DSL_READY_FOR_RECEPTION;
  DcmAppl_DcmCancelPagedBufferProcessing(g.dataSid_u8);
  Dcm_DsldEndPaged();
}

// ---- Periodic messages -------------------------------------------------------------

uint8* Dcm_DsldPeriodicMessageBuffer(uint32* maxDataLen) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_RoeRdpiInfo_type* rec = Dcm_CurProtocol().rdpi_info_pcs;
  if (maxDataLen == nullptr || rec == nullptr || g.stDslState_en != DSL_READY_FOR_RECEPTION ||
      g.stDsdState_en != DSD_IDLE) {
    return nullptr;
  }
  Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  g.adrActiveTxBuffer_tpu8 = rec->txbuffer_ptr;
  ctx.resMaxDataLen = rec->txbuffer_length_u32 - 1u;
  ctx.resData = rec->txbuffer_ptr + 3;
  ctx.msgAddInfo.suppressPosResponse = FALSE;
  *maxDataLen = ctx.resMaxDataLen;
  return ctx.resData;
}

Std_ReturnType Dcm_DsldSendPeriodicMessage(uint32 dataLen) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  const Dcm_RoeRdpiInfo_type* rec = Dcm_CurProtocol().rdpi_info_pcs;
  SchM_Enter_Dcm_Global_NoNest();
  const bool ok = rec != nullptr && g.stDslState_en == DSL_READY_FOR_RECEPTION && g.stDsdState_en == DSD_IDLE &&
                  !Stopping() && dataLen != 0u && dataLen <= rec->txbuffer_length_u32 - 1u &&
                  g.adrActiveTxBuffer_tpu8 == rec->txbuffer_ptr;
  if (ok) {
    g.stDslState_en = DSL_ROETYPE1_RECIEVED;
  }
  SchM_Exit_Dcm_Global_NoNest();
  if (!ok) {
    return E_NOT_OK;
  }
  ctx.resDataLen = dataLen;
  ctx.msgAddInfo = {0u, FALSE, 2u};
  ctx.idContext = 0x2Au;
  ctx.dcmRxPduId = g.dataActiveRxPduId_u8;
  ctx.resMaxDataLen = rec->txbuffer_length_u32 - 1u;
  ctx.resData = rec->txbuffer_ptr + 3;
  g.dataSid_u8 = 0x2Au;
  g.stResponseType_en = DCM_DSLD_POS_RESPONSE;
  g.dataResponseByDsd_b = FALSE;
  g.dataRoeRdpiTimeout_u32 = DCM_ROERDPI_TIMEOUT_TICKS;
  Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
  Dcm_DsldTransmit_st.flgApplWaitPend_b = FALSE;
  g.stDsdState_en = DSD_CALL_SERVICE;
  Dcm_ProcessingDone(&ctx);
  return E_OK;
}

// A periodic or event message whose confirmation does not come: ended after
// the timeout, so that the session layer serves requests again.
void Dcm_DsldRoeRdpiTimeOut(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.stDslState_en != DSL_ROETYPE1_RECIEVED) {
    return;
  }
  if (g.dataRoeRdpiTimeout_u32 != 0u && --g.dataRoeRdpiTimeout_u32 != 0u) {
    return;
  }
  const Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  if (ctx.msgAddInfo.sourceofRequest == 2u) {
    DcmAppl_DcmConfirmationRDPI(0x2Au, ctx.dcmRxPduId, DCM_RES_POS_NOT_OK);
    Dcm_RdpiTransmissionTimedOut();
  } else {
    g.datActiveSrvtable_u8 = g.dataOldSrvtable_u8;
    Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[g.dataOldSrvtable_u8].ptr_service_table_pcs;
  }
  g.stDsdState_en = DSD_IDLE;
  if (g.stDslPreemptionState_en == DSL_STOP_ROE) {
    g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
    Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
    g.stDslState_en = DSL_REQUEST_RECEIVED;
  } else {
    g.stDslState_en = Dcm_DsldTransmit_st.stDslNextState_en;
  }
}

// ---- Session-layer state machine ---------------------------------------------

Std_ReturnType Dcm_StartProtocol(uint8 protocolId) { return DcmAppl_DcmStartProtocol(protocolId); }
Std_ReturnType Dcm_StopProtocol(uint8 protocolId) {
  (void)DcmAppl_DcmStopProtocol(protocolId);
  return E_OK;
}

namespace {

void DropRequest() {
  Dcm_DsldGlobal_st.stDsdState_en = DSD_IDLE;
  Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
  Dcm_DsldGlobal_st.stDslState_en = DSL_READY_FOR_RECEPTION;
}

// A request received and its protocol started: from here the dispatcher
// works on it under P2 supervision.
void WaitForP2(void);

void RequestReceived() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const Dcm_Dsld_protocol_tableType& proto = Dcm_CurProtocol();
  if (!g.flgCommActive_b) {
    if (Dcm_CurProtocol_u8 != DCM_NO_PROTOCOL && Dcm_CurProtocol_u8 != proto.protocolid_u8 && !Dcm_StopProtocolflag_b) {
      (void)Dcm_StopProtocol(Dcm_CurProtocol_u8);
    }
    Dcm_StopProtocolflag_b = FALSE;
    if (Dcm_StartProtocol(proto.protocolid_u8) == E_OK) {
      g.datActiveSrvtable_u8 = proto.sid_tableid_u8;
      Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[proto.sid_tableid_u8].ptr_service_table_pcs;
      g.flgCommActive_b = TRUE;
      Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 =
          static_cast<uint8>((Dcm_DsldProcessCoOpSchedule_st.flgPendingRequest_u8 | DCM_COOP_INIT) & ~DCM_COOP_CALL);
      Dcm_DsldProcessCoOpSchedule_st.idxServiceTableIndex_u8 = proto.sid_tableid_u8;
      Dcm_DsldCallServiceIni(proto.sid_tableid_u8);
      DcmAppl_Switch_DcmDiagnosticSessionControl(Dcm_Dsp_Session[0].SessionMode);
      (void)Dcm_SetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
      Dcm_CurProtocol_u8 = proto.protocolid_u8;
    } else {
      // Refused by the project: answered 0x22 by the dispatcher.
      g.stDslState_en = DSL_WAIT_FOR_P2MAX;
      g.cntrWaitpendCounter_u8 = 0u;
      g.dataSid_u8 = proto.rx_buffer1_pa[0];
      g.stResponseType_en = DCM_DSLD_POS_RESPONSE;
      g.dataResponseByDsd_b = TRUE;
      g.adrActiveTxBuffer_tpu8 = proto.tx_buffer_pa;
      Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
      ctx.idContext = g.dataSid_u8;
      ctx.dcmRxPduId = g.dataActiveRxPduId_u8;
      ctx.msgAddInfo = {static_cast<uint8>(g.dataActiveRxPduId_u8 > DCM_LAST_PHYSICAL_RX_PDU ? 1u : 0u), FALSE, 0u};
      g.dataActiveTxPduId_u8 = Dcm_ActiveConn().txpduid_num_u8;
      g.stDsdState_en = DSD_SEND;
      Dcm_SetNegResponse(&ctx, DCM_E_CONDITIONSNOTCORRECT);
      Dcm_ProcessingDone(&ctx);
      return;
    }
  }
  if (Dcm_ActiveChannelState() == DCM_DSLD_FULL_COM_MODE) {
    Dcm_DsldGenRejectSent_b = FALSE;
    g.stDslState_en = DSL_WAIT_FOR_P2MAX;
    Dcm_DsldTransmit_st.stDslNextState_en = DSL_WAIT_FOR_P2MAX;
    g.stDsdState_en = DSD_VERIFY_DIAGNOSTIC_DATA;
    g.cntrWaitpendCounter_u8 = 0u;
    g.dataActiveTxPduId_u8 = Dcm_ActiveConn().txpduid_num_u8;
    g.dataSid_u8 = proto.rx_buffer1_pa[0];
    WaitForP2();
  } else if (Dcm_IsDefaultSession() && Dcm_DsldRasterCounter_u8 < 2u) {
    ++Dcm_DsldRasterCounter_u8;
  } else {
    DcmAppl_DcmComModeError(Dcm_active_commode_e[Dcm_ActiveConn().channel_idx_u8].ComMChannelId);
    DropRequest();
  }
}

void GeneralReject() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.cntrWaitpendCounter_u8 != DCM_MAX_WAITPEND) {
    return;
  }
  Dcm_DsdCancelService();
  Dcm_SrvOpstatus_u8 = DCM_INITIAL;
  g.idxService_u8 = 0u;
  g.dataResponseByDsd_b = TRUE;
  Dcm_DsldTransmit_st.flgApplWaitPend_b = FALSE;
  Dcm_SetNegResponse(&Dcm_DsldMsgContext_st, DCM_E_GENERALREJECT);
  Dcm_DsldGenRejectSent_b = TRUE;
  Dcm_ProcessingDone(&Dcm_DsldMsgContext_st);
}

void SendWaitPend() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.stDsdState_en == DSD_VERIFY_DIAGNOSTIC_DATA) {
    Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
    g.stDsdState_en = DSD_IDLE;
    Dcm_DsldFrameIntermediateResponse(DCM_E_BUSYREPEATREQUEST);
    Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
  } else if (g.cntrWaitpendCounter_u8 < DCM_MAX_WAITPEND) {
    Dcm_DsldFrameIntermediateResponse(DCM_E_RESPONSEPENDING);
    ++g.cntrWaitpendCounter_u8;
    // A paged response whose first page is ready follows the pending frame.
    Dcm_DsldTransmit_st.stDslNextState_en = g.flgPagedBufferTxOn_b && g.stDsdState_en == DSD_SEND
                                                ? DSL_SEND_FINAL_RESPONSE
                                                : DSL_WAIT_FOR_P2MAX;
    Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
  } else {
    g.stDslState_en = DSL_SEND_GENERAL_REJECT;
    GeneralReject();
  }
}

void WaitForP2() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  bool expired = false;
  SchM_Enter_Dcm_DsldTimer_NoNest();
  if (g.dataTimeoutMonitor_u32 != 0u && g.dataTimeoutMonitor_u32 != 0xFFFFFFFFu) {
    --g.dataTimeoutMonitor_u32;
  }
  expired = g.dataTimeoutMonitor_u32 == 0u;
  SchM_Exit_Dcm_DsldTimer_NoNest();
  if (expired) {
    g.stDslState_en = DSL_SEND_WAITPEND;
    SendWaitPend();
  }
}

void SupervizeS3() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if ((Dcm_IsDefaultSession() && !g.flgMonitorP3timer_b) || g.stDslPreemptionState_en == DSL_STOP_ROE) {
    return;
  }
  bool expired = false;
  SchM_Enter_Dcm_DsldTimer_NoNest();
  if (g.dataTimeoutMonitor_u32 != 0u && g.dataTimeoutMonitor_u32 != 0xFFFFFFFFu) {
    --g.dataTimeoutMonitor_u32;
  }
  expired = g.dataTimeoutMonitor_u32 == 0u;
  SchM_Exit_Dcm_DsldTimer_NoNest();
  if (!expired) {
    return;
  }
  if (!Dcm_IsDefaultSession()) {
    ComM_DCM_InactiveDiagnostic(NetworkOf(Dcm_ActiveConn()));
  }
  DcmAppl_Switch_DcmDiagnosticSessionControl(Dcm_Dsp_Session[0].SessionMode);
  (void)Dcm_SetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
  g.flgMonitorP3timer_b = FALSE;
}

// A frame handed to the lower layer that has neither progressed nor been
// confirmed within the bound: its transmission is cancelled (its
// confirmation, should one come, ignored) and it ends as a failed one.
void SuperviseConfirmation() {
  SchM_Enter_Dcm_DsldTimer_NoNest();
  const bool expired = s_confirmWait == 0u || --s_confirmWait == 0u;
  SchM_Exit_Dcm_DsldTimer_NoNest();
  if (!expired) {
    return;
  }
  RestartConfirmationWait();  // should the layer still wait after this, at most once per bound again
  const PduIdType tx = Dcm_DsldGlobal_st.dataActiveTxPduId_u8;
  if (tx != DCM_NO_PDU) {
    (void)CancelInFlight(tx);
  }
  Confirmed(tx, E_NOT_OK);
}

void StopProtocolForPreemption() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  const uint8 newConn = Dcm_DsldRxTable_pcu8[g.dataActiveRxPduId_u8];
  const uint8 newProto = Dcm_DsldConnTable_pcst[newConn].protocol_num_u8;
  const Dcm_DsdStatesType_ten dsd = g.stDsdState_en;
  if (g.flgCommActive_b) {
    Dcm_ControlDtcSettingExit();
  }
  if (dsd != DSD_IDLE) {
    Dcm_DsdCancelService();
    Dcm_SrvOpstatus_u8 = DCM_INITIAL;
  }
  if (dsd == DSD_CALL_SERVICE || g.flgPagedBufferTxOn_b) {
    Dcm_DsldEndPaged();
    (void)Dcm_StopProtocol(Dcm_CurProtocol_u8);
    Dcm_StopProtocolflag_b = TRUE;
  }
  g.nrActiveConn_u8 = newConn;
  g.idxCurrentProtocol_u8 = newProto;
  if (!Dcm_IsDefaultSession()) {
    (void)Dcm_SetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
  }
  g.flgCommActive_b = FALSE;
  Dcm_DsldTransmit_st.flgApplWaitPend_b = FALSE;
  g.stDslState_en = DSL_REQUEST_RECEIVED;
  g.stDsdState_en = DSD_IDLE;
  g.stDslPreemptionState_en = DSL_READY_FOR_RECEPTION;
}

}  // namespace

// The session layer's main-function step: on preemption it stops the protocol
// (waiting for the old frame's cancel); otherwise, by state, it supervises S3,
// starts a received request, supervises P2 with response-pending frames, sends a
// reject, the final response or its first page, or asks for the next page.
void Dcm_DslStateMachine(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  SchM_Enter_Dcm_Global_NoNest();
  const bool preempt = g.stDslPreemptionState_en == DSL_STOP_PROTOCOL;
  SchM_Exit_Dcm_Global_NoNest();
  if (preempt) {
    s_cancelAccepted = Dcm_CancelTransmit_u8() == E_OK;
    g.stDslState_en = DSL_STOP_PROTOCOL;
  }
  switch (g.stDslState_en) {
    case DSL_READY_FOR_RECEPTION:
    case DSL_ROETYPE1_RECIEVED:
      SupervizeS3();
      break;
    case DSL_STOP_PROTOCOL:
      StopProtocolForPreemption();
      if (s_cancelAccepted && g.dataOldtxPduId_u8 == Dcm_ActiveConn().txpduid_num_u8) {
        // The old frame's cancel is still to be confirmed on the same PDU.
        if (g.dataTimeoutMonitor_u32 != 0u) {
          --g.dataTimeoutMonitor_u32;
        }
        break;
      }
      RequestReceived();
      break;
    case DSL_REQUEST_RECEIVED:
      RequestReceived();
      break;
    case DSL_WAIT_FOR_P2MAX:
      WaitForP2();
      break;
    case DSL_SEND_WAITPEND:
      SendWaitPend();
      break;
    case DSL_SEND_GENERAL_REJECT:
      GeneralReject();
      break;
    case DSL_SEND_FINAL_RESPONSE:
      if (g.flgPagedBufferTxOn_b) {
        SendFirstPage();
        break;
      }
      Dcm_DsldPduInfo_st = {Dcm_DsldTransmit_st.adrTxBuffer_tpu8,
                            static_cast<PduLengthType>(Dcm_DsldTransmit_st.dataTxDataLength_u32)};
      g.stDslState_en = DSL_WAIT_FOR_CONFIRMATION;
      g.cntrWaitpendCounter_u8 = 0u;
      Dcm_DsldTransmit_st.stDslNextState_en = DSL_READY_FOR_RECEPTION;
      Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
      break;
    case DSL_WAIT_FOR_DATA:
      if (g.stDsdState_en == DSD_SEND) {
        g.dataPagedBufferTimeout_u32 = DCM_PAGED_BUFFER_TIMEOUT_TICKS;
        g.stDsdState_en = DSD_CALL_SERVICE;
        if (Dcm_adrUpdatePage_pfct != nullptr) {
          Dcm_adrUpdatePage_pfct(g.adrActiveTxBuffer_tpu8 + s_pageRest, Dcm_DsldMsgContext_st.resMaxDataLen + 1u - s_pageRest);
        }
      }
      if (g.stDslState_en == DSL_WAIT_FOR_DATA) {
        SuperviseConfirmation();
      }
      break;
    case DSL_WAIT_FOR_CONFIRMATION:
    case DSL_DATA_READY:
    case DSL_WAIT_PAGE_TXCONFIRM:
      SuperviseConfirmation();
      break;
    default:
      break;
  }
}

// ---- Communication manager ----------------------------------------------------

namespace {
void SetChannel(NetworkHandleType network, Dcm_Dsld_commodeType mode) {
  for (Dcm_Dsld_ComMChannel& c : Dcm_active_commode_e) {
    if (c.ComMChannelId == network) {
      c.ComMState = mode;
      return;
    }
  }
}
}  // namespace

extern "C" void Dcm_ComM_NoComModeEntered(NetworkHandleType n) { SetChannel(n, DCM_DSLD_NO_COM_MODE); }
extern "C" void Dcm_ComM_SilentComModeEntered(NetworkHandleType n) { SetChannel(n, DCM_DSLD_SILENT_COM_MODE); }
extern "C" void Dcm_ComM_FullComModeEntered(NetworkHandleType n) { SetChannel(n, DCM_DSLD_FULL_COM_MODE); }

extern "C" Std_ReturnType Dcm_SetActiveDiagnostic(boolean active) {
  Dcm_ActiveDiagnosticState_en = active ? DCM_COMM_ACTIVE : DCM_COMM_NOT_ACTIVE;
  return E_OK;
}

void Dcm_CheckActiveDiagnosticStatus(NetworkHandleType network) {
  if (Dcm_ActiveDiagnosticState_en == DCM_COMM_ACTIVE) {
    ComM_DCM_ActiveDiagnostic(network);
  }
}

void Dcm_DslDsd_ComMChannelUpdate(void) {
  if (Dcm_DsldGlobal_st.stDsdState_en == DSD_TX_CONFIRMATION && Dcm_IsDefaultSession() && !Stopping() &&
      Dcm_DsldMsgContext_st.msgAddInfo.sourceofRequest == 0u) {
    ComM_DCM_InactiveDiagnostic(NetworkOf(Dcm_ActiveConn()));
  }
}

extern "C" Std_ReturnType Dcm_GetActiveProtocol(Dcm_ProtocolType* id) {
  if (id == nullptr) {
    return E_NOT_OK;
  }
  *id = Dcm_DsldGlobal_st.flgCommActive_b ? Dcm_CurProtocol_u8 : DCM_NO_PROTOCOL;
  return E_OK;
}

extern "C" Std_ReturnType Dcm_GetActiveProtocolRxBufferSize(uint32* size) {
  if (size == nullptr || !Dcm_DsldGlobal_st.flgCommActive_b) {
    return E_NOT_OK;
  }
  *size = Dcm_CurProtocol().rx_buffer_size_u32;
  return E_OK;
}
