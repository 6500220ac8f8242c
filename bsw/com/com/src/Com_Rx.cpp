// Reception: the router's indication, immediate and deferred processing of
// received I-PDUs, and the receive services of the layers above.
#include "Bfx.h"
#include "Com_Prv.h"

namespace {

// Signal-gateway receive queue: ids of source I-PDUs with updated sources.
constexpr uint32 kGwQueueSize = 9u;
// One slot stays unused so that a full ring differs from an empty one; nine slots hold at most
// eight ids.
PduIdType Com_RxGwQueue_aux[kGwQueueSize];
// Ring state: equal indices mean empty. storage is null until Com_InitGwQueue has run, so that
// call must precede the first write.
struct {
  PduIdType* storage;
  Com_RxGwQueueIndexType writeIdx;
  Com_RxGwQueueIndexType readIdx;
} Com_RxGwQueue_S;

// Length of a dynamic signal's data in a reception of rxLength bytes,
// clamped to the signal's maximum size so that the copy stays inside the
// signal's buffer.
PduLengthType DynLength(const Com_Prv_xRxSigCfg_tst& sig, PduLengthType rxLength) {
  // BitSize counts bytes for dynamic signals. With start 2 and BitSize 8, a reception of 5 bytes
  // gives 3 and one of 20 bytes gives 8.
  const uint32 start = sig.Bit_Pos / 8u;
  // The signal starts at or beyond the end of the data. Without this exit the unsigned subtraction
  // below would wrap to a huge length.
  if (rxLength <= start) {
    return 0u;
  }
  uint32 length = rxLength - start;
  if (length > sig.BitSize) {
    length = sig.BitSize;
  }
  return static_cast<PduLengthType>(length);
}

// Last byte of a signal in the I-PDU. Byte arrays are copied forward from
// their first byte whatever their byte order, so their whole span counts.
uint32 LastByte(const Com_Prv_xRxSigCfg_tst& sig) {
  const uint8 type = COM_GEN_TYPE(sig.General);
  if (type == COM_UINT8_N) {
    // BitSize is a byte count here; the test for zero keeps the subtraction from wrapping.
    return (sig.Bit_Pos / 8u) + ((sig.BitSize > 0u) ? (sig.BitSize - 1u) : 0u);
  }
  if (COM_GEN_ENDIAN(sig.General) == COM_BIGENDIAN) {
    // Bit_Pos is the least significant bit, which for big-endian lies in the highest byte the
    // signal touches.
    return sig.Bit_Pos / 8u;
  }
  // Bit_Pos 12 with 10 bits ends at bit 21, hence in byte 2.
  return (static_cast<uint32>(sig.Bit_Pos) + sig.BitSize - 1u) / 8u;
}

// Update bit of a signal or group: FALSE when the bit lies inside the
// received data and is clear. With update-bit timers and active deadline
// monitoring the object's entry is consumed, and reloaded when updated.
boolean EvaluateUpdateBit(uint16 updateBitPos, const uint8* data, PduLengthType length,
                          const Com_UpdatebitTimeoutInfo* timers, uint32& nextEntry, uint16 objectId,
                          boolean dmActive, boolean groupTimers) {
  // An update bit beyond the received length counts as updated; the length checks of the callers
  // then decide about the object itself.
  const boolean updated =
      ((length > (updateBitPos / 8u)) &&
       (Bfx_Prv_GetBit_u8u8_u8_Inl(data[updateBitPos / 8u], static_cast<uint8>(updateBitPos % 8u)) == 0u))
          ? FALSE
          : TRUE;
  // nextEntry is a cursor through the timeout table. As ids are visited in ascending order, the
  // table must list them in that order too. An object without an entry does not match and leaves
  // the cursor where it is.
  if ((timers != nullptr) && (dmActive != FALSE) && (nextEntry < timers->numWithUpdateBit) &&
      (timers->TimeoutInfo_Ref[nextEntry].SigId == objectId)) {
    if (updated != FALSE) {
      const uint16 timeout = timers->TimeoutInfo_Ref[nextEntry].Timeout;
      if (groupTimers != FALSE) {
        SchM_Enter_Com_RxSigGrpToTicks();
      } else {
        SchM_Enter_Com_RxSigToTicks();
      }
      // Loads one tick more than configured, so 10 becomes 11. For a deferred I-PDU,
      // Com_MainFunctionRx calls Com_RxDeadlineMonitoring later in the same pass as this reload.
      timers->TimeoutTicks_p[nextEntry] = static_cast<uint16>(timeout + 1u);
      if (groupTimers != FALSE) {
        SchM_Exit_Com_RxSigGrpToTicks();
      } else {
        SchM_Exit_Com_RxSigToTicks();
      }
    }
    // Advances for a clear update bit as well; otherwise the cursor would stay on this object and
    // later ones would miss their entries.
    ++nextEntry;
  }
  return updated;
}

// Returns TRUE when the value may be stored, possibly after replacing it in place with the init
// value. On FALSE the caller stores nothing, so the previous value remains readable.
boolean Com_ValidateRxSignal(Com_SignalIdType SignalId, uint32* RxNewValPtr) {
  const Com_Prv_xRxSigCfg_tst& sig = Com_Prv_xRxSigCfg_acst[SignalId];
  const uint8 action = COM_RXSIG_INVACTION(sig.rxSignalFields);
  // Compares all 32 bits after sign extension, so DataInvalid_Val of a signed signal must be
  // configured in sign-extended form.
  if ((action == COM_INVACTION_NONE) || (*RxNewValPtr != sig.DataInvalid_Val)) {
    return TRUE;
  }
  if (action == COM_INVACTION_REPLACE) {
    *RxNewValPtr = sig.Init_Val;
    Com_RxSignalFlag[SignalId] |= COM_RXSIG_UPDATED;
    return TRUE;
  }
  // Clearing the flag also keeps the normal notification callback from running for the rejected
  // value.
  Com_RxSignalFlag[SignalId] = static_cast<uint8>(Com_RxSignalFlag[SignalId] & ~COM_RXSIG_UPDATED);
  if (sig.Sig_DataInvalid_Indication_Cbk != nullptr) {
    sig.Sig_DataInvalid_Indication_Cbk();
  }
  return FALSE;
}

// Returns 0 to drop the group, 1 to store it and 2 to store init values. The first group signal
// holding its invalid value settles the result. Src must be the start of the I-PDU, since Bit_Pos
// counts from there.
uint8 Com_ValidateRxSignalGroup(Com_RxIntSignalGroupIdType SignalGrpId, const uint8* Src) {
  const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[SignalGrpId];
  const Com_Prv_xRxGrpSigCfg_tst* gs = &Com_Prv_xRxGrpSigCfg_acst[grp.FirstGrpSig_Index];
  for (uint32 i = 0u; i < grp.No_Of_GrpSig; ++i, ++gs) {
    const uint8 type = COM_GEN_TYPE(gs->rxGrpSigFields);
    // A 64-bit float cannot be compared with the 32-bit invalid value, so it is left out of the
    // check.
    if (!COM_RXGS_INVALID(gs->rxGrpSigFields) || (type == COM_FLOAT64)) {
      continue;
    }
    uint32 value;
    if (type == COM_UINT8_N) {
      // For arrays longer than four bytes, the comparison sees the last four.
      value = Com_UnpackOpaqueSignal(gs->Bit_Pos, gs->BitSize, Src);
    } else {
      value = Com_UnpackSignal(COM_GEN_ENDIAN(gs->rxGrpSigFields), gs->Bit_Pos, gs->BitSize, Src);
      if ((type & 1u) != 0u) {
        value = Com_SignExtend(value, gs->BitSize);
      }
    }
    if (value != gs->DataInvalid_Val) {
      continue;
    }
    if (COM_RXSG_INVACTION(grp.rxSignalGrpFields) == COM_INVACTION_REPLACE) {
      return 2u;
    }
    // Relies on Com_ProcessSignalGroup having set the flag just before; without it the
    // invalid-data callback would stay silent.
    if ((Com_RxSignalGrpFlag[SignalGrpId] & COM_RXSIG_UPDATED) != 0u) {
      Com_RxSignalGrpFlag[SignalGrpId] = static_cast<uint8>(Com_RxSignalGrpFlag[SignalGrpId] & ~COM_RXSIG_UPDATED);
      if (grp.DataInvalid_Indication_Cbk != nullptr) {
        grp.DataInvalid_Indication_Cbk();
      }
    }
    return 0u;
  }
  return 1u;
}

// Counters are kept for ids below numGwSrcIpdu, so higher ids are ignored instead of indexing past
// that count.
void CountGwUpdate(PduIdType rx) {
  if (rx < Com_Prv_xCfgSizes.numGwSrcIpdu) {
    ++Com_NumOfGwSignalsUpdated_au16[rx];
  }
}

// Unpacks the signals of a received I-PDU into their buffers. A signal whose
// update bit is clear or that lies beyond the received length is skipped and
// marked not updated; other values pass the invalid-value handling (which may
// drop or replace them), and updates of gateway sources are counted.
void Com_ProcessSignal(PduIdType ComRxPduId, const PduInfoType* PduInfoPtr) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[ComRxPduId];
  const Com_RxIpduRamData& ram = Com_RxIpduRam_s[ComRxPduId];
  const uint8* data = PduInfoPtr->SduDataPtr;
  const PduLengthType length = PduInfoPtr->SduLength;
  const boolean dmActive = ((ram.RxFlags & COM_RX_DM_ACTIVE) != 0u) ? TRUE : FALSE;
  uint32 nextEntry = 0u;
  const uint32 first = ipdu.RxSigId_Index;
  for (uint32 id = first; id < first + ipdu.No_Of_Sig_Ref; ++id) {
    const Com_Prv_xRxSigCfg_tst& sig = Com_Prv_xRxSigCfg_acst[id];
    const uint8 type = COM_GEN_TYPE(sig.General);
    // Comes before the length check so that a timer entry is consumed even if the signal is then
    // skipped as too short.
    if (COM_GEN_UPDATEBIT(sig.General) &&
        (EvaluateUpdateBit(sig.Update_Bit_Pos, data, length, ipdu.SignalTimeout_Ref, nextEntry,
                           static_cast<uint16>(id), dmActive, FALSE) == FALSE)) {
      Com_RxSignalFlag[id] = static_cast<uint8>(Com_RxSignalFlag[id] & ~COM_RXSIG_UPDATED);
      continue;
    }
    PduLengthType dynLength = 0u;
    if (type == COM_UINT8_DYN) {
      // Dynamic signals have no fixed last byte, so a short reception shortens them, down to
      // length 0, instead of skipping them. The length comes from the clamped value stored by
      // Com_RxIndication.
      dynLength = DynLength(sig, ram.RxIPduLength);
    } else if (LastByte(sig) >= length) {
      Com_RxSignalFlag[id] = static_cast<uint8>(Com_RxSignalFlag[id] & ~COM_RXSIG_UPDATED);
      continue;
    }
    uint32 value = 0u;
    if (type == COM_UINT8_N) {
      value = Com_UnpackOpaqueSignal(sig.Bit_Pos, sig.BitSize, data);
    } else if (type == COM_UINT8_DYN) {
      value = Com_UnpackOpaqueSignal(sig.Bit_Pos, dynLength, data);
    } else if (type == COM_FLOAT64) {
      const float64 f = Com_UnPackFloatSignal(COM_GEN_ENDIAN(sig.General), sig.Bit_Pos, data);
      SchM_Enter_Com_RxSigBuff_RXINDICATION();
      // Stored at once because a 64-bit float does not fit into value. The later steps exclude
      // this type and merely set its flags.
      Com_SigType_f64[sig.SigBuff_Index] = f;
      SchM_Exit_Com_RxSigBuff_RXINDICATION();
    } else {
      value = Com_UnpackSignal(COM_GEN_ENDIAN(sig.General), sig.Bit_Pos, sig.BitSize, data);
      if ((type & 1u) != 0u) {
        value = Com_SignExtend(value, sig.BitSize);
      }
    }
    // Must be decided before validation, which overwrites value with the init value and so
    // destroys the evidence. The byte-array branch below needs it to choose its source.
    const boolean replaced = ((COM_RXSIG_INVACTION(sig.rxSignalFields) == COM_INVACTION_REPLACE) &&
                              (value == sig.DataInvalid_Val) && !COM_RXSIG_GWSRC(sig.rxSignalFields))
                                 ? TRUE
                                 : FALSE;
    // Gateway sources skip the invalid-value handling, so their value is stored as received.
    if ((type != COM_FLOAT64) && !COM_RXSIG_GWSRC(sig.rxSignalFields) &&
        (Com_ValidateRxSignal(static_cast<Com_SignalIdType>(id), &value) == FALSE)) {
      continue;
    }
    if (type == COM_UINT8_DYN) {
      SchM_Enter_Com_RxSigDynBuff();
      // Flag and data change inside one area, so they stay in step for a reader.
      Com_RxSignalFlag[id] |= COM_RXSIG_UPDATED;
      Com_ByteCopy(&Com_SigType_dyn[sig.SigBuff_Index], &data[sig.Bit_Pos / 8u], dynLength);
      SchM_Exit_Com_RxSigDynBuff();
    } else {
      SchM_Enter_Com_RxSigBuff_RXINDICATION();
      Com_RxSignalFlag[id] |= COM_RXSIG_UPDATED;
      if (type == COM_UINT8_N) {
        // value carries at most four bytes of an array, so a regular reception is copied from the
        // I-PDU itself.
        if (replaced == FALSE) {
          Com_ByteCopy(&Com_SigType_u8[sig.SigBuff_Index], &data[sig.Bit_Pos / 8u], sig.BitSize);
        } else {
          Com_UpdateRxSignalBuffer(&sig, value);  // replaced by the init value
        }
      } else if (type != COM_FLOAT64) {
        Com_UpdateRxSignalBuffer(&sig, value);
      }
      SchM_Exit_Com_RxSigBuff_RXINDICATION();
    }
    if (COM_RXSIG_GWSRC(sig.rxSignalFields)) {
      Com_RxSignalFlag[id] |= COM_RXSIG_GWUPDATED;
      CountGwUpdate(ComRxPduId);
    }
  }
}

