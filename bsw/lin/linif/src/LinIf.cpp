// The LIN interface's schedule engine: one schedule table per channel runs in
// the main function; every entry opens a slot of a configured number of
// calls, sends its frame's header through the driver, checks the frame's
// status inside the slot and hands data to and from the PDU router.
// Diagnostic slots are served by the transport protocol (LinTp.cpp); sleep,
// wake-up and the transceiver services are in LinIf_Sleep.cpp.
#include "Det.h"
#include "LinIf_Prv.h"

extern "C" {
// Set to 1 as the last step of LinIf_Init and back to 0 in LinIf_DeInit; LinIf_Config_ps may only
// be followed while it is 1.
uint8 LinIf_Status_u8 = 0u;
const LinIf_InternalConfigType* LinIf_Config_ps = nullptr;
uint8 LinIf_EnabledCfgSet_u8 = 0u;
LinIf_ChnlVar_t LinIf_ChnlVar_as[LINIF_MAX_CHANNELS] = {};
}

namespace {
// Held for the length of one LinIf_Transmit call; a nested or concurrent call finds it set and
// gets E_NOT_OK.
uint8 LinIf_TransmitGuard_u8 = 0u;
}

namespace linif {

void ReportError(uint8 apiId, uint8 errorId) { (void)Det_ReportError(LINIF_MODULE_ID, 0u, apiId, errorId); }

uint8 Channel(NetworkHandleType handle) {
  const uint8 ch = LinIf_NetworkHandleToLocalIndex(handle);
  // 0xFF covers three cases at once: module not initialised, handle not mapped, and a mapped index
  // beyond the configured channels or the array. Callers therefore need only this one test before
  // indexing LinIf_ChnlVar_as.
  return ch < LinIf_NoOfChannels_u8 && ch < LINIF_MAX_CHANNELS ? ch : 0xFFu;
}

// Dereferences LinIf_Config_ps without a check, so it is usable only after LinIf_Init has set it.
// Drv and DrvChannel read the common tables instead and do not depend on it.
const LinIf_ChnlCfg_Pb_t& Pb(uint8 ch) { return LinIf_Config_ps->LinIfChannel_ps[ch]; }
const LinIf_LinDrvFuns_t& Drv(uint8 ch) { return LinIf_LinDrvFunc_acs[LinIf_ChnlCfg_Common_acs[ch].DriverIndex_u8]; }
uint8 DrvChannel(uint8 ch) { return LinIf_ChnlCfg_Common_acs[ch].ChannelIndex_u8; }

const LinIf_SchEntry_t* RunningEntry(uint8 ch) {
  const LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  const LinIf_SchTab_t& tab = Pb(ch).ScheduleTable_ps[v.CurrentScheduleTable_u8];
  // Null when the index stands past the last entry, as it does between the end of the last slot
  // and the wrap in EndOfTable, so callers have to test the result.
  return v.CurrentIndex_u8 < tab.NoOfScheduleEntries_u8 ? &tab.LinIfEntry_ps[v.CurrentIndex_u8] : nullptr;
}

}  // namespace linif

namespace {

using namespace linif;

bool IsDiagSlot(const LinIf_SchEntry_t& e) {
  return e.FrameIndex_u8 == LINIF_MRF_SLOT || e.FrameIndex_u8 == LINIF_SRF_SLOT;
}

bool HasTp(uint8 ch) { return Pb(ch).LinTpChannelId != 0xFFu && lintp::Of(ch) != nullptr; }

// The flag byte holds bits of the main function and of LinIf_ScheduleRequest together, so the
// read-modify-write runs with interrupts suspended; otherwise a request arriving in between could
// be lost.
void SetFlags(uint8 ch, uint8 bits) {
  Lock();
  LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 |= bits;
  Unlock();
}

void ClearFlags(uint8 ch, uint8 bits) {
  Lock();
  LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 &= static_cast<uint8>(~bits);
  Unlock();
}

void LoadDelay(uint8 ch, uint8 d) {
  Lock();
  LinIf_ChnlVar_as[ch].DelayCount_u8 = d;
  Unlock();
}

// The frame-table row of a schedule frame index, or null when the index is
// not one of the channel's rows.
const LinIf_FrameCfg_t* Row(uint8 ch, uint8 frameIndex) {
  const uint8 first = LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch];
  // The start index table has one element more than there are channels, and the next channel's
  // start is this one's end. With starts {0, 12}, channel 0 owns indices 0 to 11, and index 12
  // gives null.
  const uint8 end = LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch + 1u];
  if (frameIndex < first || frameIndex >= end) return nullptr;
  return &Pb(ch).FrameGenContainer_ps[frameIndex - first];
}

