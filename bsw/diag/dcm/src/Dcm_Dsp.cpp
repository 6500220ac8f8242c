// Session and security state, the jump to the boot loader with the warm
// start after it, and the Dcm's own services DiagnosticSessionControl,
// ECUReset and TesterPresent with the service confirmation.
#include <cstring>

#include "BswM.h"
#include "Dcm_DtcPrv.h"
#include "Dcm_Prv.h"

extern "C" {
// TRUE from Dcm_BootInit while a usable stored record waits to be served. Dcm_WarmStartMain clears
// it once the record has been used or dropped.
boolean Dcm_ReadyForBoot_b;
// Set by WarmStart when the stored response is a session answer (0x50), since the session change
// is then still to follow the sending.
boolean Dcm_SesChgOnWarmResp_b;
// TRUE while the active session index already points to the new session but Dcm_SetSesCtrlType has
// not completed the change. PreviousSessionIndex holds the old position during that time.
boolean Dcm_DsldSessionflag_b;
// One record serves both directions: BuildRecord fills it before a jump, Dcm_BootInit loads it
// after the reset. StoreType DCM_NO_STORE marks it as empty.
Dcm_ProgConditionsType Dcm_ProgConditions_st;
Dcm_BootLoaderStates_ten Dcm_BootLoaderState_en;
// Position of the requested session in the session tables, not its identifier. It has to survive
// until the confirmation, which reads the session's mode and times through it.
uint8 Dcm_ctDiaSess_u8;
}

namespace {

// Latch between Dcm_ResetToDefaultSession, which only sets it, and Dcm_ProcessResetToDefault,
// which does the change.
bool s_resetToDefault = false;
// Store type the application chose for the current jump. It is range-checked when the jump starts
// and then steers the store state, the record layout and the handling of response-pending
// confirmations.
uint8 s_storeType = DCM_NO_STORE;
// Kind of jump as passed by the service: 0 and 1 come from both 0x10 and 0x11, 2 only from 0x11.
uint8 s_bootKind = 0u;
// Operation status for the next Dcm_SetProgConditions call: DCM_INITIAL first, DCM_PENDING after a
// pending result, DCM_FORCE_RCRRP_OK after a forced response-pending was asked for.
uint8 s_setProgOpStatus = DCM_INITIAL;
// Keeps BuildRecord to one run per jump although the store state may be entered many times.
bool s_recordBuilt = false;
Dcm_NegativeResponseCodeType s_bootNrc = 0u;

// 0x10 and 0x11 states.
enum DscState : uint8 { DSC_INIT = 1, DSC_WAIT = 2, DSC_CHECK_PERMISSION = 3, DSC_SEND_RESP = 4, DSC_ERROR = 5 };
// The state is kept between calls so that a pending service resumes in place. ER_ERROR has no case
// of its own: the default branch of the service handles it.
enum EcuResetState : uint8 { ER_IDLE = 1, ER_REQPERMISSION = 2, ER_WAIT = 3, ER_SENDRESPONSE = 4, ER_ERROR = 5 };
// Stays at DSC_SEND_RESP after the service has answered. Dcm_DslDsd_SessionHandling and
// Dcm_Dsp_DscChgSession take that as proof that the request was accepted.
DscState s_dsc = DSC_INIT;
uint8 s_reqSess = 0u;
EcuResetState s_ecuReset = ER_IDLE;
uint8 s_resetType = 0u;
// Row of the reset table for the accepted request. Dcm_Dsp_EcuReset_Ini leaves it alone, and the
// confirmation still reads it after the service is back in ER_IDLE.
uint8 s_idxReset = 0u;

// Returns the position of a session identifier, or -1. The position indexes Dcm_Dsp_Session and is
// also the bit number in session masks; position 0 is the default session. Check for -1 before a
// cast to uint8, which would make it 255.
int SessionPos(uint8 session) {
  for (uint8 i = 0u; i < DCM_NUM_SESSIONS; ++i) {
    if (Dcm_DsldSupportedSessions_cau8[i] == session) {
      return i;
    }
  }
  return -1;
}

int ProtocolRow(uint8 id) {
  for (uint8 i = 0u; i < DCM_NUM_PROTOCOLS; ++i) {
    if (Dcm_DsldProtocol_pcst[i].protocolid_u8 == id) {
      return i;
    }
  }
  return -1;
}

// Reads the active index directly. Unlike Dcm_GetSesCtrlType it does not look at
// Dcm_DsldSessionflag_b, so during a pending session change it gives the new session.
uint8 ActiveSession() { return Dcm_DsldSupportedSessions_cau8[Dcm_DsldGlobal_st.idxActiveSession_u8]; }

// A record from outside the module (the project's store) is used only when
// every length and kind in it stays within the module's buffers and tables.
bool RecordUsable(const Dcm_ProgConditionsType& r) {
  // ReqResLen counts the service identifier and the sub-function too, so the limit of 10 means at
  // most 8 bytes are copied from ReqResBuf in WarmStart. NumWaitPend becomes the running
  // response-pending counter and must not start above its maximum.
  if (r.StoreType > DCM_WARMRESPONSE_TYPE || r.ReqResLen > 10u || r.NumWaitPend > DCM_MAX_WAITPEND) {
    return false;
  }
  // WarmStart casts the position of this session to uint8 and keeps it as a table index. An
  // unknown session would turn -1 into 255, so such a record is refused here.
  if (r.StoreType == DCM_WARMRESPONSE_TYPE && r.Sid == 0x50u && SessionPos(r.SubFncId) < 0) {
    return false;
  }
  return true;
}

}  // namespace

// ---- Sessions and security -----------------------------------------------------

extern "C" Std_ReturnType Dcm_GetSesCtrlType(Dcm_SesCtrlType* session) {
  if (session == nullptr) {
    Dcm_DetError(DCM_SID_GETSESCTRLTYPE, DCM_E_PARAM_POINTER);
    return E_OK;
  }
  // Until a started session change is completed, callers keep seeing the old session. With a
  // change from position 0 to 2 under way, the active index is 2 but position 0 is reported.
  const uint8 pos = Dcm_DsldSessionflag_b ? Dcm_DsldGlobal_st.PreviousSessionIndex : Dcm_DsldGlobal_st.idxActiveSession_u8;
  *session = Dcm_DsldSupportedSessions_cau8[pos];
  return E_OK;
}

extern "C" Std_ReturnType Dcm_GetSecurityLevel(Dcm_SecLevelType* level) {
  if (level == nullptr) {
    Dcm_DetError(DCM_SID_GETSECURITYLEVEL, DCM_E_PARAM_POINTER);
    return E_OK;
  }
  *level = Dcm_Dsld_supported_security_acu8[Dcm_DsldGlobal_st.idxActiveSecurity_u8];
  return E_OK;
}