// Group counterpart of Com_ProcessSignal: update bit, length, invalid values, then storing through
// Com_IpduBuffToSecondBuff. Values stay in the second buffer until Com_ReceiveSignalGroup is
// called.
void Com_ProcessSignalGroup(PduIdType ComRxPduId, const PduInfoType* PduInfoPtr) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[ComRxPduId];
  const Com_RxIpduRamData& ram = Com_RxIpduRam_s[ComRxPduId];
  const uint8* data = PduInfoPtr->SduDataPtr;
  const PduLengthType length = PduInfoPtr->SduLength;
  const boolean dmActive = ((ram.RxFlags & COM_RX_DM_ACTIVE) != 0u) ? TRUE : FALSE;
  uint32 nextEntry = 0u;
  const uint32 first = ipdu.FirstRxSigGrp_Index;
  for (uint32 id = first; id < first + ipdu.No_Of_SigGrp_Ref; ++id) {
    const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[id];
    if (COM_RXSG_UPDATEBIT(grp.rxSignalGrpFields) &&
        (EvaluateUpdateBit(grp.Update_Bit_Pos, data, length, ipdu.SignalGrpTimeout_Ref, nextEntry,
                           static_cast<uint16>(id), dmActive, TRUE) == FALSE)) {
      Com_RxSignalGrpFlag[id] = static_cast<uint8>(Com_RxSignalGrpFlag[id] & ~COM_RXSIG_UPDATED);
      continue;
    }
    // lastByte_u8 is one past the end, so a group ending in byte 5 has the value 6 and is accepted
    // from length 6 on.
    if (length < grp.lastByte_u8) {
      Com_RxSignalGrpFlag[id] = static_cast<uint8>(Com_RxSignalGrpFlag[id] & ~COM_RXSIG_UPDATED);
      continue;
    }
    // Set ahead of validation, because Com_ValidateRxSignalGroup tests this flag before notifying
    // and clears it when it drops the group.
    Com_RxSignalGrpFlag[id] |= COM_RXSIG_UPDATED;
    uint8 result = 1u;
    if (COM_RXSG_INVACTION(grp.rxSignalGrpFields) != COM_INVACTION_NONE) {
      result = Com_ValidateRxSignalGroup(static_cast<Com_RxIntSignalGroupIdType>(id), data);
    }
    if (COM_RXSG_GWSRC(grp.rxSignalGrpFields)) {
      Com_RxSignalGrpFlag[id] |= COM_RXSIG_GWUPDATED;
      CountGwUpdate(ComRxPduId);
    }
    if (result != 0u) {
      Com_IpduBuffToSecondBuff(&grp, data, result);
    }
  }
}

