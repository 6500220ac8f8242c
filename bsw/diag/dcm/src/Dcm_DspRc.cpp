// RoutineControl: starts, stops and queries the routines of the routine
// table. The request is checked against the routine's session and security
// masks per sub-function, its option-record sizes and the start-stop
// sequence; the input signals go into the typed buffers of the generated
// routine glue, the routine's function runs, and its output signals make the
// status record of the response.
#include <cstring>

#include "Dcm_Control.h"
#include "Dcm_DidPrv.h"
#include "Dcm_RoutineGlue.h"

extern "C" {
// One entry per row of Dcm_DspRoutine_cast, under the same index. The status outlives a single
// request, so a later stop or results request and a session change can tell whether the routine
// was started.
Dcm_DspRoutineStatusType_ten Dcm_RoutineStatus_aen[DCM_NUM_ROUTINES];
}

namespace {

typedef enum { DCM_RC_IDLE = 1, DCM_RC_PENDING = 2, DCM_RC_CANCEL = 3 } Dcm_DspRCState_ten;

constexpr uint8 kStart = 1u;
constexpr uint8 kStop = 2u;
constexpr uint8 kResults = 3u;
constexpr uint8 kHeader = 3u;  // sub-function and routine id

// In IDLE the next service call runs the full checks of Accept. In PENDING the request has already
// been accepted, so further calls only repeat the routine call.
Dcm_DspRCState_ten Dcm_stDspRCState_en = DCM_RC_IDLE;
const Dcm_DspRoutineType_tst* Dcm_adrRoutinePtr_pcst = nullptr;
uint8 Dcm_dataRCSubFunc_u8 = 0u;
uint16 s_dataStatusIdx_u16 = 0u;
// TRUE only around the routine's function in CallRoutine, unless Dcm_SetFlagforRC changes it;
// Dcm_GetActiveRid answers only while it is set.
boolean s_IsRCSubfunctionCalled_b = FALSE;

const Dcm_DspRoutineInfoType_tst& Info(const Dcm_DspRoutineType_tst& r) { return *r.adrRoutineInfoRef_cpcst; }

bool Supports(const Dcm_DspRoutineType_tst& r, uint8 sub) {
  switch (sub) {
    case kStart:
      return r.flgStartRoutine_b != FALSE;
    case kStop:
      return r.flgStopRoutine_b != FALSE;
    default:
      return r.dataReqRslt_b != FALSE;
  }
}

// Runs the function of the routine that Dcm_adrRoutinePtr_pcst points to, so the pointer must be
// set beforehand. The negative response code is cleared first, so that a code left by an earlier
// call can't be reported for this one.
Std_ReturnType CallRoutine(uint8 sub) {
  Dcm_RCNegResCode_u8 = 0u;
  s_IsRCSubfunctionCalled_b = TRUE;
  const Std_ReturnType r = Dcm_adrRoutinePtr_pcst->adrCallRoutine_pfct(sub);
  s_IsRCSubfunctionCalled_b = FALSE;
  return r;
}

// The stop of a routine outside a request (session change, init).
void StopRoutine(uint16 idx) {
  // CallRoutine works on the shared pointer, so it is switched to this routine and put back
  // afterwards. A request still in progress for another routine would otherwise continue with the
  // wrong one.
  const Dcm_DspRoutineType_tst* saved = Dcm_adrRoutinePtr_pcst;
  Dcm_adrRoutinePtr_pcst = &Dcm_DspRoutine_cast[idx];
  const Std_ReturnType r = CallRoutine(kStop);
  Dcm_adrRoutinePtr_pcst = saved;
  // A stop that has not finished is remembered as STOP_PENDING. It is taken up again by the next
  // request for this routine or by Dcm_Dsp_RC_Ini, if the routine is configured to stop on session
  // change.
  Dcm_RoutineStatus_aen[idx] = r == DCM_E_PENDING ? DCM_ROUTINE_STOP_PENDING : DCM_ROUTINE_STOP;
}

// Judges a request against the routine's status. Without sequence checking, a stop is also
// accepted from IDLE or STOP, and results at any time. With it, a routine that has a start must
// have left IDLE before its results can be read, and a second stop after STOP is refused.
bool SequenceAllowed(const Dcm_DspRoutineType_tst& r, Dcm_DspRoutineStatusType_ten st, uint8 sub) {
  const bool start = r.flgStartRoutine_b != FALSE;
  const bool seq = r.flgReqSequenceErrorSupported_b != FALSE;
  if (sub == kStop) {
    return st == DCM_ROUTINE_STARTED || st == DCM_ROUTINE_STOP_PENDING || (st == DCM_ROUTINE_IDLE && !start) ||
           ((st == DCM_ROUTINE_IDLE || st == DCM_ROUTINE_STOP) && !seq);
  }
  if (sub == kResults) {
    return st != DCM_ROUTINE_IDLE || !start || !seq;
  }
  return true;
}

// The checks and the input signals of a new request: E_OK to call the routine.
Std_ReturnType Accept(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  if (ctx->reqDataLen < kHeader) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  // Bit 7 is masked off, so 0x81 is handled as start, just like 0x01.
  const uint8 sub = ctx->reqData[0] & 0x7Fu;
  const uint16 rid = static_cast<uint16>((ctx->reqData[1] << 8) | ctx->reqData[2]);
  int found = -1;
  for (uint16 i = 0u; i < DCM_NUM_ROUTINES; ++i) {
    if (Dcm_DspRoutine_cast[i].dataRId_u16 == rid) {
      found = i;
      break;
    }
  }
  if (found >= 0) {
    const Dcm_DspRoutineType_tst& r = Dcm_DspRoutine_cast[found];
    // A stop left over from a session change is ended before the new request is judged. The
    // routine is called once more with DCM_CANCEL.
    if (r.flgStopRoutine_b != FALSE && r.flgStopRoutineOnSessionChange_b != FALSE &&
        Dcm_RoutineStatus_aen[found] == DCM_ROUTINE_STOP_PENDING) {
      Dcm_RCOpStatus_u8 = DCM_CANCEL;
      StopRoutine(static_cast<uint16>(found));
      // Set to STOP even if the routine again reported pending, otherwise each repeated call would
      // end up in this branch again.
      Dcm_RoutineStatus_aen[found] = DCM_ROUTINE_STOP;
      Dcm_RCOpStatus_u8 = DCM_INITIAL;
      // The service state is still IDLE, so the next call enters Accept again and checks the same
      // request from the start, now with the status STOP.
      return DCM_E_PENDING;
    }
  }
  if (found < 0 || sub < kStart || sub > kResults) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  const uint16 idx = static_cast<uint16>(found);
  const Dcm_DspRoutineType_tst& r = Dcm_DspRoutine_cast[idx];
  const Dcm_DspRoutineInfoType_tst& info = Info(r);
  // Index into the per-sub-function arrays: start 0, stop 1, results 2. The range check above must
  // come first, as a sub-function of 0 would wrap to 255 here.
  const uint8 k = static_cast<uint8>(sub - 1u);
  if ((info.dataSessBitMask_u32[k] & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  if ((info.dataSecBitMask_u32[k] & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
    *nrc = DCM_E_SECURITYACCESSDENIED;
    return E_NOT_OK;
  }
  if (!Supports(r, sub)) {
    *nrc = DCM_E_SUBFUNCTIONNOTSUPPORTED;
    return E_NOT_OK;
  }
  // Can't wrap, since requests shorter than the header were refused at the top.
  const uint32 optionLength = ctx->reqDataLen - kHeader;
  const uint16 maxLength = info.dataCtrlRecSize_u16[k];
  const uint16 minLength = info.dataMinCtrlRecSize_u16[k];
  const bool lengthOk = r.dataFixedLen_b != FALSE ? optionLength == maxLength
                                                  : (optionLength >= minLength && optionLength <= maxLength);
  if (!lengthOk) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  // Evaluated here but answered last, so a bad option record or a refusing mode rule is reported
  // in preference to the sequence error.
  const bool sequenceOk = SequenceAllowed(r, Dcm_RoutineStatus_aen[idx], sub);
  if (optionLength != 0u && DcmAppl_DcmCheckRoutineControlOptionRecord(rid, sub, ctx->reqData + kHeader,
                                                                       static_cast<uint16>(optionLength)) != E_OK) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  Dcm_NegativeResponseCodeType ruleNrc = 0u;
  // A rule configured for the routine replaces the general application rule; the two are not
  // combined.
  const Std_ReturnType rule = info.adrUserRidModeRule_pfct != nullptr ? info.adrUserRidModeRule_pfct(&ruleNrc, rid, sub)
                                                                     : DcmAppl_UserRIDModeRuleService(&ruleNrc, rid, sub);
  if (rule != E_OK) {
    *nrc = ruleNrc != 0u ? ruleNrc : DCM_E_CONDITIONSNOTCORRECT;
    return E_NOT_OK;
  }
  if (!sequenceOk) {
    *nrc = 0x24u;  // request sequence error
    return E_NOT_OK;
  }
  // The block part of a variable-length record, and where the block output goes.
  Dcm_RCCurrDataLength_u16 = static_cast<uint16>(optionLength - minLength);
  // With 5 option bytes and a minimum of 2, the block is 3 bytes long and starts at reqData + 5,
  // behind the header and the fixed part.
  Dcm_RCInPtr_pu8 = ctx->reqData + kHeader + minLength;
  Dcm_RCOutPtr_pu8 = ctx->resData + kHeader + info.dataMinStsRecSize_u16[k];
  const Dcm_DspRoutineSignalInfo_tst* in = info.adrInSignals_pcst[k];
  for (uint8 i = 0u; i < info.nrInSignals_u8[k]; ++i) {
    const Dcm_DspRoutineSignalInfo_tst& s = in[i];
    if (s.dataType_u8 == DCM_RC_BLOCK) {
      if (Dcm_RCCurrDataLength_u16 != 0u) {
        std::memcpy(Dcm_InParameterBuf_au8, Dcm_RCInPtr_pu8, Dcm_RCCurrDataLength_u16);
      }
      // The block takes the rest of the record, so signals listed after it are not read.
      break;
    }
    Dcm_RCSetSigVal(s.dataType_u8, s.idxSignal_u16,
                    Dcm_GetSignal_u32(s.dataType_u8, s.posnStart_u16, ctx->reqData + kHeader, s.dataEndianness_u8));
  }
  // The block output starts cleared: a routine that reports more bytes
  // than it writes answers zeros there, never what the buffer held before
  // (an earlier request or answer).
  const Dcm_DspRoutineSignalInfo_tst* out = info.adrOutSignals_pcst[k];
  for (uint8 i = 0u; i < info.nrOutSignals_u8[k]; ++i) {
    if (out[i].dataType_u8 == DCM_RC_BLOCK) {
      std::memset(Dcm_RCOutPtr_pu8, 0, info.dataStsRecSize_u16[k] - info.dataMinStsRecSize_u16[k]);
      break;
    }
  }
  // The routine is recorded only once all checks have passed; a refused request leaves these three
  // values as they were.
  Dcm_adrRoutinePtr_pcst = &r;
  s_dataStatusIdx_u16 = idx;
  Dcm_dataRCSubFunc_u8 = sub;
  return E_OK;
}

// Calls the accepted routine and, on E_OK, builds the response from its output signals. It relies
// on the pointer, sub-function and status index stored by Accept and can run several times for one
// request.
Std_ReturnType CallAndAnswer(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_DspRoutineType_tst& r = *Dcm_adrRoutinePtr_pcst;
  const uint8 sub = Dcm_dataRCSubFunc_u8;
  const uint8 k = static_cast<uint8>(sub - 1u);
  const Std_ReturnType res = CallRoutine(sub);
  // Pending and forced response-pending are ruled out before the bit test, so they reach the
  // switch below whatever bits their values carry.
  if (r.UsePort != FALSE && res != DCM_E_PENDING && res != DCM_E_FORCE_RCRRP && (res & DCM_INFRASTRUCTURE_ERROR) != 0u) {
    *nrc = DCM_E_GENERALREJECT;
    return E_NOT_OK;
  }
  switch (res) {
    case E_OK:
      break;
    case DCM_E_PENDING:
      Dcm_RCOpStatus_u8 = DCM_PENDING;
      return DCM_E_PENDING;
    case DCM_E_FORCE_RCRRP:
      Dcm_RCOpStatus_u8 = DCM_FORCE_RCRRP_OK;
      return DCM_E_FORCE_RCRRP;
    default:
      *nrc = Dcm_RCNegResCode_u8 != 0u ? Dcm_RCNegResCode_u8 : DCM_E_CONDITIONSNOTCORRECT;
      return E_NOT_OK;
  }
  const Dcm_DspRoutineInfoType_tst& info = Info(r);
  uint8* record = ctx->resData + kHeader;
  const uint16 fixedPart = info.dataMinStsRecSize_u16[k];
  bool block = false;
  // Bytes of the fixed part that no output signal covers are answered as zero. The block output
  // behind it is not touched.
  std::memset(record, 0, fixedPart);
  const Dcm_DspRoutineSignalInfo_tst* out = info.adrOutSignals_pcst[k];
  for (uint8 i = 0u; i < info.nrOutSignals_u8[k]; ++i) {
    const Dcm_DspRoutineSignalInfo_tst& s = out[i];
    if (s.dataType_u8 == DCM_RC_BLOCK) {
      block = true;
      // Block bytes are not copied here: their place in the response is where Dcm_RCOutPtr_pu8 was
      // set to point.
      continue;
    }
    Dcm_StoreSignal(s.dataType_u8, s.posnStart_u16, record, Dcm_RCGetSigVal_u32(s.dataType_u8, s.idxSignal_u16),
                    s.dataEndianness_u8);
  }
  // Dcm_RCCurrDataLength_u16 held the input block length before the call and is read as the output
  // block length after it. With a record size of 10 and a fixed part of 4, up to 6 block bytes are
  // accepted.
  if (block && Dcm_RCCurrDataLength_u16 > info.dataStsRecSize_u16[k] - fixedPart) {
    *nrc = DCM_E_GENERALREJECT;  // more than the status record holds
    return E_NOT_OK;
  }
  ctx->resDataLen = kHeader + fixedPart + (block ? Dcm_RCCurrDataLength_u16 : 0u);
  ctx->resData[0] = sub;
  ctx->resData[1] = static_cast<uint8>(r.dataRId_u16 >> 8);
  ctx->resData[2] = static_cast<uint8>(r.dataRId_u16);
  // The status changes only with a positive answer, so a start that fails or is still pending
  // doesn't count as started. Reading results leaves it alone.
  if (sub == kStart) {
    Dcm_RoutineStatus_aen[s_dataStatusIdx_u16] = DCM_ROUTINE_STARTED;
  } else if (sub == kStop) {
    Dcm_RoutineStatus_aen[s_dataStatusIdx_u16] = DCM_ROUTINE_STOP;
  }
  return E_OK;
}

void ResetService() {
  Dcm_stDspRCState_en = DCM_RC_IDLE;
  Dcm_RCOpStatus_u8 = DCM_INITIAL;
}

}  // namespace

void Dcm_SetFlagforRC(boolean flag) { s_IsRCSubfunctionCalled_b = flag; }

// Gives the id of the routine whose function is running, for code called from within it. Outside
// such a call, or with a null pointer, it returns E_NOT_OK and writes nothing.
extern "C" Std_ReturnType Dcm_GetActiveRid(uint16* rid) {
  if (rid == nullptr || s_IsRCSubfunctionCalled_b == FALSE || Dcm_adrRoutinePtr_pcst == nullptr) {
    return E_NOT_OK;
  }
  *rid = Dcm_adrRoutinePtr_pcst->dataRId_u16;
  return E_OK;
}

// Stops started routines that are configured to stop on session change, unless the new session and
// the active security level would still permit their stop sub-function.
void Dcm_RoutineSetSesCtrlType(Dcm_SesCtrlType newSession) {
  uint32 sessionMask = 0u;
  for (uint8 i = 0u; i < DCM_NUM_SESSIONS; ++i) {
    if (Dcm_DsldSupportedSessions_cau8[i] == newSession) {
      // The mask bit is the position in the session table: index 2 gives 0x04. A session that
      // isn't listed leaves the mask at 0, which stops every routine eligible here.
      sessionMask = 1u << i;
    }
  }
  for (uint16 i = 0u; i < DCM_NUM_ROUTINES; ++i) {
    const Dcm_DspRoutineType_tst& r = Dcm_DspRoutine_cast[i];
    if (Dcm_RoutineStatus_aen[i] != DCM_ROUTINE_STARTED || r.flgStopRoutine_b == FALSE ||
        r.flgStopRoutineOnSessionChange_b == FALSE) {
      continue;
    }
    const Dcm_DspRoutineInfoType_tst& info = Info(r);
    // Index 1 selects the masks of the stop sub-function. Changing to the first session of the
    // table stops the routine whatever its masks say.
    if (newSession == Dcm_DsldSupportedSessions_cau8[0] || (info.dataSessBitMask_u32[1] & sessionMask) == 0u ||
        (info.dataSecBitMask_u32[1] & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
      StopRoutine(i);
    }
  }
}

extern "C" void Dcm_Dsp_RC_Ini(void) {
  // Set before any call below, so that the routines see a cancel and not a further poll.
  Dcm_RCOpStatus_u8 = DCM_CANCEL;
  if (Dcm_stDspRCState_en == DCM_RC_PENDING && Dcm_adrRoutinePtr_pcst != nullptr) {
    (void)CallRoutine(Dcm_dataRCSubFunc_u8);
  }
  for (uint16 i = 0u; i < DCM_NUM_ROUTINES; ++i) {
    if (Dcm_RoutineStatus_aen[i] == DCM_ROUTINE_STOP_PENDING &&
        Dcm_DspRoutine_cast[i].flgStopRoutineOnSessionChange_b != FALSE) {
      StopRoutine(i);
    }
  }
  // Once the wait-pending counter has reached its limit the statuses are kept; otherwise all
  // routines return to IDLE, started ones included.
  if (Dcm_DsldGlobal_st.cntrWaitpendCounter_u8 < DCM_MAX_WAITPEND) {
    for (Dcm_DspRoutineStatusType_ten& s : Dcm_RoutineStatus_aen) {
      s = DCM_ROUTINE_IDLE;
    }
  }
  ResetService();
}

extern "C" Std_ReturnType Dcm_DcmRoutineControl(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_Dsp_RC_Ini();
    return E_OK;
  }
  *nrc = 0u;
  if (Dcm_stDspRCState_en == DCM_RC_IDLE) {
    const Std_ReturnType r = Accept(ctx, nrc);
    if (r == DCM_E_PENDING) {
      return DCM_E_PENDING;
    }
    if (r != E_OK) {
      ResetService();
      return E_NOT_OK;
    }
    // From here on repeated calls skip Accept, so the checks and the unpacking of the input
    // signals happen once per accepted request.
    Dcm_stDspRCState_en = DCM_RC_PENDING;
    Dcm_RCOpStatus_u8 = DCM_INITIAL;
  }
  const Std_ReturnType r = CallAndAnswer(ctx, nrc);
  // The state stays PENDING and the operation status set by CallAndAnswer is kept for the next
  // call; a final result, good or bad, resets both.
  if (r == DCM_E_PENDING || r == DCM_E_FORCE_RCRRP) {
    return r;
  }
  ResetService();
  return r;
}