// Activates a level by its position in the configured table. An unknown level is reported and
// leaves the active one as it was.
Std_ReturnType Dcm_SetSecurityLevel(Dcm_SecLevelType level) {
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_LEVELS; ++i) {
    if (Dcm_Dsld_supported_security_acu8[i] == level) {
      Dcm_DsldGlobal_st.idxActiveSecurity_u8 = i;
      // The masks name all sessions but only the bit of the new level: position 2 gives 0x04.
      Dcm_ResetActiveIoCtrl(0xFFFFFFFFu, 1u << i, FALSE);
      return E_OK;
    }
  }
  Dcm_DetError(DCM_SID_SETSECURITYLEVEL, DCM_E_SECURITYLEVEL_NOT_CONFIGURED);
  return E_NOT_OK;
}

// Takes P2* first and P2 second, the reverse of Dcm_GetP2Timings. Both values are written in one
// exclusive area so that a reader using the same area never sees a mixed pair.
void Dcm_DsldSetsessionTiming(uint32 p2star, uint32 p2) {
  SchM_Enter_Dcm_DsldTimer_NoNest();
  Dcm_DsldTimer_st.dataTimeoutP2StrMax_u32 = p2star;
  Dcm_DsldTimer_st.dataTimeoutP2max_u32 = p2;
  SchM_Exit_Dcm_DsldTimer_NoNest();
}

// For an unknown session the outputs stay untouched, so a caller should preset them, as WarmStart
// does with the default times.
void Dcm_GetP2Timings(uint32* p2, uint32* p2star, Dcm_SesCtrlType session) {
  const int pos = SessionPos(session);
  if (pos < 0) {
    Dcm_DetError(DCM_SID_GETP2TIMINGS, DCM_E_SESSION_NOT_CONFIGURED);
    return;
  }
  SchM_Enter_Dcm_DsldTimer_NoNest();
  *p2 = Dcm_Dsp_Session[pos].P2_max_u32;
  *p2star = Dcm_Dsp_Session[pos].P2str_max_u32;
  SchM_Exit_Dcm_DsldTimer_NoNest();
}

// Completes a session change: moves the index, locks security, resets what the new session does
// not allow and informs the application. It sets the timing only for the default session; for
// another session the caller sets it first. The result is E_OK even for an unknown session.
Std_ReturnType Dcm_SetSesCtrlType(Dcm_SesCtrlType session) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  uint8 oldPos = g.idxActiveSession_u8;
  // Dcm_DslDsd_SessionHandling may have moved the active index already. The session being left is
  // then the saved one, and the flag is dropped because the change is completed here.
  if (Dcm_DsldSessionflag_b) {
    oldPos = g.PreviousSessionIndex;
    Dcm_DsldSessionflag_b = FALSE;
  }
  const uint8 oldSession = Dcm_DsldSupportedSessions_cau8[oldPos];
  uint8 newSession = session;
  // The default session takes the fixed default times instead of those of its table row.
  if (session == Dcm_DsldSupportedSessions_cau8[0]) {
    Dcm_DsldSetsessionTiming(DCM_DEFAULT_P2STAR_US, DCM_DEFAULT_P2_US);
    g.idxActiveSecurity_u8 = 0u;
    g.idxActiveSession_u8 = 0u;
    Dcm_SessionChangeResets(oldPos, 0u);
  } else {
    const int pos = SessionPos(session);
    // Position 0 was handled above, so this catches unknown sessions. Reporting the old session as
    // the new one tells the application that nothing changed.
    if (pos <= 0) {
      Dcm_DetError(DCM_SID_SETSESCTRLTYPE, DCM_E_SESSION_NOT_CONFIGURED);
      newSession = oldSession;
    } else {
      g.idxActiveSession_u8 = static_cast<uint8>(pos);
      // Entering a session locks security again, even when the same session is requested once
      // more.
      g.idxActiveSecurity_u8 = 0u;
      Dcm_SessionChangeResets(oldPos, static_cast<uint8>(pos));
    }
  }
  // From here on the steps run on every path, the unknown session included. The indication carries
  // session identifiers, not positions.
  Dcm_ControlDtcSettingExit();
  Dcm_Dsp_SecaSessIni();
  DcmAppl_DcmSesCtrlChangeIndication(oldSession, newSession);
  return E_OK;
}

// What a session change resets in the services: I/O controls the new
// session does not allow go back to the ECU, communication control returns
// to normal where the new session has no say over it, routines are checked,
// and the way back to the default session stops periodic transmission.
void Dcm_SessionChangeResets(uint8 oldPos, uint8 newPos) {
  // Both masks are bit 0: the default session and the locked level. Periodic transmission is
  // stopped only when another session is left, not when the default session is entered again.
  if (newPos == 0u) {
    Dcm_ResetActiveIoCtrl(1u, 1u, TRUE);
    Dcm_ResetCommunicationMode();
    Dcm_RoutineSetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
    if (oldPos != 0u) {
      Dcm_DsldResetRDPI();
    }
    return;
  }
  const Dcm_Dsld_sid_tableType& table = Dcm_Dsld_Conf_cs.sid_table_pcs[Dcm_DsldGlobal_st.datActiveSrvtable_u8];
  // Stays false when the active service table has no 0x28 row with servicelocator_b set;
  // communication control then goes back to normal as well.
  bool ccAllowed = false;
  for (uint8 i = 0u; i < table.num_services_u8; ++i) {
    const Dcm_Dsld_ServiceType& row = table.ptr_service_table_pcs[i];
    if (row.sid_u8 == 0x28u && row.servicelocator_b != FALSE) {
      // The session's position is its bit number: position 2 tests bit 0x04.
      ccAllowed = (row.allowed_session_b32 & (1u << newPos)) != 0u;
    }
  }
  if (!ccAllowed) {
    Dcm_ResetCommunicationMode();
  }
  Dcm_RoutineSetSesCtrlType(Dcm_DsldSupportedSessions_cau8[newPos]);
  // The security mask is bit 0 because a session change always ends in the locked level.
  Dcm_ResetActiveIoCtrl(1u << newPos, 1u, TRUE);
}

extern "C" Std_ReturnType Dcm_ResetToDefaultSession(void) {
  // Only notes the wish; several calls before the next processing lead to a single change.
  s_resetToDefault = true;
  return E_OK;
}

void Dcm_ProcessResetToDefault(void) {
  if (!s_resetToDefault) {
    return;
  }
  (void)Dcm_SetSesCtrlType(Dcm_DsldSupportedSessions_cau8[0]);
  DcmAppl_Switch_DcmDiagnosticSessionControl(Dcm_Dsp_Session[0].SessionMode);
  // Cleared last, so a request made during the change itself is absorbed by it.
  s_resetToDefault = false;
}