// Test, write and mark share one area so that an id is queued once. The mark is set after a
// successful write; if the ring was full, the next reception tries again.
void QueueForGateway(PduIdType rx) {
  SchM_Enter_Com_RxSigGwQueueProtArea();
  if ((Com_RxIpduRam_s[rx].RxFlags & COM_RX_GW_QUEUED) == 0u) {
    if (Com_WriteSigGwReceiveQueue(rx) == E_OK) {
      Com_RxIpduRam_s[rx].RxFlags |= COM_RX_GW_QUEUED;
    }
  }
  SchM_Exit_Com_RxSigGwQueueProtArea();
}

// Order matters: the callout may veto the I-PDU, the buffers are filled next, then the gateway is
// told, and callbacks come last so that they can read the new values.
void Com_ProcessRxIPdu(PduIdType ComRxPduId, const PduInfoType* PduInfoPtr) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[ComRxPduId];
  const boolean gwSource = ((ipdu.rxIPduFields & COM_RXIPDU_GWSRC) != 0u) ? TRUE : FALSE;
  const boolean countsGw = ((gwSource != FALSE) && (ComRxPduId < Com_Prv_xCfgSizes.numGwSrcIpdu)) ? TRUE : FALSE;
  if (countsGw != FALSE) {
    // Reset before the callout, so a rejected I-PDU does not keep the count of an earlier
    // reception.
    Com_NumOfGwSignalsUpdated_au16[ComRxPduId] = 0u;
  }
  if ((ipdu.CallOut != nullptr) && (ipdu.CallOut(ComRxPduId, PduInfoPtr->SduDataPtr) == FALSE)) {
    return;
  }
  if (ipdu.No_Of_Sig_Ref > 0u) {
    Com_ProcessSignal(ComRxPduId, PduInfoPtr);
  }
  if (ipdu.No_Of_SigGrp_Ref > 0u) {
    Com_ProcessSignalGroup(ComRxPduId, PduInfoPtr);
  }
  // Queued when at least one gateway source in this reception was counted, not for each I-PDU that
  // merely contains one.
  if ((countsGw != FALSE) && (Com_NumOfGwSignalsUpdated_au16[ComRxPduId] > 0u)) {
    QueueForGateway(ComRxPduId);
  }
  if (ipdu.RxNotification_Cbk != nullptr) {
    ipdu.RxNotification_Cbk();
  }
  if ((ipdu.rxIPduFields & COM_RXIPDU_NOTIFY) == 0u) {
    return;
  }
  for (uint32 id = ipdu.RxSigId_Index; id < static_cast<uint32>(ipdu.RxSigId_Index) + ipdu.No_Of_Sig_Ref; ++id) {
    const Com_NotifyFuncType cbk = Com_Prv_xRxSigCfg_acst[id].Notification_Cbk;
    // Signals that were skipped or rejected above have their flag clear and get no callback.
    if ((cbk != nullptr) && ((Com_RxSignalFlag[id] & COM_RXSIG_UPDATED) != 0u)) {
      cbk();
      // Cleared once notified; signals without a callback keep the flag.
      Com_RxSignalFlag[id] = static_cast<uint8>(Com_RxSignalFlag[id] & ~COM_RXSIG_UPDATED);
    }
  }
  for (uint32 id = ipdu.FirstRxSigGrp_Index;
       id < static_cast<uint32>(ipdu.FirstRxSigGrp_Index) + ipdu.No_Of_SigGrp_Ref; ++id) {
    const Com_NotifyFuncType cbk = Com_Prv_xRxSigGrpCfg_acst[id].Notification_Cbk;
    if ((cbk != nullptr) && ((Com_RxSignalGrpFlag[id] & COM_RXSIG_UPDATED) != 0u)) {
      cbk();
      Com_RxSignalGrpFlag[id] = static_cast<uint8>(Com_RxSignalGrpFlag[id] & ~COM_RXSIG_UPDATED);
    }
  }
}

