// Transmission: the send services of the layers above, the transmit request
// towards the router (Com_SendIpdu), the explicit triggers and the lower
// layer's trigger transmit.
#include <cstring>

#include "Bfx.h"
#include "Com_Prv.h"
#include "PduR.h"

namespace {

// Writes signal values into I-PDU buffers, decides whether a write leads to a transmission and
// hands I-PDUs to the router. Send and invalidate services end in InternalSendSignal or
// InternalSendSignalGroup, except that dynamic signals have a path of their own; all three pass
// through TransmitDecision to Com_SendIpdu, which the triggers call directly. Group signals are
// first collected in shadow buffers and reach the I-PDU when their group is sent, while array
// groups are written straight into it. Per I-PDU, the RAM data carries the flags, delays and
// repetition counts, changed under the SchM exclusive areas.
inline uint8* TxBuf(PduIdType tx) { return Com_Prv_xTxIpduCfg_acst[tx].BuffPtr; }

inline boolean TxBusy(PduIdType tx) {
  return ((Com_TxIpduRam_s[tx].Com_TxFlags & COM_TX_BUSY) != 0u) ? TRUE : FALSE;
}

inline void SetUpdateBit(uint8* buf, uint16 pos) {
  // Position 19, for example, is bit 3 of byte 2.
  Bfx_Prv_SetBit_u8u8_Inl(&buf[pos / 8u], static_cast<uint8>(pos % 8u));
}

inline void ClearUpdateBit(uint8* buf, uint16 pos) {
  Bfx_Prv_ClrBit_u8u8_Inl(&buf[pos / 8u], static_cast<uint8>(pos % 8u));
}

// The caller's value of a signal of the given type, zero-extended.
uint32 CallerValue(uint8 type, const void* data) {
  switch (type) {
    case COM_UINT8:
    case COM_SINT8:
    case COM_BOOLEAN: {
      uint8 v;
      std::memcpy(&v, data, sizeof v);
      return v;
    }
    case COM_UINT16:
    case COM_SINT16: {
      uint16 v;
      std::memcpy(&v, data, sizeof v);
      return v;
    }
    case COM_UINT32:
    case COM_SINT32:
    case COM_FLOAT32: {
      uint32 v;
      std::memcpy(&v, data, sizeof v);
      return v;
    }
    default:
      return 0u;
  }
}

// The part of the transmit decision shared by signals, dynamic signals and
// signal groups, once the value is in the I-PDU.
void TransmitDecision(PduIdType tx, boolean transProp, boolean modeChanged, boolean filtered, boolean timeoutFlag) {
  // Read after the filter has been evaluated, so this is already the mode that a mode change
  // selected.
  const uint8 mode = Com_TxMode(tx);
  boolean transmit;
  if (filtered != FALSE) {
    // A filtered signal in direct mode is also sent for the mode change alone; in mixed mode it
    // needs its own trigger.
    transmit = ((transProp != FALSE) || (modeChanged != FALSE)) &&
                       (((mode == COM_TXMODE_MIXED) && (transProp != FALSE)) || (mode == COM_TXMODE_DIRECT))
                   ? TRUE
                   : FALSE;
  } else {
    transmit = ((transProp != FALSE) && ((mode == COM_TXMODE_DIRECT) || (mode == COM_TXMODE_MIXED))) ? TRUE : FALSE;
  }
  // A mode change goes on even when no send is due. On a switch to periodic, for example,
  // Com_SendIpdu still has to set up the new cycle.
  if ((transmit == FALSE) && (modeChanged == FALSE)) {
    return;
  }
  const boolean eventMode = ((mode == COM_TXMODE_DIRECT) || (mode == COM_TXMODE_MIXED)) ? TRUE : FALSE;
  // Periodic sends get no deadline from here, whatever the signal's timeout setting says.
  const boolean timeoutReq = ((eventMode != FALSE) && (timeoutFlag != FALSE)) ? TRUE : FALSE;
  if (COM_TXIPDU_GWDEST(Com_Prv_xTxIpduCfg_acst[tx].txIPduFields)) {
    Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
    SchM_Enter_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
    // For a gateway destination the request is just recorded, along with the wish for a deadline.
    // Com_SendIpdu is not called on this path.
    ram.Com_TxFlags |= COM_TX_GW_REQUESTED;
    if (timeoutReq != FALSE) {
      ram.Com_TxFlags |= COM_TX_GW_TIMEOUT;
    }
    SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
    return;
  }
  uint16 flags = COM_SEND_EVENT;
  if (modeChanged != FALSE) flags |= COM_SEND_MODECHANGED;
  if (transProp != FALSE) flags |= COM_SEND_TRANSPROP;
  if (timeoutReq != FALSE) flags |= COM_SEND_TIMEOUT;
  Com_SendIpdu(tx, flags);
}

uint8 InternalSendSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[SignalId];
  const PduIdType tx = sig.IpduRef;
  uint8* buf = TxBuf(tx);
  const uint8 type = COM_GEN_TYPE(sig.General);
  uint32 value = 0u;
  SchM_Enter_Com_TxIpduProtArea_SENDSIGNAL();
  if (COM_GEN_UPDATEBIT(sig.General)) {
    // Update bit and value are written in the same exclusive area, so the bit is not set apart
    // from its data.
    SetUpdateBit(buf, sig.Update_Bit_Pos);
  }
  if (type == COM_UINT8_N) {
    // BitSize serves as the copy length here, so for byte arrays it counts bytes.
    Com_ByteCopy(&buf[sig.Bit_Pos / 8u], static_cast<const uint8*>(SignalDataPtr), sig.BitSize);
  } else {
    value = CallerValue(type, SignalDataPtr);
    Com_PackSignal(COM_GEN_ENDIAN(sig.General), sig.Bit_Pos, sig.BitSize, value, buf);
  }
  boolean transProp = FALSE;
  switch (COM_TXSIG_TRANSPROP(sig.txSignalFields)) {
    case COM_TRANSPROP_TRIGGERED:
      transProp = TRUE;
      break;
    case COM_TRANSPROP_TRIGGERED_ON_CHANGE:
      // Compare and store stay together under the lock. With an old value of 5, sending 7 triggers
      // and stores 7; sending 7 again does not trigger.
      if (Com_OldValTrigOnChng[sig.OldValue_Index] != value) {
        Com_OldValTrigOnChng[sig.OldValue_Index] = value;
        transProp = TRUE;
      }
      break;
    default:
      break;
  }
  SchM_Exit_Com_TxIpduProtArea_SENDSIGNAL();
  // The check comes after the write on purpose of order: a stopped I-PDU still takes the new value
  // and update bit, but the filter is not evaluated and nothing is sent.
  if (Com_TxStarted(tx) == FALSE) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const boolean filtered = (COM_TXSIG_FILTER(sig.txSignalFields) != COM_FILTER_NOT_FILTERED) ? TRUE : FALSE;
  const boolean modeChanged = (filtered != FALSE) ? Com_SigTxChangeMode(SignalId, value) : FALSE;
  TransmitDecision(tx, transProp, modeChanged, filtered, COM_TXSIG_TIMEOUT(sig.txSignalFields) ? TRUE : FALSE);
  return E_OK;
}