// Moves the active session index to the new session while the positive answer to 0x10 is being
// sent, ahead of the confirmation. The test of s_dsc makes sure that the service has accepted the
// request and Dcm_ctDiaSess_u8 belongs to it.
void Dcm_DslDsd_SessionHandling(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.dataSid_u8 == 0x10u && g.stResponseType_en == DCM_DSLD_POS_RESPONSE && !g.dataResponseByDsd_b &&
      Dcm_DsldMsgContext_st.msgAddInfo.sourceofRequest == 0u && s_dsc == DSC_SEND_RESP &&
      (g.stDsdState_en == DSD_SEND || g.stDsdState_en == DSD_CALL_SERVICE)) {
    // The old position has to be saved before it is overwritten: Dcm_GetSesCtrlType reports it and
    // Dcm_SetSesCtrlType starts from it.
    g.PreviousSessionIndex = g.idxActiveSession_u8;
    g.idxActiveSession_u8 = Dcm_ctDiaSess_u8;
    Dcm_DsldSessionflag_b = TRUE;
  }
}

// Security delays after a start: the power-on delays, or what is left of
// the delays that ran before a jump to the boot loader. A start of this
// process begins with cleared memory, so no seed is outstanding and no
// failed attempt is counted.
void Dcm_DslDsdRestoreSecaTimer(void) {
  std::memset(Dcm_Dsp_Seca, 0, sizeof Dcm_Dsp_Seca);
  // WarmStart sets StoreType to DCM_NO_STORE when it is done, so this function has to run after
  // Dcm_BootInit and before WarmStart to see the stored time.
  if (Dcm_ProgConditions_st.StoreType == DCM_NO_STORE) {
    Dcm_Dsp_SecaPowerOnDelayIni();
    return;
  }
  // The record holds the global security timer times ten, as BuildRecord wrote it; the division
  // brings it back to the unit of the configured delays.
  const uint32 e = Dcm_ProgConditions_st.ElapsedTime / 10u;
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_ROWS; ++i) {
    const Dcm_Dsp_Security_t& row = Dcm_Dsp_Security[i];
    const uint8 count = Dcm_Dsp_Seca[i].FailedAtm_cnt_u8;
    uint32 delay = 0u;
    // Example: 300 elapsed and a power-on delay of 1000 pass 10000 to the application. If it
    // returns the same value, the delay is 1000 again and 700 remain.
    if (e < row.PowerOnDelay_u32) {
      delay = DcmAppl_DcmGetUpdatedDelayTime(row.Security_level_u8, count, row.PowerOnDelay_u32 * 10u) / 10u;
    } else if (count >= row.NumAttDelay_u8 && row.DelayTime_u32 != 0u) {
      delay = DcmAppl_DcmGetUpdatedDelayTime(row.Security_level_u8, count, row.DelayTime_u32 * 10u) / 10u;
    }
    // The application may return a shorter delay than the time already elapsed. The comparison
    // keeps the unsigned difference from wrapping to a huge delay.
    Dcm_Dsp_Seca[i].Residual_delay_u32 = delay > e ? delay - e : 0u;
  }
}

// ---- Boot loader and warm start ------------------------------------------------

namespace {

// Gives the state that stores a record of this type. Dcm_JumpToBootLoader has checked the range
// before, so the default branch stands for the warm response.
uint8 StoreState(uint8 storeType) {
  switch (storeType) {
    case DCM_WARMREQUEST_TYPE:
      return DCM_BOOT_STORE_WARMREQ;
    case DCM_WARMINIT_TYPE:
      return DCM_BOOT_STORE_WARMINIT;
    default:
      return DCM_BOOT_STORE_WARMRESP;
  }
}

// Only notes the failure. Dcm_JumpToBootLoader turns it into the negative response at its end: in
// the same call, or in the next one if a confirmation failed.
void BootError(Dcm_NegativeResponseCodeType nrc) {
  Dcm_BootLoaderState_en = DCM_BOOT_ERROR;
  s_bootNrc = nrc;
}

// The record names the connection the request came on in its first
// project byte, as its number plus one: the tester address alone cannot
// (the three UDS-on-IP connections share 0x12). 0 names none, as in a
// record that an earlier build stored: the tester address decides then.
constexpr uint8 kRecordConnByte = 0u;

// Fills the record in one of three shapes: a request to be served after the reset, a finished
// response to be sent then, or a bare session and security state to continue with.
void BuildRecord() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_ProgConditionsType& r = Dcm_ProgConditions_st;
  std::memset(&r, 0, sizeof r);
  const bool dsc = g.dataSid_u8 == 0x10u;
  r.Sid = g.dataSid_u8;
  r.StoreType = s_storeType;
  (void)Dcm_GetSecurityLevel(&r.SecurityLevel);
  (void)Dcm_GetSesCtrlType(&r.SessionLevel);
  // DCM_NO_PROTOCOL marks a jump without active communication; a warm start that finds no row for
  // it falls back to protocol row 0.
  r.ProtocolId = g.flgCommActive_b ? Dcm_CurProtocol_u8 : DCM_NO_PROTOCOL;
  r.TesterSourceAddr = Dcm_ActiveConn().testaddr_u16;
  r.freeForProjectUse[kRecordConnByte] = static_cast<uint8>(g.nrActiveConn_u8 + 1u);
  r.ReqResLen = 1u;
  // Limited to the maximum that RecordUsable accepts, so that the counter alone cannot make the
  // record unusable after the reset.
  r.NumWaitPend = g.cntrWaitpendCounter_u8 > DCM_MAX_WAITPEND ? DCM_MAX_WAITPEND : g.cntrWaitpendCounter_u8;
  r.ElapsedTime = Dcm_Dsp_SecaGlobaltimer_u32 * 10u;
  r.ResponseRequired = s_storeType != DCM_WARMINIT_TYPE;
  r.ReprogramingRequest = dsc || s_bootKind != 2u;
  const uint8 sub = dsc ? s_reqSess : s_resetType;
  if (s_storeType == DCM_WARMREQUEST_TYPE) {
    r.SubFncId = sub;
    r.ReqResLen = 2u;
  } else if (s_storeType == DCM_WARMRESPONSE_TYPE) {
    // A positive response identifier is the request identifier plus 0x40: 0x10 becomes 0x50.
    // WarmStart subtracts it again.
    r.Sid = static_cast<uint8>(g.dataSid_u8 + 0x40u);
    r.SubFncId = sub;
    if (dsc) {
      const Dcm_Dsp_Session_t& s = Dcm_Dsp_Session[Dcm_ctDiaSess_u8];
      // The response carries P2 in 1 ms and P2* in 10 ms steps, high byte first. 50000 us gives
      // 50, sent as 00 32; 5000000 us gives 500, sent as 01 F4.
      const uint32 p2 = s.P2_max_u32 / 1000u;
      const uint32 p2s = s.P2str_max_u32 / 10000u;
      r.ReqResBuf[0] = static_cast<uint8>(p2 >> 8);
      r.ReqResBuf[1] = static_cast<uint8>(p2);
      r.ReqResBuf[2] = static_cast<uint8>(p2s >> 8);
      r.ReqResBuf[3] = static_cast<uint8>(p2s);
      // Identifier, sub-function and the four time bytes.
      r.ReqResLen = 6u;
    } else {
      r.ReqResLen = 2u;
      if (s_resetType == 4u) {
        r.ReqResBuf[0] = 0xFEu;
        r.ReqResLen = 3u;
      }
    }
    // For this kind of reset the record names session 0x01 with security locked instead of the
    // state before the reset.
    if (s_bootKind == 2u) {
      r.SessionLevel = 0x01u;
      r.SecurityLevel = 0u;
    }
    // Called last, so the application sees the completed record.
    DcmAppl_DcmStoreRespForJump(&r);
  } else if (dsc) {
    // Warm start without a message: the record names the requested session itself, locked, and a
    // length of 0. For an ECU reset the current session and level stay in the record instead.
    r.SessionLevel = s_reqSess;
    r.SecurityLevel = 0u;
    r.ReqResLen = 0u;
  }
}

