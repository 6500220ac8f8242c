// The mode manager's engine: request ports and their checks, serialisation of
// nested and interrupt-level requests by progress flags and the interrupt
// queue, replay of queued requests, the deferred pass of the main function and
// the application of the I-PDU group vector. The rules themselves are
// configuration (BswM_Cfg.h).
#include "BswM_Prv.h"
#include "Com.h"
#include "Det.h"
#include "Os.h"

extern "C" {

// Takes mode requests from tasks, interrupts and rules, and lets one holder at a time replay or
// evaluate what came in through Port. A port checks its arguments and then tries to claim the
// engine; if that fails, the request goes into a ring buffer, which the holder drains before and
// after its own work. Immediate sources run their rule at once, while deferred ones set a bit per
// type and a flag per source that a later pass works off. A pending change of the I-PDU group
// vector is handed to Com after the rules. BswM_Init has to run first, since Port refuses requests
// until then.
boolean BswM_Ini_b = FALSE;
boolean BswM_PduGrpSwt_b = FALSE;
Com_IpduGroupVector BswM_IPduGrpVctr_au8 = {};
Com_IpduGroupVector BswM_DM_IPduGrpVctr_au8 = {};
// One bit per request type, 1 << type, so type numbers have to stay below 32.
uint32 BswM_Prv_DfrdReqst_u32 = 0u;
// This flag and the next two together form the lock of the engine: it is free when all three are
// FALSE.
boolean BswM_Prv_FlgNewReqstProgress_b = FALSE;
boolean BswM_Prv_flgDelayedReqstProgress_b = FALSE;
boolean BswM_Prv_flgDeferredReqstProgress_b = FALSE;
// Set when a deferred pass finds the engine busy. Port looks at it on its way out and makes up for
// the pass.
boolean BswM_Prv_FlgDelayDeferredReqst_b = FALSE;
uint32 BswM_MainFunction_Cnt_u32 = 0u;

// The indices alone tell which slots are in use, so the contents given here do not mark the queue
// as empty.
BswM_Prv_IntrptQueueBuf_tst BswM_Prv_BufIntrptQueue_ast[BSWM_CFG_INTRPTQUEUE_LEN] = {
    {0xFFu, 0x00FFu, 0x00FFu}};
// Head 0 with tail -1 is the empty state: the size is -1 - 0 + 1 = 0, and the first entry moves
// the tail to slot 0.
BswM_Prv_IntrptQueueInfo_tst BswM_Prv_InfoIntrptQueue_st = {0, -1};

}  // extern "C"

namespace {

// The tail is a sint8 that reaches this length for a moment before it wraps, so the length must
// not exceed 127.
constexpr sint8 kQueueLen = BSWM_CFG_INTRPTQUEUE_LEN;

void ReportError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(BSWM_MODULE_ID, 0u, serviceId, errorId);
}

// Stores the mode of one source, marks the source valid, and evaluates it at
// once or marks it for the deferred pass.
void StoreAndEvaluate(uint8 type, uint16 index, uint16 mode, uint16 externalId) {
  const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
  // A non-null 16-bit array wins; otherwise the mode is cut to its low byte.
  if (t.Modes16_pu16 != nullptr) {
    t.Modes16_pu16[index] = mode;
  } else {
    t.Modes8_pu8[index] = static_cast<uint8>(mode);
  }
  BswM_ModeManagement_tst& info = t.Info_pst[index];
  // Mode and valid mark are in place before the rule is called below, so the rule can already find
  // both.
  if (info.ModeReqVld_bl == FALSE) {
    info.ModeReqVld_bl = TRUE;
  }
  if (info.ReqProcessing_en == BSWM_IMMEDIATE) {
    t.CalcRule_pfct(externalId, BSWM_IMMEDIATE);
  } else {
    // The bit lets the pass skip whole types, the flag names the source. Type 3, for example, sets
    // 0x08. Several requests for one source before the pass collapse into one evaluation with the
    // latest mode.
    BswM_Prv_DfrdReqst_u32 |= (1uL << type);
    t.Dfrd_pb[index] = TRUE;
  }
}

