// Signal gateway: copies updated received signals and group signals into
// transmitted ones and sends the destination I-PDUs that collected
// transmission requests.
#include "Com_Prv.h"

namespace {

// Limits how often one source I-PDU is copied again within a run, so an I-PDU that keeps being
// updated cannot hold back the rest of the queue.
constexpr uint32 kMaxPasses = 3u;

// Only adds bits, so a timeout request made for one signal survives a later signal that asks
// without it, until SendDestination consumes both bits. It takes no lock itself; CopySources
// reaches it with the gateway area entered.
inline void RequestGwSend(PduIdType tx, boolean timeout) {
  Com_TxIpduRam_s[tx].Com_TxFlags |= COM_TX_GW_REQUESTED;
  if (timeout != FALSE) {
    Com_TxIpduRam_s[tx].Com_TxFlags |= COM_TX_GW_TIMEOUT;
  }
}

// Copies the updated sources of one source I-PDU; FALSE after a
// configuration error (reported), which ends the run.
boolean CopySources(PduIdType rx) {
  const Com_Prv_xRxIpduInfoCfg_tst& ipdu = Com_Prv_xRxIpduCfg_acst[rx];
  for (uint32 s = ipdu.RxSigId_Index; s < static_cast<uint32>(ipdu.RxSigId_Index) + ipdu.numOfGwSrcSignals; ++s) {
    if ((Com_RxSignalFlag[s] & COM_RXSIG_GWUPDATED) == 0u) {
      continue;
    }
    if (s >= Com_Prv_xGwCfgSizes.numGwSrcSig) {
      Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
      return FALSE;
    }
    const Com_Prv_xGwMapSigCfg_tst& route = Com_Prv_xGwMapSigCfg_acst[s];
    // One source can have several destinations, stored next to each other: with
    // indexGwMapSigDestIdArray 4 and destCount 2, entries 4 and 5 are read. The lock is taken per
    // destination, so interrupts get through between two copies.
    for (uint32 d = 0u; d < route.destCount; ++d) {
      const Com_SignalIdType dest = Com_Prv_xGwMapSigIdCfg_acst[route.indexGwMapSigDestIdArray + d].GwMap_DestId;
      if (dest >= Com_Prv_xCfgSizes.numTxSig) {
        Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
        return FALSE;
      }
      SchM_Enter_Com_RxSigGwMcLockProtArea();
      Com_PackRxSignalGwBufferData(&Com_Prv_xRxSigCfg_acst[s], dest);
      SchM_Exit_Com_RxSigGwMcLockProtArea();
    }
    // Cleared once all destinations have the value; a return on an error above leaves the source
    // marked as updated.
    Com_RxSignalFlag[s] = static_cast<uint8>(Com_RxSignalFlag[s] & ~COM_RXSIG_GWUPDATED);
  }
  for (uint32 g = ipdu.FirstRxSigGrp_Index; g < static_cast<uint32>(ipdu.FirstRxSigGrp_Index) + ipdu.numOfGwSrcSignalGrps;
       ++g) {
    if ((Com_RxSignalGrpFlag[g] & COM_RXSIG_GWUPDATED) == 0u) {
      continue;
    }
    const Com_Prv_xRxSigGrpCfg_tst& grp = Com_Prv_xRxSigGrpCfg_acst[g];
    for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.numOfGwSrcGrpSignals;
         ++k) {
      if (k >= Com_Prv_xGwCfgSizes.numGwSrcGrpSig) {
        Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
        return FALSE;
      }
      const Com_Prv_xGwMapGrpSigCfg_tst& route = Com_Prv_xGwMapGrpSigCfg_acst[k];
      for (uint32 d = 0u; d < route.destCount; ++d) {
        const Com_SignalIdType dest =
            Com_Prv_xGwMapGrpSigIdCfg_acst[route.indexGwMapGrpSigDestIdArray + d].GwMap_DestGrpSigId;
        if (dest >= Com_Prv_xCfgSizes.numTxGrpSig) {
          Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
          return FALSE;
        }
        SchM_Enter_Com_RxSigGwMcLockProtArea();
        Com_PackRxSignalGrpGwBufferData(&Com_Prv_xRxGrpSigCfg_acst[k], static_cast<Com_TxIntGrpSignalIdType>(dest));
        SchM_Exit_Com_RxSigGwMcLockProtArea();
      }
    }
    Com_RxSignalGrpFlag[g] = static_cast<uint8>(Com_RxSignalGrpFlag[g] & ~COM_RXSIG_GWUPDATED);
  }
  return TRUE;
}

