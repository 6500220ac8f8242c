// Transmission mode selection: the filters of the transmit side, the full
// evaluation when an I-PDU starts, the incremental one on every write of a
// filtered object, and the explicit switch.
#include "Com_Prv.h"

namespace {

// Value of a group signal's shadow buffer, zero-extended (0 for byte arrays).
uint32 ShadowValue(const Com_Prv_xTxGrpSigCfg_tst& gs) {
  const uint8 idx = gs.TxGrpSigBuff_Index;
  // Halving maps two neighbouring type codes to one buffer width: 0, 1, 6 and 7 read the 8-bit
  // buffer, 2 and 3 the 16-bit one, 4, 5, 12 and 13 the 32-bit one. The index counts within the
  // buffer of that width.
  switch (COM_GEN_TYPE(gs.txGrpSigFields) / 2u) {
    case 0u:
    case 3u:
      return Com_TxGrpSigType_u8[idx];
    case 1u:
      return Com_TxGrpSigType_u16[idx];
    case 2u:
    case 6u:
      return Com_TxGrpSigType_u32[idx];
    default:
      return 0u;
  }
}

// Stores the chosen record and the selector in the I-PDU's RAM.
void ApplySelector(Com_IpduIdType tx, boolean selector) {
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
  // The record has to be chosen first, because the mode bits stored below come from it. The phase
  // shift bit is left alone; callers set it with SetPhaseShift.
  const Com_TransModeInfo* mode = Com_SetCurrentTxModePtr(tx, selector);
  const uint32 selBits = ((selector != FALSE) ? 1u : 0u) << COM_TRANSMODE_SEL_SHIFT;
  ram.Com_TransMode = static_cast<uint8>((ram.Com_TransMode & ~(COM_TRANSMODE_SEL_MASK | COM_TRANSMODE_MODE_MASK)) |
                                         selBits | (mode->Mode & COM_TRANSMODE_MODE_MASK));
}

void SetPhaseShift(Com_TxIpduRamData& ram, boolean phaseShift) {
  if (phaseShift != FALSE) {
    ram.Com_TransMode |= COM_TRANSMODE_PHASESHIFT;
  } else {
    ram.Com_TransMode = static_cast<uint8>(ram.Com_TransMode & ~COM_TRANSMODE_PHASESHIFT);
  }
}

// Counts an incremental filter result against the object's last one.
void CountResult(uint8& flag, boolean result, uint16& counter) {
  // Bit 0 of the flag holds the object's last result, and the counter moves only when that
  // changes. It thus stays the number of objects whose filter is true: results TRUE, TRUE, FALSE
  // take it from 0 to 1, 1 and 0.
  const boolean last = ((flag & 0x01u) != 0u) ? TRUE : FALSE;
  if (result == last) {
    return;
  }
  if (result != FALSE) {
    ++counter;
    flag |= 0x01u;
  } else {
    if (counter > 0u) {
      --counter;
    }
    flag = static_cast<uint8>(flag & ~0x01u);
  }
}

// Ends an incremental evaluation: TRUE when the selector changed.
boolean FinishIncremental(Com_IpduIdType tx) {
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
  // The selector is the OR of all filter results: a counter going from 2 to 1 changes nothing,
  // from 1 to 0 it selects the other mode. The timers and Com_n are not touched here, unlike in
  // Com_TxChangeMode. Both callers hold the protected area.
  const boolean selector = (ram.Com_TMSTrueCounter_u8 != 0u) ? TRUE : FALSE;
  const boolean stored = ((ram.Com_TransMode & COM_TRANSMODE_SEL_MASK) != 0u) ? TRUE : FALSE;
  if (selector == stored) {
    return FALSE;
  }
  ApplySelector(tx, selector);
  SetPhaseShift(ram, ram.CurrentTxModePtr->MixedPhaseShift);
  return TRUE;
}

}  // namespace