// One bit per frame row, counted from the channel's first row: row 10 is bit 2 of byte 1, mask
// 0x04. LinIf_Transmit sets it, SporadicStatus clears it and LinIf_Wakeup wipes the whole field.
bool SporadicBit(uint8 row) { return (LinIf_Config_ps->SporadicFlag[row / 8u] & (1u << (row % 8u))) != 0u; }

void ClearSporadicBit(uint8 row) {
  LinIf_Config_ps->SporadicFlag[row / 8u] &= static_cast<uint8>(~(1u << (row % 8u)));
}

// Fills pdu from a row; a master response takes its data by trigger transmit
// into buf (8 bytes).
void BuildPdu(const LinIf_FrameCfg_t& r, Lin_PduType& pdu, uint8* buf, bool master) {
  pdu.Pid = r.Pid_u8;
  pdu.Cs = r.LinIfChecksumType_u8;
  pdu.Dl = r.LengthOrNoSpoET_u8;
  pdu.SduPtr = nullptr;
  if (master) {
    pdu.Drc = LIN_MASTER_RESPONSE;
    PduInfoType info = {buf, 0u};
    const uint8 idx = r.LinIfTrigTxCbkIdx_u8;
    // With no callback configured for the row, the buffer goes out as the caller filled it, which
    // is all zeros for both callers here.
    if (idx < LinIf_Config_ps->NoOfCallbacks_u8 && LinIf_Config_ps->LinIf_TxTriggCallbacks_ps[idx] != nullptr) {
      (void)LinIf_Config_ps->LinIf_TxTriggCallbacks_ps[idx](r.PduDestId_u16, &info);
    }
    // Read back from info and not from buf, so a callback that changes the pointer decides which
    // data the driver gets.
    pdu.SduPtr = info.SduDataPtr;
  } else {
    pdu.Drc = LIN_SLAVE_RESPONSE;
  }
}

void TxConfirm(const LinIf_FrameCfg_t& r) {
  const uint8 idx = r.LinIfTxConfCbkIdx_u8;
  if (idx < LinIf_Config_ps->NoOfCallbacks_u8 && LinIf_Config_ps->LinIf_TxCallbacks_ps[idx] != nullptr) {
    LinIf_Config_ps->LinIf_TxCallbacks_ps[idx](r.PduDestId_u16);
  }
}

void UnconditionalHeader(uint8 ch, const LinIf_FrameCfg_t& r, uint8 d) {
  Lin_PduType pdu;
  uint8 buf[8] = {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u};
  BuildPdu(r, pdu, buf, r.LinIfPduDirection_u8 == 0u);
  // Direction 0 means the master supplies the response. The frame counts as pending only if the
  // driver took it; otherwise the slot runs out its delay without a status check. The PDU and its
  // buffer are on the stack, so the driver must not use them after SendFrame_pf returns.
  if (Drv(ch).SendFrame_pf(DrvChannel(ch), &pdu) == E_OK) SetFlags(ch, LINIF_FRAME_PENDING);
  LoadDelay(ch, d);
}

// Clearing LINIF_FRAME_PENDING is what ends the checks for this slot. While the driver is still
// busy the flag stays and StatusCheckStep calls again in the next main function call, so
// confirmation or indication happens at most once per header.
void UnconditionalStatus(uint8 ch, const LinIf_FrameCfg_t& r) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  uint8* sdu = nullptr;
  const Lin_StatusType st = Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
  if (r.LinIfPduDirection_u8 == 0u) {
    if (st == LIN_TX_OK) {
      v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
      TxConfirm(r);
    } else if (st == LIN_TX_BUSY) {
      // In the slot's last call the frame is given up even if still busy. A flag left over would
      // reach the next slot, and a diagnostic slot sends no header while it is set.
      if (v.DelayCount_u8 == 1u) v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    } else {
      v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    }
    return;
  }
  if (st == LIN_RX_OK) {
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    const uint8 idx = r.LinIfRxIndCbkIdx_u8;
    // A driver that reports a reception without data has nothing to hand up.
    if (sdu != nullptr && idx < LinIf_Config_ps->NoOfCallbacks_u8 &&
        LinIf_Config_ps->LinIf_RxCallbacks_ps[idx] != nullptr) {
      // The length comes from the configuration, since the driver's status call delivers only a
      // data pointer.
      const PduInfoType info = {sdu, r.LengthOrNoSpoET_u8};
      LinIf_Config_ps->LinIf_RxCallbacks_ps[idx](r.PduId_u8, &info);
    }
  } else if (st == LIN_RX_BUSY || st == LIN_RX_NO_RESPONSE) {
    // No response is treated like busy, because the slave may still answer until the slot ends.
    if (v.DelayCount_u8 == 1u) v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
  } else {
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
  }
}

