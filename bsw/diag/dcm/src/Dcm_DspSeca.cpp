// SecurityAccess: seed and key exchange per security row, failed-attempt
// counters, delays and the lock after too many wrong keys. The active level
// changes only when the positive key response has been confirmed.
#include <cstring>

#include "Dcm_Prv.h"

#define DCM_E_INVALIDKEY 0x35u
#define DCM_E_EXCEEDNUMBEROFATTEMPTS 0x36u
#define DCM_E_REQUIREDTIMEDELAYNOTEXPIRED 0x37u
#define DCM_E_REQUESTSEQUENCEERROR 0x24u

extern "C" {
// Shares its index with the configuration table Dcm_Dsp_Security. A row keeps its seed, its count
// of wrong keys and the end of its delay here, apart from the single-request variables below.
Dcm_Dsp_SecaType Dcm_Dsp_Seca[DCM_NUM_SECURITY_ROWS];
// One state machine serves all rows, so a seed or key operation has to finish, be refused or be
// cancelled before the next sub-function is looked at.
Dcm_Dsp_SecaStates_ten Dcm_DspSecaStatus_en = DCM_DSP_SECA_REQUEST;
uint8 Dcm_DspSecTabIdx_u8;
// Sub-function of the last seed request that a key may follow. Zero means that no key is expected,
// and KeyRequest then refuses with a sequence error.
uint8 Dcm_DspSecAccType_u8;
// Set when a key was right and consumed at the confirmation, where the level really changes.
boolean Dcm_DspChgSecLevel_b;
Dcm_OpStatusType Dcm_DspSecaOpStatus_u8;
}

namespace {

// Result of the last finished key comparison. It is kept because the result callback and
// Processing may run in later calls than the comparison itself.
Std_ReturnType s_stCmpKey_u8 = E_OK;
// Copy of the access data record, so that repeated calls of a pending seed function see the same
// bytes. A row's AccDataRecsize_u8 may therefore be at most 10.
uint8 Dcm_InParameterBuf_au8[10];

// Returns the first row with this level, or -1 if no row has it, so callers must test the sign
// before they narrow the result to uint8.
int RowOfLevel(uint32 level) {
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_ROWS; ++i) {
    if (Dcm_Dsp_Security[i].Security_level_u8 == level) {
      return i;
    }
  }
  return -1;
}

// The security timer value `ticks` from now; it stops at the top instead of
// wrapping round to an end that has already passed.
uint32 TimerPlus(uint32 ticks) {
  const uint32 now = Dcm_Dsp_SecaGlobaltimer_u32;
  return ticks > 0xFFFFFFFFu - now ? 0xFFFFFFFFu : now + ticks;
}

// A seed made up of zeros only counts as no seed. That is why clearing SeedBuff is enough to make
// the next seed request generate a new one.
bool SeedOutstanding(uint8 row) {
  const Dcm_Dsp_SecaType& s = Dcm_Dsp_Seca[row];
  for (uint8 i = 0u; i < Dcm_Dsp_Security[row].Seed_size_u8; ++i) {
    if (s.SeedBuff[i] != 0u) {
      return true;
    }
  }
  return false;
}

// A row of the client-server kind reaches its seed and key operations
// through the RTE, whose own errors (the call never reached the server) have
// bit 7 set. A function called directly has no such results.
bool IsInfrastructureError(const Dcm_Dsp_Security_t& cfg, Std_ReturnType r) {
  return cfg.usePort == USE_ASYNCH_CLIENT_SERVER && (r & 0x80u) != 0u;
}

// Ends the running sequence as well as setting the code: after any refusal a key is accepted only
// after another seed request. Callers return its E_NOT_OK directly.
Std_ReturnType Refuse(Dcm_NegativeResponseCodeType* nrc, Dcm_NegativeResponseCodeType code) {
  *nrc = code;
  Dcm_DspSecaStatus_en = DCM_DSP_SECA_REQUEST;
  Dcm_DspSecaOpStatus_u8 = DCM_INITIAL;
  Dcm_ResetAccessType();
  return E_NOT_OK;
}