// The stored connection: the protocol row of the record and, in it, the
// connection the record names, else the first with the stored tester
// address (else its first one).
uint8 StoredConnection() {
  const Dcm_ProgConditionsType& r = Dcm_ProgConditions_st;
  int proto = ProtocolRow(r.ProtocolId);
  if (proto < 0) {
    proto = 0;
  }
  // Without a known session nothing of the record is restored, so connection 0 is taken and the
  // current protocol index stays unchanged.
  if (SessionPos(r.SessionLevel) < 0) {
    return 0u;
  }
  // A side effect to keep in mind: looking up the connection also selects the protocol.
  // Dcm_BootInit and Dcm_WarmStartMain call this before WarmStart does.
  Dcm_DsldGlobal_st.idxCurrentProtocol_u8 = static_cast<uint8>(proto);
  const uint8 named = r.freeForProjectUse[kRecordConnByte];
  // RecordUsable does not check this byte, so it is tested here against the table size and the
  // protocol. A 3 names connection 2; a connection of another protocol is ignored.
  if (named != 0u && named <= DCM_NUM_CONNECTIONS && Dcm_DsldConnTable_pcst[named - 1u].protocol_num_u8 == proto) {
    return static_cast<uint8>(named - 1u);
  }
  // Walks the receive PDUs, so only connections that can receive are candidates. The first one of
  // the protocol is remembered in case no tester address matches.
  int first = -1;
  for (PduIdType rx = 0u; rx < DCM_NUM_RX_PDUS; ++rx) {
    const uint8 c = Dcm_DsldRxTable_pcu8[rx];
    if (Dcm_DsldConnTable_pcst[c].protocol_num_u8 != proto) {
      continue;
    }
    if (Dcm_DsldConnTable_pcst[c].testaddr_u16 == r.TesterSourceAddr) {
      return c;
    }
    if (first < 0) {
      first = c;
    }
  }
  return first < 0 ? 0u : static_cast<uint8>(first);
}

// Continues after a reset from the stored programming conditions: restores the
// protocol, connection, session and security level, then serves the stored
// request, sends the stored response (a session change takes effect once it is
// sent) or only restarts S3. The stored conditions are used once.
void WarmStart() {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  Dcm_ProgConditionsType& r = Dcm_ProgConditions_st;
  if (r.StoreType == DCM_NO_STORE) {
    return;
  }
  int proto = ProtocolRow(r.ProtocolId);
  // The record itself is changed to protocol row 0 and the tester address of its first connection,
  // because StoredConnection works from the record and must come to the same protocol.
  if (proto < 0) {
    proto = 0;
    Dcm_DetError(DCM_SID_WARMSTART, DCM_E_PROTOCOL_NOT_FOUND);
    for (uint8 c = 0u; c < DCM_NUM_CONNECTIONS; ++c) {
      if (Dcm_DsldConnTable_pcst[c].protocol_num_u8 == 0u) {
        r.TesterSourceAddr = Dcm_DsldConnTable_pcst[c].testaddr_u16;
        break;
      }
    }
    r.ProtocolId = Dcm_DsldProtocol_pcst[0].protocolid_u8;
  }
  const Dcm_Dsld_protocol_tableType& p = Dcm_DsldProtocol_pcst[proto];
  const int sessionPos = SessionPos(r.SessionLevel);
  if (sessionPos >= 0) {
    g.nrActiveConn_u8 = StoredConnection();
    // The index is written directly: Dcm_SetSesCtrlType would lock security and announce a session
    // change, while here the state before the reset is to continue.
    g.idxActiveSession_u8 = static_cast<uint8>(sessionPos);
    uint32 p2 = DCM_DEFAULT_P2_US;
    uint32 p2s = DCM_DEFAULT_P2STAR_US;
    Dcm_GetP2Timings(&p2, &p2s, r.SessionLevel);
    Dcm_DsldSetsessionTiming(p2s, p2);
    (void)Dcm_SetSecurityLevel(r.SecurityLevel);
  }
  const Dcm_Dsld_connType& conn = Dcm_ActiveConn();
  // The record holds no receive PDU, so the first one that belongs to the restored connection
  // stands in.
  for (PduIdType rx = 0u; rx < DCM_NUM_RX_PDUS; ++rx) {
    if (Dcm_DsldRxTable_pcu8[rx] == g.nrActiveConn_u8) {
      g.dataActiveRxPduId_u8 = rx;
      break;
    }
  }
  g.dataActiveTxPduId_u8 = conn.txpduid_num_u8;
  // Rebuilds the request in the receive buffer as if it had just arrived. With a length of 4 the
  // identifier and sub-function are followed by 2 bytes from ReqResBuf.
  if (r.StoreType == DCM_WARMREQUEST_TYPE && r.ReqResLen != 0u && r.ResponseRequired) {
    uint8* rx = p.rx_buffer1_pa;
    rx[0] = r.Sid;
    if (r.ReqResLen > 1u) {
      rx[1] = r.SubFncId;
    }
    if (r.ReqResLen > 2u) {
      std::memcpy(rx + 2, r.ReqResBuf, r.ReqResLen - 2u);
    }
    g.dataRequestLength_u16 = r.ReqResLen;
    g.cntrWaitpendCounter_u8 = r.NumWaitPend;
    g.stDslState_en = DSL_REQUEST_RECEIVED;
    // The tester's waiting time depends on what it has received: P2 if no response-pending was
    // sent before the reset, P2* if at least one was.
    g.dataTimeoutMonitor_u32 = r.NumWaitPend == 0u
                                   ? Dcm_UsToTicks(Dcm_DsldTimer_st.dataTimeoutP2max_u32, p.dataP2TmrAdjust)
                                   : Dcm_UsToTicks(Dcm_DsldTimer_st.dataTimeoutP2StrMax_u32, p.dataP2StarTmrAdjust);
  } else if (r.StoreType == DCM_WARMINIT_TYPE) {
    Dcm_StartS3MaxMonitoring();
  } else if (r.StoreType == DCM_WARMRESPONSE_TYPE && r.ReqResLen != 0u && r.ResponseRequired) {
    uint8* tx = p.tx_buffer_pa + 2;
    tx[0] = r.Sid;
    if (r.ReqResLen > 1u) {
      tx[1] = r.SubFncId;
    }
    if (r.ReqResLen > 2u) {
      std::memcpy(tx + 2, r.ReqResBuf, r.ReqResLen - 2u);
    }
    Dcm_DsldTransmit_st.adrTxBuffer_tpu8 = tx;
    Dcm_DsldTransmit_st.dataTxDataLength_u32 = r.ReqResLen;
    // The confirmation is handled by request identifier, so 0x51 is turned back into 0x11.
    g.dataSid_u8 = static_cast<uint8>(r.Sid - 0x40u);
    if (r.Sid == 0x50u) {
      // The position exists because RecordUsable refuses a 0x50 record with an unknown session.
      Dcm_ctDiaSess_u8 = static_cast<uint8>(SessionPos(r.SubFncId));
      Dcm_SesChgOnWarmResp_b = TRUE;
    }
    g.stDslState_en = DSL_SEND_FINAL_RESPONSE;
  }
  g.flgCommActive_b = TRUE;
  Dcm_CurProtocol_u8 = p.protocolid_u8;
  g.datActiveSrvtable_u8 = p.sid_tableid_u8;
  Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[p.sid_tableid_u8].ptr_service_table_pcs;
  Dcm_DsldCallServiceIni(p.sid_tableid_u8);
  // The flag is cleared after the call so that the update is announced once.
  if (r.ApplUpdated) {
    BswM_Dcm_ApplicationUpdated();
    r.ApplUpdated = FALSE;
  }
  r.ReprogramingRequest = FALSE;
  r.ResponseRequired = FALSE;
  // From here on the record counts as empty, and Dcm_WarmStartMain finds nothing more to serve.
  r.StoreType = DCM_NO_STORE;
}

}  // namespace