void SporadicHeader(uint8 ch, const LinIf_FrameCfg_t& slot, uint8 d) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  bool sent = false;
  const uint8 first = LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch];
  // The order of the frame list is the priority: the first requested frame that the driver accepts
  // takes the slot, and the others keep their bits for a later one. If the driver refuses a frame,
  // the next requested one is tried.
  for (uint8 i = 0u; i < slot.LengthOrNoSpoET_u8 && !sent; ++i) {
    const LinIf_FrameCfg_t* r = Row(ch, slot.FrameList_pu8[i]);
    if (r == nullptr || !SporadicBit(static_cast<uint8>(slot.FrameList_pu8[i] - first))) continue;
    Lin_PduType pdu;
    uint8 buf[8] = {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u};
    BuildPdu(*r, pdu, buf, true);
    if (Drv(ch).SendFrame_pf(DrvChannel(ch), &pdu) == E_OK) {
      Lock();
      v.ChannelStatusFlags_u8 |= LINIF_FRAME_PENDING;
      // Remembers the position in the list, not the frame index; SporadicStatus uses it to find
      // the frame that was sent. The request bit stays set until then.
      v.Temp_SpoFrmCount_u8 = i;
      Unlock();
      sent = true;
    }
  }
  if (!sent) v.Temp_SpoFrmCount_u8 = 0u;
  LoadDelay(ch, d);
}

void SporadicStatus(uint8 ch, const LinIf_FrameCfg_t& slot) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  if (v.Temp_SpoFrmCount_u8 >= slot.LengthOrNoSpoET_u8) return;
  const uint8 index = slot.FrameList_pu8[v.Temp_SpoFrmCount_u8];
  const LinIf_FrameCfg_t* r = Row(ch, index);
  if (r == nullptr) return;
  const uint8 row = static_cast<uint8>(index - LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch]);
  uint8* sdu = nullptr;
  const Lin_StatusType st = Drv(ch).GetStatus_pf(DrvChannel(ch), &sdu);
  if (st == LIN_TX_OK) TxConfirm(*r);
  // Any result other than busy ends the request, errors included, and so does the slot's last
  // call. Bit and pending flag go together under one lock, because LinIf_Transmit sets bits in the
  // same bytes.
  if (st != LIN_TX_BUSY || v.DelayCount_u8 == 1u) {
    Lock();
    ClearSporadicBit(row);
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_FRAME_PENDING);
    Unlock();
  }
}

// Sends the header of the slot that begins now and loads DelayCount_u8 with the slot's length.
// StatusCheck later makes the same distinction by frame index and type, so a new slot kind has to
// be added in both.
void SlotStart(uint8 ch, const LinIf_SchEntry_t& e) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  const uint8 d = e.Delay_u8;
  if (e.FrameIndex_u8 == LINIF_MRF_SLOT) {
    const LinTp_ChnlVar_t* tp = HasTp(ch) ? lintp::Of(ch) : nullptr;
    // Only a transfer being sent has a frame for the slot; after a reception
    // the frame buffer holds the slave's last answer, which is never sent.
    const bool txRunning = tp != nullptr && tp->MsgState_u8 != LINTP_TX_IDLE_U8 && tp->MsgState_u8 >= 128u;
    if (txRunning && (v.ChannelStatusFlags_u8 & LINIF_FRAME_PENDING) == 0u) {
      // While the transport protocol waits for transmit data no header goes out. The slot is cut
      // to one call with the pending flag set, so that the next call reaches
      // lintp::MrfMainFunction through StatusCheckStep instead of idling for the full delay.
      if ((v.ChannelStatusFlags_u8 & LINIF_TP_TXDATA_WAIT) == 0u) {
        lintp::MrfFrameTransfer(ch, d);
      } else {
        Lock();
        v.DelayCount_u8 = 1u;
        v.ChannelStatusFlags_u8 |= LINIF_FRAME_PENDING;
        Unlock();
      }
    } else {
      LoadDelay(ch, d);
    }
    return;
  }
  if (e.FrameIndex_u8 == LINIF_SRF_SLOT) {
    if (v.TransmitSRF_u8 == 1u && (v.ChannelStatusFlags_u8 & LINIF_FRAME_PENDING) == 0u && HasTp(ch)) {
      lintp::SrfHeaderTransfer(ch, d);
    } else {
      LoadDelay(ch, d);
    }
    // Has to follow the delay loading above, since it overrides it: while the transport protocol
    // waits for a receive buffer, the slot shrinks to one call and the pending flag brings the
    // next call to StatusCheck.
    if ((v.ChannelStatusFlags_u8 & LINIF_TP_RXBUF_WAIT) != 0u) {
      Lock();
      v.DelayCount_u8 = 1u;
      v.ChannelStatusFlags_u8 |= LINIF_FRAME_PENDING;
      Unlock();
    }
    return;
  }
  const LinIf_FrameCfg_t* r = Row(ch, e.FrameIndex_u8);
  if (r == nullptr) {
    // An index outside the channel's rows sends nothing, but the slot keeps its time, so the
    // entries after it stay on schedule.
    ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
    LoadDelay(ch, d);
    return;
  }
  switch (r->FrameType_u8) {
    case LINIF_FRAME_UNCONDITIONAL:
      UnconditionalHeader(ch, *r, d);
      break;
    case LINIF_FRAME_SPORADIC:
      SporadicHeader(ch, *r, d);
      break;
    case LINIF_FRAME_TYPE3:
      // Nothing is sent; the slot still lasts its delay.
      LoadDelay(ch, d);
      break;
    default:
      ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
      break;
  }
}