Std_ReturnType SeedRequest(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sub = ctx->reqData[0];
  // Seed sub-functions are odd and two apart per level: 1 gives level 1, 3 gives level 2, 5 gives
  // level 3.
  const int found = RowOfLevel((sub + 1u) / 2u);
  if (found < 0) {
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  const uint8 row = static_cast<uint8>(found);
  const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[row];
  const Dcm_Dsp_SecaType& state = Dcm_Dsp_Seca[row];
  if (ctx->reqDataLen != 1u + cfg.AccDataRecsize_u8) {
    return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
  }
  // A limit of 0 switches the lock off. Otherwise a limit of 5 refuses seeds once the counter has
  // reached 5, and without a seed request no key is accepted either.
  if (cfg.NumAttLock_u8 != 0u && state.FailedAtm_cnt_u8 >= cfg.NumAttLock_u8) {
    return Refuse(nrc, DCM_E_EXCEEDNUMBEROFATTEMPTS);
  }
  // Residual_delay_u32 is compared as a point on the global timer, not counted down. A request is
  // let through as soon as the timer equals it.
  if (Dcm_Dsp_SecaGlobaltimer_u32 < state.Residual_delay_u32) {
    return Refuse(nrc, DCM_E_REQUIREDTIMEDELAYNOTEXPIRED);
  }
  Dcm_SecLevelType active = 0u;
  if (Dcm_GetSecurityLevel(&active) != E_OK) {
    return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
  }
  // The response needs the sub-function byte plus the seed; this is checked before anything is
  // written to the response buffer.
  if (1u + static_cast<uint32>(cfg.Seed_size_u8) > ctx->resMaxDataLen) {
    return Refuse(nrc, DCM_E_GENERALREJECT);
  }
  // Recorded only after all checks have passed, since the key request is matched against this
  // sub-function and GenerateSeed works on this row.
  Dcm_DspSecTabIdx_u8 = row;
  Dcm_DspSecAccType_u8 = sub;
  ctx->resData[0] = sub;
  ctx->resDataLen = 1u + cfg.Seed_size_u8;
  // A level that is already active is answered with a zero seed. The access type is dropped again,
  // so a key sent after it gets the sequence error.
  if (active == cfg.Security_level_u8) {
    std::memset(&ctx->resData[1], 0, cfg.Seed_size_u8);
    Dcm_ResetAccessType();
    return E_OK;
  }
  // A seed that has not been used up is sent again instead of making a new one. The state stays at
  // REQUEST, so the dispatcher finishes without calling the seed function.
  if (SeedOutstanding(row)) {
    std::memcpy(&ctx->resData[1], state.SeedBuff, cfg.Seed_size_u8);
    return E_OK;
  }
  std::memcpy(Dcm_InParameterBuf_au8, &ctx->reqData[1], cfg.AccDataRecsize_u8);
  Dcm_DspSecaStatus_en = DCM_DSP_SECA_GENSEED;
  return E_OK;
}

Std_ReturnType KeyRequest(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sub = ctx->reqData[0];
  // Key sub-functions are even: 2 gives level 1, 4 gives level 2. Zero is even too and is sorted
  // out here, before it could be looked up as level 0.
  const int found = sub == 0u ? -1 : RowOfLevel(sub / 2u);
  if (found < 0) {
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  // The key must belong to the seed requested last: after seed request 3 only key request 4
  // passes.
  if (Dcm_DspSecAccType_u8 == 0u || sub != Dcm_DspSecAccType_u8 + 1u) {
    return Refuse(nrc, DCM_E_REQUESTSEQUENCEERROR);
  }
  if (ctx->reqDataLen != 1u + Dcm_Dsp_Security[found].Key_size_u8) {
    return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
  }
  Dcm_DspSecTabIdx_u8 = static_cast<uint8>(found);
  Dcm_DspSecaStatus_en = DCM_DSP_SECA_COMPAREKEY;
  return E_OK;
}

// The seed function writes into the response after the sub-function byte.
// Those bytes are cleared first, so a seed function that leaves some of them
// unwritten cannot send out what an earlier response left in the buffer.
Std_ReturnType GenerateSeed(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint8 row = Dcm_DspSecTabIdx_u8;
  const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[row];
  // Cleared on the first call only, because a seed function that returned pending may already have
  // written part of its seed.
  if (Dcm_DspSecaOpStatus_u8 == DCM_INITIAL) {
    std::memset(&ctx->resData[1], 0, cfg.Seed_size_u8);
  }
  Dcm_NegativeResponseCodeType err = 0u;
  const Std_ReturnType r = cfg.Dsp_GetSeed_fp(cfg.Security_level_u8, cfg.Seed_size_u8, cfg.AccDataRecsize_u8,
                                              cfg.AccDataRecsize_u8 != 0u ? Dcm_InParameterBuf_au8 : nullptr,
                                              &ctx->resData[1], Dcm_DspSecaOpStatus_u8, &err);
  // The state stays at GENSEED, so the next call of the service comes straight back here and
  // passes DCM_PENDING.
  if (r == DCM_E_PENDING) {
    Dcm_DspSecaOpStatus_u8 = DCM_PENDING;
    return DCM_E_PENDING;
  }
  Dcm_DspSecaOpStatus_u8 = DCM_INITIAL;
  // The error code of the seed function is used only if the function itself reported it; an
  // infrastructure error or a zero code becomes a general reject.
  if (r != E_OK) {
    return Refuse(nrc, err != 0u && !IsInfrastructureError(cfg, r) ? err : DCM_E_GENERALREJECT);
  }
  ctx->resData[0] = Dcm_DspSecAccType_u8;
  ctx->resDataLen = 1u + cfg.Seed_size_u8;
  // Kept so that a repeated seed request can return the same bytes; it happens only after success,
  // so a failed generation leaves the old content.
  std::memcpy(Dcm_Dsp_Seca[row].SeedBuff, &ctx->resData[1], cfg.Seed_size_u8);
  Dcm_DspSecaStatus_en = DCM_DSP_SECA_REQUEST;
  return E_OK;
}

// Picks the callback from the stored result, so a callback that was pending is asked again with
// the same verdict.
Std_ReturnType KeyResultCallback() {
  return s_stCmpKey_u8 == E_OK ? DcmAppl_DcmSecaValidKey(Dcm_DspSecTabIdx_u8)
                               : DcmAppl_DcmSecaInvalidKey(Dcm_DspSecTabIdx_u8);
}

Std_ReturnType CompareKey(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint8 row = Dcm_DspSecTabIdx_u8;
  const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[row];
  Dcm_Dsp_SecaType& state = Dcm_Dsp_Seca[row];
  Dcm_NegativeResponseCodeType err = 0u;
  const Std_ReturnType r = cfg.Dsp_CompareKey_fp(cfg.Key_size_u8, &ctx->reqData[1], Dcm_DspSecaOpStatus_u8, &err);
  if (r == DCM_E_PENDING) {
    Dcm_DspSecaOpStatus_u8 = DCM_PENDING;
    return DCM_E_PENDING;
  }
  Dcm_DspSecaOpStatus_u8 = DCM_INITIAL;
  s_stCmpKey_u8 = r;
  if (IsInfrastructureError(cfg, r)) {
    return Refuse(nrc, DCM_E_GENERALREJECT);
  }
  if (r == E_OK) {
    // The counter goes back to zero as soon as the key matches, while the new level still waits
    // for the confirmation.
    state.FailedAtm_cnt_u8 = 0u;
    ctx->resData[0] = static_cast<uint8>(Dcm_DspSecAccType_u8 + 1u);
    ctx->resDataLen = 1u;
  } else if (r == DCM_E_COMPARE_KEY_FAILED) {
    // The counter stops at 255. Wrapping to 0 would lift both the lock and the delay.
    if (state.FailedAtm_cnt_u8 != 0xFFu) {
      ++state.FailedAtm_cnt_u8;
    }
  } else if (r == E_NOT_OK) {
    *nrc = err;
    // The comparison could not be carried out, so this is not counted as a wrong key and no result
    // callback runs. Processing turns it into the negative response.
    Dcm_DspSecaStatus_en = DCM_DSP_SECA_PROCESSING;
    return E_OK;
  } else {
    return Refuse(nrc, err != 0u ? err : DCM_E_CONDITIONSNOTCORRECT);
  }
  Dcm_DspSecaStatus_en = KeyResultCallback() == DCM_E_PENDING ? DCM_DSP_SECA_PENDING : DCM_DSP_SECA_PROCESSING;
  return E_OK;
}

Std_ReturnType Processing(Dcm_NegativeResponseCodeType* nrc) {
  const uint8 row = Dcm_DspSecTabIdx_u8;
  const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[row];
  Dcm_Dsp_SecaType& state = Dcm_Dsp_Seca[row];
  if (s_stCmpKey_u8 == E_OK) {
    // Only a request for the change. Dcm_DspSecAccType_u8 must survive until the confirmation,
    // because the new level is computed from it there.
    Dcm_DspChgSecLevel_b = TRUE;
    // The seed is used up, so it cannot be handed out again by a later seed request.
    std::memset(state.SeedBuff, 0, sizeof state.SeedBuff);
    Dcm_DspSecaStatus_en = DCM_DSP_SECA_REQUEST;
    return E_OK;
  }
  if (s_stCmpKey_u8 == E_NOT_OK) {
    return Refuse(nrc, *nrc != 0u ? *nrc : DCM_E_CONDITIONSNOTCORRECT);
  }
  // A wrong key. Every one from the attempt limit on starts the delay again.
  Dcm_NegativeResponseCodeType code = DCM_E_INVALIDKEY;
  const uint8 count = state.FailedAtm_cnt_u8;
  // With a limit of 3, the first two wrong keys are answered with 0x35 and the third with 0x36,
  // even if the configured delay is 0.
  if (count >= cfg.NumAttDelay_u8) {
    // The callback works in units ten times finer than the timer. A delay of 1000 ticks is passed
    // as 10000; if it comes back unchanged at timer value 500, the delay ends at 1500.
    state.Residual_delay_u32 =
        cfg.DelayTime_u32 == 0u
            ? 0u
            : TimerPlus(DcmAppl_DcmGetUpdatedDelayTime(cfg.Security_level_u8, count, cfg.DelayTime_u32 * 10u) / 10u);
    code = DCM_E_EXCEEDNUMBEROFATTEMPTS;
  }
  // Tested for equality, so the application is told when the limit is reached.
  if (cfg.NumAttLock_u8 != 0u && count == cfg.NumAttLock_u8) {
    DcmAppl_DcmSecurityLevelLocked(row);
    code = DCM_E_EXCEEDNUMBEROFATTEMPTS;
  }
  // The seed stays in SeedBuff after a wrong key, so the next permitted seed request gets the same
  // seed again.
  return Refuse(nrc, code);
}

}  // namespace

extern "C" Std_ReturnType Dcm_DcmSecurityAccess(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_Dsp_SecaIni();
    return E_OK;
  }
  Std_ReturnType r = E_OK;
  // The sub-function is read only at the start of a request; later calls for a pending one skip to
  // the state they stopped in. The states below are tested in turn, so one call can run through
  // several.
  if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_REQUEST) {
    const uint8 sub = ctx->reqData[0];
    r = (sub & 1u) != 0u ? SeedRequest(ctx, nrc) : KeyRequest(ctx, nrc);
    if (r != E_OK) {
      return r;
    }
  }
  if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_GENSEED) {
    return GenerateSeed(ctx, nrc);
  }
  if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_COMPAREKEY) {
    r = CompareKey(ctx, nrc);
    // Covers pending as well as refusal. When pending, the state is still COMPAREKEY and the
    // comparison is called again next time.
    if (r != E_OK) {
      return r;
    }
  }
  if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_PENDING) {
    if (KeyResultCallback() == DCM_E_PENDING) {
      return DCM_E_PENDING;
    }
    Dcm_DspSecaStatus_en = DCM_DSP_SECA_PROCESSING;
  }
  if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_PROCESSING) {
    return Processing(nrc);
  }
  return E_OK;
}

