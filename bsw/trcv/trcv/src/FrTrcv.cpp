// The FlexRay transceiver driver: transceiver 0 of the transceiver support,
// reached through a table of adaptation functions.
#include "Det.h"
#include "EcuM.h"
#include "kvo_Trcv.h"

namespace {
// Checks each FlexRay request, then hands it through a one-row function table to adapters that
// translate modes and wakeup reasons for the generic transceiver support. The services share
// initState, which FrTrcv_Init sets and nothing clears, and accept index 0 alone. The main
// function polls for a wakeup, tells EcuM about it and then clears it. Failed checks go to Det
// with the service ID of the function concerned.
constexpr uint8 SID_SETMODE = 1u, SID_GETMODE = 5u, SID_GETWUREASON = 6u, SID_GETERROR = 8u, SID_CLEARWAKEUP = 12u,
                SID_MAIN = 13u, SID_CHECKWAKEUP = 14u, SID_DISABLEBRANCH = 15u, SID_ENABLEBRANCH = 16u;
constexpr EcuM_WakeupSourceType kWakeupSource = 0x40u;

boolean initState = FALSE;

void Report(uint8 trcv, uint8 sid, uint8 err) { (void)Det_ReportError(FRTRCV_MODULE_ID, trcv, sid, err); }

void Init_kvo(uint8 trcv) { kvo_Trcv_Init(trcv); }

// Maps by name, so the FlexRay enumeration may be numbered differently from the generic codes. An
// unknown mode is reported and never reaches the pins.
Std_ReturnType SetOpMode_kvo(uint8 trcv, FrTrcv_TrcvModeType m) {
  kvo_Trcv_TrcvModeType_ten k;
  switch (m) {
    case FRTRCV_TRCVMODE_NORMAL: k = KVO_TRCV_TRCVMODE_NORMAL; break;
    case FRTRCV_TRCVMODE_STANDBY: k = KVO_TRCV_TRCVMODE_STANDBY; break;
    case FRTRCV_TRCVMODE_SLEEP: k = KVO_TRCV_TRCVMODE_SLEEP; break;
    case FRTRCV_TRCVMODE_RECEIVEONLY: k = KVO_TRCV_TRCVMODE_RECEIVEONLY; break;
    default: Report(trcv, SID_SETMODE, FRTRCV_E_FR_INVALID_TRCVMODE); return E_NOT_OK;
  }
  return kvo_Trcv_SetTransceiverMode(trcv, k);
}

// k starts as UNDEF and keeps that value when the read fails. The default branch turns it into
// NORMAL, so a caller has to look at the returned result before using *m.
Std_ReturnType GetOpMode_kvo(uint8 trcv, FrTrcv_TrcvModeType* m) {
  kvo_Trcv_TrcvModeType_ten k = KVO_TRCV_TRCVMODE_UNDEF;
  const Std_ReturnType r = kvo_Trcv_GetTransceiverMode(trcv, &k);
  switch (k) {
    case KVO_TRCV_TRCVMODE_STANDBY: *m = FRTRCV_TRCVMODE_STANDBY; break;
    case KVO_TRCV_TRCVMODE_SLEEP: *m = FRTRCV_TRCVMODE_SLEEP; break;
    case KVO_TRCV_TRCVMODE_RECEIVEONLY: *m = FRTRCV_TRCVMODE_RECEIVEONLY; break;
    default: *m = FRTRCV_TRCVMODE_NORMAL; break;
  }
  return r;
}

Std_ReturnType GetWuReason_kvo(uint8 trcv, FrTrcv_TrcvWUReasonType* reason) {
  kvo_Trcv_TrcvWUReasonType_ten k = KVO_TRCV_WU_NOT_SUPPORTED;
  const Std_ReturnType r = kvo_Trcv_GetTransceiverWUReason(trcv, &k);
  // The reason can hold several bits after a status read, and up to 7 the highest one decides: 3
  // (power-on and pin) gives BY_PIN, 5 (power-on and bus) gives BY_BUS. From 8 on only the exact
  // values 8 and 16 are matched, so 12 ends as NOT_SUPPORTED.
  if (k == 1u) {
    *reason = FRTRCV_WU_POWER_ON;
  } else if (k == 2u || k == 3u) {
    *reason = FRTRCV_WU_BY_PIN;
  } else if (k >= 4u && k <= 7u) {
    *reason = FRTRCV_WU_BY_BUS;
  } else if (k == 8u) {
    *reason = FRTRCV_WU_RESET;
  } else if (k == 16u) {
    *reason = FRTRCV_WU_INTERNALLY;
  } else {
    *reason = FRTRCV_WU_NOT_SUPPORTED;
  }
  return r;
}

// Drops both the wakeup latch and the stored reason; the result is that of the latch, as clearing
// the reason returns nothing.
Std_ReturnType ClearWakeup_kvo(uint8 trcv) {
  const Std_ReturnType r = kvo_Trcv_ClearTransceiverWakeup(trcv);
  kvo_Trcv_ClearTransceiverWuReason(trcv);
  return r;
}

// The event goes to EcuM before the latch is cleared. While the recorded mode is standby or sleep
// and the wake pin stays low, the next poll latches and reports it again.
void WakeupByTrcv_kvo(uint8 trcv) {
  if (kvo_Trcv_CheckWakeupByTransceiver(trcv) == E_OK) {
    EcuM_SetWakeupEvent(kWakeupSource);
    (void)FrTrcv_ClearTransceiverWakeup(trcv);
  }
}

// Goes back through the public service, so the checks run a second time under the wakeup service
// ID.
void MainFunction_kvo(uint8 trcv) { FrTrcv_CheckWakeupByTransceiver(trcv); }

struct FrTrcv_FctP_tst {
  void (*Init)(uint8);
  Std_ReturnType (*SetOpMode)(uint8, FrTrcv_TrcvModeType);
  Std_ReturnType (*GetOpMode)(uint8, FrTrcv_TrcvModeType*);
  Std_ReturnType (*GetTrcvWuReason)(uint8, FrTrcv_TrcvWUReasonType*);
  Std_ReturnType (*ClearWakeup)(uint8);
  void (*WakeupByTrcv)(uint8);
  Std_ReturnType (*GetTrcvErr)(uint8, uint8, uint32*);
  Std_ReturnType (*EnableTrcvBranch)(uint8, uint8);
  Std_ReturnType (*DisableTrcvBranch)(uint8, uint8);
  void (*MainFunction)(uint8);
};

// The error and branch services need no translation, so the generic functions stand in the row
// directly.
const FrTrcv_FctP_tst FrTrcv_FctP_st[1] = {
    {Init_kvo, SetOpMode_kvo, GetOpMode_kvo, GetWuReason_kvo, ClearWakeup_kvo, WakeupByTrcv_kvo,
     kvo_Trcv_GetTransceiverError, kvo_Trcv_EnableTransceiverBranch, kvo_Trcv_DisableTransceiverBranch,
     MainFunction_kvo},
};

// The index and initialisation checks every service makes.
boolean Ready(uint8 trcv, uint8 sid) {
  // Tested first, so an uninitialised driver reports UNINIT even for a bad index.
  if (!initState) {
    Report(trcv, sid, FRTRCV_E_FR_UNINIT);
    return FALSE;
  }
  if (trcv != 0u) {
    Report(trcv, sid, FRTRCV_E_FR_INVALID_TRCVIDX);
    return FALSE;
  }
  return TRUE;
}
boolean NotNull(uint8 trcv, uint8 sid, const void* p) {
  if (p == nullptr) {
    Report(trcv, sid, FRTRCV_E_FR_PARAM_POINTER);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

extern "C" {
void FrTrcv_Init(void) {
  // Has to be set before the wakeup check below, whose Ready test would otherwise report UNINIT
  // and skip the poll.
  initState = TRUE;
  FrTrcv_FctP_st[0].Init(0u);
  FrTrcv_CheckWakeupByTransceiver(0u);
}

Std_ReturnType FrTrcv_SetTransceiverMode(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvModeType FrTrcv_TrcvMode) {
  if (!Ready(FrTrcv_TrcvIdx, SID_SETMODE)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].SetOpMode(FrTrcv_TrcvIdx, FrTrcv_TrcvMode);
}

Std_ReturnType FrTrcv_GetTransceiverMode(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvModeType* FrTrcv_TrcvModePtr) {
  if (!Ready(FrTrcv_TrcvIdx, SID_GETMODE) || !NotNull(FrTrcv_TrcvIdx, SID_GETMODE, FrTrcv_TrcvModePtr)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].GetOpMode(FrTrcv_TrcvIdx, FrTrcv_TrcvModePtr);
}

Std_ReturnType FrTrcv_GetTransceiverWUReason(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvWUReasonType* FrTrcv_TrcvWUReasonPtr) {
  if (!Ready(FrTrcv_TrcvIdx, SID_GETWUREASON) ||
      !NotNull(FrTrcv_TrcvIdx, SID_GETWUREASON, FrTrcv_TrcvWUReasonPtr)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].GetTrcvWuReason(FrTrcv_TrcvIdx, FrTrcv_TrcvWUReasonPtr);
}

Std_ReturnType FrTrcv_GetTransceiverError(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx, uint32* FrTrcv_BusErrorState) {
  if (!Ready(FrTrcv_TrcvIdx, SID_GETERROR) || !NotNull(FrTrcv_TrcvIdx, SID_GETERROR, FrTrcv_BusErrorState)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].GetTrcvErr(FrTrcv_TrcvIdx, FrTrcv_BranchIdx, FrTrcv_BusErrorState);
}

Std_ReturnType FrTrcv_ClearTransceiverWakeup(uint8 FrTrcv_TrcvIdx) {
  if (!Ready(FrTrcv_TrcvIdx, SID_CLEARWAKEUP)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].ClearWakeup(FrTrcv_TrcvIdx);
}

void FrTrcv_MainFunction(void) {
  if (Ready(0u, SID_MAIN)) {
    FrTrcv_FctP_st[0].MainFunction(0u);
  }
}

void FrTrcv_CheckWakeupByTransceiver(uint8 FrTrcv_TrcvIdx) {
  if (Ready(FrTrcv_TrcvIdx, SID_CHECKWAKEUP)) {
    FrTrcv_FctP_st[0].WakeupByTrcv(FrTrcv_TrcvIdx);
  }
}

Std_ReturnType FrTrcv_DisableTransceiverBranch(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx) {
  if (!Ready(FrTrcv_TrcvIdx, SID_DISABLEBRANCH)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].DisableTrcvBranch(FrTrcv_TrcvIdx, FrTrcv_BranchIdx);
}

Std_ReturnType FrTrcv_EnableTransceiverBranch(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx) {
  if (!Ready(FrTrcv_TrcvIdx, SID_ENABLEBRANCH)) {
    return E_NOT_OK;
  }
  return FrTrcv_FctP_st[0].EnableTrcvBranch(FrTrcv_TrcvIdx, FrTrcv_BranchIdx);
}
}