// Runs in the last call of a slot, before the counter reaches zero, so that the slot boundary
// already sees the next entry. It may leave the index one past the end; EndOfTable or
// ScheduleTableStep puts that right.
void IndexHandling(uint8 ch, const LinIf_SchEntry_t& e) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  if (IsDiagSlot(e)) {
    LinTp_ChnlVar_t* tp = HasTp(ch) ? lintp::Of(ch) : nullptr;
    // For a diagnostic slot the transport protocol decides whether the schedule moves on.
    // TpIndexIncrement is used up here; without it the index stays and the same entry runs again.
    if (tp != nullptr && tp->TpIndexIncrement == 1u) {
      Lock();
      ++v.CurrentIndex_u8;
      tp->TpIndexIncrement = 0u;
      Unlock();
    } else {
      ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_PARAM_POINTER);
    }
    return;
  }
  Lock();
  ++v.CurrentIndex_u8;
  Unlock();
}

// End of a table: a run-once table returns to the table it interrupted, a
// continuous one wraps. True when the return is to be confirmed.
bool EndOfTable(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  const LinIf_SchTab_t* tabs = Pb(ch).ScheduleTable_ps;
  const LinIf_SchTab_t& tab = tabs[v.CurrentScheduleTable_u8];
  if (v.CurrentIndex_u8 < tab.NoOfScheduleEntries_u8) return false;
  Lock();
  if (tab.RunMode_u8 == 1u) {
    const uint8 saved = v.SavedScheduleTable_u8;
    if (tabs[saved].LinIfResumePosition == 0u) {
      // The saved index already names the entry after the last one run. A five-entry table
      // interrupted after entry 2 resumes at 3; interrupted after entry 4 it has saved 5, which is
      // out of range and becomes 0.
      v.CurrentIndex_u8 = v.SavedIndex_u8 < tabs[saved].NoOfScheduleEntries_u8 ? v.SavedIndex_u8 : 0u;
      v.SavedIndex_u8 = 0u;
    } else {
      v.CurrentIndex_u8 = 0u;
    }
    v.CurrentScheduleTable_u8 = saved;
    v.SavedScheduleTable_u8 = 0u;
    Unlock();
    return true;
  }
  v.CurrentIndex_u8 = 0u;
  Unlock();
  return false;
}