// Leaves failure counters, delays and seeds untouched, so resetting the sequence does not get a
// tester round a delay or lock.
extern "C" void Dcm_Dsp_SecaSessIni(void) {
  Dcm_DspSecaStatus_en = DCM_DSP_SECA_REQUEST;
  Dcm_DspChgSecLevel_b = FALSE;
  Dcm_DspSecAccType_u8 = 0u;
  Dcm_DspSecTabIdx_u8 = 0u;
}

extern "C" void Dcm_Dsp_SecaIni(void) {
  // The cancel call must come before the reset below, which clears the row index and the state
  // that select the function to cancel. That function gets null data pointers with DCM_CANCEL.
  if (Dcm_DspSecaOpStatus_u8 == DCM_PENDING) {
    const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[Dcm_DspSecTabIdx_u8];
    Dcm_NegativeResponseCodeType err = 0u;
    if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_GENSEED) {
      (void)cfg.Dsp_GetSeed_fp(cfg.Security_level_u8, cfg.Seed_size_u8, cfg.AccDataRecsize_u8, nullptr, nullptr,
                               DCM_CANCEL, &err);
    } else if (Dcm_DspSecaStatus_en == DCM_DSP_SECA_COMPAREKEY) {
      (void)cfg.Dsp_CompareKey_fp(cfg.Key_size_u8, nullptr, DCM_CANCEL, &err);
    }
  }
  Dcm_DspSecaOpStatus_u8 = DCM_INITIAL;
  Dcm_Dsp_SecaSessIni();
}