extern "C" {

const Com_TransModeInfo* Com_SetCurrentTxModePtr(Com_IpduIdType TxIpduId, boolean selector) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[TxIpduId];
  const Com_TransModeInfo* mode;
  // The layout tells which records are configured. Layout 0 has two, the first for TRUE and the
  // second for FALSE. Layout 1 has one for TRUE and layout 2 one for FALSE, the missing side being
  // Com_NONE_TransModeInfo. Otherwise one record serves both selector values.
  switch (COM_TXIPDU_TMSLAYOUT(ipdu.txIPduFields)) {
    case 0u:
      mode = (selector != FALSE) ? &ipdu.Com_TMConstPtr[0] : &ipdu.Com_TMConstPtr[1];
      break;
    case 1u:
      mode = (selector != FALSE) ? ipdu.Com_TMConstPtr : &Com_NONE_TransModeInfo;
      break;
    case 2u:
      mode = (selector != FALSE) ? &Com_NONE_TransModeInfo : ipdu.Com_TMConstPtr;
      break;
    default:
      mode = ipdu.Com_TMConstPtr;
      break;
  }
  // Callers dereference the returned record and CurrentTxModePtr without a check, so a missing
  // record is replaced by the NONE record.
  if (mode == nullptr) {
    mode = &Com_NONE_TransModeInfo;
  }
  Com_TxIpduRam_s[TxIpduId].CurrentTxModePtr = mode;
  return mode;
}

// Evaluates one filter. FilterIndex addresses the table belonging to the algorithm, so the same
// index means different entries for different algorithms. Algorithms without a case give FALSE.
boolean Com_Filter(uint32 NewVal, uint8 Algorithm, Com_FilterType FilterIndex, uint8 callContext_u8) {
  switch (Algorithm) {
    case 0u:
      return TRUE;
    case 2u:
      return ((NewVal & Com_MaskX[FilterIndex].Mask) == Com_MaskX[FilterIndex].X_Val) ? TRUE : FALSE;
    case 3u:
      return ((NewVal & Com_MaskX[FilterIndex].Mask) != Com_MaskX[FilterIndex].X_Val) ? TRUE : FALSE;
    case COM_FILTER_NEW_DIFFERS_OLD:
      // The old value is replaced only when the filter passes, so the comparison is with the last
      // value that passed. With mask 0xFF and old value 5, a new 5 gives FALSE and a new 7 gives
      // TRUE and is stored. This happens in either call context.
      if (((NewVal ^ Com_F_OldVal[FilterIndex]) & Com_Mask[FilterIndex]) != 0u) {
        Com_F_OldVal[FilterIndex] = NewVal;
        return TRUE;
      }
      return FALSE;
    case 5u:
      // Both limits belong to the range; algorithm 7 below is the exact complement.
      return ((NewVal >= Com_POSMinMax[FilterIndex].Min) && (NewVal <= Com_POSMinMax[FilterIndex].Max)) ? TRUE : FALSE;
    case 7u:
      return ((NewVal < Com_POSMinMax[FilterIndex].Min) || (NewVal > Com_POSMinMax[FilterIndex].Max)) ? TRUE : FALSE;
    case COM_FILTER_ONE_EVERY_N: {
      Com_OneEveryNType& n = Com_OneEveryN[FilterIndex];
      // The result is taken before the count advances. With Period 3 and Offset 1, successive
      // writes give FALSE, TRUE, FALSE, and the count is then back at 0. A call context of 0, used
      // by the full evaluation, reads the result without counting an occurrence.
      const boolean result = (n.Occurrence == n.Offset) ? TRUE : FALSE;
      if (callContext_u8 != 0u) {
        ++n.Occurrence;
      }
      if (n.Occurrence == n.Period) {
        n.Occurrence = 0u;
      }
      return result;
    }
    default:
      return FALSE;
  }
}

