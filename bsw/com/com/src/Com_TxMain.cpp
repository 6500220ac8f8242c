// Cyclic transmission: the transmit main function (cycles, repetitions,
// minimum delay, transmission deadlines, deferred notifications) and the
// router's transmit confirmation.
#include "Com_Prv.h"

namespace {

// Stops at 0 instead of wrapping to 65535. The code below therefore reads a timer value of 0 as
// expired, however many calls have passed.
inline void Dec(uint16& timer) {
  if (timer != 0u) {
    --timer;
  }
}

// Carries the outcome of ProcessTxIpdu out of the protected area, so that callbacks and
// Com_SendIpdu run after the area has been left.
struct TxStep {
  boolean transmit;
  boolean notify;
  boolean timeoutNotify;
};

// The transmission decision of one call. Once the minimum delay is over, a
// transmission it held back goes first, else one that is due; a due
// repetition reloads its timer. While the delay runs, a due cycle is held
// back for the call that ends it.
void Decide(Com_TxIpduRamData& ram, const Com_TransModeInfo* mode, boolean delayOver, boolean deferred,
            boolean repetitionDue, boolean cycleDue, TxStep& step) {
  // A repetition that falls due during the delay needs no flag: its timer stays at 0, so
  // RepetitionDue is still true on the call that ends the delay. A due cycle does need the flag,
  // because the caller reloads Com_Tick_Tx straight after this decision.
  if (delayOver == FALSE) {
    if (cycleDue != FALSE) {
      ram.Com_TxFlags |= COM_TX_DEFERRED;
    }
    return;
  }
  if ((deferred != FALSE) || (repetitionDue != FALSE) || (cycleDue != FALSE)) {
    step.transmit = TRUE;
  }
  // A held-back transmission, a repetition and a cycle that coincide merge into one transmission,
  // so the flag goes here whichever of them caused it.
  if (deferred != FALSE) {
    ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_DEFERRED);
  }
  if (repetitionDue != FALSE) {
    ram.Com_n_Tick_Tx = mode->RepetitionPeriodFact;
  }
}

// Com_n is counted down by Com_TxConfirmation, not by the main function. Testing it is essential,
// since the timer also rests at 0 when no repetition is outstanding.
inline boolean RepetitionDue(const Com_TxIpduRamData& ram) {
  return ((ram.Com_n != 0u) && (ram.Com_n_Tick_Tx == 0u)) ? TRUE : FALSE;
}

// Steps 1 to 4 of one started I-PDU; the caller holds the area.
TxStep ProcessTxIpdu(PduIdType tx) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[tx];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
  TxStep step = {FALSE, FALSE, FALSE};

  boolean confirmed = FALSE;
  // The confirmation is consumed before the deadline is looked at. A call that sees one skips the
  // deadline countdown, even if the confirmation has just restarted the monitoring.
  if ((ram.Com_TxFlags & COM_TX_CONFIRMED) != 0u) {
    ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_CONFIRMED);
    confirmed = TRUE;
    if (COM_TXIPDU_NOTIFY_DEFERRED(ipdu.txIPduFields)) {
      step.notify = TRUE;
    }
  }
  // A timer at 1 expires in this call. Expiry drops the remaining repetitions and ends the minimum
  // delay, so the code below finds the delay over and can send a held-back transmission in the
  // same call.
  if ((confirmed == FALSE) && ((ram.Com_TxFlags & COM_TX_DM_RUNNING) != 0u)) {
    Dec(ram.Com_TickTxTimeout);
    if (ram.Com_TickTxTimeout == 0u) {
      ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_DM_RUNNING);
      ram.Com_n = 0u;
      ram.Com_MinDelayTick = 0u;
      step.timeoutNotify = TRUE;
    }
  }
  const boolean deferred = ((ram.Com_TxFlags & COM_TX_DEFERRED) != 0u) ? TRUE : FALSE;
  // With Com_MinDelayTick at 3, successive calls leave 2, 1 and 0, and the third call may transmit
  // again.
  Dec(ram.Com_MinDelayTick);
  const boolean delayOver = (ram.Com_MinDelayTick == 0u) ? TRUE : FALSE;
  const Com_TransModeInfo* mode = ram.CurrentTxModePtr;

  switch (Com_TxMode(tx)) {
    case COM_TXMODE_DIRECT:
      Dec(ram.Com_n_Tick_Tx);
      Decide(ram, mode, delayOver, deferred, RepetitionDue(ram), FALSE, step);
      break;
    case COM_TXMODE_MIXED:
      // The cycle pauses while repetitions run.
      Dec(ram.Com_Tick_Tx);
      Dec(ram.Com_n_Tick_Tx);
      // Just the cyclic transmission is suppressed while Com_n is not 0. Com_Tick_Tx goes on
      // counting and reloading, so the cycle keeps its phase. The reload has to follow this call,
      // because the due condition is a tick of 0.
      Decide(ram, mode, delayOver, deferred, RepetitionDue(ram),
             ((ram.Com_Tick_Tx == 0u) && (ram.Com_n == 0u)) ? TRUE : FALSE, step);
      if (ram.Com_Tick_Tx == 0u) {
        ram.Com_Tick_Tx = mode->TimePeriodFact;
      }
      break;
    case COM_TXMODE_PERIODIC:
      Dec(ram.Com_Tick_Tx);
      Decide(ram, mode, delayOver, deferred, FALSE, (ram.Com_Tick_Tx == 0u) ? TRUE : FALSE, step);
      // Reloaded even if the delay held the cycle back, so the next cycle is counted from the due
      // time and not from the late transmission.
      if (ram.Com_Tick_Tx == 0u) {
        ram.Com_Tick_Tx = mode->TimePeriodFact;
      }
      break;
    default:
      break;
  }
  return step;
}

}  // namespace