extern "C" void Dcm_Dsp_SecaChgSecurity(Dcm_ConfirmationStatusType status) {
  // Both positive confirmations count, whether or not sending succeeded. The level follows from
  // the seed sub-function: 3 gives (3 + 1) / 2 = 2.
  if ((status == DCM_RES_POS_OK || status == DCM_RES_POS_NOT_OK) && Dcm_DspChgSecLevel_b) {
    (void)Dcm_SetSecurityLevel(static_cast<Dcm_SecLevelType>((Dcm_DspSecAccType_u8 + 1u) / 2u));
    Dcm_ResetAccessType();
  }
  // Dropped for every status, so a later confirmation of another service cannot change the level.
  Dcm_DspChgSecLevel_b = FALSE;
}

extern "C" void Dcm_ResetAccessType(void) {
  Dcm_DspSecAccType_u8 = 0u;
  Dcm_DspSecTabIdx_u8 = 0u;
}

// Makes the next seed request of each row generate a new seed. Counters and delays stay as they
// are.
extern "C" void Dcm_Dsp_SecaClearSeed(void) {
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_ROWS; ++i) {
    std::memset(Dcm_Dsp_Seca[i].SeedBuff, 0, Dcm_Dsp_Security[i].Seed_size_u8);
  }
}

// Reads the failure counters, so these must hold their restored values before this is called.
extern "C" void Dcm_Dsp_SecaPowerOnDelayIni(void) {
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_ROWS; ++i) {
    const Dcm_Dsp_Security_t& cfg = Dcm_Dsp_Security[i];
    Dcm_Dsp_SecaType& state = Dcm_Dsp_Seca[i];
    const uint8 count = state.FailedAtm_cnt_u8;
    if (count < cfg.NumAttDelay_u8) {
      state.Residual_delay_u32 =
          cfg.PowerOnDelay_u32 == 0u
              ? 0u
              : DcmAppl_DcmGetUpdatedDelayForPowerOn(cfg.Security_level_u8, count, cfg.PowerOnDelay_u32 * 10u) / 10u;
    } else {
      // The attempt limit had already been reached, so the longer delay applies: with 500 for
      // power-on and 1000 for wrong keys, the row waits 1000 ticks from now.
      const uint32 delay = cfg.PowerOnDelay_u32 > cfg.DelayTime_u32 ? cfg.PowerOnDelay_u32 : cfg.DelayTime_u32;
      state.Residual_delay_u32 =
          delay == 0u ? 0u
                      : TimerPlus(DcmAppl_DcmGetUpdatedDelayTime(cfg.Security_level_u8, count, delay * 10u) / 10u);
    }
  }
}