uint8 InternalSendSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[SignalGroupId];
  const PduIdType tx = grp.IpduRef;
  SchM_Enter_Com_TxIpduProtArea_SENDSIGNALGRP();
  // An array group has its bytes in the I-PDU already, put there by Com_SendSignalGroupArray.
  // Copying the shadow buffer would overwrite them.
  if (!COM_TXSG_ARRAY(grp.txSignalGrpFields)) {
    Com_ShadowBuffToIpduBuff(SignalGroupId);
  }
  if (COM_TXSG_UPDATEBIT(grp.txSignalGrpFields)) {
    SetUpdateBit(TxBuf(tx), grp.Update_Bit_Pos);
  }
  boolean transProp = FALSE;
  switch (COM_TXSIG_TRANSPROP(grp.txSignalGrpFields)) {
    case COM_TRANSPROP_TRIGGERED:
      transProp = TRUE;
      break;
    case COM_TRANSPROP_TRIGGERED_ON_CHANGE:
      if ((Com_TxSignalGrpFlag[SignalGroupId] & 0x01u) != 0u) {
        // Bit 0 is set by NoteGroupSignalChange and consumed here, so changes gathered since the
        // last send of the group cause one trigger, not one per signal.
        Com_TxSignalGrpFlag[SignalGroupId] = static_cast<uint8>(Com_TxSignalGrpFlag[SignalGroupId] & ~0x01u);
        transProp = TRUE;
      }
      break;
    default:
      break;
  }
  SchM_Exit_Com_TxIpduProtArea_SENDSIGNALGRP();
  if (Com_TxStarted(tx) == FALSE) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const boolean filtered = COM_TXSG_FILTERED(grp.txSignalGrpFields) ? TRUE : FALSE;
  const boolean modeChanged = (filtered != FALSE) ? Com_SigGrpTxChangeMode(SignalGroupId) : FALSE;
  TransmitDecision(tx, transProp, modeChanged, filtered, COM_TXSG_TIMEOUT(grp.txSignalGrpFields) ? TRUE : FALSE);
  return E_OK;
}