inline boolean RxIpduStarted(PduIdType rx) {
  return ((Com_RxIpduRam_s[rx].RxFlags & COM_RX_STARTED) != 0u) ? TRUE : FALSE;
}

}  // namespace

extern "C" {

// Equal indices make the ring empty, so old ids in the storage need no erasing.
void Com_InitGwQueue(void) {
  Com_RxGwQueue_S.storage = Com_RxGwQueue_aux;
  Com_RxGwQueue_S.writeIdx = 0u;
  Com_RxGwQueue_S.readIdx = 0u;
}

// A full ring refuses the write: advancing onto the read index would make
// the ring read as empty and lose every queued entry.
Std_ReturnType Com_WriteSigGwReceiveQueue(PduIdType ComRxPduId) {
  // Wraps from index 8 to 0.
  const auto next = static_cast<Com_RxGwQueueIndexType>((Com_RxGwQueue_S.writeIdx + 1u) % kGwQueueSize);
  if (next == Com_RxGwQueue_S.readIdx) {
    Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
    return COM_SERVICE_NOT_AVAILABLE;
  }
  // The id is stored before the index moves, so a reader going by the index does not reach an
  // unfilled slot.
  Com_RxGwQueue_S.storage[Com_RxGwQueue_S.writeIdx] = ComRxPduId;
  Com_RxGwQueue_S.writeIdx = next;
  return E_OK;
}

Com_RxGwQueueIndexType Com_GwQueueWriteIndex(void) { return Com_RxGwQueue_S.writeIdx; }

// Reads up to the given write index, not the current one. At that point it returns E_NOT_OK and
// leaves the output untouched, which ends a caller's drain loop.
Std_ReturnType Com_ReadSigGwReceiveQueue(PduIdType* ComRxPduId, Com_RxGwQueueIndexType l_Com_RxGwQueueWrite_ux) {
  if (Com_RxGwQueue_S.readIdx == l_Com_RxGwQueueWrite_ux) {
    return E_NOT_OK;
  }
  *ComRxPduId = Com_RxGwQueue_S.storage[Com_RxGwQueue_S.readIdx];
  Com_RxGwQueue_S.readIdx = static_cast<Com_RxGwQueueIndexType>((Com_RxGwQueue_S.readIdx + 1u) % kGwQueueSize);
  return E_OK;
}

// Enters no exclusive area; dynamic signals are left as they are.
void Com_ReplaceRxSignalByInit(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr) {
  const uint8 type = COM_GEN_TYPE(RxSigConstPtr->General);
  if (type == COM_FLOAT64) {
    const uint32 idx = RxSigConstPtr->Init_Val;
    // For 64-bit floats Init_Val is an index into Com_FloatValArray, since the value itself does
    // not fit; 0xFFFFFFFF selects 0.0.
    Com_SigType_f64[RxSigConstPtr->SigBuff_Index] = (idx == 0xFFFFFFFFu) ? 0.0 : Com_FloatValArray[idx];
  } else if (type != COM_UINT8_DYN) {
    Com_UpdateRxSignalBuffer(RxSigConstPtr, RxSigConstPtr->Init_Val);
  }
}

void Com_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  // A reception with data but no data pointer is refused like a missing record.
  if (!Com_CheckService(COMServiceId_RxIndication, RxPduId, Com_NumRxIpdu(),
                        (PduInfoPtr != nullptr) &&
                            ((PduInfoPtr->SduDataPtr != nullptr) || (PduInfoPtr->SduLength == 0u)))) {
    return;
  }
  // A reception for a stopped I-PDU is discarded without an error report and leaves length and
  // flags unchanged.
  if (RxIpduStarted(RxPduId) == FALSE) {
    return;
  }
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[RxPduId];
  Com_RxIpduRamData& ram = Com_RxIpduRam_s[RxPduId];
  const boolean deferred = ((ipdu.rxIPduFields & COM_RXIPDU_DEFERRED) != 0u) ? TRUE : FALSE;
  // Length, data and flag change together; otherwise Com_MainFunctionRx could pair a new length
  // with old bytes.
  SchM_Enter_Com_RxPduBuffer();
  // Clamped to the configured size, so 12 bytes for an I-PDU of 8 are stored as 8 and the copy
  // below stays within BuffPtr.
  ram.RxIPduLength = (PduInfoPtr->SduLength > ipdu.Size) ? ipdu.Size : PduInfoPtr->SduLength;
  if (deferred != FALSE) {
    Com_ByteCopy(ipdu.BuffPtr, PduInfoPtr->SduDataPtr, ram.RxIPduLength);
  }
  ram.RxFlags |= COM_RX_INDICATED;
  SchM_Exit_Com_RxPduBuffer();
  // Immediate processing works on the caller's data, in the caller's context and outside the area,
  // so callouts and callbacks run there with interrupts as the caller had them.
  if (deferred == FALSE) {
    Com_ProcessRxIPdu(RxPduId, PduInfoPtr);
  }
}