// Applies a pending schedule-table request at a slot boundary. From a
// continuous table the switch is immediate (going to a run-once table saves
// where to resume); a run-once table gives way at once to the NULL schedule,
// to anything else only after its last entry. The user hears of each switch.
void ScheduleTableStep(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  const LinIf_SchTab_t* tabs = Pb(ch).ScheduleTable_ps;
  const uint8 cur = v.CurrentScheduleTable_u8;
  // Kept in a local because the branches below clear NewScheduleTable_u8 before the callback at
  // the end needs the number.
  const uint8 nw = v.NewScheduleTable_u8;
  bool confirm = false;
  if ((v.ChannelStatusFlags_u8 & LINIF_SCHREQ_PENDING) == 0u) {
    confirm = EndOfTable(ch);
  } else if (nw == cur) {
    // Asking for the table that already runs does not restart it. The request is dropped, the
    // position is kept apart from normal end-of-table handling, and the user still gets the
    // confirmation.
    Lock();
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_SCHREQ_PENDING);
    v.NewScheduleTable_u8 = 0u;
    Unlock();
    (void)EndOfTable(ch);
    confirm = true;
  } else if (cur == 0u) {
    Lock();
    v.CurrentScheduleTable_u8 = nw;
    v.NewScheduleTable_u8 = 0u;
    v.CurrentIndex_u8 = 0u;
    v.DelayCount_u8 = 0u;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_SCHREQ_PENDING);
    Unlock();
    confirm = true;
  } else if (tabs[cur].RunMode_u8 == 0u) {
    if (tabs[nw].RunMode_u8 > 1u) {
      ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
      return;
    }
    Lock();
    if (tabs[nw].RunMode_u8 == 0u) {
      if (nw == 0u) v.SavedScheduleTable_u8 = 0u;
    } else {
      // Must come before CurrentScheduleTable_u8 is overwritten. The index is saved only when the
      // interrupted table has resume position 0, the same condition under which EndOfTable reads
      // it; otherwise that table starts again at entry 0.
      v.SavedScheduleTable_u8 = cur;
      if (tabs[cur].LinIfResumePosition == 0u) v.SavedIndex_u8 = v.CurrentIndex_u8;
    }
    v.CurrentIndex_u8 = 0u;
    v.CurrentScheduleTable_u8 = nw;
    v.NewScheduleTable_u8 = 0u;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_SCHREQ_PENDING);
    Unlock();
    confirm = true;
  } else if (nw == 0u) {
    // A run-once table stops at once for the NULL schedule ...
    Lock();
    // NewScheduleTable_u8 needs no reset in this branch, as the request was for table 0 and it
    // already holds 0.
    v.CurrentIndex_u8 = 0u;
    v.CurrentScheduleTable_u8 = 0u;
    v.SavedScheduleTable_u8 = 0u;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_SCHREQ_PENDING);
    Unlock();
    confirm = true;
  } else if (v.CurrentIndex_u8 >= tabs[cur].NoOfScheduleEntries_u8) {
    // ... and for any other table only once it has run to its end.
    Lock();
    // SavedScheduleTable_u8 is left alone: if the new table is run-once too, it later returns to
    // the table first interrupted, from entry 0 because the saved index is cleared. Before the
    // last entry is done no branch applies, and the request stays pending.
    v.CurrentIndex_u8 = 0u;
    v.SavedIndex_u8 = 0u;
    v.CurrentScheduleTable_u8 = nw;
    v.NewScheduleTable_u8 = 0u;
    v.ChannelStatusFlags_u8 &= static_cast<uint8>(~LINIF_SCHREQ_PENDING);
    Unlock();
    confirm = true;
  }
  const LinIf_CallBackFuncType_t& cb = LinIf_Config_ps->LinIf_CallBackFuncType_ps[ch];
  // Called after the lock is released, so user code does not run with interrupts suspended by this
  // function.
  if (confirm && cb.User_ScheduleClBk != nullptr) cb.User_ScheduleClBk(Pb(ch).LinIfNetworkChnlId_u8, nw);
}

// One call first closes work on the running slot (status, index, counter) and, when the counter
// reaches zero, starts the next slot in the same call. A slot with delay 10 therefore lasts
// exactly 10 calls from header to header.
void OperationalProcessing(uint8 ch) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  // A sleep request stops new slots from starting; GotoSleepHandover lets the running one finish
  // and then sends the sleep command.
  if (v.sleepRequested_u8 == 1u) {
    GotoSleepHandover(ch);
    return;
  }
  if (v.DelayCount_u8 != 0u && v.CurrentScheduleTable_u8 != 0u) {
    const LinIf_SchEntry_t* e = RunningEntry(ch);
    if (e != nullptr) {
      // A waiting transport request abandons the frame of the running diagnostic slot. Its status
      // is not read and the index does not move, but the remaining delay still elapses before
      // lintp::HandOver is reached.
      if (IsDiagSlot(*e) && HasTp(ch) && lintp::NewRequestWaiting(ch)) {
        ClearFlags(ch, LINIF_MAXFRAME_RUNNING | LINIF_FRAME_PENDING);
      } else {
        StatusCheckStep(ch, *e);
        if (v.DelayCount_u8 == 1u) IndexHandling(ch, *e);
      }
    }
  }
  if (v.DelayCount_u8 != 0u) {
    Lock();
    --v.DelayCount_u8;
    Unlock();
    if (v.DelayCount_u8 != 0u) return;
  }
  // Slot boundary.
  if (HasTp(ch)) lintp::HandOver(ch);
  // The order matters from here: the table step wraps the index or changes the table, and only
  // then may the running entry be looked up. Table 0 is the NULL schedule and starts no slot.
  ScheduleTableStep(ch);
  if (v.CurrentScheduleTable_u8 == 0u) return;
  const LinIf_SchEntry_t* e = RunningEntry(ch);
  if (e == nullptr) return;
  if (HasTp(ch)) lintp::StartStep(ch, *e);
  SlotStart(ch, *e);
  // Restarts the waiting time for the new slot, so that StatusCheckStep does not ask the driver
  // before the frame can be complete.
  SetFlags(ch, LINIF_MAXFRAME_RUNNING);
}

}  // namespace

