// The LIN state manager: turns the communication manager's requests into LIN
// interface wake-up, go-to-sleep or NULL-schedule requests, forwards schedule
// requests, supervises each request with one timeout and reports the
// resulting mode to the communication manager and the mode manager.
#include "LinSM.h"

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "LinIf.h"
#include "Os.h"

#define LINSM_SID_INIT 1u
#define LINSM_SID_REQUESTCOMMODE 0x10u
#define LINSM_SID_GETCURRENTCOMMODE 0x11u
#define LINSM_SID_SCHEDULEREQUEST 0x12u
#define LINSM_SID_VERSION 0x13u
#define LINSM_SID_GOTOSLEEPCONF 0x20u
#define LINSM_SID_WAKEUPCONF 0x21u
#define LINSM_SID_SCHEDULECONF 0x22u
#define LINSM_SID_MAINFUNCTION 0x23u

#define LINSM_E_UNINIT 0x00u
#define LINSM_E_ALREADY_INITIALIZED 0x10u
#define LINSM_E_NONEXISTENT_NETWORK 0x20u
#define LINSM_E_PARAMETER 0x30u
#define LINSM_E_PARAM_POINTER 0x40u

// Bits of TimeoutFlag.
#define LINSM_GTS_CONF 0x02u
#define LINSM_WAKEUP_CONF 0x04u
#define LINSM_SCHD_CONF 0x08u
// The idle bits are inverted: set means that nothing is being supervised. A request clears its
// bit, and a callback that finds the bit set ignores the confirmation.
#define LINSM_GTS_IDLE 0x10u
#define LINSM_WAKEUP_IDLE 0x20u
#define LINSM_SCHD_IDLE 0x40u

#define LINSM_VENDOR_ID 0x7FFFu

extern "C" {
LinSm_StateType LinSm_State = LINSM_UNINIT;
// One row only. The `< 1u` limits in Local and LinSM_Init guard this size and must grow together
// with it.
LinSm_RamType LinSm_RamVar[1] = {};
}