void Com_MainFunctionRx(void) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_MainFunctionRx, COM_E_UNINIT);
    return;
  }
  for (PduIdType rx = 0u; rx < Com_NumRxIpdu(); ++rx) {
    Com_RxIpduRamData& ram = Com_RxIpduRam_s[rx];
    if ((ram.RxFlags & COM_RX_STARTED) == 0u) {
      continue;
    }
    const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[rx];
    // Read before the branches below clear the flag, because deadline monitoring still needs it at
    // the end of the pass.
    const boolean indicated = ((ram.RxFlags & COM_RX_INDICATED) != 0u) ? TRUE : FALSE;
    if ((ipdu.rxIPduFields & COM_RXIPDU_DEFERRED) == 0u) {
      // The data was already processed in Com_RxIndication; here the flag just served as a
      // monitoring event.
      ram.RxFlags = static_cast<uint8>(ram.RxFlags & ~COM_RX_INDICATED);
    } else if (indicated != FALSE) {
      SchM_Enter_Com_RxPduBuffer();
      const PduLengthType length = ram.RxIPduLength;
      // Works on a copy so that a new reception may overwrite BuffPtr during processing. The one
      // buffer serves all deferred I-PDUs in turn, so it must hold the largest of them and this
      // function must not be re-entered.
      Com_ByteCopy(Com_DeferredBuffer, ipdu.BuffPtr, length);
      // Cleared in the same area as the copy: a reception arriving afterwards sets it again and is
      // handled in the next pass.
      ram.RxFlags = static_cast<uint8>(ram.RxFlags & ~COM_RX_INDICATED);
      SchM_Exit_Com_RxPduBuffer();
      const PduInfoType info = {Com_DeferredBuffer, length};
      Com_ProcessRxIPdu(rx, &info);
    }
    if ((ram.RxFlags & COM_RX_DM_ACTIVE) != 0u) {
      Com_RxDeadlineMonitoring(rx, indicated);
    }
  }
}