namespace linif {

void StatusCheck(uint8 ch, const LinIf_SchEntry_t& e) {
  if (e.FrameIndex_u8 == LINIF_MRF_SLOT) {
    lintp::MrfMainFunction(ch);
    return;
  }
  if (e.FrameIndex_u8 == LINIF_SRF_SLOT) {
    const LinTp_ChnlVar_t* tp = HasTp(ch) ? lintp::Of(ch) : nullptr;
    // The driver is asked only when a transfer is active and its header has gone out;
    // TransmitSRF_u8 still set means that the header is yet to be sent.
    if (tp != nullptr && tp->MsgState_u8 != LINTP_TX_IDLE_U8 && tp->MsgState_u8 != LINTP_RX_IDLE_U8 &&
        LinIf_ChnlVar_as[ch].TransmitSRF_u8 == 0u) {
      lintp::SrfMainFunction(ch);
    }
    return;
  }
  const LinIf_FrameCfg_t* r = Row(ch, e.FrameIndex_u8);
  if (r == nullptr) {
    ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
    return;
  }
  switch (r->FrameType_u8) {
    case LINIF_FRAME_UNCONDITIONAL:
      UnconditionalStatus(ch, *r);
      break;
    case LINIF_FRAME_SPORADIC:
      SporadicStatus(ch, *r);
      break;
    case LINIF_FRAME_TYPE3:
      break;
    default:
      ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
      break;
  }
}

// The status part of a running slot's call: the first look waits
// LinIfMaxFrameTime calls after the header, the last call of the slot always
// looks.
void StatusCheckStep(uint8 ch, const LinIf_SchEntry_t& e) {
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  // The expression counts calls since the header. With delay 10 and LinIfMaxFrameTime 5, the first
  // call after the header gives 10 - 10 + 1 = 1 and the fifth 10 - 6 + 1 = 5, so the flag drops
  // then and the status is read in that same call.
  if ((v.ChannelStatusFlags_u8 & LINIF_MAXFRAME_RUNNING) != 0u &&
      e.Delay_u8 - v.DelayCount_u8 + 1 >= Pb(ch).LinIfMaxFrameTime) {
    ClearFlags(ch, LINIF_MAXFRAME_RUNNING);
  }
  if ((v.ChannelStatusFlags_u8 & LINIF_MAXFRAME_RUNNING) == 0u &&
      (v.ChannelStatusFlags_u8 & LINIF_FRAME_PENDING) != 0u) {
    StatusCheck(ch, e);
  } else if (v.DelayCount_u8 == 1u && (v.ChannelStatusFlags_u8 & LINIF_FRAME_PENDING) != 0u) {
    StatusCheck(ch, e);
    ClearFlags(ch, LINIF_MAXFRAME_RUNNING);
  }
}

}  // namespace linif