namespace {

uint8 LinSM_EnabledCfgSet_u8 = 0u;

void Error(uint8 sid, uint8 err) { (void)Det_ReportError(LINSM_MODULE_ID, 0u, sid, err); }

// Holds interrupts off for the enclosing scope. The extra braces around many uses end the lock
// before LinIf, ComM or BswM is called.
struct Locked {
  Locked() { Os_SuspendAllInterrupts(); }
  ~Locked() { Os_ResumeAllInterrupts(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The local channel of a network handle, or 0xFF.
uint8 Local(NetworkHandleType network) {
  const uint8 ch = LinSM_GlobalToLocalMappingSwitch(network);
  // Both limits matter: with two configured channels, local index 1 would pass the first test but
  // has no row in LinSm_RamVar, so it yields 0xFF.
  return ch < LinSm_NoOfChannels_u8 && ch < 1u ? ch : 0xFFu;
}

// The common checks; the local channel, or 0xFF after an error.
uint8 Checked(NetworkHandleType network, uint8 sid) {
  if (LinSm_State != LINSM_INIT) {
    Error(sid, LINSM_E_UNINIT);
    return 0xFFu;
  }
  const uint8 ch = Local(network);
  // ChannelFlag is filled by LinSM_Init, so the state test above has to come first. A channel that
  // exists but is not enabled is reported like an unknown network.
  if (ch == 0xFFu || (LinSm_RamVar[ch].ChannelFlag & 1u) == 0u) {
    Error(sid, LINSM_E_NONEXISTENT_NETWORK);
    return 0xFFu;
  }
  return ch;
}

void IndicateComM(uint8 comMChannel, ComM_ModeType mode) {
  // Static because ComM receives a pointer: the address remains valid after the return, though the
  // next indication overwrites the value.
  static ComM_ModeType ChangedMode;
  ChangedMode = mode;
  ComM_BusSM_ModeIndication(comMChannel, &ChangedMode);
}

}  // namespace

extern "C" {

void LinSM_Init(const LinSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  // A repeated call leaves the running channels untouched, including a request still waiting for
  // its confirmation.
  if (LinSm_State == LINSM_INIT) {
    Error(LINSM_SID_INIT, LINSM_E_ALREADY_INITIALIZED);
    return;
  }
  LinSM_EnabledCfgSet_u8 = 0u;
  for (uint8 ch = 0u; ch < LinSm_NoOfChannels_u8 && ch < 1u; ++ch) {
    Locked lock;
    LinSm_RamType& r = LinSm_RamVar[ch];
    r.ChnlState = LINSM_NO_COM;
    r.TimeOutCounter = 0u;
    // All three idle bits give 0x70, the resting value to which each finished supervision returns.
    r.TimeoutFlag = LINSM_GTS_IDLE | LINSM_WAKEUP_IDLE | LINSM_SCHD_IDLE;
    r.ChannelFlag = LinSM_Configure_ValidChannels(LinSm_Chnl_acs[ch].ComM_ChnlIndex_u8);
    r.StoredSchdTab = 0u;
    r.LinSm_SchdReq_E_NOT_OK = 0u;
    r.LinSm_Conf_Status = 0u;
    r.LinSm_Request_Status = 0u;
    r.LinSm_Sleep_Status = 0u;
  }
  Locked lock;
  // Set last, so that services and callbacks keep refusing work until the channel rows are filled.
  LinSm_State = LINSM_INIT;
}

// Requests no or full communication on a LIN network, one request at a time.
// Going to sleep sends the go-to-sleep command (without sleep support: switches
// to the NULL schedule) and waking sends a wake-up, each finished by LinIf's
// confirmation under a timeout; without sleep support waking is immediate.
Std_ReturnType LinSM_RequestComMode(NetworkHandleType network, ComM_ModeType mode) {
  if (LinSm_State != LINSM_INIT) {
    Error(LINSM_SID_REQUESTCOMMODE, LINSM_E_UNINIT);
    return E_NOT_OK;
  }
  // Silent communication is refused here too, since a LIN channel has only the two states.
  if (mode != COMM_NO_COMMUNICATION && mode != COMM_FULL_COMMUNICATION) {
    Error(LINSM_SID_REQUESTCOMMODE, LINSM_E_PARAMETER);
    return E_NOT_OK;
  }
  const uint8 ch = Checked(network, LINSM_SID_REQUESTCOMMODE);
  if (ch == 0xFFu) return E_NOT_OK;
  LinSm_RamType& r = LinSm_RamVar[ch];
  const LinSm_ChnlCfgType& cfg = LinSm_Chnl_acs[ch];
  // A busy channel is refused without a development error; the caller has to ask again after the
  // main function has closed the running request.
  if (r.LinSm_Request_Status == 1u) return E_NOT_OK;
  if (mode == COMM_NO_COMMUNICATION) {
    // Asking for the mode the channel already has also returns E_NOT_OK, and no indication
    // follows.
    if (r.ChnlState != LINSM_FULL_COM) return E_NOT_OK;
    {
      Locked lock;
      r.LinSm_Request_Status = 1u;
    }
    if (cfg.SleepSupport == 1u) {
      {
        Locked lock;
        // Must precede the LinIf call: LinSM_GotoSleepConfirmation drops confirmations while the
        // idle bit is set, so one arriving during the call would be lost.
        r.TimeoutFlag &= static_cast<uint8>(~LINSM_GTS_IDLE);
      }
      if (LinIf_GotoSleep(network) != E_OK) {
        Locked lock;
        // A refusal restores the resting flags and frees the channel, so the caller can retry at
        // once and the main function reports nothing.
        r.TimeoutFlag |= LINSM_GTS_IDLE;
        r.LinSm_Request_Status = 0u;
        return E_NOT_OK;
      }
    } else {
      {
        Locked lock;
        r.TimeoutFlag &= static_cast<uint8>(~LINSM_SCHD_IDLE);
        // Set before the schedule is requested, because the confirmation callback reads it to tell
        // going to sleep from an ordinary change to schedule 0.
        r.LinSm_Sleep_Status = 1u;
      }
      if (LinIf_ScheduleRequest(network, 0u) != E_OK) {
        Locked lock;
        r.TimeoutFlag |= LINSM_SCHD_IDLE;
        r.LinSm_Request_Status = 0u;
        r.LinSm_Sleep_Status = 0u;
        return E_NOT_OK;
      }
    }
    Locked lock;
    // E_OK means only that LinIf accepted the request. ChnlState stays at full communication until
    // the confirmation is handled.
    r.TimeOutCounter = cfg.TOutDuration_u32;
    return E_OK;
  }
  if (r.ChnlState != LINSM_NO_COM) return E_NOT_OK;
  {
    Locked lock;
    r.LinSm_Request_Status = 1u;
  }
  if (cfg.SleepSupport == 1u) {
    (void)LinIf_SetTrcvMode(network, LINTRCV_TRCV_MODE_NORMAL);
    {
      Locked lock;
      r.TimeoutFlag &= static_cast<uint8>(~LINSM_WAKEUP_IDLE);
    }
    if (LinIf_Wakeup(network) != E_OK) {
      Locked lock;
      r.TimeoutFlag |= LINSM_WAKEUP_IDLE;
      r.LinSm_Request_Status = 0u;
      return E_NOT_OK;
    }
    Locked lock;
    r.TimeOutCounter = cfg.TOutDuration_u32;
    return E_OK;
  }
  {
    Locked lock;
    // State and request are settled before the indications below, so a callee that asks for the
    // current mode already sees full communication.
    r.ChnlState = LINSM_FULL_COM;
    r.LinSm_Request_Status = 0u;
  }
  IndicateComM(cfg.ComM_ChnlIndex_u8, COMM_FULL_COMMUNICATION);
  BswM_LinSM_CurrentState(network, LINSM_FULL_COM);
  (void)LinIf_SetTrcvMode(network, LINTRCV_TRCV_MODE_NORMAL);
  return E_OK;
}

Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType network, LinIf_SchHandleType schedule) {
  const uint8 ch = Checked(network, LINSM_SID_SCHEDULEREQUEST);
  if (ch == 0xFFu) return E_NOT_OK;
  const LinSm_ChnlCfgType& cfg = LinSm_Chnl_acs[ch];
  // Schedules are accepted by count: with NoOfSchdTab 3, handles 0 to 2 pass. The confirmation
  // instead looks the handle up in SchdTable_acs.
  if (schedule >= cfg.NoOfSchdTab) {
    Error(LINSM_SID_SCHEDULEREQUEST, LINSM_E_PARAMETER);
    return E_NOT_OK;
  }
  LinSm_RamType& r = LinSm_RamVar[ch];
  if (r.LinSm_Request_Status == 1u || r.ChnlState != LINSM_FULL_COM) return E_NOT_OK;
  {
    Locked lock;
    r.TimeoutFlag &= static_cast<uint8>(~LINSM_SCHD_IDLE);
    r.LinSm_Request_Status = 1u;
  }
  if (LinIf_ScheduleRequest(network, schedule) != E_OK) {
    Locked lock;
    r.TimeoutFlag |= LINSM_SCHD_IDLE;
    r.LinSm_Request_Status = 0u;
    // Makes the next main function call tell the mode manager which schedule is still in force, as
    // no confirmation will come for the refused one.
    r.LinSm_SchdReq_E_NOT_OK = 1u;
    return E_NOT_OK;
  }
  Locked lock;
  r.TimeOutCounter = cfg.TOutDuration_u32;
  return E_OK;
}

Std_ReturnType LinSM_GetCurrentComMode(NetworkHandleType network, ComM_ModeType* mode) {
  if (LinSm_State != LINSM_INIT) {
    Error(LINSM_SID_GETCURRENTCOMMODE, LINSM_E_UNINIT);
    return E_NOT_OK;
  }
  if (mode == nullptr) {
    Error(LINSM_SID_GETCURRENTCOMMODE, LINSM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const uint8 ch = Checked(network, LINSM_SID_GETCURRENTCOMMODE);
  if (ch == 0xFFu) return E_NOT_OK;
  *mode = LinSm_RamVar[ch].ChnlState == LINSM_NO_COM ? COMM_NO_COMMUNICATION : COMM_FULL_COMMUNICATION;
  return E_OK;
}

void LinSM_ScheduleRequestConfirmation(NetworkHandleType channel, LinIf_SchHandleType Schedule) {
  const uint8 ch = Checked(channel, LINSM_SID_SCHEDULECONF);
  if (ch == 0xFFu) return;
  const LinSm_ChnlCfgType& cfg = LinSm_Chnl_acs[ch];
  bool listed = false;
  for (uint8 i = 0u; i < cfg.NoOfSchdTab && !listed; ++i) listed = cfg.SchdTable_acs[i].SchdIndexRef == Schedule;
  LinSm_RamType& r = LinSm_RamVar[ch];
  // Drops confirmations that no request is waiting for, such as one arriving after the timeout has
  // set the idle bit again.
  if (!listed || (r.TimeoutFlag & LINSM_SCHD_IDLE) != 0u || r.ChnlState == LINSM_NO_COM) return;
  {
    Locked lock;
    // Only marks the confirmation. The main function closes the request, so until then
    // LinSm_Request_Status stays 1 and new requests are refused, even from within the indications
    // below.
    r.TimeoutFlag |= LINSM_SCHD_CONF;
  }
  if (r.LinSm_Sleep_Status == 1u && Schedule == 0u) {
    {
      Locked lock;
      r.ChnlState = LINSM_NO_COM;
      r.LinSm_Sleep_Status = 0u;
    }
    IndicateComM(cfg.ComM_ChnlIndex_u8, COMM_NO_COMMUNICATION);
    BswM_LinSM_CurrentState(channel, LINSM_NO_COM);
    (void)LinIf_SetTrcvMode(channel, cfg.TrcvPassiveMode);
  }
  Locked lock;
  r.StoredSchdTab = Schedule;
}

void LinSM_GotoSleepConfirmation(NetworkHandleType channel, LinSm_ConfirmationType LinSm_Confirmation) {
  const uint8 ch = Checked(channel, LINSM_SID_GOTOSLEEPCONF);
  if (ch == 0xFFu) return;
  LinSm_RamType& r = LinSm_RamVar[ch];
  Locked lock;
  // Tested under the same lock that sets the bit below, so the main function cannot end the
  // supervision in between.
  if ((r.TimeoutFlag & LINSM_GTS_IDLE) != 0u) return;
  r.TimeoutFlag |= LINSM_GTS_CONF;
  // Only the result is recorded; the state change and the indications follow in the next
  // LinSM_MainFunction. A negative result ends the supervision early, with the same outcome as a
  // timeout.
  r.LinSm_Conf_Status = LinSm_Confirmation == TRUE ? 1u : 0u;
}

void LinSM_WakeUpConfirmation(NetworkHandleType channel, LinSm_ConfirmationType LinSm_Confirmation) {
  const uint8 ch = Checked(channel, LINSM_SID_WAKEUPCONF);
  if (ch == 0xFFu) return;
  LinSm_RamType& r = LinSm_RamVar[ch];
  Locked lock;
  if ((r.TimeoutFlag & LINSM_WAKEUP_IDLE) != 0u) return;
  r.TimeoutFlag |= LINSM_WAKEUP_CONF;
  r.LinSm_Conf_Status = LinSm_Confirmation == TRUE ? 1u : 0u;
}

// Ends a go-to-sleep or wake-up supervision (confirmed or timed out): the
// channel takes `confirmedState` when the driver confirmed it positively.
// Returns whether it did.
static bool EndModeSupervision(LinSm_RamType& r, uint8 confBit, uint8 idleBit, LinSM_ModeType confirmedState) {
  // The bit is needed besides the status: after a timeout LinSm_Conf_Status may still hold 1 from
  // an earlier request, and the channel must not change state on that.
  const bool confirmed = (r.TimeoutFlag & confBit) != 0u && r.LinSm_Conf_Status == 1u;
  Locked lock;
  if (confirmed) r.ChnlState = confirmedState;
  r.TimeOutCounter = 0u;
  // For a confirmed go-to-sleep, 0x62 loses 0x02 and gains 0x10, which gives the resting value
  // 0x70.
  r.TimeoutFlag = static_cast<uint8>((r.TimeoutFlag & ~confBit) | idleBit);
  r.LinSm_Request_Status = 0u;
  return confirmed;
}

void LinSM_MainFunction(uint8 Channel) {
  if (LinSm_State != LINSM_INIT) {
    Error(LINSM_SID_MAINFUNCTION, LINSM_E_UNINIT);
    return;
  }
  const uint8 ch = Local(Channel);
  if (ch == 0xFFu) return;
  const LinSm_ChnlCfgType& cfg = LinSm_Chnl_acs[ch];
  if (cfg.TOutDuration_u32 == 0u) return;
  LinSm_RamType& r = LinSm_RamVar[ch];
  // Reports the schedule that stayed in force after LinIf refused a new one; clearing the flag
  // makes this happen once per refusal.
  if (r.LinSm_SchdReq_E_NOT_OK == 1u) {
    BswM_LinSM_CurrentSchedule(Channel, r.StoredSchdTab);
    Locked lock;
    r.LinSm_SchdReq_E_NOT_OK = 0u;
  }
  // Schedule supervision.
  if ((r.TimeoutFlag & LINSM_SCHD_IDLE) == 0u) {
    // Zero is tested before counting down: a timeout of 3 is counted to 0 by three calls, and the
    // fourth ends the supervision. A confirmation ends it at the next call, whatever the counter
    // holds.
    if (r.TimeOutCounter == 0u || (r.TimeoutFlag & LINSM_SCHD_CONF) != 0u) {
      {
        Locked lock;
        r.TimeOutCounter = 0u;
        r.TimeoutFlag = static_cast<uint8>((r.TimeoutFlag & ~LINSM_SCHD_CONF) | LINSM_SCHD_IDLE);
        // Released before the mode manager is called, so that it may place its next request from
        // within that call.
        r.LinSm_Request_Status = 0u;
      }
      // After a confirmation this is the new schedule; after a timeout it is the previous one,
      // since only the confirmation callback stores a schedule.
      BswM_LinSM_CurrentSchedule(Channel, r.StoredSchdTab);
    } else {
      Locked lock;
      --r.TimeOutCounter;
    }
  }
  // Go-to-sleep supervision.
  if ((r.TimeoutFlag & LINSM_GTS_IDLE) == 0u) {
    if (r.TimeOutCounter == 0u || (r.TimeoutFlag & LINSM_GTS_CONF) != 0u) {
      const bool asleep = EndModeSupervision(r, LINSM_GTS_CONF, LINSM_GTS_IDLE, LINSM_NO_COM);
      // A failed go-to-sleep is reported as full communication, because ChnlState has not changed;
      // ComM thus learns that the bus is still awake.
      IndicateComM(Channel, asleep ? COMM_NO_COMMUNICATION : COMM_FULL_COMMUNICATION);
      BswM_LinSM_CurrentState(Channel, asleep ? LINSM_NO_COM : LINSM_FULL_COM);
      // The transceiver goes passive only once sleep is confirmed, as a channel that failed to
      // sleep still communicates.
      if (asleep) (void)LinIf_SetTrcvMode(Channel, cfg.TrcvPassiveMode);
    } else {
      Locked lock;
      --r.TimeOutCounter;
    }
  }
  // Wake-up supervision.
  if ((r.TimeoutFlag & LINSM_WAKEUP_IDLE) == 0u) {
    if (r.TimeOutCounter == 0u || (r.TimeoutFlag & LINSM_WAKEUP_CONF) != 0u) {
      const bool awake = EndModeSupervision(r, LINSM_WAKEUP_CONF, LINSM_WAKEUP_IDLE, LINSM_FULL_COM);
      // The mirror case: without a positive confirmation the channel is still in no communication
      // and is reported so.
      IndicateComM(Channel, awake ? COMM_FULL_COMMUNICATION : COMM_NO_COMMUNICATION);
      BswM_LinSM_CurrentState(Channel, awake ? LINSM_FULL_COM : LINSM_NO_COM);
    } else {
      Locked lock;
      --r.TimeOutCounter;
    }
  }
}

void LinSM_MainFunction_LinSMChannel_0(void) {
  // 9 is the network handle, which LinSM_MainFunction maps to the local channel itself.
  if (LinSM_Configure_ValidChannels(9u) == 1u) LinSM_MainFunction(9u);
}

void LinSM_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  // Works before LinSM_Init as well, since only constants are returned; the pointer is the only
  // thing checked.
  if (versioninfo == nullptr) {
    Error(LINSM_SID_VERSION, LINSM_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = LINSM_VENDOR_ID;
  versioninfo->moduleID = LINSM_MODULE_ID;
  versioninfo->sw_major_version = 3u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 0u;
}

}  // extern "C"