void Dcm_BootInit(void) {
  Dcm_BootLoaderState_en = DCM_BOOT_IDLE;
  s_setProgOpStatus = DCM_INITIAL;
  s_recordBuilt = false;
  s_resetToDefault = false;
  Dcm_SesChgOnWarmResp_b = FALSE;
  s_dsc = DSC_INIT;
  s_ecuReset = ER_IDLE;
  std::memset(&Dcm_ProgConditions_st, 0, sizeof Dcm_ProgConditions_st);
  // Read into a local copy first, so that a record that fails the check never reaches the shared
  // one.
  Dcm_ProgConditionsType record{};
  const Dcm_EcuStartModeType mode = Dcm_GetProgConditions(&record);
  if (mode == DCM_WARM_START && RecordUsable(record)) {
    Dcm_ProgConditions_st = record;
    Dcm_ReadyForBoot_b = TRUE;
    Dcm_ProgConditionsType& r = Dcm_ProgConditions_st;
    // A stored ECU reset request is dropped: serving it after the start would reset the ECU again.
    if (r.StoreType == DCM_WARMREQUEST_TYPE && r.Sid == 0x11u) {
      r.StoreType = DCM_NO_STORE;
      Dcm_ReadyForBoot_b = FALSE;
    }
    // A request or response needs the bus. The channel of its connection is passed on here, and
    // Dcm_WarmStartMain then waits until that channel has full communication.
    if (r.StoreType == DCM_WARMREQUEST_TYPE || r.StoreType == DCM_WARMRESPONSE_TYPE) {
      const uint8 c = StoredConnection();
      Dcm_CheckActiveDiagnosticStatus(Dcm_active_commode_e[Dcm_DsldConnTable_pcst[c].channel_idx_u8].ComMChannelId);
    }
  } else {
    Dcm_ReadyForBoot_b = FALSE;
    Dcm_ProgConditions_st.StoreType = DCM_NO_STORE;
  }
}

// Meant to be called repeatedly while Dcm_ReadyForBoot_b is TRUE. A warm init is served at once as
// it sends nothing; the other types wait for the channel and then for the application's
// permission.
void Dcm_WarmStartMain(void) {
  Dcm_ProgConditionsType& r = Dcm_ProgConditions_st;
  if (r.StoreType == DCM_NO_STORE) {
    Dcm_ReadyForBoot_b = FALSE;
  } else if (r.StoreType == DCM_WARMINIT_TYPE) {
    WarmStart();
    Dcm_ReadyForBoot_b = FALSE;
  } else {
    const uint8 c = StoredConnection();
    if (Dcm_active_commode_e[Dcm_DsldConnTable_pcst[c].channel_idx_u8].ComMState != DCM_DSLD_FULL_COM_MODE) {
      return;
    }
    const Std_ReturnType perm = DcmAppl_DcmGetPermTxWarmResp();
    if (perm == E_OK) {
      WarmStart();
      Dcm_ReadyForBoot_b = FALSE;
    } else if (perm != DCM_E_PENDING) {
      // A refusal drops the record, while a pending answer leaves all as it is and the question is
      // asked again in the next call.
      r.StoreType = DCM_NO_STORE;
      Dcm_ReadyForBoot_b = FALSE;
    }
  }
}

void Dcm_ResetBootLoader(void) {
  // These two states can follow a store operation that asked for a forced response-pending and has
  // not finished, so the operation is cancelled before the state is lost.
  if (Dcm_BootLoaderState_en == DCM_BOOT_SENDFORCEDRESPPEND || Dcm_BootLoaderState_en == DCM_BOOT_WAIT) {
    (void)Dcm_SetProgConditions(DCM_CANCEL, &Dcm_ProgConditions_st);
  }
  Dcm_BootLoaderState_en = DCM_BOOT_IDLE;
  s_setProgOpStatus = DCM_INITIAL;
  s_recordBuilt = false;
}