// Copies the last stored value out, also when the I-PDU is stopped; the return value then tells
// the caller that it is not being refreshed.
uint8 Com_ReceiveSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  if (!Com_CheckService(COMServiceId_ReceiveSignal, SignalId, Com_Prv_xCfgSizes.numRxSig, SignalDataPtr != nullptr)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xRxSigCfg_tst& sig = Com_Prv_xRxSigCfg_acst[SignalId];
  const uint16 idx = sig.SigBuff_Index;
  switch (COM_GEN_TYPE(sig.General)) {
    case COM_UINT8:
    case COM_SINT8:
    case COM_BOOLEAN:
      *static_cast<uint8*>(SignalDataPtr) = Com_SigType_u8[idx];
      break;
    case COM_UINT16:
    case COM_SINT16:
      // A bytewise copy places no alignment demand on the caller's pointer.
      Com_ByteCopy(static_cast<uint8*>(SignalDataPtr), reinterpret_cast<const uint8*>(&Com_SigType_u16[idx]), 2u);
      break;
    case COM_UINT32:
    case COM_SINT32:
    case COM_FLOAT32:
      Com_ByteCopy(static_cast<uint8*>(SignalDataPtr), reinterpret_cast<const uint8*>(&Com_SigType_u32[idx]), 4u);
      break;
    case COM_UINT8_N:
      // Arrays take several accesses to copy, so the area keeps a reception from changing them
      // halfway.
      SchM_Enter_Com_RxSigBuff_RECEIVESIGNAL();
      Com_ByteCopy(static_cast<uint8*>(SignalDataPtr), &Com_SigType_u8[idx], sig.BitSize);
      SchM_Exit_Com_RxSigBuff_RECEIVESIGNAL();
      break;
    case COM_FLOAT64:
      SchM_Enter_Com_RxSigBuff_RECEIVESIGNAL();
      Com_ByteCopy(static_cast<uint8*>(SignalDataPtr), reinterpret_cast<const uint8*>(&Com_SigType_f64[idx]), 8u);
      SchM_Exit_Com_RxSigBuff_RECEIVESIGNAL();
      break;
    default:  // dynamic signals are read with Com_ReceiveDynSignal
      break;
  }
  return (RxIpduStarted(sig.IpduRef) != FALSE) ? E_OK : COM_SERVICE_NOT_AVAILABLE;
}