uint16 ExternalId(const BswM_Prv_ReqType_tst& t, uint16 index) {
  return (t.IdTab16_pcu16 != nullptr) ? t.IdTab16_pcu16[index] : t.IdTab8_pcu8[index];
}

// Finds the id in the type's table; the first equal entry wins.
bool FindSource(const BswM_Prv_ReqType_tst& t, uint16 id, uint16* index) {
  // A type without sources finds nothing, and *index then keeps its old value.
  for (uint16 i = 0u; i < t.NumId_u16; ++i) {
    if (ExternalId(t, i) == id) {
      *index = i;
      return true;
    }
  }
  return false;
}

void RunDeferredPass();

// A port with rules: checks, then claims the engine or queues the request.
void Port(uint8 type, uint8 serviceId, uint16 id, uint16 mode, bool modeAccepted) {
  if (BswM_Ini_b == FALSE) {
    ReportError(serviceId, BSWM_E_NO_INIT);
    return;
  }
  const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
  uint16 index = 0u;
  if (!FindSource(t, id, &index)) {
    ReportError(serviceId, BSWM_E_REQ_USER_OUT_OF_RANGE);
    return;
  }
  // The limit is looked up by table position, so this check has to wait for FindSource; it
  // replaces the value passed in.
  if (type == BSWM_REQTYPE_GENERIC) {
    modeAccepted = (mode <= BswM_Prv_MaxMode_idUsrTab_cauo[index]);
  }
  if (!modeAccepted) {
    ReportError(serviceId, BSWM_E_REQ_MODE_OUT_OF_RANGE);
    return;
  }

  // Claim and queueing share one lock. Otherwise the holder could drain the queue and release the
  // engine between the failed claim and the queueing, and the request would be left waiting.
  Os_SuspendAllInterrupts();
  const boolean claimed = BswM_Prv_isNoReqstInProgressAndSetNewReqst_b();
  if (claimed == FALSE) {
    // The table index is queued, not the id; the replay gets the id back through ExternalId.
    BswM_Prv_IntrptQueueIn(type, index, mode);
  }
  Os_ResumeAllInterrupts();

  if (claimed != FALSE) {
    // Older requests go first, so that an earlier mode of the same source cannot overwrite the one
    // stored below.
    if (BswM_Prv_IntrptQueueSize() != 0u) {
      BswM_Prv_ProcessDelayedReqst();
    }
    const bool immediate = (t.Info_pst[index].ReqProcessing_en == BSWM_IMMEDIATE);
    StoreAndEvaluate(type, index, mode, id);
    // A deferred request has run no rule yet, so its group switch is left to the deferred pass.
    if (immediate) {
      BswM_Prv_CalcPduGrpSwt();
    }
    // Requests raised by the rule itself or by interrupts found the engine claimed and were
    // queued; they are replayed before the release.
    if (BswM_Prv_IntrptQueueSize() != 0u) {
      BswM_Prv_ProcessDelayedReqst();
    }
    BswM_Prv_FlgNewReqstProgress_b = FALSE;
  }
  // This comes after the release because the pass has to claim the engine itself. A nested caller
  // whose request was queued can get here too; its claim then fails and the flag stays set for the
  // holder.
  if (BswM_Prv_FlgDelayDeferredReqst_b != FALSE) {
    RunDeferredPass();
  }
}

void RunDeferredPass() { BswM_Prv_DfrdReqst(); }

}  // namespace

