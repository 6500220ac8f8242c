// The LIN interface's transitions between operation and sleep (go-to-sleep
// and wake-up requests and their sequences, the wake-up check) and the
// transceiver services.
#include "LinIf_Prv.h"
#include "kvo_Trcv.h"

using namespace linif;

namespace {

// Held during LinIf_GotoSleep, which leaves through one exit so that it is released again.
uint8 LinIf_protectRentrancy_u8 = 0u;

const LinIf_CallBackFuncType_t& Callbacks(uint8 ch) { return LinIf_Config_ps->LinIf_CallBackFuncType_ps[ch]; }

// Callers invoke this after releasing the interrupt lock, as it runs user code; a channel without
// a callback is skipped silently.
void GotoSleepConfirm(uint8 ch, NetworkHandleType network, boolean ok) {
  if (Callbacks(ch).User_GotoSleepClBk != nullptr) Callbacks(ch).User_GotoSleepClBk(network, ok);
}

void WakeUpConfirm(uint8 ch, NetworkHandleType network, boolean ok) {
  if (Callbacks(ch).User_WakeUpClBk != nullptr) Callbacks(ch).User_WakeUpClBk(network, ok);
}

// Checks shared by the transceiver services: the channel, or 0xFF after an
// error.
uint8 TrcvChannel(NetworkHandleType Channel, uint8 sid) {
  if (LinIf_Status_u8 != 1u) {
    ReportError(sid, LINIF_E_UNINIT);
    return 0xFFu;
  }
  const uint8 ch = linif::Channel(Channel);
  if (ch == 0xFFu) ReportError(sid, LINIF_E_NONEXISTENT_CHANNEL);
  return ch;
}

}  // namespace

namespace linif {

// Called in each main function call while a sleep request waits in the operational state. It keeps
// checking the running slot's frame and counting its delay, so a frame on the bus is not cut off;
// only at the slot's end does it issue the sleep command and change state.
void GotoSleepHandover(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  if (v.DelayCount_u8 != 0u && v.CurrentScheduleTable_u8 != 0u) {
    const LinIf_SchEntry_t* e = RunningEntry(ch);
    if (e != nullptr) StatusCheckStep(ch, *e);
  }
  if (v.DelayCount_u8 != 0u) {
    Lock();
    --v.DelayCount_u8;
    Unlock();
    if (v.DelayCount_u8 != 0u) return;
  }
  (void)Drv(ch).DrvGoToSleep_pf(DrvChannel(ch));
  Lock();
  // LinIf_GotoSleep sets the counter to 1, so it becomes 0 here and GotoSleepSequence sends no
  // second command. It only waits SleepFrmDelayCtr calls and then reads the result that
  // SlpGetStatus_u8 asks for.
  if (v.GotoSleepCtr != 0u) --v.GotoSleepCtr;
  v.DelayCount_u8 = Pb(ch).SleepFrmDelayCtr;
  v.SlpGetStatus_u8 = 1u;
  v.ChannelStateFlag_u8 = LINIF_CHANNEL_GOTOSLEEP;
  v.sleepRequested_u8 = 0u;
  Unlock();
}

void GotoSleepSequence(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  const NetworkHandleType network = Pb(ch).LinIfNetworkChnlId_u8;
  // Starts as operational, so a pass that does not read the driver's status can never count as
  // asleep.
  Lin_StatusType status = LIN_OPERATIONAL;
  if (v.DelayCount_u8 != 0u) {
    Lock();
    --v.DelayCount_u8;
    Unlock();
    if (v.DelayCount_u8 != 0u) return;
  }
  if (v.wakeupRequested_u8 == 0u) {
    if (v.SlpGetStatus_u8 == 1u) {
      uint8* sdu = nullptr;
      status = Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
      Lock();
      v.SlpGetStatus_u8 = 0u;
      Unlock();
    }
    // Taken when the sequence is entered from WakeupSequence with the counter at 1 and no status
    // due: this call sends the command, the counter drops to 0, and the outcome is judged after
    // the delay.
    if (v.GotoSleepCtr != 0u) {
      (void)Drv(ch).DrvGoToSleep_pf(DrvChannel(ch));
      Lock();
      --v.GotoSleepCtr;
      v.DelayCount_u8 = Pb(ch).SleepFrmDelayCtr;
      v.SlpGetStatus_u8 = 1u;
      Unlock();
    }
    // The outcome is judged only when no command is left to send and the status of the last one
    // has been read.
    if (v.GotoSleepCtr == 0u && v.SlpGetStatus_u8 == 0u) {
      if (status == LIN_CH_SLEEP) {
        Lock();
        v.ChannelStateFlag_u8 = LINIF_CHANNEL_SLEEP;
        // The channel comes back from sleep with the NULL schedule, so a new schedule request is
        // needed before frames run again. Clearing Wakeup_u8 lets LinIf_Wakeup work from the sleep
        // state.
        v.CurrentScheduleTable_u8 = 0u;
        v.NewScheduleTable_u8 = 0u;
        v.Wakeup_u8 = 0u;
        Unlock();
        GotoSleepConfirm(ch, network, TRUE);
      } else {
        Lock();
        // The driver did not reach sleep: the channel goes back to operation with its schedule
        // table unchanged, and the user is told that the attempt failed.
        v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
        Unlock();
        GotoSleepConfirm(ch, network, FALSE);
      }
    }
    return;
  }
  uint8* sdu = nullptr;
  (void)Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
  Lock();
  // Handles a wake-up that arrived while going to sleep. If the driver refuses, state and request
  // stay as they are, and the next main function call tries again.
  if (v.Wakeup_u8 != 1u && Drv(ch).DrvWakeup_pf(DrvChannel(ch)) == E_OK) {
    v.wakeupRequested_u8 = 1u;
    v.ChannelStateFlag_u8 = LINIF_CHANNEL_WAKEUP;
  }
  Unlock();
}

void WakeupSequence(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  // A sleep request overtakes the wake-up. Counter 1, no status due and delay 0 make
  // GotoSleepSequence send the sleep command in the next call without waiting.
  if (v.sleepRequested_u8 == 1u) {
    Lock();
    v.GotoSleepCtr = 1u;
    v.SlpGetStatus_u8 = 0u;
    v.ChannelStateFlag_u8 = LINIF_CHANNEL_GOTOSLEEP;
    v.DelayCount_u8 = 0u;
    v.sleepRequested_u8 = 0u;
    Unlock();
    return;
  }
  if (v.wakeupRequested_u8 != 1u) return;
  Lock();
  v.wakeupRequested_u8 = 0u;
  Unlock();
  uint8* sdu = nullptr;
  const NetworkHandleType network = Pb(ch).LinIfNetworkChnlId_u8;
  // The driver gets one status query per wake-up: if it is not operational by now, the channel
  // returns to sleep and the user has to request again.
  if (Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu) == LIN_OPERATIONAL) {
    v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
    WakeUpConfirm(ch, network, TRUE);
  } else {
    v.ChannelStateFlag_u8 = LINIF_CHANNEL_SLEEP;
    WakeUpConfirm(ch, network, FALSE);
  }
}

}  // namespace linif