// Moves the hand-over on once a response-pending message has been sent. In DCM_BOOT_WAIT and
// DCM_BOOT_WAIT_FOR_RESET Dcm_JumpToBootLoader itself does nothing and returns pending, so it
// relies on this call.
void Dcm_DslDsdConfirmRespPend(uint8, Dcm_ConfirmationStatusType status) {
  if (Dcm_BootLoaderState_en == DCM_BOOT_WAIT) {
    if (status == DCM_RES_NEG_OK) {
      // Enters the store state for the first time, or again after DCM_E_FORCE_RCRRP;
      // s_setProgOpStatus tells the store which of the two it is.
      Dcm_BootLoaderState_en = static_cast<Dcm_BootLoaderStates_ten>(StoreState(s_storeType));
    } else {
      BootError(DCM_E_CONDITIONSNOTCORRECT);
    }
  } else if (Dcm_BootLoaderState_en == DCM_BOOT_WAIT_FOR_RESET &&
             (s_storeType == DCM_WARMREQUEST_TYPE || s_storeType == DCM_WARMRESPONSE_TYPE)) {
    if (status == DCM_RES_NEG_OK) {
      Dcm_BootLoaderState_en = DCM_BOOT_PERFORM_RESET;
    } else {
      BootError(DCM_E_CONDITIONSNOTCORRECT);
    }
  }
}

// One step of the hand-over to the boot loader per call. E_OK: no jump,
// the service answers as usual; E_NOT_OK: refused with *nrc; pending: call again.
Std_ReturnType Dcm_JumpToBootLoader(uint8 bootKind, Dcm_NegativeResponseCodeType* nrc) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  switch (Dcm_BootLoaderState_en) {
    case DCM_BOOT_IDLE:
      s_bootKind = bootKind;
      s_storeType = DcmAppl_DcmGetStoreType(bootKind);
      // Any other store type means that the application wants no jump. The state stays idle and
      // the service gives its normal answer.
      if (s_storeType < DCM_WARMREQUEST_TYPE || s_storeType > DCM_WARMRESPONSE_TYPE) {
        return E_OK;
      }
      if (bootKind == 0u) {
        DcmAppl_Switch_DcmBootLoaderReset();
      } else if (bootKind == 1u) {
        DcmAppl_Switch_DcmSysSupplierReset();
      } else if (s_storeType == DCM_WARMRESPONSE_TYPE) {
        DcmAppl_Switch_DcmDriveToDriveReset();
      } else {
        // A reset of kind 2 is possible only with a stored response; another store type is
        // refused.
        BootError(DCM_E_CONDITIONSNOTCORRECT);
        break;
      }
      // If the protocol asks for it, the tester first gets a response-pending, and the storing
      // starts only after its confirmation. Otherwise the next call stores at once.
      Dcm_BootLoaderState_en = Dcm_CurProtocol().sendRespPendTransToBoot
                                   ? DCM_BOOT_SENDFORCEDRESPPEND
                                   : static_cast<Dcm_BootLoaderStates_ten>(StoreState(s_storeType));
      break;
    case DCM_BOOT_SENDFORCEDRESPPEND:
      if (g.stDslState_en == DSL_SEND_GENERAL_REJECT) {
        BootError(DCM_E_GENERALREJECT);
      } else if (g.stDslState_en != DSL_WAIT_FOR_CONFIRMATION) {
        // The state is set before the sending because Dcm_DslDsdConfirmRespPend ignores a
        // confirmation that arrives in another state. While a transmission is still unconfirmed,
        // this step is repeated.
        Dcm_BootLoaderState_en = DCM_BOOT_WAIT;
        if (Dcm_ForceRespPend() != E_OK) {
          BootError(DCM_E_CONDITIONSNOTCORRECT);
        }
      }
      break;
    case DCM_BOOT_STORE_WARMREQ:
    case DCM_BOOT_STORE_WARMINIT:
    case DCM_BOOT_STORE_WARMRESP: {
      // Repeated calls must hand over the same record, with the elapsed time of the first one, and
      // ask the application for the response only once.
      if (!s_recordBuilt) {
        BuildRecord();
        s_recordBuilt = true;
      }
      const Std_ReturnType r = Dcm_SetProgConditions(s_setProgOpStatus, &Dcm_ProgConditions_st);
      if (r == E_OK) {
        // A warm init sends its response before the reset. The state deliberately stays at
        // DCM_BOOT_STORE_WARMINIT: Dcm_DspConfirmation recognises the outstanding reset by it.
        if (s_storeType == DCM_WARMINIT_TYPE) {
          DcmAppl_DcmRespWarmInit();
          return E_OK;
        }
        Dcm_BootLoaderState_en = DCM_BOOT_PREPARE_RESET;
      } else if (r == DCM_E_PENDING) {
        s_setProgOpStatus = DCM_PENDING;
      } else if (r == DCM_E_FORCE_RCRRP) {
        // The store needs more time: a forced response-pending is sent, and after its confirmation
        // the store state is entered again with DCM_FORCE_RCRRP_OK.
        Dcm_BootLoaderState_en = DCM_BOOT_SENDFORCEDRESPPEND;
        s_setProgOpStatus = DCM_FORCE_RCRRP_OK;
      } else {
        Dcm_DetError(DCM_SID_SETPROGCOND, DCM_E_SET_PROG_CONDITIONS_FAIL);
        BootError(DCM_E_CONDITIONSNOTCORRECT);
      }
      break;
    }
    case DCM_BOOT_PREPARE_RESET:
      if (g.stDslState_en == DSL_WAIT_FOR_P2MAX) {
        Dcm_BootLoaderState_en = DCM_BOOT_WAIT_FOR_RESET;
        // With the response time used up, the tester gets one more response-pending and its
        // confirmation releases the reset. With time left, the reset can follow directly.
        if (g.dataTimeoutMonitor_u32 == 0u) {
          // The limit on response-pending messages holds for the jump as well; when it is reached,
          // the request ends in a general reject.
          if (g.cntrWaitpendCounter_u8 >= DCM_MAX_WAITPEND) {
            BootError(DCM_E_GENERALREJECT);
          } else {
            Dcm_DsldTransmit_st.flgApplWaitPend_b = TRUE;
            Dcm_DsldFrameIntermediateResponse(DCM_E_RESPONSEPENDING);
            ++g.cntrWaitpendCounter_u8;
            Dcm_DsldTransmit_st.stDslNextState_en = DSL_WAIT_FOR_P2MAX;
            Dcm_DsldSendResponse(&Dcm_DsldPduInfo_st);
          }
        } else {
          Dcm_BootLoaderState_en = DCM_BOOT_PERFORM_RESET;
        }
      }
      break;
    case DCM_BOOT_PERFORM_RESET:
      // Set first, so that a further call before the reset takes effect does not trigger it again.
      Dcm_BootLoaderState_en = DCM_BOOT_WAIT_FOR_RESET;
      // The mode for the reset comes from the reset table for 0x11 and from the session table for
      // 0x10.
      if (g.dataSid_u8 == 0x11u) {
        DcmAppl_Switch_DcmExecuteEcuReset(Dcm_DspEcuResetType_cast[s_idxReset].dataResetLevel_u8);
      } else {
        DcmAppl_Switch_DcmExecuteDscReset(Dcm_Dsp_Session[Dcm_ctDiaSess_u8].SessionMode);
      }
      DcmAppl_Switch_DcmExecuteReset();
      break;
    default:
      break;
  }
  // Common exit for a failure in any state. The hand-over goes back to idle, so the next request
  // starts afresh, and the record's request flags are cleared.
  if (Dcm_BootLoaderState_en == DCM_BOOT_ERROR) {
    *nrc = s_bootNrc != 0u ? s_bootNrc : DCM_E_CONDITIONSNOTCORRECT;
    Dcm_ProgConditions_st.ReprogramingRequest = FALSE;
    Dcm_ProgConditions_st.ResponseRequired = FALSE;
    Dcm_ResetBootLoader();
    return E_NOT_OK;
  }
  return DCM_E_PENDING;
}