// Packs the gateway-updated groups of a destination I-PDU and sends it when
// requests are pending and its mode sends on events.
void SendDestination(PduIdType tx) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[tx];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
  for (uint32 g = ipdu.FirstTxSigGrp_Index; g < static_cast<uint32>(ipdu.FirstTxSigGrp_Index) + ipdu.No_Of_SigGrp_Ref;
       ++g) {
    // Bit 0x02 is set by Com_PackRxSignalGrpGwBufferData when it writes to the group's shadow
    // buffer, bit 0x01 when a trigger-on-change member got a new value.
    if ((Com_TxSignalGrpFlag[g] & 0x02u) == 0u) {
      continue;
    }
    const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[g];
    Com_TxSignalGrpFlag[g] = static_cast<uint8>(Com_TxSignalGrpFlag[g] & ~0x02u);
    // Shadow buffer and update bit go into the I-PDU within one exclusive area, so no interrupt
    // sees the new data without its update bit. Update_Bit_Pos 19 gives byte 2 and mask 0x08.
    SchM_Enter_Com_TxIpduProtArea_MAINFUNCTIONROUTESIGNALS();
    Com_ShadowBuffToIpduBuff(static_cast<Com_SignalGroupIdType>(g));
    if (COM_TXSG_UPDATEBIT(grp.txSignalGrpFields)) {
      ipdu.BuffPtr[grp.Update_Bit_Pos / 8u] =
          static_cast<uint8>(ipdu.BuffPtr[grp.Update_Bit_Pos / 8u] | (1u << (grp.Update_Bit_Pos % 8u)));
    }
    const uint8 prop = COM_TXSIG_TRANSPROP(grp.txSignalGrpFields);
    if (prop == COM_TRANSPROP_TRIGGERED) {
      ram.Com_TxFlags |= COM_TX_GW_REQUESTED;
    } else if ((prop == COM_TRANSPROP_TRIGGERED_ON_CHANGE) && ((Com_TxSignalGrpFlag[g] & 0x01u) != 0u)) {
      Com_TxSignalGrpFlag[g] = static_cast<uint8>(Com_TxSignalGrpFlag[g] & ~0x01u);
      ram.Com_TxFlags |= COM_TX_GW_REQUESTED;
    }
    SchM_Exit_Com_TxIpduProtArea_MAINFUNCTIONROUTESIGNALS();
  }
  const uint8 mode = Com_TxMode(tx);
  // In other modes the request bits stay set, and a later run sends the I-PDU if its mode has
  // become direct or mixed by then.
  if (((ram.Com_TxFlags & COM_TX_GW_REQUESTED) == 0u) || ((mode != COM_TXMODE_DIRECT) && (mode != COM_TXMODE_MIXED))) {
    return;
  }
  Com_SendIpduInfo flags = COM_SEND_EVENT | COM_SEND_TRANSPROP | COM_SEND_GW;
  SchM_Enter_Com_TxIpduProtArea_MAINFUNCTIONROUTESIGNALS();
  // Requests are cleared before the send, so one raised while Com_SendIpdu runs is kept for the
  // next run. The timeout bit is read and cleared in the same area and passed on as
  // COM_SEND_TIMEOUT.
  ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_GW_REQUESTED);
  if ((ram.Com_TxFlags & COM_TX_GW_TIMEOUT) != 0u) {
    flags |= COM_SEND_TIMEOUT;
    ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~COM_TX_GW_TIMEOUT);
  }
  SchM_Exit_Com_TxIpduProtArea_MAINFUNCTIONROUTESIGNALS();
  Com_SendIpdu(tx, flags);
}

}  // namespace