extern "C" {

Std_ReturnType LinIf_GotoSleep(NetworkHandleType Channel) {
  if (LinIf_protectRentrancy_u8 != 0u) return E_NOT_OK;
  LinIf_protectRentrancy_u8 = 1u;
  Std_ReturnType ret = E_NOT_OK;
  const uint8 ch = LinIf_Status_u8 == 1u ? linif::Channel(Channel) : 0xFFu;
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_GOTOSLEEP, LINIF_E_UNINIT);
  } else if (ch == 0xFFu) {
    ReportError(LINIF_SID_GOTOSLEEP, LINIF_E_NONEXISTENT_CHANNEL);
  } else {
    LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
    switch (v.ChannelStateFlag_u8) {
      case LINIF_CHANNEL_OPERATIONAL:
        Lock();
        // Only records the request; OperationalProcessing hands over to GotoSleepHandover in the
        // next main function call.
        v.sleepRequested_u8 = 1u;
        v.GotoSleepCtr = 1u;
        v.SlpGetStatus_u8 = 0u;
        Unlock();
        ret = E_OK;
        break;
      case LINIF_CHANNEL_SLEEP:
        // Already asleep, so the confirmation comes from inside this call. The guard is still held
        // then, and a callback that calls LinIf_GotoSleep gets E_NOT_OK.
        GotoSleepConfirm(ch, Channel, TRUE);
        ret = E_OK;
        break;
      case LINIF_CHANNEL_GOTOSLEEP:
      case 6u:
        ret = E_OK;
        break;
      case LINIF_CHANNEL_WAKEUP:
        Lock();
        v.sleepRequested_u8 = 1u;
        // The wake-up request has to be withdrawn as well; left set, it would send
        // GotoSleepSequence down its wake-up branch instead of to sleep.
        v.wakeupRequested_u8 = 0u;
        Unlock();
        ret = E_OK;
        break;
      default:
        ReportError(LINIF_SID_GOTOSLEEP, LINIF_E_UNINIT);
        break;
    }
  }
  LinIf_protectRentrancy_u8 = 0u;
  return ret;
}