// ---- DiagnosticSessionControl (0x10) ----------------------------------------------

extern "C" void Dcm_Dsp_DscIni(void) {
  // Besides starting a new request afresh, this ends a hand-over still in progress.
  s_dsc = DSC_INIT;
  Dcm_ResetBootLoader();
}

// Runs after the response to 0x10. Both positive results change the session, even if the sending
// failed, provided the service had reached its answer. In every case the service is ready for a
// new request afterwards.
void Dcm_Dsp_DscChgSession(Dcm_ConfirmationStatusType status) {
  if (status <= DCM_RES_POS_NOT_OK && s_dsc == DSC_SEND_RESP) {
    const Dcm_Dsp_Session_t& s = Dcm_Dsp_Session[Dcm_ctDiaSess_u8];
    // The times go first because Dcm_SetSesCtrlType does not set them for a non-default session;
    // for the default session it replaces them with the fixed ones.
    Dcm_DsldSetsessionTiming(s.P2str_max_u32, s.P2_max_u32);
    (void)Dcm_SetSesCtrlType(s.session_level);
  }
  Dcm_Dsp_DscIni();
}

// Service 0x10: checks the sub-function against the configured sessions and
// the length, asks the application's permission, jumps to the boot loader for
// a boot session, and answers the session with its P2 and P2* times. A pending
// step resumes where it stopped; a refusal without an NRC is conditions-not-correct.
extern "C" Std_ReturnType Dcm_DcmDiagnosticSessionControl(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                          Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_Dsp_DscIni();
    return E_OK;
  }
  // Runs through as many states as possible in one call and leaves only with an answer or a
  // pending step. An error state set in one pass is answered by the default branch in the next.
  for (;;) {
    switch (s_dsc) {
      case DSC_INIT: {
        // An empty request counts as an unknown session. The session is checked before the length,
        // so an unknown one with extra bytes gets the sub-function code.
        const int pos = ctx->reqDataLen > 0u ? SessionPos(ctx->reqData[0]) : -1;
        if (pos < 0) {
          *nrc = DCM_E_SUBFUNCTIONNOTSUPPORTED;
          Dcm_DetError(DCM_SID_DSC, DCM_E_SESSION_NOT_CONFIGURED);
          s_dsc = DSC_ERROR;
        } else if (ctx->reqDataLen != 1u) {
          *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
          s_dsc = DSC_ERROR;
        } else {
          s_reqSess = ctx->reqData[0];
          Dcm_ctDiaSess_u8 = static_cast<uint8>(pos);
          s_dsc = DSC_CHECK_PERMISSION;
        }
        break;
      }
      case DSC_CHECK_PERMISSION: {
        const Std_ReturnType r = DcmAppl_DcmGetSesChgPermission(ActiveSession(), s_reqSess, nrc);
        if (r == E_OK) {
          // A boot session goes through the jump first. It comes back to DSC_SEND_RESP only if the
          // application wants no jump or has stored a warm init.
          s_dsc = Dcm_Dsp_Session[Dcm_ctDiaSess_u8].sessionForBoot != DCM_NO_BOOT ? DSC_WAIT : DSC_SEND_RESP;
        } else if (r == DCM_E_PENDING) {
          return DCM_E_PENDING;
        } else {
          if (*nrc == 0u) {
            *nrc = DCM_E_CONDITIONSNOTCORRECT;
          }
          s_dsc = DSC_ERROR;
        }
        break;
      }
      case DSC_WAIT: {
        const uint8 kind = Dcm_Dsp_Session[Dcm_ctDiaSess_u8].sessionForBoot == DCM_SYS_BOOT ? 1u : 0u;
        const Std_ReturnType r = Dcm_JumpToBootLoader(kind, nrc);
        if (r == E_OK) {
          s_dsc = DSC_SEND_RESP;
          break;
        }
        if (r == E_NOT_OK) {
          s_dsc = DSC_ERROR;
          break;
        }
        return DCM_E_PENDING;
      }
      case DSC_SEND_RESP: {
        const Dcm_Dsp_Session_t& s = Dcm_Dsp_Session[Dcm_ctDiaSess_u8];
        // Same scaling as in BuildRecord, so the tester gets equal times whether the answer is
        // sent now or after the reset.
        const uint32 p2 = s.P2_max_u32 / 1000u;
        const uint32 p2s = s.P2str_max_u32 / 10000u;
        ctx->resData[0] = s_reqSess;
        ctx->resData[1] = static_cast<uint8>(p2 >> 8);
        ctx->resData[2] = static_cast<uint8>(p2);
        ctx->resData[3] = static_cast<uint8>(p2s >> 8);
        ctx->resData[4] = static_cast<uint8>(p2s);
        ctx->resDataLen = 5u;
        // The state is left at DSC_SEND_RESP on purpose: the confirmation changes the session only
        // in this state and then resets it.
        return E_OK;
      }
      default:
        if (*nrc == 0u) {
          *nrc = DCM_E_CONDITIONSNOTCORRECT;
        }
        s_dsc = DSC_INIT;
        return E_NOT_OK;
    }
  }
}

// ---- ECUReset (0x11) -------------------------------------------------------------

extern "C" void Dcm_Dsp_EcuReset_Ini(void) {
  s_ecuReset = ER_IDLE;
  s_resetType = 0u;
  Dcm_ResetBootLoader();
}