// LengthPtr works both ways: it brings the capacity of the destination in and takes the actual
// length out.
uint8 Com_ReceiveDynSignal(Com_SignalIdType SignalId, void* SignalDataPtr, uint16* LengthPtr) {
  if (!Com_CheckService(COMServiceId_ReceiveDynSignal, SignalId, Com_Prv_xCfgSizes.numRxSig,
                        (SignalDataPtr != nullptr) && (LengthPtr != nullptr))) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xRxSigCfg_tst& sig = Com_Prv_xRxSigCfg_acst[SignalId];
  const PduLengthType length = DynLength(sig, Com_RxIpduRam_s[sig.IpduRef].RxIPduLength);
  // Too small a destination gets nothing rather than a truncated signal, and *LengthPtr keeps the
  // caller's value.
  if (*LengthPtr < length) {
    return E_NOT_OK;
  }
  if (COM_GEN_TYPE(sig.General) == COM_UINT8_DYN) {
    SchM_Enter_Com_RxSigDynBuff();
    *LengthPtr = length;
    Com_ByteCopy(static_cast<uint8*>(SignalDataPtr), &Com_SigType_dyn[sig.SigBuff_Index], length);
    SchM_Exit_Com_RxSigDynBuff();
  }
  return (RxIpduStarted(sig.IpduRef) != FALSE) ? E_OK : COM_SERVICE_NOT_AVAILABLE;
}

// Copies the group from the second buffer to the shadow buffer. Later Com_ReceiveShadowSignal
// calls read this snapshot, which stays consistent while new receptions go to the second buffer.
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  if (!Com_CheckService(COMServiceId_ReceiveSignalGroup, SignalGroupId, Com_Prv_xCfgSizes.numRxSigGrp)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[SignalGroupId];
  const Com_Prv_xRxGrpSigCfg_tst* gs = &Com_Prv_xRxGrpSigCfg_acst[grp.FirstGrpSig_Index];
  // Held across the loop, so the snapshot does not mix two receptions.
  SchM_Enter_Com_RxGrpSigBuff();
  for (uint32 i = 0u; i < grp.No_Of_GrpSig; ++i, ++gs) {
    const uint8 idx = gs->RxGrpSigBuff_Index;
    const uint8 type = COM_GEN_TYPE(gs->rxGrpSigFields);
    if (type == COM_UINT8_N) {
      Com_ByteCopy(&Com_RxGrpSigType_u8[idx], &Com_SecondRxGrpSigType_u8[idx], gs->BitSize);
      continue;
    }
    switch (type / 2u) {
      case 1u:
        Com_RxGrpSigType_u16[idx] = Com_SecondRxGrpSigType_u16[idx];
        break;
      case 2u:
      case 6u:
        Com_RxGrpSigType_u32[idx] = Com_SecondRxGrpSigType_u32[idx];
        break;
      default:
        Com_RxGrpSigType_u8[idx] = Com_SecondRxGrpSigType_u8[idx];
        break;
    }
  }
  SchM_Exit_Com_RxGrpSigBuff();
  return (RxIpduStarted(grp.IpduRef) != FALSE) ? E_OK : COM_SERVICE_NOT_AVAILABLE;
}