// Full evaluation, when an I-PDU starts.
void Com_TxChangeMode(Com_IpduIdType TxIpduId) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[TxIpduId];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[TxIpduId];
  // The counter is rebuilt from zero together with bit 0 of the object flags. CountResult relies
  // on the two agreeing, so neither may be reset alone.
  ram.Com_TMSTrueCounter_u8 = 0u;
  // An I-PDU without filters keeps TRUE. With filters, at least one has to be true.
  boolean selector = TRUE;
  if (COM_TXIPDU_FILTERED(ipdu.txIPduFields)) {
    for (uint32 s = ipdu.TxSigId_Index; s < static_cast<uint32>(ipdu.TxSigId_Index) + ipdu.No_Of_Sig_Ref; ++s) {
      const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[s];
      const uint8 algo = COM_TXSIG_FILTER(sig.txSignalFields);
      if (algo == COM_FILTER_NOT_FILTERED) {
        continue;
      }
      const uint8 type = COM_GEN_TYPE(sig.General);
      // Byte arrays have no numeric value and are filtered as 0. Other signals are read back from
      // the I-PDU buffer, since no newly written value is at hand here.
      const uint32 value = ((type == COM_UINT8_N) || (type == COM_UINT8_DYN))
                               ? 0u
                               : Com_UnpackSignal(COM_GEN_ENDIAN(sig.General), sig.Bit_Pos, sig.BitSize, ipdu.BuffPtr);
      const boolean result = Com_Filter(value, algo, sig.Filter_Index, 0u);
      if (result != FALSE) {
        ++ram.Com_TMSTrueCounter_u8;
        Com_TxSignalFlag[s] |= 0x01u;
      } else {
        Com_TxSignalFlag[s] = static_cast<uint8>(Com_TxSignalFlag[s] & ~0x01u);
      }
    }
    for (uint32 g = ipdu.FirstTxSigGrp_Index; g < static_cast<uint32>(ipdu.FirstTxSigGrp_Index) + ipdu.No_Of_SigGrp_Ref;
         ++g) {
      const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[g];
      if (!COM_TXSG_FILTERED(grp.txSignalGrpFields)) {
        continue;
      }
      // Results of group signals add to the same counter as those of plain signals, so one true
      // filter anywhere in the I-PDU selects the TRUE mode.
      for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
        const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[k];
        if (gs.Filter_Algo == COM_FILTER_NOT_FILTERED) {
          continue;
        }
        const boolean result = Com_Filter(ShadowValue(gs), gs.Filter_Algo, gs.Filter_Index, 0u);
        if (result != FALSE) {
          ++ram.Com_TMSTrueCounter_u8;
          Com_TxGrpSignalFlag[k] |= 0x01u;
        } else {
          Com_TxGrpSignalFlag[k] = static_cast<uint8>(Com_TxGrpSignalFlag[k] & ~0x01u);
        }
      }
    }
    selector = (ram.Com_TMSTrueCounter_u8 != 0u) ? TRUE : FALSE;
  }
  ApplySelector(TxIpduId, selector);
  const Com_TransModeInfo* mode = ram.CurrentTxModePtr;
  // A mode with a cyclic part starts with a full period and without leftover repetitions. In the
  // other modes the timers, Com_n and the phase shift bit keep their values.
  if ((mode->Mode == COM_TXMODE_MIXED) || (mode->Mode == COM_TXMODE_PERIODIC)) {
    ram.Com_Tick_Tx = mode->TimePeriodFact;
    ram.Com_n_Tick_Tx = 0u;
    ram.Com_n = 0u;
    SetPhaseShift(ram, mode->MixedPhaseShift);
  }
}