// Service 0x11: checks the reset type and the length, lets the application
// prepare (or refuse), jumps to the boot loader for a boot reset, then switches
// the reset mode and answers the type (type 4 adds the power-down time 0xFE).
// A pending step resumes where it stopped.
extern "C" Std_ReturnType Dcm_DcmEcuReset(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                          Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_Dsp_EcuReset_Ini();
    return E_OK;
  }
  for (;;) {
    switch (s_ecuReset) {
      case ER_IDLE: {
        // The row is found by reset level and kept in s_idxReset, because later steps need its
        // boot setting and its level.
        int row = -1;
        if (ctx->reqDataLen > 0u) {
          for (uint8 i = 0u; i < DCM_NUM_RESET_KINDS; ++i) {
            if (Dcm_DspEcuResetType_cast[i].dataResetLevel_u8 == ctx->reqData[0]) {
              row = i;
              break;
            }
          }
        }
        if (row < 0) {
          *nrc = DCM_E_SUBFUNCTIONNOTSUPPORTED;
          s_ecuReset = ER_ERROR;
        } else if (ctx->reqDataLen != 1u) {
          *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
          s_ecuReset = ER_ERROR;
        } else {
          s_resetType = ctx->reqData[0];
          s_idxReset = static_cast<uint8>(row);
          s_ecuReset = ER_REQPERMISSION;
        }
        break;
      }
      case ER_REQPERMISSION: {
        const Std_ReturnType r = DcmAppl_DcmEcuResetPreparation(s_resetType, nrc);
        if (r == E_OK) {
          s_ecuReset = Dcm_DspEcuResetType_cast[s_idxReset].resetForBoot != DCM_RESET_NO_BOOT ? ER_WAIT : ER_SENDRESPONSE;
        } else if (r == DCM_E_PENDING) {
          return DCM_E_PENDING;
        } else {
          if (*nrc == 0u) {
            *nrc = DCM_E_GENERALREJECT;
          }
          s_ecuReset = ER_ERROR;
        }
        break;
      }
      case ER_WAIT: {
        const uint8 boot = Dcm_DspEcuResetType_cast[s_idxReset].resetForBoot;
        // The OEM boot gives kind 0, the system supplier boot kind 1, and any other boot setting
        // kind 2.
        const uint8 kind = boot == DCM_RESET_OEM_BOOT ? 0u : (boot == DCM_RESET_SYS_BOOT ? 1u : 2u);
        const Std_ReturnType r = Dcm_JumpToBootLoader(kind, nrc);
        if (r == E_OK) {
          s_ecuReset = ER_SENDRESPONSE;
          break;
        }
        if (r == E_NOT_OK) {
          s_ecuReset = ER_ERROR;
          break;
        }
        return DCM_E_PENDING;
      }
      case ER_SENDRESPONSE:
        // Only the mode is switched here; the reset itself is executed in Dcm_DspConfirmation,
        // after the response.
        DcmAppl_Switch_DcmEcuReset(Dcm_DspEcuResetType_cast[s_idxReset].dataResetLevel_u8);
        ctx->resData[0] = s_resetType;
        ctx->resDataLen = 1u;
        if (s_resetType == 4u) {
          ctx->resData[1] = 0xFEu;
          ctx->resDataLen = 2u;
        }
        // The next request can start from idle at once; the confirmation does not need this state,
        // only s_idxReset.
        s_ecuReset = ER_IDLE;
        return E_OK;
      default:
        if (*nrc == 0u) {
          *nrc = DCM_E_CONDITIONSNOTCORRECT;
        }
        s_ecuReset = ER_IDLE;
        return E_NOT_OK;
    }
  }
}

// ---- TesterPresent (0x3E) and the service confirmation ------------------------------

extern "C" Std_ReturnType Dcm_DcmTesterPresent(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                               Dcm_NegativeResponseCodeType* nrc) {
  // The order of the checks decides the code: an empty request is a length error, 01 02 an
  // unsupported sub-function, and 00 01 a length error again.
  if (ctx->reqDataLen == 0u) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  if (ctx->reqData[0] != 0u) {
    *nrc = DCM_E_SUBFUNCTIONNOTSUPPORTED;
    return E_NOT_OK;
  }
  if (ctx->reqDataLen > 1u) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  ctx->resData[0] = 0u;
  ctx->resDataLen = 1u;
  return E_OK;
}

// Runs after the final response of a service: first the service's own follow-up, then the
// application's confirmation. A positive ECU reset is the exception and does both in its own
// branch.
void Dcm_DspConfirmation(uint8 sid, PduIdType rxPdu, uint16 tester, Dcm_ConfirmationStatusType status) {
  // Covers both positive results, sent or not sent; the negative ones have higher values.
  const bool positive = status <= DCM_RES_POS_NOT_OK;
  if (sid == 0x10u) {
    if (positive) {
      const uint8 mode = Dcm_Dsp_Session[Dcm_ctDiaSess_u8].SessionMode;
      DcmAppl_Switch_DcmDiagnosticSessionControl(mode);
      // Has to be tested before Dcm_Dsp_DscChgSession, which sets the state back to idle. This
      // state means that a record is stored and the reset was held back until the response was
      // out; no new requests are taken from here on.
      if (Dcm_BootLoaderState_en == DCM_BOOT_STORE_WARMINIT) {
        DcmAppl_Switch_DcmExecuteDscReset(mode);
        DcmAppl_Switch_DcmExecuteReset();
        Dcm_acceptRequests_b = FALSE;
      }
    }
    Dcm_Dsp_DscChgSession(status);
  } else if (sid == 0x27u) {
    Dcm_Dsp_SecaChgSecurity(status);
  } else if (sid == 0x28u && positive) {
    Dcm_DspCommunicationControlSwitchMode();
  } else if (sid == 0x11u && positive) {
    // The application is informed before the reset is triggered, as nothing after it is certain to
    // run. The return below keeps it from being informed twice.
    DcmAppl_DcmConfirmation(sid, rxPdu, tester, status);
    if (Dcm_BootLoaderState_en == DCM_BOOT_STORE_WARMINIT) {
      Dcm_ResetBootLoader();
    }
    DcmAppl_Switch_DcmExecuteEcuReset(Dcm_DspEcuResetType_cast[s_idxReset].dataResetLevel_u8);
    DcmAppl_Switch_DcmExecuteReset();
    return;
  }
  // For 0x2F and 0x31 the flag is TRUE exactly while the application's confirmation runs and is
  // taken back right after it.
  if (sid == 0x2Fu) {
    Dcm_SetFlagforIOCBI(TRUE);
  } else if (sid == 0x31u) {
    Dcm_SetFlagforRC(TRUE);
  }
  DcmAppl_DcmConfirmation(sid, rxPdu, tester, status);
  if (sid == 0x2Fu) {
    Dcm_SetFlagforIOCBI(FALSE);
  } else if (sid == 0x31u) {
    Dcm_SetFlagforRC(FALSE);
  }
}
