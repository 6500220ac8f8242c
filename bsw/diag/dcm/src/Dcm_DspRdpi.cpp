// Periodic transmission: the four slots of the scheduler, which count down
// every main-function cycle and send their DID as a periodic message
// (0x6A, periodic identifier, data) on the active connection, and the
// ReadDataByPeriodicIdentifier service that starts, changes and stops them.
#include <cstring>

#include "Dcm_DidPrv.h"

extern "C" {
// A slot is in use exactly when its rate is not DCM_RDPI_NO_TRANMISSION; the searches and the
// scheduler go by that mark, not by the identifier.
Dcm_PeriodicInfoType_tst Dcm_PeriodicInfo_st[DCM_NUM_PERIODIC_SLOTS];
// Must equal the number of slots in use: at 0 the scheduler does not look at the slots, and new
// requests are admitted by it.
uint8 Dcm_NumOfActivePeriodicId_u8;
// TRUE just around the length and data calls of the scheduler, and lowered again on both results,
// so that other reads do not see it set.
boolean Dcm_PeriodicSchedulerRunning_b;
}

namespace {

typedef enum { DCM_DSP_RDPI_INIT = 0, DCM_DSP_RDPI_CHECKPERMISSION = 1 } Dcm_DspRdpiState_ten;

constexpr uint8 kStopMode = 4u;
// The mode byte counts, so a request names at most three identifiers even though there are four
// slots.
constexpr uint8 kMaxRequestBytes = 4u;  // mode and three identifiers

// The slot whose message was last accepted for sending; a transmission timeout gives up this one.
uint8 s_slotInTransmission = 0u;
Dcm_DIDIndexType_tst s_Dcm_idxDidIndexType_st;
Dcm_DspRdpiState_ten Dcm_stDspRdpiState_en = DCM_DSP_RDPI_INIT;
// Identifiers of the request that would need a new slot; those already running are not counted.
uint8 s_nrPeriodicId_u8 = 0u;
uint8 s_Dcm_DspCondChkRdOpStatus_u8 = DCM_INITIAL;

// Main-function cycles between two messages; 0 for a value that is not a sending rate.
uint32 ReloadOf(Dcm_RdpiTxModeType_ten rate) {
  switch (rate) {
    case DCM_RDPI_SLOW_RATE:
      return DCM_RDPI_SLOW_TICKS;
    case DCM_RDPI_MEDIUM_RATE:
      return DCM_RDPI_MEDIUM_TICKS;
    case DCM_RDPI_FAST_RATE:
      return DCM_RDPI_FAST_TICKS;
    default:
      return 0u;
  }
}

// The values are positional: timer, identifier, row, rate, range flag. The rate is what marks the
// slot as free.
void ClearSlot(uint8 slot) { Dcm_PeriodicInfo_st[slot] = {0u, 0u, 0u, DCM_RDPI_NO_TRANMISSION, FALSE}; }

// A slot the scheduler gives up: emptied, and no longer counted as active
// (so that 0x2A can start another one in its place).
void DeactivateSlot(uint8 slot) {
  // Tested before clearing, which erases the mark. An empty slot thus leaves the count alone, and
  // a slot given up twice is counted once.
  if (Dcm_PeriodicInfo_st[slot].dataOverflowValue_en != DCM_RDPI_NO_TRANMISSION && Dcm_NumOfActivePeriodicId_u8 > 0u) {
    --Dcm_NumOfActivePeriodicId_u8;
  }
  ClearSlot(slot);
}

// The session mask and the security mask must each share at least one bit with the active one.
bool Allowed(const Dcm_ExtendedDIDConfig_tst& ext) {
  return (ext.dataAllowedSessRead_u32 & Dcm_DsldGetActiveSessionMask_u32()) != 0u &&
         (ext.dataAllowedSecRead_u32 & Dcm_DsldGetActiveSecurityMask_u32()) != 0u;
}

// What became of a due slot.
enum class Served { Sent, Skipped, NotNow, Dropped };

// Runs one due slot from the permission checks to the send request. The result tells the scheduler
// whether to reload the counter, try again next cycle or free the slot.
Served ServeSlot(uint8 slot) {
  Dcm_PeriodicInfoType_tst& s = Dcm_PeriodicInfo_st[slot];
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxDidIndexType_st;
  Dcm_ResetDIDIndexstruct(&rec);
  // The row was stored when the slot was started, so no lookup of the DID is needed here.
  rec.idxIndex_u16 = s.idxPeriodicId_u16;
  rec.dataRange_b = s.dataRange_b;
  const Dcm_DIDConfig_tst& did = Dcm_DIDConfig[s.idxPeriodicId_u16];
  // Checked at each due time and not just at the start: after a change to a session that does not
  // allow the DID, its slot is dropped when it next comes due.
  if (s.dataRange_b != FALSE || did.adrExtendedConfig_pcst == nullptr || !Allowed(*did.adrExtendedConfig_pcst) ||
      Dcm_RdpiIsDidCondtionChkReadSupported(&rec) != 0u) {
    return Served::Dropped;
  }
  uint32 length = 0u;
  Dcm_PeriodicSchedulerRunning_b = TRUE;
  // A periodic identifier is the low byte of a DID in the 0xF200 range: 0x05 stands for 0xF205.
  const Std_ReturnType lenResult = Dcm_GetLengthOfDIDIndex(&rec, &length, static_cast<uint16>(0xF200u | (s.dataId_u16 & 0xFFu)));
  Dcm_PeriodicSchedulerRunning_b = FALSE;
  const Dcm_RoeRdpiInfo_type* record = Dcm_CurProtocol().rdpi_info_pcs;
  if (lenResult == DCM_E_PENDING) {
    return Served::NotNow;
  }
  // One byte is added for the periodic identifier and one taken off the buffer for the service
  // byte. A buffer of 8 therefore carries at most 6 data bytes.
  if (lenResult != E_OK || length == 0u || length + 1u > record->txbuffer_length_u32 - 1u) {
    return Served::Dropped;
  }
  uint32 room = 0u;
  uint8* data = Dcm_DsldPeriodicMessageBuffer(&room);
  if (data == nullptr) {
    return Served::NotNow;  // a request is in work: the slot stays due
  }
  // The length query has used the record, so the data read gets a fresh one; the row must be set
  // again after the reset.
  Dcm_ResetDIDIndexstruct(&rec);
  rec.idxIndex_u16 = s.idxPeriodicId_u16;
  Dcm_PeriodicSchedulerRunning_b = TRUE;
  // The first byte is left free for the periodic identifier, written once the read has succeeded.
  const Std_ReturnType r = Dcm_GetDIDData(&rec, data + 1);
  Dcm_PeriodicSchedulerRunning_b = FALSE;
  if (r != E_OK) {
    // Not read within its cycle (pending or failed): no message this
    // period, and the next read starts from the beginning.
    Dcm_DddiAbandonRead(TRUE);
    Dcm_ResetDIDIndexstruct(&rec);
    return Served::Skipped;
  }
  Dcm_ResetDIDIndexstruct(&rec);
  data[0] = static_cast<uint8>(s.dataId_u16 & 0xFFu);
  // If the message is not taken the slot stays due, and the data is read anew in the next cycle.
  if (Dcm_DsldSendPeriodicMessage(length + 1u) != E_OK) {
    return Served::NotNow;
  }
  // Noted only for an accepted message, so a timeout cannot hit a slot that sent nothing.
  s_slotInTransmission = slot;
  return Served::Sent;
}

void ResetService() {
  Dcm_stDspRdpiState_en = DCM_DSP_RDPI_INIT;
  s_Dcm_DspCondChkRdOpStatus_u8 = DCM_INITIAL;
  s_nrPeriodicId_u8 = 0u;
}

// Slot sending this DID, or -1. The rate is tested as well because a cleared slot still holds an
// identifier value of 0.
int SlotOf(uint16 did) {
  for (uint8 i = 0u; i < DCM_NUM_PERIODIC_SLOTS; ++i) {
    if (Dcm_PeriodicInfo_st[i].dataOverflowValue_en != DCM_RDPI_NO_TRANMISSION && Dcm_PeriodicInfo_st[i].dataId_u16 == did) {
      return i;
    }
  }
  return -1;
}

int FreeSlot() {
  for (uint8 i = 0u; i < DCM_NUM_PERIODIC_SLOTS; ++i) {
    if (Dcm_PeriodicInfo_st[i].dataOverflowValue_en == DCM_RDPI_NO_TRANMISSION) {
      return i;
    }
  }
  return -1;
}

// The checks of a new request: E_OK to apply it, E_NOT_OK with the NRC.
Std_ReturnType CheckRequest(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint32 n = ctx->reqDataLen;
  // Stop may come alone; the other modes need at least one identifier. The test for 0 comes first
  // so that the mode byte is not read from an empty request.
  if (n == 0u || (ctx->reqData[0] != kStopMode && n < 2u) || n > kMaxRequestBytes) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  const uint8 mode = ctx->reqData[0];
  if (Dcm_RdpiIsTransmissionModeSupported(mode) != 0u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  // A stop request skips the identifier checks: naming a DID that is unknown or not running is
  // still answered positively.
  if (mode == kStopMode) {
    return E_OK;
  }
  if (Dcm_NumOfActivePeriodicId_u8 >= DCM_NUM_PERIODIC_SLOTS) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  uint8 valid = 0u;
  s_nrPeriodicId_u8 = 0u;
  for (uint32 i = 1u; i < n; ++i) {
    const uint16 did = static_cast<uint16>(0xF200u | ctx->reqData[i]);
    Dcm_DIDIndexType_tst rec{};
    // Unknown identifiers, and below them those not readable in this session, are passed over; the
    // request fails only if none is left.
    if (Dcm_GetIndexOfDID(did, &rec) != E_OK) {
      continue;
    }
    const Dcm_DIDConfig_tst& row = Dcm_DIDConfig[rec.idxIndex_u16];
    const Dcm_ExtendedDIDConfig_tst* ext = row.adrExtendedConfig_pcst;
    if (ext == nullptr || (ext->dataAllowedSessRead_u32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
      continue;
    }
    // Missing security access refuses the whole request, even if other identifiers would be
    // allowed.
    if ((ext->dataAllowedSecRead_u32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
      *nrc = DCM_E_SECURITYACCESSDENIED;
      return E_NOT_OK;
    }
    // Cleared so that a refusal without a code of its own becomes conditions-not-correct.
    rec.dataNegRespCode_u8 = 0u;
    if (Dcm_RdpiIsDidCondtionChkReadSupported(&rec) != 0u) {
      *nrc = rec.dataNegRespCode_u8 != 0u ? rec.dataNegRespCode_u8 : DCM_E_CONDITIONSNOTCORRECT;
      return E_NOT_OK;
    }
    // A dynamic DID has a row before it has contents, so finding the row is not enough.
    if (row.dataDynamicDid_b != FALSE && Dcm_DddiIsDefined(did) == FALSE) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
      return E_NOT_OK;
    }
    ++valid;
    if (SlotOf(did) < 0) {
      ++s_nrPeriodicId_u8;
    }
  }
  // The slots must suffice for the new identifiers together: with three running and two new ones 3
  // + 2 exceeds 4, and nothing is started.
  if (valid == 0u || Dcm_NumOfActivePeriodicId_u8 + s_nrPeriodicId_u8 > DCM_NUM_PERIODIC_SLOTS) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  return E_OK;
}

Std_ReturnType Apply(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint32 n = ctx->reqDataLen;
  const uint8 mode = ctx->reqData[0];
  if (mode == kStopMode) {
    // Stop without identifiers empties the slots at once, so the count is set to 0 rather than
    // counted down.
    if (n == 1u) {
      for (uint8 i = 0u; i < DCM_NUM_PERIODIC_SLOTS; ++i) {
        ClearSlot(i);
      }
      Dcm_NumOfActivePeriodicId_u8 = 0u;
    } else {
      for (uint32 i = 1u; i < n; ++i) {
        // Has no effect for a DID that holds no slot.
        Dcm_RdpiStopDid(static_cast<uint16>(0xF200u | ctx->reqData[i]));
      }
    }
    return E_OK;
  }
  // CheckRequest let through 1 to 4 and stop has been handled, so the mode is 1 to 3 here and is
  // used directly as the rate.
  const Dcm_RdpiTxModeType_ten rate = static_cast<Dcm_RdpiTxModeType_ten>(mode);
  uint8 found = 0u;
  for (uint32 i = 1u; i < n; ++i) {
    const uint16 did = static_cast<uint16>(0xF200u | ctx->reqData[i]);
    Dcm_DIDIndexType_tst rec{};
    if (Dcm_GetIndexOfDID(did, &rec) != E_OK) {
      continue;
    }
    ++found;
    int slot = SlotOf(did);
    if (slot >= 0) {
      Dcm_PeriodicInfo_st[slot].dataOverflowValue_en = rate;
      // A counter of 1 makes the slot due in the next main-function cycle, so a changed rate shows
      // at once instead of after the old period.
      Dcm_PeriodicInfo_st[slot].cntrTime_u32 = 1u;
      continue;
    }
    slot = FreeSlot();
    if (slot < 0) {
      continue;  // the identifiers before it filled the free slots
    }
    Dcm_ResetRdpiStateVariables(static_cast<uint8>(slot), rate, did, rec.idxIndex_u16, 1u, rec.dataRange_b);
    // Dcm_ResetRdpiStateVariables fills the slot but does not count it; leaving this out would let
    // the scheduler overlook it.
    ++Dcm_NumOfActivePeriodicId_u8;
  }
  if (found == 0u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  return E_OK;
}

}  // namespace

// ---- Scheduler ------------------------------------------------------------------

void Dcm_DsldPeriodicSchedulerIni(void) {
  for (uint8 i = 0u; i < DCM_NUM_PERIODIC_SLOTS; ++i) {
    ClearSlot(i);
  }
  Dcm_NumOfActivePeriodicId_u8 = 0u;
  s_slotInTransmission = 0u;
  Dcm_PeriodicSchedulerRunning_b = FALSE;
  Dcm_ResetDIDIndexstruct(&s_Dcm_idxDidIndexType_st);
}

// Restarts the period from the slot's own rate; for an empty slot the counter becomes 0.
void Dcm_SetRdpicounter(uint8 slot) {
  Dcm_PeriodicInfo_st[slot].cntrTime_u32 = ReloadOf(Dcm_PeriodicInfo_st[slot].dataOverflowValue_en);
}

void Dcm_RdpiMainFunction(void) {
  if (Dcm_NumOfActivePeriodicId_u8 == 0u) {
    return;
  }
  for (uint8 i = 0u; i < DCM_NUM_PERIODIC_SLOTS; ++i) {
    Dcm_PeriodicInfoType_tst& s = Dcm_PeriodicInfo_st[i];
    // Without full communication or periodic settings for the connection the counters stand still.
    // The slots are kept and carry on from where they were.
    if (Dcm_ActiveChannelState() != DCM_DSLD_FULL_COM_MODE || Dcm_CurProtocol().rdpi_info_pcs == nullptr ||
        s.dataOverflowValue_en == DCM_RDPI_NO_TRANMISSION) {
      continue;
    }
    // A slot that is already due stays at 0 instead of wrapping around and is served again. With a
    // reload of 3 the counter runs 2, 1, 0 and sends on every third cycle.
    if (s.cntrTime_u32 != 0u) {
      --s.cntrTime_u32;
    }
    if (s.cntrTime_u32 != 0u) {
      continue;
    }
    switch (ServeSlot(i)) {
      case Served::Sent:
      case Served::Skipped:
        // A skipped read waits a full period, just like a sent message.
        Dcm_SetRdpicounter(i);
        break;
      case Served::NotNow:
        break;  // due again in the next cycle
      case Served::Dropped:
        DeactivateSlot(i);
        break;
    }
  }
}

// Goes through DeactivateSlot so that the active count follows.
void Dcm_RdpiStopDid(uint16 did) {
  const int slot = SlotOf(did);
  if (slot >= 0) {
    DeactivateSlot(static_cast<uint8>(slot));
  }
}

void Dcm_RdpiTransmissionTimedOut(void) { DeactivateSlot(s_slotInTransmission); }

// Frees the receive path if the Dsl is held in the state tested here, then empties the scheduler
// in either case.
void Dcm_DsldResetRDPI(void) {
  Dcm_DsldInternalStructureType_tst& g = Dcm_DsldGlobal_st;
  if (g.stDslState_en == DSL_ROETYPE1_RECIEVED && Dcm_DsldMsgContext_st.msgAddInfo.sourceofRequest == 2u) {
    g.dataRoeRdpiTimeout_u32 = 0u;
    // Puts back the service table of the active table index before the Dsl accepts requests again.
    Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[g.datActiveSrvtable_u8].ptr_service_table_pcs;
    g.stDsdState_en = DSD_IDLE;
    g.stDslState_en = DSL_READY_FOR_RECEPTION;
    g.dataActiveTxPduId_u8 = DCM_NO_PDU;
  }
  Dcm_DsldPeriodicSchedulerIni();
}

// ---- ReadDataByPeriodicIdentifier (0x2A) -------------------------------------------

extern "C" uint8 Dcm_RdpiIsTransmissionModeSupported(uint8 mode) { return (mode >= 1u && mode <= 4u) ? 0u : 1u; }

// The read condition of periodic DIDs: none in this configuration.
extern "C" uint8 Dcm_RdpiIsDidCondtionChkReadSupported(Dcm_DIDIndexType_tst*) { return 0u; }

// The parameters come in a different order from the slot's fields. The caller must keep
// Dcm_NumOfActivePeriodicId_u8 in step.
extern "C" void Dcm_ResetRdpiStateVariables(uint8 slot, Dcm_RdpiTxModeType_ten rate, uint16 did, uint16 row, uint32 timer,
                                            boolean range) {
  Dcm_PeriodicInfo_st[slot] = {timer, did, row, rate, range};
}

extern "C" void Dcm_Dsp_RdpiIni(void) { ResetService(); }

// Checks and applies a request within one call and never answers pending. The first data comes
// later, from Dcm_RdpiMainFunction.
extern "C" Std_ReturnType Dcm_DcmReadDataByPeriodicIdentifier(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                              Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    ResetService();
    return E_OK;
  }
  *nrc = 0u;
  Std_ReturnType r = E_OK;
  if (Dcm_stDspRdpiState_en == DCM_DSP_RDPI_INIT) {
    r = CheckRequest(ctx, nrc);
    if (r == E_OK) {
      Dcm_stDspRdpiState_en = DCM_DSP_RDPI_CHECKPERMISSION;
    }
  }
  if (r == E_OK && Dcm_stDspRdpiState_en == DCM_DSP_RDPI_CHECKPERMISSION) {
    r = Apply(ctx, nrc);
  }
  // Done on success and refusal alike, so the next call starts with the checks.
  ResetService();
  if (r != E_OK) {
    return E_NOT_OK;
  }
  // The positive response carries no data of its own; the values follow as periodic messages.
  ctx->resDataLen = 0u;
  return E_OK;
}