extern "C" {

// --- Internal operations -----------------------------------------------------

boolean BswM_Prv_isNoReqstInProgressAndSetNewReqst_b(void) {
  // Interrupts have to be suspended by the caller: test and set are separate steps, and two
  // contexts could otherwise both find the engine free.
  if ((BswM_Prv_flgDelayedReqstProgress_b == FALSE) &&
      (BswM_Prv_flgDeferredReqstProgress_b == FALSE) &&
      (BswM_Prv_FlgNewReqstProgress_b == FALSE)) {
    BswM_Prv_FlgNewReqstProgress_b = TRUE;
    return TRUE;
  }
  return FALSE;
}

// Tests the same three flags as the claim for a new request, so either claim shuts out the other;
// it needs the same interrupt lock.
boolean BswM_Prv_isNoReqstInProgressAndSetDeferredReqst_b(void) {
  if ((BswM_Prv_flgDelayedReqstProgress_b == FALSE) &&
      (BswM_Prv_flgDeferredReqstProgress_b == FALSE) &&
      (BswM_Prv_FlgNewReqstProgress_b == FALSE)) {
    BswM_Prv_flgDeferredReqstProgress_b = TRUE;
    return TRUE;
  }
  return FALSE;
}

uint8 BswM_Prv_IntrptQueueSize(void) {
  // Head and tail are read under one lock so that they belong together.
  Os_SuspendAllInterrupts();
  const sint8 head = BswM_Prv_InfoIntrptQueue_st.HeadIndex_s8;
  const sint8 tail = BswM_Prv_InfoIntrptQueue_st.TailIndex_s8;
  Os_ResumeAllInterrupts();
  sint32 size;
  // With length 10, head 8 and tail 1 the size is 1 - 8 + 10 + 1 = 4, for slots 8, 9, 0 and 1.
  // Without the test for -1, an empty queue would take this branch and count as 10, which means
  // full.
  if ((head > tail) && (tail != -1)) {
    size = tail - head + kQueueLen + 1;
  } else {
    size = tail - head + 1;
  }
  return static_cast<uint8>(size);
}

// Called with interrupts suspended.
void BswM_Prv_IntrptQueueIn(uint8 requestType_u8, uint16 sourceIndex_u16, uint16 mode_u16) {
  // A full queue keeps its entries and drops the new request.
  if (BswM_Prv_IntrptQueueSize() == static_cast<uint8>(kQueueLen)) {
    ReportError(BSWM_SID_QUEUE, BSWM_E_QUEUE_FULL);
    return;
  }
  BswM_Prv_IntrptQueueInfo_tst& q = BswM_Prv_InfoIntrptQueue_st;
  // The tail moves before the write, so it names the newest entry. With length 10 it goes from 9
  // to 10 and then back to 0.
  q.TailIndex_s8 = static_cast<sint8>(q.TailIndex_s8 + 1);
  if (q.TailIndex_s8 == kQueueLen) {
    q.TailIndex_s8 = 0;
  }
  BswM_Prv_IntrptQueueBuf_tst& slot = BswM_Prv_BufIntrptQueue_ast[q.TailIndex_s8];
  slot.RequestType_u8 = requestType_u8;
  slot.SourceIndex_u16 = sourceIndex_u16;
  slot.Mode_u16 = mode_u16;
}

// Called with interrupts suspended.
Std_ReturnType BswM_Prv_IntrptQueueOut(uint8* requestType_pu8, uint16* sourceIndex_pu16,
                                       uint16* mode_pu16) {
  // On an empty queue the three outputs are left untouched.
  if (BswM_Prv_IntrptQueueSize() == 0u) {
    return E_NOT_OK;
  }
  BswM_Prv_IntrptQueueInfo_tst& q = BswM_Prv_InfoIntrptQueue_st;
  BswM_Prv_IntrptQueueBuf_tst& slot = BswM_Prv_BufIntrptQueue_ast[q.HeadIndex_s8];
  *requestType_pu8 = slot.RequestType_u8;
  *sourceIndex_pu16 = slot.SourceIndex_u16;
  *mode_pu16 = slot.Mode_u16;
  slot = {0xFFu, 0x00FFu, 0x00FFu};
  // Taking the last entry restores the empty state. Simply moving the head on would leave, say,
  // head 5 and tail 4, which the size calculation reads as a full queue.
  if (q.HeadIndex_s8 == q.TailIndex_s8) {
    q.HeadIndex_s8 = 0;
    q.TailIndex_s8 = -1;
  } else {
    q.HeadIndex_s8 = static_cast<sint8>(q.HeadIndex_s8 + 1);
    if (q.HeadIndex_s8 == kQueueLen) {
      q.HeadIndex_s8 = 0;
    }
  }
  return E_OK;
}

void BswM_Prv_CalcPduGrpSwt(void) {
  // Clearing the flag after the hand-over makes further calls do nothing until a new switch is
  // pending.
  if (BswM_PduGrpSwt_b != FALSE) {
    Com_IpduGroupControl(BswM_IPduGrpVctr_au8, TRUE);
    BswM_PduGrpSwt_b = FALSE;
  }
}

void BswM_Prv_ProcessDelayedReqst(void) {
  // The caller must already hold the engine, as nothing is tested here. Its own flag stays set
  // after this one is cleared, so the engine remains claimed.
  BswM_Prv_flgDelayedReqstProgress_b = TRUE;
  // The count is taken once, which bounds the loop even if rules keep queueing: with 3 entries at
  // the start and 2 added meanwhile, 3 are replayed and 2 wait for the next drain.
  uint8 count = BswM_Prv_IntrptQueueSize();
  while (count != 0u) {
    uint8 type = 0u;
    uint16 index = 0u;
    uint16 mode = 0u;
    Os_SuspendAllInterrupts();
    const Std_ReturnType taken = BswM_Prv_IntrptQueueOut(&type, &index, &mode);
    Os_ResumeAllInterrupts();
    // Type and index are checked before they select table entries; an entry that fails is dropped
    // but still counts.
    if ((taken == E_OK) && (type < BSWM_REQTYPE_COUNT) &&
        (BswM_Prv_ReqTypes_cast[type].NumId_u16 != 0u) &&
        (index < BswM_Prv_ReqTypes_cast[type].NumId_u16)) {
      const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
      StoreAndEvaluate(type, index, mode, ExternalId(t, index));
    }
    BswM_Prv_CalcPduGrpSwt();
    --count;
  }
  BswM_Prv_flgDelayedReqstProgress_b = FALSE;
}

void BswM_Prv_Call_DefrdArb(const uint32 numId_cu32, boolean* idTab_pb, const uint32 id_cu32) {
  // id_cu32 is the type's bit; find the type it belongs to.
  uint8 type = 0u;
  // Expects the bit of a known type: 0x08 stops the search at type 3.
  while ((type < BSWM_REQTYPE_COUNT) && ((1uL << type) != id_cu32)) {
    ++type;
  }
  const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
  for (uint32 i = 0u; i < numId_cu32; ++i) {
    if (idTab_pb[i] != FALSE) {
      t.CalcRule_pfct(ExternalId(t, static_cast<uint16>(i)), BSWM_DEFERRED);
      // While the pass holds the engine, clearing after the rule loses nothing: a request the rule
      // raises for the same source is queued and sets this flag again in the later replay.
      idTab_pb[i] = FALSE;
    }
  }
}

void BswM_Prv_DfrdReqst(void) {
  Os_SuspendAllInterrupts();
  const boolean claimed = BswM_Prv_isNoReqstInProgressAndSetDeferredReqst_b();
  if (claimed == FALSE) {
    BswM_Prv_FlgDelayDeferredReqst_b = TRUE;
  }
  Os_ResumeAllInterrupts();

  if (claimed != FALSE) {
    // Replaying first lets deferred sources from the queue take part in this pass.
    if (BswM_Prv_IntrptQueueSize() != 0u) {
      BswM_Prv_ProcessDelayedReqst();
    }
    if (BswM_Prv_DfrdReqst_u32 != 0u) {
      BswM_Cfg_ClearFlgDrfdRuleExecuted();
      // Types run in the order of this table, not by number. A deferrable type has to be listed,
      // or its bit would stay set and each main function would start another pass.
      for (const uint8 type : BswM_Prv_DfrdTypeOrder_cau8) {
        const uint32 bit = 1uL << type;
        if ((BswM_Prv_DfrdReqst_u32 & bit) != 0u) {
          BswM_Prv_DfrdReqst_u32 &= ~bit;
          const BswM_Prv_ReqType_tst& t = BswM_Prv_ReqTypes_cast[type];
          BswM_Prv_Call_DefrdArb(t.NumId_u16, t.Dfrd_pb, bit);
        }
      }
    }
    // Requests raised during the pass are replayed here; a deferred one sets its bit again and
    // waits for the next pass.
    if (BswM_Prv_IntrptQueueSize() != 0u) {
      BswM_Prv_ProcessDelayedReqst();
    }
    BswM_Prv_flgDeferredReqstProgress_b = FALSE;
    BswM_Prv_FlgDelayDeferredReqst_b = FALSE;
  }
  BswM_Prv_CalcPduGrpSwt();
}

// --- Life cycle -----------------------------------------------------------------

void BswM_Init(const BswM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  // Drops a pending group switch; the queue, the claim flags and the deferred marks are not reset
  // here.
  BswM_PduGrpSwt_b = FALSE;
  BswM_Ini_b = TRUE;
}

void BswM_DeInit(void) { BswM_Ini_b = FALSE; }

void BswM_MainFunction(void) {
  ++BswM_MainFunction_Cnt_u32;
  // Without a type bit no pass is started; the counter above runs on even while uninitialised.
  if ((BswM_Ini_b != FALSE) && (BswM_Prv_DfrdReqst_u32 != 0u)) {
    BswM_Prv_DfrdReqst();
  }
}

void BswM_GetVersionInfo(Std_VersionInfoType* VersionInfo) {
  if (VersionInfo == nullptr) {
    ReportError(BSWM_SID_GETVERSIONINFO, BSWM_E_NULL_POINTER);
    return;
  }
  *VersionInfo = Std_VersionInfoType{BSWM_VENDOR_ID, BSWM_MODULE_ID, BSWM_SW_MAJOR_VERSION,
                                     BSWM_SW_MINOR_VERSION, BSWM_SW_PATCH_VERSION};
}

// --- Ports with rules -----------------------------------------------------------

void BswM_CanSM_CurrentState(NetworkHandleType Network, CanSM_BswMCurrentStateType CurrentState) {
  Port(BSWM_REQTYPE_CANSM, BSWM_SID_CANSM_CURRENTSTATE, Network, CurrentState,
       CurrentState <= CANSM_BSWM_BUS_OFF);
}

void BswM_ComM_CurrentMode(NetworkHandleType Network, ComM_ModeType RequestedMode) {
  Port(BSWM_REQTYPE_COMM, BSWM_SID_COMM_CURRENTMODE, Network, RequestedMode,
       RequestedMode <= COMM_FULL_COMMUNICATION);
}

void BswM_ComM_CurrentPNCMode(PNCHandleType PNC, ComM_PncModeType RequestedMode) {
  Port(BSWM_REQTYPE_COMM_PNC, BSWM_SID_COMM_CURRENTPNCMODE, PNC, RequestedMode,
       RequestedMode <= PNC_FULL_COMMUNICATION);
}

void BswM_EthSM_CurrentState(NetworkHandleType Network, EthSM_NetworkModeStateType CurrentState) {
  Port(BSWM_REQTYPE_ETHSM, BSWM_SID_ETHSM_CURRENTSTATE, Network, CurrentState,
       CurrentState <= ETHSM_STATE_WAIT_OFFLINE);
}

void BswM_FrSM_CurrentState(NetworkHandleType Network, FrSM_BswM_StateType CurrentState) {
  // Beside the upper limit, one single state is refused.
  Port(BSWM_REQTYPE_FRSM, BSWM_SID_FRSM_CURRENTSTATE, Network, CurrentState,
       (CurrentState != FRSM_BSWM_WAKEUP_ECU_PASSIVE) &&
           (CurrentState <= FRSM_BSWM_ONLINE_PASSIVE_ECU_PASSIVE));
}

void BswM_LinSM_CurrentState(NetworkHandleType Network, LinSM_ModeType CurrentState) {
  Port(BSWM_REQTYPE_LINSM, BSWM_SID_LINSM_CURRENTSTATE, Network, CurrentState,
       (CurrentState == LINSM_FULL_COM) || (CurrentState == LINSM_NO_COM));
}

void BswM_NvM_CurrentJobMode(uint8 ServiceId, NvM_RequestResultType CurrentJobMode) {
  Port(BSWM_REQTYPE_NVM_JOBMODE, BSWM_SID_NVM_CURRENTJOBMODE, ServiceId, CurrentJobMode,
       CurrentJobMode <= NVM_REQ_RESTORED_FROM_ROM);
}

void BswM_RequestMode(BswM_UserType Requesting_user, BswM_ModeType Requested_mode) {
  // The user's maximum mode is checked once the user is found.
  Port(BSWM_REQTYPE_GENERIC, BSWM_SID_REQUESTMODE, Requesting_user, Requested_mode, true);
}

void BswM_WdgM_RequestPartitionReset(Os_ApplicationType Application) {
  if (BswM_Ini_b == FALSE) {
    ReportError(BSWM_SID_WDGM_REQUESTPARTITIONRESET, BSWM_E_NO_INIT);
    return;
  }
  // This request bypasses claim and queue: value, rule and group switch are handled within one
  // interrupt lock, so the rule runs with interrupts suspended. There is one stored application,
  // and a later request overwrites it.
  Os_SuspendAllInterrupts();
  BswM_Prv_WdgMApp_u8 = Application;
  if (BswM_Prv_WdgMAppInfo_st.ReqProcessing_en == BSWM_IMMEDIATE) {
    BswM_CalcRule_WdgMRequestPartitionReset(BSWM_IMMEDIATE);
    BswM_Prv_CalcPduGrpSwt();
  } else {
    BswM_Prv_Dfrd_WdgMApp_b = TRUE;
  }
  Os_ResumeAllInterrupts();
}

// --- Ports without configured rules ---------------------------------------------

void BswM_ComM_InitiateReset(void) {}
// The empty ports make no initialisation check and report no error, so the caller gets no sign
// that its notification is ignored.
void BswM_Dcm_CommunicationMode_CurrentState(NetworkHandleType, Dcm_CommunicationModeType) {}
void BswM_Dcm_ApplicationUpdated(void) {}
void BswM_EcuM_CurrentState(EcuM_StateType) {}
void BswM_EcuM_CurrentWakeup(EcuM_WakeupSourceType, EcuM_WakeupStatusType) {}
void BswM_EcuM_RequestedState(EcuM_StateType, EcuM_RunStatusType) {}
void BswM_J1939DcmBroadcastStatus(uint16) {}
void BswM_J1939Nm_StateChangeNotification(NetworkHandleType, uint8, Nm_StateType) {}
void BswM_LinSM_CurrentSchedule(NetworkHandleType, LinIf_SchHandleType) {}
void BswM_LinTp_RequestMode(NetworkHandleType, LinTp_Mode) {}
void BswM_NvM_CurrentBlockMode(NvM_BlockIdType, NvM_RequestResultType) {}
void BswM_Sd_ClientServiceCurrentState(uint16, Sd_ClientServiceCurrentStateType) {}
void BswM_Sd_ConsumedEventGroupCurrentState(uint16, Sd_ConsumedEventGroupCurrentStateType) {}
void BswM_Sd_EventHandlerCurrentState(uint16, Sd_EventHandlerCurrentStateType) {}

}  // extern "C"
