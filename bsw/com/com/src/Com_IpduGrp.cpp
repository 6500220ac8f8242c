// I-PDU groups: an I-PDU is started while at least one of its groups is
// started, and has reception deadline monitoring while at least one of its
// groups has monitoring enabled. Counters per I-PDU count those groups.
#include "Com_Prv.h"

namespace {

// Applies the differences between the wanted vector and the stored one to
// the per-I-PDU counters; with rxOnly, Tx references are skipped.
void ApplyGroupChanges(const uint8* wanted, uint8* stored, uint8* counters, boolean rxOnly) {
  for (uint32 byteIdx = 0u; byteIdx < sizeof(Com_IpduGroupVector); ++byteIdx) {
    // XOR leaves only the groups that change: wanted 0x05 against stored 0x06 gives 0x03, so bit 0
    // is started, bit 1 stopped and bit 2 left alone.
    const uint8 changed = static_cast<uint8>(wanted[byteIdx] ^ stored[byteIdx]);
    if (changed == 0u) {
      continue;
    }
    for (uint32 bit = 0u; bit < 8u; ++bit) {
      if (((changed >> bit) & 1u) == 0u) {
        continue;
      }
      const uint32 group = (byteIdx * 8u) + bit;
      if (group >= Com_Prv_xCfgSizes.numIpduGrp) {
        continue;
      }
      const boolean started = (((wanted[byteIdx] >> bit) & 1u) != 0u) ? TRUE : FALSE;
      const Com_Prv_xIpduGrpInfoCfg_tst& grp = Com_Prv_xIpduGrpCfg_acst[group];
      for (uint32 r = grp.FirstIpdu_Index; r < static_cast<uint32>(grp.FirstIpdu_Index) + grp.NoOfPdus; ++r) {
        const Com_IpduIdType ipdu = Com_Prv_xIPduGrp_IpduRefCfg_au8[r];
        // References number Rx I-PDUs first and Tx I-PDUs after them, which is also the layout of
        // the start counters in Com_IpduCounter_s.
        if ((rxOnly != FALSE) && (ipdu >= Com_NumRxIpdu())) {
          continue;
        }
        // An I-PDU in two started groups counts 2; stopping one leaves 1, so it stays started
        // until the other stops too.
        counters[ipdu] = static_cast<uint8>((started != FALSE) ? (counters[ipdu] + 1u) : (counters[ipdu] - 1u));
      }
    }
    // Remembering the applied byte keeps the counters right: a second call with the same vector
    // finds no difference and counts nothing twice.
    stored[byteIdx] = wanted[byteIdx];
  }
}

// Marks the I-PDU's signal groups as updated, and only when initialisation is asked for; a plain
// start changes nothing here. The caller sets COM_RX_STARTED.
void Com_RxIPduStart(Com_IpduIdType IpduId, boolean Initialize) {
  if (Initialize == FALSE) {
    return;
  }
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[IpduId];
  for (uint32 g = ipdu.FirstRxSigGrp_Index; g < static_cast<uint32>(ipdu.FirstRxSigGrp_Index) + ipdu.No_Of_SigGrp_Ref;
       ++g) {
    Com_RxSignalGrpFlag[g] |= COM_RXSIG_UPDATED;
  }
}

// Other filters and indexes beyond the table are ignored, so callers can pass each signal's
// settings unchecked.
void ResetOneEveryN(uint8 filterAlgo, uint8 filterIndex) {
  if ((filterAlgo == COM_FILTER_ONE_EVERY_N) && (filterIndex < Com_Prv_xCfgSizes.sizeOneEveryN)) {
    Com_OneEveryN[filterIndex].Occurrence = 0u;
  }
}

// With Initialize the update bits, filter counts, first periodic tick and minimum delay are reset;
// without it only Com_TxChangeMode is called. Both ways then start deadline monitoring, but only
// where COM_TXIPDU_DM_INDEPENDENT holds. Otherwise the initialising way zeroes the timeout and
// confirmation state, while the plain one leaves it alone.
void Com_TxIPduStart(Com_IpduIdType IpduId, boolean Initialize) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[IpduId];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[IpduId];
  const boolean clearsUpdateBits = (COM_TXIPDU_UBPOLICY(ipdu.txIPduFields) != 0u) ? TRUE : FALSE;
  if (Initialize != FALSE) {
    for (uint32 s = ipdu.TxSigId_Index; s < static_cast<uint32>(ipdu.TxSigId_Index) + ipdu.No_Of_Sig_Ref; ++s) {
      const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[s];
      if ((clearsUpdateBits != FALSE) && COM_GEN_UPDATEBIT(sig.General)) {
        Com_PackSignal(COM_LITTLEENDIAN, sig.Update_Bit_Pos, 1u, 0u, ipdu.BuffPtr);
      }
      ResetOneEveryN(COM_TXSIG_FILTER(sig.txSignalFields), sig.Filter_Index);
    }
    for (uint32 g = ipdu.FirstTxSigGrp_Index;
         g < static_cast<uint32>(ipdu.FirstTxSigGrp_Index) + ipdu.No_Of_SigGrp_Ref; ++g) {
      const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[g];
      for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
        ResetOneEveryN(Com_Prv_xTxGrpSigCfg_acst[k].Filter_Algo, Com_Prv_xTxGrpSigCfg_acst[k].Filter_Index);
      }
      if ((clearsUpdateBits != FALSE) && COM_TXSG_UPDATEBIT(grp.txSignalGrpFields)) {
        Com_PackSignal(COM_LITTLEENDIAN, grp.Update_Bit_Pos, 1u, 0u, ipdu.BuffPtr);
      }
    }
    Com_TxChangeMode(IpduId);
    // Read after Com_TxChangeMode, which has to settle the mode first. The two cyclic modes then
    // load their first tick from TimeOffsetFact of the mode CurrentTxModePtr points to.
    const uint8 mode = static_cast<uint8>(ram.Com_TransMode & COM_TRANSMODE_MODE_MASK);
    if ((mode == COM_TXMODE_MIXED) || (mode == COM_TXMODE_PERIODIC)) {
      ram.Com_Tick_Tx = ram.CurrentTxModePtr->TimeOffsetFact;
    }
    ram.Com_MinDelayTick = 0u;
    ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_DM_RUNNING);
    if (!COM_TXIPDU_DM_INDEPENDENT(ipdu.txIPduFields)) {
      ram.Com_TickTxTimeout = 0u;
      ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_CONFIRMED);
      return;
    }
  } else {
    Com_TxChangeMode(IpduId);
    if (!COM_TXIPDU_DM_INDEPENDENT(ipdu.txIPduFields)) {
      return;
    }
  }
  ram.Com_TxFlags |= COM_TX_DM_RUNNING;
  ram.Com_TickTxTimeout = ipdu.Timeout_Fact;
}