extern "C" {

void LinIf_Init(const LinIf_ConfigType* ConfigPtr) {
  if (LinIf_Status_u8 == 1u) {
    ReportError(LINIF_SID_INIT, LINIF_E_ALREADY_INITIALIZED);
    return;
  }
  // Without a configuration there is nothing to run: the module stays
  // uninitialised.
  if (ConfigPtr == nullptr || ConfigPtr->linifGlobalConfigData_pcs == nullptr) {
    ReportError(LINIF_SID_INIT, LINIF_E_PARAM_POINTER);
    return;
  }
  LinIf_Config_ps = ConfigPtr->linifGlobalConfigData_pcs;
  LinIf_EnabledCfgSet_u8 = LinIf_Config_ps->CfgSetNo_u8;
  for (uint8 ch = 0u; ch < LinIf_NoOfChannels_u8 && ch < LINIF_MAX_CHANNELS; ++ch) {
    LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
    Lock();
    // A channel configured to start asleep also has its driver channel put to sleep, so that both
    // agree. Either way it begins with table 0, and no header is sent until LinIf_ScheduleRequest
    // names a table.
    if (LinIf_ChnlCfg_Common_acs[ch].LinIfStartUpState != 0u) {
      (void)Drv(ch).DrvGoToSleepInternal_pf(DrvChannel(ch));
      v.ChannelStateFlag_u8 = LINIF_CHANNEL_SLEEP;
    } else {
      v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
    }
    v.ChannelStatusFlags_u8 = 0u;
    v.DelayCount_u8 = 0u;
    v.CurrentScheduleTable_u8 = 0u;
    v.NewScheduleTable_u8 = 0u;
    v.CurrentIndex_u8 = 0u;
    v.SavedScheduleTable_u8 = 0u;
    v.SavedIndex_u8 = 0u;
    v.Temp_SpoFrmCount_u8 = 0u;
    v.SlpGetStatus_u8 = 0u;
    v.Wakeup_u8 = 0u;
    v.sleepRequested_u8 = 0u;
    v.wakeupRequested_u8 = 0u;
    v.TransmitSRF_u8 = 0u;
    Unlock();
  }
  // Set last, so that the main function and the services refuse work until the channels have their
  // start values.
  LinIf_Status_u8 = 1u;
}

// Does nothing unless the module is initialised. LinIf_Config_ps keeps its value, but with the
// status at 0 the services no longer follow it, and LinIf_Init is accepted again.
void LinIf_DeInit(void) {
  if (LinIf_Status_u8 != 1u) return;
  Lock();
  LinIf_Status_u8 = 0u;
  LinIf_EnabledCfgSet_u8 = 0u;
  for (LinIf_ChnlVar_t& v : LinIf_ChnlVar_as) {
    v.ChannelStateFlag_u8 = LINIF_CHANNEL_OPERATIONAL;
    v.ChannelStatusFlags_u8 = 0u;
    v.DelayCount_u8 = 0u;
    v.CurrentIndex_u8 = 0u;
    v.Temp_SpoFrmCount_u8 = 0u;
  }
  Unlock();
}

// The time base of the channel: delays and frame times are counted in calls of this function, so
// changing its period stretches or shortens each slot.
void LinIf_MainFunction(NetworkHandleType Channel) {
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
    return;
  }
  const uint8 ch = linif::Channel(Channel);
  if (ch == 0xFFu) {
    ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_NONEXISTENT_CHANNEL);
    return;
  }
  switch (LinIf_ChnlVar_as[ch].ChannelStateFlag_u8) {
    case LINIF_CHANNEL_OPERATIONAL:
      OperationalProcessing(ch);
      break;
    case LINIF_CHANNEL_SLEEP:
      break;
    case LINIF_CHANNEL_GOTOSLEEP:
      GotoSleepSequence(ch);
      break;
    case LINIF_CHANNEL_WAKEUP:
      WakeupSequence(ch);
      break;
    default:
      ReportError(LINIF_SID_MAINFUNCTION, LINIF_E_UNINIT);
      break;
  }
}

void LinIf_MainFunction_LinIfChannel_0(void) {
  // Checks status and mapping first, so that a task calling this before LinIf_Init, or without
  // handle 9 configured, causes no error report.
  if (LinIf_Status_u8 == 1u && LinIf_NetworkHandleToLocalIndex(9u) != 0xFFu) LinIf_MainFunction(9u);
}

Std_ReturnType LinIf_ScheduleRequest(NetworkHandleType Channel, LinIf_SchHandleType Schedule) {
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_SCHEDULEREQUEST, LINIF_E_UNINIT);
    return E_NOT_OK;
  }
  const uint8 ch = linif::Channel(Channel);
  if (ch == 0xFFu) {
    ReportError(LINIF_SID_SCHEDULEREQUEST, LINIF_E_NONEXISTENT_CHANNEL);
    return E_NOT_OK;
  }
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
  // The sleep, go-to-sleep and wake-up states are 4, 5 and 7, so a request is refused in them.
  if (Schedule >= Pb(ch).NoOfScheduleTables_u8 || v.ChannelStateFlag_u8 > 3u) {
    ReportError(LINIF_SID_SCHEDULEREQUEST, LINIF_E_SCHEDULE_REQUEST_ERROR);
    return E_NOT_OK;
  }
  Lock();
  // E_OK means only that the request is stored. ScheduleTableStep applies it at a slot boundary
  // and then calls the user back; a second request before that replaces the first.
  v.ChannelStatusFlags_u8 |= LINIF_SCHREQ_PENDING;
  v.NewScheduleTable_u8 = Schedule;
  Unlock();
  return E_OK;
}