// Stores a group signal's value in its shadow buffer; callers hold
// TxGrpSigBuffer.
void StoreShadow(const Com_Prv_xTxGrpSigCfg_tst& gs, uint32 value) {
  const uint8 idx = gs.TxGrpSigBuff_Index;
  switch (COM_GEN_TYPE(gs.txGrpSigFields)) {
    case COM_UINT16:
    case COM_SINT16:
      Com_TxGrpSigType_u16[idx] = static_cast<uint16>(value);
      break;
    case COM_UINT32:
    case COM_SINT32:
    case COM_FLOAT32:
      Com_TxGrpSigType_u32[idx] = value;
      break;
    case COM_UINT8:
    case COM_SINT8:
    case COM_BOOLEAN:
      Com_TxGrpSigType_u8[idx] = static_cast<uint8>(value);
      break;
    default:
      break;
  }
}

// Trigger-on-change bookkeeping of a group signal; callers hold
// TxGrpSigBuffer.
void NoteGroupSignalChange(const Com_Prv_xTxGrpSigCfg_tst& gs, uint32 value) {
  // The flag is only ever set here. If a signal goes from 5 to 7 and back to 5 before the group is
  // sent, the group still counts as changed.
  if (COM_TXGS_TRIGONCHANGE(gs.txGrpSigFields) && (Com_OldValTrigOnChng[gs.OldValue_Index] != value)) {
    Com_OldValTrigOnChng[gs.OldValue_Index] = value;
    Com_TxSignalGrpFlag[gs.SigGrpRef] |= 0x01u;
  }
}

void InternalInvalidateShadowSignal(Com_SignalIdType SignalId) {
  const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[SignalId];
  // Without a configured invalid value the shadow buffer keeps what it holds.
  if (!COM_TXGS_INVALID(gs.txGrpSigFields)) {
    return;
  }
  SchM_Enter_Com_TxGrpSigBuffer();
  if (COM_GEN_TYPE(gs.txGrpSigFields) == COM_UINT8_N) {
    Com_ByteCopyInit(&Com_TxGrpSigType_u8[gs.TxGrpSigBuff_Index], gs.DataInvalid_Val, gs.BitSize);
  } else {
    StoreShadow(gs, gs.DataInvalid_Val);
  }
  SchM_Exit_Com_TxGrpSigBuffer();
}

}  // namespace