// Drops confirmation, deferral and busy states together with the running counters, so a restart
// does not continue an old transmission.
void Com_TxIPduStop(Com_IpduIdType IpduId) {
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[IpduId];
  ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags &
                                        ~(COM_TX_CONFIRMED | COM_TX_DM_RUNNING | COM_TX_DEFERRED | COM_TX_BUSY));
  ram.Com_TransMode = static_cast<uint8>(ram.Com_TransMode & ~COM_TRANSMODE_SEL_MASK);
  ram.Com_TickTxTimeout = 0u;
  ram.Com_n = 0u;
  ram.Com_MinDelayTick = 0u;
}

}  // namespace

extern "C" {

void Com_ClearIpduGroupVector(Com_IpduGroupVector ipduGroupVector) {
  for (uint32 i = 0u; i < sizeof(Com_IpduGroupVector); ++i) {
    ipduGroupVector[i] = 0u;
  }
}

// Changes only the caller's vector; nothing starts or stops until it is passed to
// Com_IpduGroupControl. Group 13 is byte 1, mask 0x20.
void Com_SetIpduGroup(Com_IpduGroupVector ipduGroupVector, Com_IpduGroupIdType IpduGroupId, boolean bitval) {
  const uint8 mask = static_cast<uint8>(1u << (IpduGroupId % 8u));
  // Beyond the vector's 80 bits there is nothing to set.
  if (IpduGroupId >= (8u * sizeof(Com_IpduGroupVector))) {
    return;
  }
  if (bitval != FALSE) {
    ipduGroupVector[IpduGroupId / 8u] |= mask;
  } else {
    ipduGroupVector[IpduGroupId / 8u] = static_cast<uint8>(ipduGroupVector[IpduGroupId / 8u] & ~mask);
  }
}

void Com_ReceptionDMControl(Com_IpduGroupVector ipduGroupVector) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_ReceptionDMControl, COM_E_UNINIT);
    return;
  }
  // Bits of groups that do not exist are cleared in the caller's vector.
  for (uint32 g = Com_Prv_xCfgSizes.numIpduGrp; g < 8u * sizeof(Com_IpduGroupVector); ++g) {
    ipduGroupVector[g / 8u] = static_cast<uint8>(ipduGroupVector[g / 8u] & ~(1u << (g % 8u)));
  }
  ApplyGroupChanges(ipduGroupVector, Com_IpduGrpVector_DM, Com_IpduCounter_DM, TRUE);
  for (PduIdType rx = 0u; rx < Com_NumRxIpdu(); ++rx) {
    Com_RxIpduRamData& ram = Com_RxIpduRam_s[rx];
    const boolean active = ((ram.RxFlags & COM_RX_DM_ACTIVE) != 0u) ? TRUE : FALSE;
    // Acts only when the counter leaves or reaches 0. COM_RX_DM_ACTIVE holds the previous state,
    // so enabling a further group does not call the enable function again for an I-PDU already
    // monitored.
    if ((Com_IpduCounter_DM[rx] != 0u) && (active == FALSE)) {
      Com_EnableRxDeadlineMonitoring_Inline(static_cast<Com_IpduIdType>(rx), TRUE);
      ram.RxFlags |= COM_RX_DM_ACTIVE;
    } else if ((Com_IpduCounter_DM[rx] == 0u) && (active != FALSE)) {
      ram.RxFlags = static_cast<uint8>(ram.RxFlags & ~COM_RX_DM_ACTIVE);
    }
  }
}