Std_ReturnType LinIf_Wakeup(NetworkHandleType Channel) {
  const uint8 ch = LinIf_Status_u8 == 1u ? linif::Channel(Channel) : 0xFFu;
  if (ch == 0xFFu) {
    ReportError(LINIF_SID_WAKEUP, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  switch (v.ChannelStateFlag_u8) {
    case LINIF_CHANNEL_SLEEP: {
      Std_ReturnType ret = E_NOT_OK;
      Lock();
      // Wakeup_u8 is 1 when LinIf_CheckWakeup has already noted a wake-up for this channel; the
      // driver is then not called and the result is E_NOT_OK.
      if (v.Wakeup_u8 != 1u && Drv(ch).DrvWakeup_pf(DrvChannel(ch)) == E_OK) {
        v.wakeupRequested_u8 = 1u;
        v.ChannelStateFlag_u8 = LINIF_CHANNEL_WAKEUP;
        const uint8 rows = static_cast<uint8>(
            LinIf_Config_ps->ChnlsFrmStartIndex_au8[LinIf_NoOfChannels_u8] - LinIf_Config_ps->ChnlsFrmStartIndex_au8[0]);
        // Drops sporadic requests from before the sleep, so that old frames do not go out after
        // waking. The byte count is rounded up: 12 rows give (12 + 7) / 8 = 2 bytes.
        for (uint8 i = 0u; i < (rows + 7u) / 8u; ++i) LinIf_Config_ps->SporadicFlag[i] = 0u;
        lintp::ResetChannel(ch);
        ret = E_OK;
      }
      Unlock();
      return ret;
    }
    case LINIF_CHANNEL_GOTOSLEEP:
      if (v.Wakeup_u8 == 1u) return E_NOT_OK;
      Lock();
      // Takes effect in GotoSleepSequence once its delay has run out; that function then calls the
      // driver's wake-up and changes the state.
      v.wakeupRequested_u8 = 1u;
      v.SlpGetStatus_u8 = 0u;
      Unlock();
      return E_OK;
    case LINIF_CHANNEL_OPERATIONAL:
    case LINIF_CHANNEL_WAKEUP:
      // A sleep request not yet carried out is simply withdrawn, and the channel is operational at
      // once, without a callback. With no such request the user gets an immediate positive
      // confirmation.
      if (v.sleepRequested_u8 == 1u) {
        Lock();
        v.sleepRequested_u8 = 0u;
        v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
        Unlock();
      } else {
        WakeUpConfirm(ch, Channel, TRUE);
      }
      return E_OK;
    default:
      ReportError(LINIF_SID_WAKEUP, LINIF_E_UNINIT);
      return E_NOT_OK;
  }
}

Std_ReturnType LinIf_SetTrcvMode(NetworkHandleType Channel, LinTrcv_TrcvModeType TransceiverMode) {
  const uint8 ch = TrcvChannel(Channel, LINIF_SID_SETTRCVMODE);
  if (ch == 0xFFu) return E_NOT_OK;
  // Relies on the sleep mode having the highest value of the valid modes.
  if (TransceiverMode > LINTRCV_TRCV_MODE_SLEEP) {
    ReportError(LINIF_SID_SETTRCVMODE, LINIF_E_TRCV_INV_MODE);
    return E_NOT_OK;
  }
  if (Pb(ch).TrcvEnabled_u8 != 1u) {
    ReportError(LINIF_SID_SETTRCVMODE, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  return LinTrcv_SetOpMode(Pb(ch).TrcvChnlId_u8, TransceiverMode);
}

Std_ReturnType LinIf_GetTrcvMode(NetworkHandleType Channel, LinTrcv_TrcvModeType* TransceiverModePtr) {
  const uint8 ch = TrcvChannel(Channel, LINIF_SID_GETTRCVMODE);
  if (ch == 0xFFu) return E_NOT_OK;
  if (TransceiverModePtr == nullptr) {
    ReportError(LINIF_SID_GETTRCVMODE, LINIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (Pb(ch).TrcvEnabled_u8 != 1u) {
    ReportError(LINIF_SID_GETTRCVMODE, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  return LinTrcv_GetOpMode(Pb(ch).TrcvChnlId_u8, TransceiverModePtr);
}

Std_ReturnType LinIf_GetTrcvWakeupReason(NetworkHandleType Channel, LinIf_TrcvWakeupReasonType* TrcvWuReasonPtr) {
  const uint8 ch = TrcvChannel(Channel, LINIF_SID_GETTRCVWAKEUPREASON);
  if (ch == 0xFFu) return E_NOT_OK;
  if (TrcvWuReasonPtr == nullptr) {
    ReportError(LINIF_SID_GETTRCVWAKEUPREASON, LINIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (Pb(ch).TrcvEnabled_u8 != 1u) {
    ReportError(LINIF_SID_GETTRCVWAKEUPREASON, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  LinTrcv_TrcvModeType mode = LINTRCV_TRCV_MODE_SLEEP;
  // The reason is read only in normal mode. A failed mode query ends here too and is reported as
  // not normal, in addition to the error that LinIf_GetTrcvMode may have reported itself.
  if (LinIf_GetTrcvMode(Channel, &mode) != E_OK || mode != LINTRCV_TRCV_MODE_NORMAL) {
    ReportError(LINIF_SID_GETTRCVWAKEUPREASON, LINIF_E_TRCV_NOT_NORMAL);
    return E_NOT_OK;
  }
  return LinTrcv_GetBusWuReason(Pb(ch).TrcvChnlId_u8, TrcvWuReasonPtr);
}

Std_ReturnType LinIf_SetTrcvWakeupMode(NetworkHandleType Channel, LinIf_TrcvWakeupModeType LinTrcvWakeupMode) {
  const uint8 ch = TrcvChannel(Channel, LINIF_SID_SETTRCVWAKEUPMODE);
  if (ch == 0xFFu) return E_NOT_OK;
  if (LinTrcvWakeupMode > LINIF_TRCV_WU_CLEAR) {
    ReportError(LINIF_SID_SETTRCVWAKEUPMODE, LINIF_E_PARAMETER);
    return E_NOT_OK;
  }
  if (Pb(ch).TrcvEnabled_u8 != 1u) {
    ReportError(LINIF_SID_SETTRCVWAKEUPMODE, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  return LinTrcv_SetWakeupMode(Pb(ch).TrcvChnlId_u8, LinTrcvWakeupMode);
}

Std_ReturnType LinIf_CheckWakeup(LinIf_WakeupSourceType WakeupSource) {
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_CHECKWAKEUP, LINIF_E_UNINIT);
    return E_NOT_OK;
  }
  bool valid = false;
  bool otherState = false;
  for (uint8 ch = 0u; ch < LinIf_NoOfChannels_u8 && ch < LINIF_MAX_CHANNELS; ++ch) {
    LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
    const LinIf_ChnlCfg_Common_t& c = LinIf_ChnlCfg_Common_acs[ch];
    if (v.ChannelStateFlag_u8 != LINIF_CHANNEL_SLEEP && v.ChannelStateFlag_u8 != LINIF_CHANNEL_GOTOSLEEP) {
      // A channel that is not asleep or falling asleep is not compared with the source, but it
      // makes the result E_OK, so a late check of an awake channel is no error.
      otherState = true;
      continue;
    }
    if (c.DrvWakeupEnabled_u8 == 1u && c.DrvWakupSource_u32 == WakeupSource) {
      valid = true;
      Lock();
      v.Wakeup_u8 = 1u;
      Unlock();
      // When the driver confirms its own wake-up, the channel becomes operational directly,
      // without WakeupSequence and without the user's wake-up callback.
      if (Drv(ch).DrvCheckWakeup_pf(DrvChannel(ch)) == E_OK) {
        Lock();
        v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
        Unlock();
      }
    }
    // A wake-up through the transceiver is only noted in Wakeup_u8; the channel state does not
    // change here.
    if (Pb(ch).TrcvEnabled_u8 == 1u && Pb(ch).TrcvWakeupEnabled_u8 == 1u && c.TrcvWakeupSrc_u32 == WakeupSource) {
      valid = true;
      Lock();
      v.Wakeup_u8 = 1u;
      Unlock();
    }
  }
  if (valid || otherState) return E_OK;
  ReportError(LINIF_SID_CHECKWAKEUP, LINIF_E_PARAM_WAKEUPSOURCE);
  return E_NOT_OK;
}

}  // extern "C"
