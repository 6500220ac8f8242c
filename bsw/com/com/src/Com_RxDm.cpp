// Reception deadline monitoring: one timer per monitored Rx I-PDU and one per
// update-bit signal or group that has a timeout of its own. Timers count
// calls of Com_MainFunctionRx; COM_TIMER_STOPPED means not running.
#include "Com_Prv.h"

namespace {

// Detects that monitored receptions have stayed away, then replaces stale data by init values
// where configured, marks gateway sources and calls the timeout notifications.
// Com_EnableRxDeadlineMonitoring_Inline loads the timers and has to run before
// Com_RxDeadlineMonitoring, which counts them down and reloads them on expiry. A configured factor
// of 0 leaves a timer stopped. The I-PDU timer and the update-bit timers use the same expiry
// helpers, and one marker gathers over all of them whether the I-PDU has to be queued for the
// gateway.
inline uint16 TimerLoad(uint16 factor) { return (factor == 0u) ? static_cast<uint16>(COM_TIMER_STOPPED) : factor; }

// Decrements a running timer; TRUE when it has just expired (and is reloaded).
inline boolean TickTimer(uint16& timer, uint16 reload) {
  // Both values must stay untouched: decrementing 0 would wrap around, and decrementing
  // COM_TIMER_STOPPED would set a stopped timer running.
  if ((timer == 0u) || (timer == COM_TIMER_STOPPED)) {
    return FALSE;
  }
  --timer;
  if (timer != 0u) {
    return FALSE;
  }
  // The reload makes the timeout repeat while nothing arrives: with a factor of 5 it expires again
  // on the fifth further call. With a factor of 0 the timer stops, so one started with just a
  // first timeout expires once.
  timer = TimerLoad(reload);
  return TRUE;
}

inline void MarkGwSignal(uint32 sigId, PduIdType rx, boolean& marked) {
  Com_RxSignalFlag[sigId] |= COM_RXSIG_GWUPDATED;
  // Ids from numGwSrcIpdu upwards skip the counter but still get the flag and the marker.
  if (rx < Com_Prv_xCfgSizes.numGwSrcIpdu) {
    ++Com_NumOfGwSignalsUpdated_au16[rx];
  }
  marked = TRUE;
}

inline void MarkGwGroup(uint32 grpId, PduIdType rx, boolean& marked) {
  Com_RxSignalGrpFlag[grpId] |= COM_RXSIG_GWUPDATED;
  if (rx < Com_Prv_xCfgSizes.numGwSrcIpdu) {
    ++Com_NumOfGwSignalsUpdated_au16[rx];
  }
  marked = TRUE;
}

// Replacement comes before the gateway mark, so a signal flagged as updated already holds its
// substitute value.
void ExpireSignal(const Com_Prv_xRxSigCfg_tst& sig, uint32 sigId, PduIdType rx, boolean& gwMarked) {
  if (COM_RXSIG_TOREPLACE(sig.rxSignalFields)) {
    Com_ReplaceRxSignalByInit(&sig);
  }
  if (COM_RXSIG_GWSRC(sig.rxSignalFields)) {
    MarkGwSignal(sigId, rx, gwMarked);
  }
}

void ExpireGroup(const Com_Prv_xRxSigGrpCfg_tst& grp, uint32 grpId, PduIdType rx, boolean& gwMarked) {
  if (COM_RXSG_TOREPLACE(grp.rxSignalGrpFields)) {
    Com_InternalSigGrpReplaceToInit(&grp);
  }
  if (COM_RXSG_GWSRC(grp.rxSignalGrpFields)) {
    MarkGwGroup(grpId, rx, gwMarked);
  }
}

}  // namespace

extern "C" {

void Com_EnableRxDeadlineMonitoring_Inline(Com_IpduIdType IpduId, boolean Initialize) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[IpduId];
  Com_RxIpduRamData& ram = Com_RxIpduRam_s[IpduId];
  ram.RxTicks_u16 = TimerLoad((Initialize != FALSE) ? ipdu.FirstTimeout_Factor : ipdu.Timeout_Fact);
  // An indication noted before this start is dropped, so it does not count for the new timer.
  ram.RxFlags = static_cast<uint8>(ram.RxFlags & ~COM_RX_INDICATED);
  const Com_UpdatebitTimeoutInfo* sigTimers = ipdu.SignalTimeout_Ref;
  if (sigTimers != nullptr) {
    SchM_Enter_Com_RxSigToTicks();
    for (uint32 e = 0u; e < sigTimers->numWithUpdateBit; ++e) {
      const Com_SignalTimeoutInfo& info = sigTimers->TimeoutInfo_Ref[e];
      // Entry e of TimeoutInfo_Ref configures entry e of TimeoutTicks_p; both arrays need
      // numWithUpdateBit entries.
      sigTimers->TimeoutTicks_p[e] = TimerLoad((Initialize != FALSE) ? info.First_Timeout : info.Timeout);
    }
    SchM_Exit_Com_RxSigToTicks();
  }
  const Com_UpdatebitTimeoutInfo* grpTimers = ipdu.SignalGrpTimeout_Ref;
  if (grpTimers != nullptr) {
    SchM_Enter_Com_RxSigGrpToTicks();
    for (uint32 e = 0u; e < grpTimers->numWithUpdateBit; ++e) {
      const Com_SignalTimeoutInfo& info = grpTimers->TimeoutInfo_Ref[e];
      grpTimers->TimeoutTicks_p[e] = TimerLoad((Initialize != FALSE) ? info.First_Timeout : info.Timeout);
    }
    SchM_Exit_Com_RxSigGrpToTicks();
  }
}