// Brings the module to the group states in the vector. The counters are updated for all groups
// first and compared with the started flags afterwards, so an I-PDU that moves from a stopped
// group to a started one in the same call keeps running without a restart.
void Com_IpduGroupControl(Com_IpduGroupVector ipduGroupVector, boolean initialize) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_IpduGroupControl, COM_E_UNINIT);
    return;
  }
  if ((initialize != FALSE) && (initialize != TRUE)) {
    Com_ReportDevError(COMServiceId_IpduGroupControl, COM_E_PARAM);
    return;
  }
  // Also clears bits of non-existent groups in the caller's vector before the next step uses it.
  // The same vector drives both, so starting a group turns on reception monitoring for its Rx
  // I-PDUs as well.
  Com_ReceptionDMControl(ipduGroupVector);
  ApplyGroupChanges(ipduGroupVector, Com_IpduGrpVector, Com_IpduCounter_s, FALSE);
  const PduIdType numRx = Com_NumRxIpdu();
  for (PduIdType rx = 0u; rx < numRx; ++rx) {
    Com_RxIpduRamData& ram = Com_RxIpduRam_s[rx];
    const boolean started = ((ram.RxFlags & COM_RX_STARTED) != 0u) ? TRUE : FALSE;
    if ((Com_IpduCounter_s[rx] != 0u) && (started == FALSE)) {
      Com_RxIPduStart(static_cast<Com_IpduIdType>(rx), initialize);
      ram.RxFlags |= COM_RX_STARTED;
    } else if ((Com_IpduCounter_s[rx] == 0u) && (started != FALSE)) {
      ram.RxFlags = static_cast<uint8>(ram.RxFlags & ~(COM_RX_INDICATED | COM_RX_STARTED));
    }
  }
  for (PduIdType tx = 0u; tx < Com_NumTxIpdu(); ++tx) {
    Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
    const boolean started = ((ram.Com_TxFlags & COM_TX_STARTED) != 0u) ? TRUE : FALSE;
    const uint8 counter = Com_IpduCounter_s[numRx + tx];
    if ((counter != 0u) && (started == FALSE)) {
      Com_TxIPduStart(static_cast<Com_IpduIdType>(tx), initialize);
      // The started bit is set only after the preparation. I-PDUs that were already started never
      // get here, so initialize has no effect on them.
      ram.Com_TxFlags = static_cast<uint16>((ram.Com_TxFlags | COM_TX_STARTED) & ~COM_TX_BUSY);
    } else if ((counter == 0u) && (started != FALSE)) {
      // The started bit goes first, so the state is cleared only once the I-PDU no longer counts
      // as started.
      ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_STARTED);
      Com_TxIPduStop(static_cast<Com_IpduIdType>(tx));
    }
  }
}

}  // extern "C"