// Incremental evaluation after a write of a filtered signal.
boolean Com_SigTxChangeMode(Com_SignalIdType SignalId, uint32 TxNewVal) {
  const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[SignalId];
  const Com_IpduIdType tx = sig.IpduRef;
  const uint8 algo = COM_TXSIG_FILTER(sig.txSignalFields);
  SchM_Enter_Com_TxIpduProtArea_SIGTXCHANGEMODE();
  // Algorithms 0 and 1 give a constant result, TRUE and FALSE, so the flag set by the full
  // evaluation stays valid and needs no update.
  if (algo > 1u) {
    const boolean result = Com_Filter(TxNewVal, algo, sig.Filter_Index, 1u);
    CountResult(Com_TxSignalFlag[SignalId], result, Com_TxIpduRam_s[tx].Com_TMSTrueCounter_u8);
  }
  // Still called when the filter was skipped, as it also compares the stored selector with the
  // counter. The return value reports a change; sending is left to the caller.
  const boolean changed = FinishIncremental(tx);
  SchM_Exit_Com_TxIpduProtArea_SIGTXCHANGEMODE();
  return changed;
}

// Incremental evaluation after a write of a signal group with filtered
// group signals.
boolean Com_SigGrpTxChangeMode(Com_SignalGroupIdType SignalGroupId) {
  const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[SignalGroupId];
  const Com_IpduIdType tx = grp.IpduRef;
  const uint8* ipduBuf = Com_Prv_xTxIpduCfg_acst[tx].BuffPtr;
  SchM_Enter_Com_TxIpduProtArea_SIGTXCHANGEMODE();
  // The results of the whole group are counted before the selector is derived once, so an
  // intermediate count cannot switch the mode. If one signal turns false and another true, the
  // counter may pass through 0 without effect.
  for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
    const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[k];
    if ((gs.Filter_Algo <= 1u) || (gs.Filter_Algo == COM_FILTER_NOT_FILTERED)) {
      continue;
    }
    uint32 value;
    // Byte arrays count as 0. The signals of an array group are taken from the I-PDU buffer, those
    // of other groups from their shadow buffers.
    if (COM_GEN_TYPE(gs.txGrpSigFields) == COM_UINT8_N) {
      value = 0u;
    } else if (COM_TXSG_ARRAY(grp.txSignalGrpFields)) {
      value = Com_UnpackSignal(COM_GEN_ENDIAN(gs.txGrpSigFields), gs.Bit_Pos, gs.BitSize, ipduBuf);
    } else {
      value = ShadowValue(gs);
    }
    const boolean result = Com_Filter(value, gs.Filter_Algo, gs.Filter_Index, 1u);
    CountResult(Com_TxGrpSignalFlag[k], result, Com_TxIpduRam_s[tx].Com_TMSTrueCounter_u8);
  }
  const boolean changed = FinishIncremental(tx);
  SchM_Exit_Com_TxIpduProtArea_SIGTXCHANGEMODE();
  return changed;
}

void Com_SwitchIpduTxMode(PduIdType PduId, boolean Mode) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_SwitchIpduTxMode, COM_E_UNINIT);
    return;
  }
  // A boolean argument can carry other numbers, and the comparison with the stored selector below
  // needs exactly TRUE or FALSE.
  if ((PduId >= Com_NumTxIpdu()) || ((Mode != FALSE) && (Mode != TRUE))) {
    Com_ReportDevError(COMServiceId_SwitchIpduTxMode, COM_E_PARAM);
    return;
  }
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[PduId];
  const boolean stored = ((ram.Com_TransMode & COM_TRANSMODE_SEL_MASK) != 0u) ? TRUE : FALSE;
  // Asking for the current mode has no effect and sends nothing.
  if (Mode == stored) {
    return;
  }
  // The filter counter is left as it is. On an I-PDU with filters, the next incremental evaluation
  // therefore compares this selector with the filter results and may switch back.
  ApplySelector(static_cast<Com_IpduIdType>(PduId), Mode);
  SetPhaseShift(ram, ram.CurrentTxModePtr->MixedPhaseShift);
  // A stopped I-PDU sends nothing; its start evaluates the mode again.
  if ((ram.CurrentTxModePtr->Mode != COM_TXMODE_NONE) && (Com_TxStarted(PduId) != FALSE)) {
    Com_SendIpdu(PduId, static_cast<Com_SendIpduInfo>(COM_SEND_EVENT | COM_SEND_MODECHANGED));
  }
}

}  // extern "C"