extern "C" {

void Com_MainFunctionTx(void) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_MainFunctionTx, COM_E_UNINIT);
    return;
  }
  for (PduIdType tx = 0u; tx < Com_NumTxIpdu(); ++tx) {
    if (Com_TxStarted(tx) == FALSE) {
      continue;
    }
    const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[tx];
    // The area is taken per I-PDU and left before the callbacks. Mode and busy state are copied
    // inside it, so they match the state the decision was based on.
    SchM_Enter_Com_TxIpduProtArea_MAINFUNCTIONTX();
    const TxStep step = ProcessTxIpdu(tx);
    const uint8 mode = Com_TxMode(tx);
    const boolean busy = ((Com_TxIpduRam_s[tx].Com_TxFlags & COM_TX_BUSY) != 0u) ? TRUE : FALSE;
    SchM_Exit_Com_TxIpduProtArea_MAINFUNCTIONTX();
    // At most one of the two callbacks runs per call: the timeout is examined only when no
    // confirmation was pending.
    if ((step.timeoutNotify != FALSE) && (ipdu.TimeOutNotification_Cbk != nullptr)) {
      ipdu.TimeOutNotification_Cbk();
    }
    if ((step.notify != FALSE) && (ipdu.Notification_Cbk != nullptr)) {
      ipdu.Notification_Cbk();
    }
    if ((step.transmit != FALSE) && (busy == FALSE)) {
      Com_SendIpduInfo flags = 0u;
      // In direct mode the flags stay 0, so repetitions and held-back transmissions go out without
      // COM_SEND_TIMEOUT.
      if (((mode == COM_TXMODE_MIXED) || (mode == COM_TXMODE_PERIODIC)) && (ipdu.Timeout_Fact != 0u)) {
        flags |= COM_SEND_TIMEOUT;
      }
      Com_SendIpdu(tx, flags);
    }
  }
}

void Com_TxConfirmation(PduIdType TxPduId) {
  if (!Com_CheckService(COMServiceId_TxConfirmation, TxPduId, Com_NumTxIpdu())) {
    return;
  }
  if (Com_TxStarted(TxPduId) == FALSE) {
    return;
  }
  // Com_ProcessTxConfirmation
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[TxPduId];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[TxPduId];
  boolean notify = FALSE;
  SchM_Enter_Com_TxIpduProtArea_TXCONFIRMATION();
  // A delay still running starts again from the confirmation; one that has already run out is left
  // at 0. After a gateway transmission it gets one extra tick, for example 5 instead of 4, and the
  // flag is cleared so that this applies once.
  if ((ipdu.Min_Delay_Time_Fact != 0u) && (ram.Com_MinDelayTick != 0u)) {
    ram.Com_MinDelayTick = ipdu.Min_Delay_Time_Fact;
    if (COM_TXIPDU_GWDEST(ipdu.txIPduFields) && ((ram.Com_TxFlags & COM_TX_GW_SENT) != 0u)) {
      ++ram.Com_MinDelayTick;
      ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_GW_SENT);
    }
  }
  // With Com_n at 3, the first two confirmations just count down and the third completes the
  // transmission below. A Com_n already at 0 completes at once.
  if (ram.Com_n != 0u) {
    --ram.Com_n;
  }
  if (ram.Com_n == 0u) {
    // Set for immediate notification too, since ProcessTxIpdu also uses the flag to skip a
    // deadline tick. Monitoring is stopped first, then restarted with the full time if it runs
    // independently of transmissions.
    ram.Com_TxFlags = static_cast<uint16>((ram.Com_TxFlags | COM_TX_CONFIRMED) & ~COM_TX_DM_RUNNING);
    if (COM_TXIPDU_DM_INDEPENDENT(ipdu.txIPduFields)) {
      ram.Com_TickTxTimeout = ipdu.Timeout_Fact;
      ram.Com_TxFlags |= COM_TX_DM_RUNNING;
    }
    if (COM_TXIPDU_UBPOLICY(ipdu.txIPduFields) == COM_UBPOLICY_ON_CONFIRMATION) {
      Com_ClearUpdateBits(&ipdu);
    }
    // A deferred notification is left to the next Com_MainFunctionTx, which finds
    // COM_TX_CONFIRMED; an immediate one is called here once the area is left.
    notify = COM_TXIPDU_NOTIFY_DEFERRED(ipdu.txIPduFields) ? FALSE : TRUE;
  }
  SchM_Exit_Com_TxIpduProtArea_TXCONFIRMATION();
  if ((notify != FALSE) && (ipdu.Notification_Cbk != nullptr)) {
    ipdu.Notification_Cbk();
  }
}

// Tells whether a cyclic transmission falls within the caller's next cycle; modes other than
// periodic always answer TRUE. ComTxPduId must be below Com_NumTxIpdu().
boolean Com_IsTxScheduled(PduIdType ComTxPduId, uint16 ComCallerTaskCycle) {
  const Com_TxIpduRamData& ram = Com_TxIpduRam_s[ComTxPduId];
  if (Com_TxMode(ComTxPduId) != COM_TXMODE_PERIODIC) {
    return TRUE;
  }
  if (ComCallerTaskCycle <= 4u) {
    return (ram.Com_Tick_Tx > 1u) ? FALSE : TRUE;
  }
  // One tick counts as 5 units of the caller's cycle. With 3 ticks left the result is 15: a caller
  // cycle of 10 gives FALSE, one of 20 gives TRUE.
  const uint16 untilNext = static_cast<uint16>(ram.Com_Tick_Tx * 5u);
  return (untilNext > ComCallerTaskCycle) ? FALSE : TRUE;
}

}  // extern "C"