extern "C" {

// Writes one received signal straight into the destination I-PDU's buffer. The destination's type
// selects the Rx buffer that SigBuff_Index is looked up in, so source and destination must be
// configured with types of the same buffer. Takes no lock: the caller must hold one, as
// CopySources does.
void Com_PackRxSignalGwBufferData(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr, Com_SignalIdType l_TxGwDestId) {
  const Com_Prv_xTxSigCfg_tst& dest = Com_Prv_xTxSigCfg_acst[l_TxGwDestId];
  uint8* buf = Com_Prv_xTxIpduCfg_acst[dest.IpduRef].BuffPtr;
  const uint16 src = RxSigConstPtr->SigBuff_Index;
  if (COM_GEN_UPDATEBIT(dest.General)) {
    buf[dest.Update_Bit_Pos / 8u] = static_cast<uint8>(buf[dest.Update_Bit_Pos / 8u] | (1u << (dest.Update_Bit_Pos % 8u)));
  }
  const uint8 type = COM_GEN_TYPE(dest.General);
  uint32 value = 0u;
  if (type == COM_UINT8_N) {
    Com_ByteCopy(&buf[dest.Bit_Pos / 8u], &Com_SigType_u8[src], dest.BitSize);
  } else {
    switch (Com_SigTypeSize(type)) {
      case 2u:
        value = Com_SigType_u16[src];
        break;
      case 4u:
        value = Com_SigType_u32[src];
        break;
      default:
        value = Com_SigType_u8[src];
        break;
    }
    Com_PackSignal(COM_GEN_ENDIAN(dest.General), dest.Bit_Pos, dest.BitSize, value, buf);
  }
  boolean trigger = FALSE;
  const uint8 prop = COM_TXSIG_TRANSPROP(dest.txSignalFields);
  if (prop == COM_TRANSPROP_TRIGGERED) {
    trigger = TRUE;
  } else if ((prop == COM_TRANSPROP_TRIGGERED_ON_CHANGE) && (Com_OldValTrigOnChng[dest.OldValue_Index] != value)) {
    // With 5 stored, another 5 requests nothing, while a 7 is stored and requests a send; the next
    // 7 is then quiet again.
    Com_OldValTrigOnChng[dest.OldValue_Index] = value;
    trigger = TRUE;
  }
  if (trigger != FALSE) {
    RequestGwSend(dest.IpduRef, COM_TXSIG_TIMEOUT(dest.txSignalFields) ? TRUE : FALSE);
  }
}

// Writes one group signal into the Tx shadow buffer only; SendDestination later moves the group as
// a whole. Here the source's type selects both buffers, and no send is requested directly: the
// group's flag bits tell SendDestination what to do.
void Com_PackRxSignalGrpGwBufferData(const Com_Prv_xRxGrpSigCfg_tst* RxGrpSigConstPtr,
                                     Com_TxIntGrpSignalIdType l_TxGwDestId) {
  const Com_Prv_xTxGrpSigCfg_tst& dest = Com_Prv_xTxGrpSigCfg_acst[l_TxGwDestId];
  const uint8 srcIdx = RxGrpSigConstPtr->RxGrpSigBuff_Index;
  const uint8 dstIdx = dest.TxGrpSigBuff_Index;
  const uint8 type = COM_GEN_TYPE(RxGrpSigConstPtr->rxGrpSigFields);
  SchM_Enter_Com_TxGrpSigBuffer();
  if (type == COM_UINT8_N) {
    Com_ByteCopy(&Com_TxGrpSigType_u8[dstIdx], &Com_SecondRxGrpSigType_u8[srcIdx], dest.BitSize);
  } else {
    uint32 value;
    switch (Com_SigTypeSize(type)) {
      case 2u:
        value = Com_SecondRxGrpSigType_u16[srcIdx];
        Com_TxGrpSigType_u16[dstIdx] = static_cast<uint16>(value);
        break;
      case 4u:
        value = Com_SecondRxGrpSigType_u32[srcIdx];
        Com_TxGrpSigType_u32[dstIdx] = value;
        break;
      default:
        value = Com_SecondRxGrpSigType_u8[srcIdx];
        Com_TxGrpSigType_u8[dstIdx] = static_cast<uint8>(value);
        break;
    }
    if (COM_TXGS_TRIGONCHANGE(dest.txGrpSigFields) && (Com_OldValTrigOnChng[dest.OldValue_Index] != value)) {
      Com_OldValTrigOnChng[dest.OldValue_Index] = value;
      Com_TxSignalGrpFlag[dest.SigGrpRef] |= 0x01u;
    }
  }
  Com_TxSignalGrpFlag[dest.SigGrpRef] |= 0x02u;
  SchM_Exit_Com_TxGrpSigBuffer();
}

// Works in two stages: the queued source I-PDUs are copied to their destinations, then each
// started gateway destination is visited once. Two sources feeding the same Tx I-PDU thus lead to
// one Com_SendIpdu call. An error return skips the second stage; requests raised so far stay set
// in Com_TxFlags for the next run.
void Com_MainFunctionRouteSignals(void) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_UNINIT);
    return;
  }
  SchM_Enter_Com_RxSigGwQueueProtArea();
  // Taken once as the end for this run, so I-PDUs queued while it works cannot prolong it.
  const Com_RxGwQueueIndexType end = Com_GwQueueWriteIndex();
  SchM_Exit_Com_RxSigGwQueueProtArea();
  PduIdType rx = 0u;
  for (;;) {
    SchM_Enter_Com_RxSigGwQueueProtArea();
    const Std_ReturnType got = Com_ReadSigGwReceiveQueue(&rx, end);
    SchM_Exit_Com_RxSigGwQueueProtArea();
    if (got != E_OK) {
      break;
    }
    if ((rx >= Com_Prv_xCfgSizes.numGwSrcIpdu) || (rx >= Com_NumRxIpdu())) {
      Com_ReportDevError(COMServiceId_MainFunctionRouteSignals, COM_E_PARAM);
      return;
    }
    for (uint32 pass = 0u; pass < kMaxPasses; ++pass) {
      SchM_Enter_Com_RxSigGwQueueProtArea();
      // Cleared before the copy: if reception queues the I-PDU again meanwhile, the bit is back
      // after CopySources and another pass picks up the newer values. Clearing it afterwards would
      // hide that update.
      Com_RxIpduRam_s[rx].RxFlags = static_cast<uint8>(Com_RxIpduRam_s[rx].RxFlags & ~COM_RX_GW_QUEUED);
      SchM_Exit_Com_RxSigGwQueueProtArea();
      if (CopySources(rx) == FALSE) {
        return;
      }
      if ((Com_RxIpduRam_s[rx].RxFlags & COM_RX_GW_QUEUED) == 0u) {
        break;
      }
    }
  }
  for (PduIdType tx = 0u; tx < Com_NumTxIpdu(); ++tx) {
    if ((Com_TxStarted(tx) != FALSE) && COM_TXIPDU_GWDEST(Com_Prv_xTxIpduCfg_acst[tx].txIPduFields)) {
      SendDestination(tx);
    }
  }
}

}  // extern "C"