// Hands no data to the driver: it only notes that a sporadic frame wants a slot, and the data is
// fetched when the header is due. There is a single exit after the guard is taken, and it must
// stay so, or later calls would be refused.
Std_ReturnType LinIf_Transmit(PduIdType LinTxPduId, const PduInfoType* PduInfoPtr) {
  if (LinIf_TransmitGuard_u8 != 0u) return E_NOT_OK;
  LinIf_TransmitGuard_u8 = 1u;
  Std_ReturnType ret = E_NOT_OK;
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_TRANSMIT, LINIF_E_UNINIT);
  } else if (PduInfoPtr == nullptr) {
    ReportError(LINIF_SID_TRANSMIT, LINIF_E_PARAM_POINTER);
  } else if (LinTxPduId >= LinIf_Config_ps->NoOfTxPduIds_u8) {
    ReportError(LINIF_SID_TRANSMIT, LINIF_E_PARAMETER);
  } else if (LinIf_Config_ps->LinIf_SporadicInfo_acs != nullptr && LinTxPduId < LinIf_Config_ps->NoOfSporadicInfo_u8) {
    const uint8 index = LinIf_Config_ps->LinIf_SporadicInfo_acs[LinTxPduId];
    if (index == 0xFFu) {
      ret = E_OK;
    } else {
      for (uint8 ch = 0u; ch < LinIf_NoOfChannels_u8 && ch < LINIF_MAX_CHANNELS; ++ch) {
        // Finds the owner of the frame index: the first channel whose end lies above it. With
        // starts {0, 12}, index 7 belongs to channel 0.
        if (LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch + 1u] <= index) continue;
        const LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[ch];
        const LinIf_FrameCfg_t* r = Row(ch, index);
        // Under the NULL schedule no slot would ever pick the frame up, so the caller gets
        // E_NOT_OK instead of a request that waits.
        if (r != nullptr && v.CurrentScheduleTable_u8 != 0u && v.ChannelStateFlag_u8 <= 3u) {
          const uint8 row = static_cast<uint8>(index - LinIf_Config_ps->ChnlsFrmStartIndex_au8[ch]);
          Lock();
          // Repeated calls before the frame is sent collapse into one request, since there is one
          // bit per row.
          if (r->SporadicType_u8 == 1u && !SporadicBit(row)) {
            LinIf_Config_ps->SporadicFlag[row / 8u] |= static_cast<uint8>(1u << (row % 8u));
          }
          Unlock();
          ret = E_OK;
        }
        break;
      }
    }
  } else {
    // Unconditional frames take their data by trigger transmit when their
    // header is due.
    ret = E_OK;
  }
  LinIf_TransmitGuard_u8 = 0u;
  return ret;
}

// Checks its arguments and reports errors but cancels nothing; the result is E_NOT_OK in every
// case, and a sporadic request already made stays set.
Std_ReturnType LinIf_CancelTransmit(PduIdType LinTxPduId) {
  if (LinIf_Status_u8 != 1u) {
    ReportError(LINIF_SID_CANCELTRANSMIT, LINIF_E_UNINIT);
  } else if (LinIf_Config_ps->LinIf_SporadicInfo_acs == nullptr || LinTxPduId >= LinIf_Config_ps->NoOfSporadicInfo_u8 ||
             LinIf_Config_ps->LinIf_SporadicInfo_acs[LinTxPduId] == 0xFFu) {
    ReportError(LINIF_SID_CANCELTRANSMIT, LINIF_E_PARAMETER);
  }
  return E_NOT_OK;
}

uint8 LinIf_GetQueStatus(NetworkHandleType Channel) {
  const uint8 ch = LinIf_Status_u8 == 1u ? linif::Channel(Channel) : 0xFFu;
  if (ch == 0xFFu) {
    ReportError(LINIF_SID_SCHEDULEREQUEST, LINIF_E_NONEXISTENT_CHANNEL);
    return 1u;
  }
  // 0 means that a schedule request is still waiting, 1 that there is none; the error path above
  // also answers 1.
  return (LinIf_ChnlVar_as[ch].ChannelStatusFlags_u8 & LINIF_SCHREQ_PENDING) != 0u ? 0u : 1u;
}

void LinIf_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(LINIF_SID_VERSION, LINIF_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = LINIF_VENDOR_ID;
  versioninfo->moduleID = LINIF_MODULE_ID;
  versioninfo->sw_major_version = 3u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 0u;
}

uint8 LinIf_NetworkHandleToLocalIndex(NetworkHandleType Channel) {
  if (LinIf_Status_u8 != 1u || Channel >= LinIf_Config_ps->NoOfMappings_u8) return 0xFFu;
  // The table value is passed on unchecked and may be 0xFF; linif::Channel adds the range check
  // needed before it is used as an index.
  return LinIf_Config_ps->channelMappingTable_sc[Channel];
}

NetworkHandleType LinIf_LocalIndexToNetworkHandle(uint8 Index) {
  if (LinIf_Status_u8 != 1u || Index >= LinIf_NoOfChannels_u8 || Index >= LINIF_MAX_CHANNELS) return 0xFFu;
  return LinIf_Config_ps->LinIfChannel_ps[Index].LinIfNetworkChnlId_u8;
}

}  // extern "C"