// Reads the shadow copy, so Com_ReceiveSignalGroup must have been called first to get current
// values. With no return value, a failed check shows in the error report and an untouched
// destination.
void Com_ReceiveShadowSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  if (!Com_CheckService(COMServiceId_ReceiveShadowSignal, SignalId, Com_Prv_xCfgSizes.numRxGrpSig,
                        SignalDataPtr != nullptr)) {
    return;
  }
  const Com_Prv_xRxGrpSigCfg_tst& gs = Com_Prv_xRxGrpSigCfg_acst[SignalId];
  const uint8 idx = gs.RxGrpSigBuff_Index;
  uint8* out = static_cast<uint8*>(SignalDataPtr);
  SchM_Enter_Com_RxGrpSigBuff();
  switch (COM_GEN_TYPE(gs.rxGrpSigFields)) {
    case COM_UINT8_N:
      Com_ByteCopy(out, &Com_RxGrpSigType_u8[idx], gs.BitSize);
      break;
    case COM_UINT16:
    case COM_SINT16:
      Com_ByteCopy(out, reinterpret_cast<const uint8*>(&Com_RxGrpSigType_u16[idx]), 2u);
      break;
    case COM_UINT32:
    case COM_SINT32:
      Com_ByteCopy(out, reinterpret_cast<const uint8*>(&Com_RxGrpSigType_u32[idx]), 4u);
      break;
    default:
      *out = Com_RxGrpSigType_u8[idx];
      break;
  }
  SchM_Exit_Com_RxGrpSigBuff();
}

// Reads the raw group bytes directly, without a preceding Com_ReceiveSignalGroup.
uint8 Com_ReceiveSignalGroupArray(Com_SignalGroupIdType SignalGroupId, uint8* SignalGroupArrayPtr) {
  if (!Com_CheckService(COMServiceId_ReceiveSignalGroupArray, SignalGroupId, Com_Prv_xCfgSizes.numRxSigGrp,
                        SignalGroupArrayPtr != nullptr)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[SignalGroupId];
  // Other groups have no bytes in the array buffer, so their SigGrpArray_Index must not be used.
  if (!COM_RXSG_ARRAY(grp.rxSignalGrpFields)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xRxSigGrpArrayCfg_tst& arr = Com_Prv_xRxSigGrpArrayCfg_acst[grp.SigGrpArray_Index];
  SchM_Enter_Com_RxSigGrpArrayBuff();
  // The destination must hold lastByte_u8 - FirstByteNo bytes, for example 4 for the values 6 and
  // 2; no capacity is passed in.
  Com_ByteCopy(SignalGroupArrayPtr, &Com_RxSigGrpArrayBuf_u8[arr.RxSigGrpBuf_Index],
               static_cast<uint32>(grp.lastByte_u8 - arr.FirstByteNo));
  SchM_Exit_Com_RxSigGrpArrayBuff();
  return (RxIpduStarted(grp.IpduRef) != FALSE) ? E_OK : COM_SERVICE_NOT_AVAILABLE;
}

uint8 Com_ReadRxIPduLength(PduIdType ComRxPduId, PduLengthType* RxIPduLengthPtr) {
  if (ComRxPduId >= Com_NumRxIpdu()) {
    // Errors of this function are reported under the id of Com_ReceiveSignal.
    Com_ReportDevError(COMServiceId_ReceiveSignal, COM_E_PARAM);
    return COM_SERVICE_NOT_AVAILABLE;
  }
  if (RxIPduLengthPtr == nullptr) {
    Com_ReportDevError(COMServiceId_ReceiveSignal, COM_E_PARAM_POINTER);
    return COM_SERVICE_NOT_AVAILABLE;
  }
  // A stopped I-PDU reports length 0, not the length left over from its last reception.
  if (RxIpduStarted(ComRxPduId) == FALSE) {
    *RxIPduLengthPtr = 0u;
    return COM_SERVICE_NOT_AVAILABLE;
  }
  *RxIPduLengthPtr = Com_RxIpduRam_s[ComRxPduId].RxIPduLength;
  return E_OK;
}

}  // extern "C"