extern "C" {

// Covers the signals and the signal groups of the I-PDU, each from its first index over its count;
// a count of 0 skips the loop. It takes no lock itself, and both calls below are made inside an
// exclusive area.
void Com_ClearUpdateBits(const Com_Prv_xTxIpduInfoCfg_tst* TxIPduConstPtr) {
  uint8* buf = TxIPduConstPtr->BuffPtr;
  for (uint32 s = TxIPduConstPtr->TxSigId_Index;
       s < static_cast<uint32>(TxIPduConstPtr->TxSigId_Index) + TxIPduConstPtr->No_Of_Sig_Ref; ++s) {
    if (COM_GEN_UPDATEBIT(Com_Prv_xTxSigCfg_acst[s].General)) {
      ClearUpdateBit(buf, Com_Prv_xTxSigCfg_acst[s].Update_Bit_Pos);
    }
  }
  for (uint32 g = TxIPduConstPtr->FirstTxSigGrp_Index;
       g < static_cast<uint32>(TxIPduConstPtr->FirstTxSigGrp_Index) + TxIPduConstPtr->No_Of_SigGrp_Ref; ++g) {
    if (COM_TXSG_UPDATEBIT(Com_Prv_xTxSigGrpCfg_acst[g].txSignalGrpFields)) {
      ClearUpdateBit(buf, Com_Prv_xTxSigGrpCfg_acst[g].Update_Bit_Pos);
    }
  }
}

// Handles a transmission request of an I-PDU.
// An event request (COM_SEND_EVENT: a send service, a trigger, the gateway, a
// mode change) first sets up what follows and often sends nothing itself:
// - A mode change to periodic, or to mixed without a triggering send, sends
//   nothing: the new cycle starts in the next main function. A change to
//   direct, or to mixed by a triggering send (its cycle restarting), goes on
//   as every event with the new mode's repetitions.
// - An event arms the mode's repetitions (none for a trigger-I-PDU request)
//   and, when asked, starts the transmission deadline.
// - While the minimum delay runs (or a send is already deferred) the send is
//   deferred to the main function call that ends the delay.
// - With repetitions armed the send waits for the main function: its next call
//   sends the I-PDU and then repeats it every repetition period until the
//   confirmations have counted the repetitions down.
// - Only an event without repetitions is sent at once.
// A request of the main function itself (no event bit) is sent at once and
// starts the deadline when asked and not running. A send lets the callout veto
// it and hands the I-PDU to the router; once the router takes it, the minimum
// delay starts and update bits that clear on transmit are cleared.
void Com_SendIpdu(PduIdType ComTxPduId, Com_SendIpduInfo sendIpduFlag_u16) {
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[ComTxPduId];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[ComTxPduId];
  // Taken once at entry, so a mode change must have switched this pointer before the call; the
  // repetitions and the period used below come from it.
  const Com_TransModeInfo* mode = ram.CurrentTxModePtr;
  const boolean phaseShift = ((ram.Com_TransMode & COM_TRANSMODE_PHASESHIFT) != 0u) ? TRUE : FALSE;
  SchM_Enter_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
  if ((sendIpduFlag_u16 & COM_SEND_EVENT) != 0u) {
    // Cancels the pending repetition tick of an earlier event. It is set again below if this event
    // ends up with repetitions and is not deferred.
    ram.Com_n_Tick_Tx = 0u;
    if ((sendIpduFlag_u16 & COM_SEND_MODECHANGED) != 0u) {
      // Repetitions left over from the old mode must not continue in the new one, also on the path
      // that returns without sending.
      ram.Com_n = 0u;
      const uint8 newMode = Com_TxMode(ComTxPduId);
      if (newMode == COM_TXMODE_DIRECT) {
        ram.Com_n = mode->NumOfRepetitions;
      } else if ((newMode == COM_TXMODE_MIXED) && ((sendIpduFlag_u16 & COM_SEND_TRANSPROP) != 0u)) {
        ram.Com_n = mode->NumOfRepetitions;
        // A tick of 1 stands for the next main function call, which makes the triggered send. With
        // a period of 10 the 11 loaded here puts the next cyclic send 10 calls after it.
        ram.Com_Tick_Tx = static_cast<uint16>(mode->TimePeriodFact + 1u);
      } else {
        if ((newMode == COM_TXMODE_MIXED) || (newMode == COM_TXMODE_PERIODIC)) {
          // The new cycle's first transmission comes from the next main function.
          ram.Com_Tick_Tx = 1u;
        }
        SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
        return;
      }
    } else {
      // The count starts afresh with each such event: with 3 repetitions configured and 1 still
      // open, it goes back to 3.
      ram.Com_n = mode->NumOfRepetitions;
    }
    if ((sendIpduFlag_u16 & (COM_SEND_TRIGGERIPDU | COM_SEND_TRIGGERIPDU_METADATA)) != 0u) {
      // This has to follow the arming above, which would otherwise load the mode's repetitions for
      // the trigger as well.
      ram.Com_n = 0u;
    }
    if ((sendIpduFlag_u16 & COM_SEND_TIMEOUT) != 0u) {
      ram.Com_TxFlags |= COM_TX_DM_RUNNING;
      // An event restarts a deadline that is already running. It can fall anywhere between two
      // main function calls, and the added tick keeps that partial interval from shortening the
      // deadline: a factor of 5 loads 6.
      ram.Com_TickTxTimeout = static_cast<uint16>(ipdu.Timeout_Fact + 1u);
    }
    if ((ram.Com_MinDelayTick != 0u) || ((ram.Com_TxFlags & COM_TX_DEFERRED) != 0u)) {
      // Further events during the delay set the same flag again, so they merge into one deferred
      // send. The repetitions armed above stay in Com_n for it.
      ram.Com_TxFlags |= COM_TX_DEFERRED;
      if (phaseShift != FALSE) {
        // The cycle is counted from the deferred send: with a period of 10 and 3 delay ticks left,
        // 13 is loaded.
        ram.Com_Tick_Tx = static_cast<uint16>(mode->TimePeriodFact + ram.Com_MinDelayTick);
      }
      SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
      return;
    }
    if (ram.Com_n != 0u) {
      ram.Com_n_Tick_Tx = 1u;
      SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
      return;
    }
    if (phaseShift != FALSE) {
      ram.Com_Tick_Tx = static_cast<uint16>(mode->TimePeriodFact + 1u);
    }
    if ((sendIpduFlag_u16 & COM_SEND_GW) != 0u) {
      // Reached just by a gateway event that goes out at once; a deferred or repeated one has
      // returned above without this flag.
      ram.Com_TxFlags |= COM_TX_GW_SENT;
    }
  } else if (((sendIpduFlag_u16 & COM_SEND_TIMEOUT) != 0u) && ((ram.Com_TxFlags & COM_TX_DM_RUNNING) == 0u)) {
    ram.Com_TxFlags |= COM_TX_DM_RUNNING;
    // No extra tick is needed for a request of the main function, as it is made on the tick
    // itself. A running deadline is left alone, so cyclic sends do not keep pushing it back.
    ram.Com_TickTxTimeout = ipdu.Timeout_Fact;
  }
  SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();

  // I-PDUs set to run the callout on trigger transmit get it in Com_TriggerTransmit, on the data
  // the lower layer fetches.
  if ((ipdu.CallOut != nullptr) && !COM_TXIPDU_CALLOUT_ON_TRIGGER(ipdu.txIPduFields)) {
    SchM_Enter_Com_TxIpduProtArea_SENDIPDU_DATA();
    const boolean send = ipdu.CallOut(ComTxPduId, ipdu.BuffPtr);
    SchM_Exit_Com_TxIpduProtArea_SENDIPDU_DATA();
    if (send == FALSE) {
      // After a veto the update bits stay set and no minimum delay starts, but a deadline started
      // above keeps running.
      return;
    }
  }
  PduLengthType length = ipdu.Size;
  if (COM_TXIPDU_DYNAMIC(ipdu.txIPduFields)) {
    // A dynamic I-PDU adds the length of the last dynamic signal sent: a Size of 4 with 6 dynamic
    // bytes gives 10.
    length = static_cast<PduLengthType>(length + ram.Com_DynLength);
  } else if (COM_TXIPDU_METADATA(ipdu.txIPduFields) && (ipdu.MetaDataPtr != nullptr)) {
    // The metadata lies directly behind the first Size bytes of the buffer, so lengthening the
    // I-PDU is enough to include it.
    length = static_cast<PduLengthType>(length + ipdu.MetaDataPtr->MetaDataLength);
  }
  Com_PduInfo_s[ComTxPduId].SduDataPtr = ipdu.BuffPtr;
  Com_PduInfo_s[ComTxPduId].SduLength = length;
  // The router is called with none of the exclusive areas entered here still held. If it refuses,
  // the update bits remain set for the next attempt.
  if (PduR_ComTransmit(ipdu.PdurId, &Com_PduInfo_s[ComTxPduId]) != E_OK) {
    return;
  }
  SchM_Enter_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
  // A delay already running is not extended by this send.
  if ((ipdu.Min_Delay_Time_Fact != 0u) && (ram.Com_MinDelayTick == 0u)) {
    ram.Com_MinDelayTick = ipdu.Min_Delay_Time_Fact;
  }
  if (COM_TXIPDU_UBPOLICY(ipdu.txIPduFields) == COM_UBPOLICY_ON_TRANSMIT) {
    Com_ClearUpdateBits(&ipdu);
  }
  SchM_Exit_Com_TxIpduProtArea_SENDIPDU_TXFLAGS();
}

uint8 Com_SendSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  // The id is checked against its limit first, because the configuration tables are indexed with
  // it from here on.
  if (!Com_CheckService(COMServiceId_SendSignal, SignalId, Com_Prv_xCfgSizes.numTxSig, SignalDataPtr != nullptr)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  if (TxBusy(Com_Prv_xTxSigCfg_acst[SignalId].IpduRef) != FALSE) {
    return COM_BUSY;
  }
  return InternalSendSignal(SignalId, SignalDataPtr);
}

uint8 Com_SendDynSignal(Com_SignalIdType SignalId, const void* SignalDataPtr, uint16 Length) {
  if (!Com_CheckService(COMServiceId_SendDynSignal, SignalId, Com_Prv_xCfgSizes.numTxSig, SignalDataPtr != nullptr)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[SignalId];
  const PduIdType tx = sig.IpduRef;
  if (TxBusy(tx) != FALSE) {
    return COM_BUSY;
  }
  // Refused before the buffer is touched. BitSize is the largest length in bytes: with 8
  // configured, 8 bytes pass and 9 give E_NOT_OK.
  if ((COM_GEN_TYPE(sig.General) != COM_UINT8_DYN) || (Length > sig.BitSize)) {
    return E_NOT_OK;
  }
  uint8* buf = TxBuf(tx);
  SchM_Enter_Com_TxIpduProtArea_SENDDYNSIGNAL();
  if (COM_GEN_UPDATEBIT(sig.General)) {
    SetUpdateBit(buf, sig.Update_Bit_Pos);
  }
  // Length 0 is valid and leaves the old bytes in place; the stored length of 0 then cuts the
  // I-PDU down to its static part. The data pointer must still not be null.
  if (Length > 0u) {
    Com_ByteCopy(&buf[sig.Bit_Pos / 8u], static_cast<const uint8*>(SignalDataPtr), Length);
  }
  Com_TxIpduRam_s[tx].Com_DynLength = Length;
  SchM_Exit_Com_TxIpduProtArea_SENDDYNSIGNAL();
  if (Com_TxStarted(tx) == FALSE) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  // No old value is kept for dynamic data, so trigger-on-change counts as no trigger here.
  const boolean transProp = (COM_TXSIG_TRANSPROP(sig.txSignalFields) == COM_TRANSPROP_TRIGGERED) ? TRUE : FALSE;
  const boolean filtered = (COM_TXSIG_FILTER(sig.txSignalFields) != COM_FILTER_NOT_FILTERED) ? TRUE : FALSE;
  const boolean modeChanged = (filtered != FALSE) ? Com_SigTxChangeMode(SignalId, 0u) : FALSE;
  TransmitDecision(tx, transProp, modeChanged, filtered, COM_TXSIG_TIMEOUT(sig.txSignalFields) ? TRUE : FALSE);
  return E_OK;
}

// Changes the shadow buffer alone; the value reaches the I-PDU when Com_SendSignalGroup copies the
// group. Signals updated in between thus go out together.
void Com_UpdateShadowSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  if (!Com_CheckService(COMServiceId_UpdateShadowSignal, SignalId, Com_Prv_xCfgSizes.numTxGrpSig,
                        SignalDataPtr != nullptr)) {
    return;
  }
  const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[SignalId];
  const uint8 type = COM_GEN_TYPE(gs.txGrpSigFields);
  SchM_Enter_Com_TxGrpSigBuffer();
  if (type == COM_UINT8_N) {
    Com_ByteCopy(&Com_TxGrpSigType_u8[gs.TxGrpSigBuff_Index], static_cast<const uint8*>(SignalDataPtr), gs.BitSize);
  } else {
    const uint32 value = (type == COM_FLOAT32) ? 0u : CallerValue(type, SignalDataPtr);
    if (type != COM_FLOAT32) {
      StoreShadow(gs, value);
    }
    NoteGroupSignalChange(gs, value);
  }
  SchM_Exit_Com_TxGrpSigBuffer();
}

uint8 Com_SendSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  if (!Com_CheckService(COMServiceId_SendSignalGroup, SignalGroupId, Com_Prv_xCfgSizes.numTxSigGrp)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  if (TxBusy(Com_Prv_xTxSigGrpCfg_acst[SignalGroupId].IpduRef) != FALSE) {
    return COM_BUSY;
  }
  return InternalSendSignalGroup(SignalGroupId);
}

uint8 Com_SendSignalGroupArray(Com_SignalGroupIdType SignalGroupId, const uint8* SignalGroupArrayPtr) {
  if (!Com_CheckService(COMServiceId_SendSignalGroupArray, SignalGroupId, Com_Prv_xCfgSizes.numTxSigGrp,
                        SignalGroupArrayPtr != nullptr)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[SignalGroupId];
  if (!COM_TXSG_ARRAY(grp.txSignalGrpFields)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const PduIdType tx = grp.IpduRef;
  if (TxBusy(tx) != FALSE) {
    return COM_BUSY;
  }
  const Com_Prv_xTxSigGrpArrayCfg_tst& arr = Com_Prv_xTxSigGrpArrayCfg_acst[grp.SigGrpArray_Index];
  uint8* buf = TxBuf(tx);
  SchM_Enter_Com_TxIpduProtArea_SENDSIGNALGRP();
  // The bytes go past the shadow buffers into the I-PDU, so the group signals' shadow values do
  // not follow them.
  Com_ByteCopy(&buf[arr.FirstByteNo], SignalGroupArrayPtr, arr.Length);
  SchM_Exit_Com_TxIpduProtArea_SENDSIGNALGRP();
  if (COM_TXSIG_TRANSPROP(grp.txSignalGrpFields) == COM_TRANSPROP_TRIGGERED_ON_CHANGE) {
    // Com_InternalSigGrpArrayTrigOnChange
    SchM_Enter_Com_TxGrpSigBuffer();
    // Finds out which group signals changed by unpacking them from the bytes just copied. It must
    // run after the copy and before InternalSendSignalGroup, which consumes the change flag. Byte
    // arrays are skipped, as an old value holds a single number.
    for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
      const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[k];
      if (!COM_TXGS_TRIGONCHANGE(gs.txGrpSigFields) || (COM_GEN_TYPE(gs.txGrpSigFields) == COM_UINT8_N)) {
        continue;
      }
      NoteGroupSignalChange(gs, Com_UnpackSignal(COM_GEN_ENDIAN(gs.txGrpSigFields), gs.Bit_Pos, gs.BitSize, buf));
    }
    SchM_Exit_Com_TxGrpSigBuffer();
  }
  return InternalSendSignalGroup(SignalGroupId);
}

uint8 Com_InvalidateSignal(Com_SignalIdType SignalId) {
  if (!Com_CheckService(COMServiceId_InvalidateSignal, SignalId, Com_Prv_xCfgSizes.numTxSig)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[SignalId];
  if (!COM_TXSIG_INVALID(sig.txSignalFields)) {
    // A signal without an invalid value is not an error: the call succeeds and changes nothing.
    return E_OK;
  }
  if (TxBusy(sig.IpduRef) != FALSE) {
    return COM_BUSY;
  }
  if (COM_GEN_TYPE(sig.General) == COM_UINT8_N) {
    uint8* bytes = &TxBuf(sig.IpduRef)[sig.Bit_Pos / 8u];
    SchM_Enter_Com_TxIpduProtArea_INVALIDATESIGNAL();
    // The invalid value is filled in place, and the same address then serves as the caller's data,
    // so update bit, filter and transmit decision run as for a normal send.
    Com_ByteCopyInit(bytes, sig.DataInvalid_Val, sig.BitSize);
    SchM_Exit_Com_TxIpduProtArea_INVALIDATESIGNAL();
    return InternalSendSignal(SignalId, bytes);
  }
  const uint32 invalid = sig.DataInvalid_Val;
  uint8 raw[4];
  // CallerValue reads back as many bytes as the type has, so raw must hold the value in that
  // width. Passing the address of the uint32 would give the upper half of a uint16 on a big-endian
  // machine.
  switch (Com_SigTypeSize(COM_GEN_TYPE(sig.General))) {
    case 2u: {
      const uint16 v = static_cast<uint16>(invalid);
      std::memcpy(raw, &v, sizeof v);
      break;
    }
    case 4u:
      std::memcpy(raw, &invalid, sizeof invalid);
      break;
    default:
      raw[0] = static_cast<uint8>(invalid);
      break;
  }
  return InternalSendSignal(SignalId, raw);
}

void Com_InvalidateShadowSignal(Com_SignalIdType SignalId) {
  if (!Com_CheckService(COMServiceId_InvalidateShadowSignal, SignalId, Com_Prv_xCfgSizes.numTxGrpSig)) {
    return;
  }
  InternalInvalidateShadowSignal(SignalId);
}

uint8 Com_InvalidateSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  if (!Com_CheckService(COMServiceId_InvalidateSignalGroup, SignalGroupId, Com_Prv_xCfgSizes.numTxSigGrp)) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[SignalGroupId];
  // The shadow values are invalidated before the busy check. After COM_BUSY they stay invalid
  // while the I-PDU is unchanged, and a later Com_SendSignalGroup sends them unless they are
  // updated first.
  for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
    InternalInvalidateShadowSignal(static_cast<Com_SignalIdType>(k));
  }
  if (TxBusy(grp.IpduRef) != FALSE) {
    return COM_BUSY;
  }
  return InternalSendSignalGroup(SignalGroupId);
}

void Com_TriggerIPDUSend(PduIdType PduId) {
  if (!Com_CheckService(COMServiceId_TriggerIPDUSend, PduId, Com_NumTxIpdu())) {
    return;
  }
  if ((Com_TxStarted(PduId) == FALSE) || (TxBusy(PduId) != FALSE)) {
    return;
  }
  uint16 flags = COM_SEND_EVENT | COM_SEND_TRIGGERIPDU;
  // Factor 0 means no deadline. Asking for one anyway would load 0 + 1 and start a deadline of one
  // tick.
  if (Com_Prv_xTxIpduCfg_acst[PduId].Timeout_Fact != 0u) flags |= COM_SEND_TIMEOUT;
  Com_SendIpdu(PduId, flags);
}

Std_ReturnType Com_TriggerIPDUSendWithMetaData(PduIdType PduId, uint8* MetaData) {
  if (!Com_CheckService(COMServiceId_TriggerIPDUSendWithMetaData, PduId, Com_NumTxIpdu())) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[PduId];
  if ((Com_TxStarted(PduId) == FALSE) || !COM_TXIPDU_METADATA(ipdu.txIPduFields) || (ipdu.MetaDataPtr == nullptr) ||
      (TxBusy(PduId) != FALSE)) {
    return E_NOT_OK;
  }
  // A null pointer is allowed and selects the configured default metadata.
  const uint8* src = (MetaData != nullptr) ? MetaData : ipdu.MetaDataPtr->MetaDataDefaultValue;
  SchM_Enter_Com_TxIpduProtArea_TRIGGERIPDUSENDWITHMETADATA();
  // The I-PDU buffer needs room for Size plus MetaDataLength bytes.
  Com_ByteCopy(&ipdu.BuffPtr[ipdu.Size], src, ipdu.MetaDataPtr->MetaDataLength);
  SchM_Exit_Com_TxIpduProtArea_TRIGGERIPDUSENDWITHMETADATA();
  uint16 flags = COM_SEND_EVENT | COM_SEND_TRIGGERIPDU_METADATA;
  if (ipdu.Timeout_Fact != 0u) flags |= COM_SEND_TIMEOUT;
  Com_SendIpdu(PduId, flags);
  return E_OK;
}

// Copies the I-PDU for a lower layer that fetches it. The whole I-PDU length
// is copied whatever SduLength the caller offers: callers hand in buffers
// large enough for their I-PDU (some with SduLength 0) and read the length
// back from SduLength.
Std_ReturnType Com_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  if (!Com_CheckService(COMServiceId_TriggerTransmit, TxPduId, Com_NumTxIpdu(),
                        (PduInfoPtr != nullptr) && (PduInfoPtr->SduDataPtr != nullptr))) {
    return COM_SERVICE_NOT_AVAILABLE;
  }
  const Com_Prv_xTxIpduInfoCfg_tst& ipdu = Com_Prv_xTxIpduCfg_acst[TxPduId];
  const Com_TxIpduRamData& ram = Com_TxIpduRam_s[TxPduId];
  SchM_Enter_Com_TxIpduProtArea_TRIGGERTRANSMIT();
  PduLengthType length = ipdu.Size;
  if (COM_TXIPDU_DYNAMIC(ipdu.txIPduFields)) {
    length = static_cast<PduLengthType>(length + ram.Com_DynLength);
  }
  // Copied before the update bits are cleared, so the lower layer still receives them. This
  // happens for a stopped I-PDU too, which then returns E_NOT_OK with buffer and length filled.
  Com_ByteCopy(PduInfoPtr->SduDataPtr, ipdu.BuffPtr, length);
  PduInfoPtr->SduLength = length;
  if (COM_TXIPDU_UBPOLICY(ipdu.txIPduFields) == COM_UBPOLICY_ON_TRIGGERTRANSMIT) {
    Com_ClearUpdateBits(&ipdu);
  }
  SchM_Exit_Com_TxIpduProtArea_TRIGGERTRANSMIT();
  const boolean started = Com_TxStarted(TxPduId);
  // The callout gets the fetched copy, not the I-PDU's own buffer. Its result is ignored, so it
  // can alter the data here but not veto the transmission.
  if ((started != FALSE) && (ipdu.CallOut != nullptr) && COM_TXIPDU_CALLOUT_ON_TRIGGER(ipdu.txIPduFields)) {
    (void)ipdu.CallOut(TxPduId, PduInfoPtr->SduDataPtr);
  }
  return (started != FALSE) ? E_OK : E_NOT_OK;
}

}  // extern "C"