// Receive deadline monitoring of one I-PDU, per main function (Indicated
// restarts it): when the I-PDU's timer expires its signals and groups without
// update bits time out; those with update bits run timers of their own. Timed
// out gateway sources queue the I-PDU for the gateway once.
void Com_RxDeadlineMonitoring(PduIdType RxPduId, boolean Indicated) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[RxPduId];
  Com_RxIpduRamData& ram = Com_RxIpduRam_s[RxPduId];
  boolean gwMarked = FALSE;

  if (Indicated != FALSE) {
    // The extra tick makes up for the TickTimer call below in this same pass: a factor of 10 loads
    // 11 and leaves 10. Factor 0 is handled apart, since 0 + 1 would expire at once.
    ram.RxTicks_u16 = (ipdu.Timeout_Fact == 0u) ? static_cast<uint16>(COM_TIMER_STOPPED)
                                                 : static_cast<uint16>(ipdu.Timeout_Fact + 1u);
  }
  SchM_Enter_Com_RxSigBuff_MAINFUNCTIONRX();
  const boolean expired = TickTimer(ram.RxTicks_u16, ipdu.Timeout_Fact);
  if (expired != FALSE) {
    const uint32 firstSig = ipdu.RxSigId_Index;
    for (uint32 id = firstSig; id < firstSig + ipdu.No_Of_Sig_Ref; ++id) {
      const Com_Prv_xRxSigCfg_tst& sig = Com_Prv_xRxSigCfg_acst[id];
      // Signals with an update bit are left out, because the arrival of the I-PDU alone does not
      // show that they were updated.
      if (!COM_GEN_UPDATEBIT(sig.General)) {
        ExpireSignal(sig, id, RxPduId, gwMarked);
      }
    }
    const uint32 firstGrp = ipdu.FirstRxSigGrp_Index;
    for (uint32 id = firstGrp; id < firstGrp + ipdu.No_Of_SigGrp_Ref; ++id) {
      const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[id];
      if (!COM_RXSG_UPDATEBIT(grp.rxSignalGrpFields)) {
        ExpireGroup(grp, id, RxPduId, gwMarked);
      }
    }
  }
  SchM_Exit_Com_RxSigBuff_MAINFUNCTIONRX();
  // The notification runs after the lock is released, so user code does not execute inside the
  // exclusive area.
  if ((expired != FALSE) && (ipdu.TimeOutNotification_Cbk != nullptr)) {
    ipdu.TimeOutNotification_Cbk();
  }

  const Com_UpdatebitTimeoutInfo* sigTimers = ipdu.SignalTimeout_Ref;
  if (sigTimers != nullptr) {
    for (uint32 e = 0u; e < sigTimers->numWithUpdateBit; ++e) {
      const Com_SignalTimeoutInfo& info = sigTimers->TimeoutInfo_Ref[e];
      SchM_Enter_Com_RxSigToTicks();
      // The lock is taken per entry, which keeps the locked time short and leaves it free during
      // the notification.
      const boolean due = TickTimer(sigTimers->TimeoutTicks_p[e], info.Timeout);
      if (due != FALSE) {
        ExpireSignal(Com_Prv_xRxSigCfg_acst[info.SigId], info.SigId, RxPduId, gwMarked);
      }
      SchM_Exit_Com_RxSigToTicks();
      if ((due != FALSE) && (info.TimeOutNotification_Cbk != nullptr)) {
        info.TimeOutNotification_Cbk();
      }
    }
  }
  const Com_UpdatebitTimeoutInfo* grpTimers = ipdu.SignalGrpTimeout_Ref;
  if (grpTimers != nullptr) {
    for (uint32 e = 0u; e < grpTimers->numWithUpdateBit; ++e) {
      const Com_SignalTimeoutInfo& info = grpTimers->TimeoutInfo_Ref[e];
      SchM_Enter_Com_RxSigGrpToTicks();
      const boolean due = TickTimer(grpTimers->TimeoutTicks_p[e], info.Timeout);
      if (due != FALSE) {
        // For group timers SigId holds a signal group id, so it indexes the group configuration.
        ExpireGroup(Com_Prv_xRxSigGrpCfg_acst[info.SigId], info.SigId, RxPduId, gwMarked);
      }
      SchM_Exit_Com_RxSigGrpToTicks();
      if ((due != FALSE) && (info.TimeOutNotification_Cbk != nullptr)) {
        info.TimeOutNotification_Cbk();
      }
    }
  }

  if (gwMarked != FALSE) {
    SchM_Enter_Com_RxSigGwQueueProtArea();
    if ((ram.RxFlags & COM_RX_GW_QUEUED) == 0u) {
      // The queued flag is set only after a successful write. If the write fails, a later expiry
      // that marks a gateway source tries again.
      if (Com_WriteSigGwReceiveQueue(RxPduId) == E_OK) {
        ram.RxFlags |= COM_RX_GW_QUEUED;
      }
    }
    SchM_Exit_Com_RxSigGwQueueProtArea();
  }
}

}  // extern "C"
