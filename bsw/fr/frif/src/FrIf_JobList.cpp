// The FlexRay interface's job list: on each absolute-timer event the
// current job hands the previous window's received frames up I-PDU by
// I-PDU, confirms the previous window's transmitted frames and assembles
// the next window's frames for the driver.
//
// The driver's LPdu table is keyed by each frame's LPdu (lpduId_u16), so
// that is what every driver call names, never the frame's position in
// the frame table. Received I-PDUs are delivered only from the bytes the
// driver reported.
#include <cstring>

#include "FrIf_Prv.h"

namespace {

// Steps through a cyclic table of jobs, driven by the absolute timer of controller 0. FrIf_SyncJob
// picks the entry job from the global time and arms the timer for it; from then on
// FrIf_JobListExec_0 arms the next job before it does its own work. Reception and transmit
// confirmation use the previous job's frame lists, assembly uses the next job's. The steps share
// the frame buffers, each frame's new_u8 mark and the per-I-PDU request and confirmation counters,
// so their order matters.
constexpr uint8 kCtrl = 0u;
constexpr uint8 kTimer = 0u;

// Turns an entry of a job's frame list into its configuration. A position outside the table gives
// nullptr, and the callers skip such a frame.
const FrIf_FrameConfig_t* FrameAt(uint8 position) {
  return (position < FRIF_NUM_FRAMES) ? &FrIf_FrameConfig_a[position] : nullptr;
}

bool Online() { return FrIf_ReadState() == FRIF_STATE_ONLINE; }

// Update bit `bit` of a frame buffer: byte bit / 8, bit bit % 8.
bool ReadBit(const uint8* buffer, sint16 bit) {
  // Bit 13, for example, is byte 1 with mask 0x20. The offset must not be negative; callers test
  // the sign first, as a negative offset stands for "no update bit".
  return (buffer[bit / 8] & (1u << (bit % 8))) != 0u;
}
void WriteBit(uint8* buffer, sint16 bit, bool set) {
  const uint8 mask = static_cast<uint8>(1u << (bit % 8));
  if (set) {
    buffer[bit / 8] |= mask;
  } else {
    buffer[bit / 8] &= static_cast<uint8>(~mask);
  }
}

uint8 ReadTrigger(uint16 id) {
  SchM_Enter_FrIf_IpduCntTrigNoNest();
  // The id must be below FRIF_NUM_IPDU_COUNTERS; it is not checked here.
  const uint8 v = FrIf_ipdu_cnttrigg[id];
  SchM_Exit_FrIf_IpduCntTrigNoNest();
  return v;
}
void WriteTrigger(uint16 id, uint8 v) {
  SchM_Enter_FrIf_IpduCntTrigNoNest();
  FrIf_ipdu_cnttrigg[id] = v;
  SchM_Exit_FrIf_IpduCntTrigNoNest();
}

// An index past the table gives nullptr, so the result has to be tested before it is called. The
// two lookups below work alike.
FrIf_RxCallback_t RxCallback(uint8 idx) { return (idx < FRIF_NUM_RX_CALLBACKS) ? FrIf_RxCallbacks[idx] : nullptr; }
FrIf_TxConfCallback_t TxCallback(uint8 idx) {
  return (idx < FRIF_NUM_TX_CALLBACKS) ? FrIf_TxCallbacks[idx] : nullptr;
}
FrIf_TxTriggCallback_t TriggCallback(uint8 idx) {
  return (idx < FRIF_NUM_TXTRIGG_CALLBACKS) ? FrIf_TxTriggCallbacks[idx] : nullptr;
}

}  // namespace

extern "C" {

uint8 FrIf_JobSearch(uint8 FrIf_Cycle) {
  // Aims two cycles ahead, so that the timer is set for a point still to come, and wraps at 64
  // cycles: cycle 10 gives 12, cycle 62 gives 0.
  const uint8 target = static_cast<uint8>((FrIf_Cycle + 2u) % 64u);
  for (const FrIf_JobList_t& job : FrIf_JobList_as) {
    // The first match is the nearest job only while the table is in ascending cycle order. With
    // jobs in cycles 0, 4 and 8, target 5 picks cycle 8; target 9 matches none and falls through
    // to job 0 of the next round.
    if (job.cycle_job_u8 >= target) {
      return job.indx_job_u8;
    }
  }
  return 0u;
}

void FrIf_SyncJob(void) {
  uint8 cycle = 0u;
  uint16 macrotick = 0u;
  // Without a global time neither the expected job nor the timer is touched.
  if (Fr_GetGlobalTime(kCtrl, &cycle, &macrotick) == E_NOT_OK) {
    return;
  }
  FrIf_cntJob_u8 = FrIf_JobSearch(cycle);
  const FrIf_JobList_t& job = FrIf_JobList_as[FrIf_cntJob_u8];
  (void)Fr_SetAbsoluteTimer(kCtrl, kTimer, job.cycle_job_u8, job.macrotick_job_u16);
  if (FrIf_ReadState() == FRIF_STATE_OFFLINE) {
    (void)FrIf_SetState(FRIF_GOTO_ONLINE, 0u);
  }
  Fr_ClearTXCBReg();
}

void FrIf_JobListExec_0(void) {
  if (FrIf_stInit == FALSE) {
    (void)Det_ReportError(FRIF_MODULE_ID, FRIF_INSTANCE_ID, FRIF_SID_JOBLISTEXEC, FRIF_E_NOT_INITIALIZED);
    return;
  }
  uint8 cycle = 0u;
  uint16 macrotick = 0u;
  if (Fr_GetGlobalTime(kCtrl, &cycle, &macrotick) != E_OK) {
    return;
  }
  // The modulo keeps a counter value beyond the table from indexing past its end.
  const uint8 cur = static_cast<uint8>(FrIf_cntJob_u8 % FRIF_NUM_JOBS);
  const FrIf_JobList_t& job = FrIf_JobList_as[cur];
  // Subtracts the smaller from the larger value, as an unsigned difference would wrap: a job at
  // 1000 is 3 away from both 997 and 1003.
  const uint16 distance = (job.macrotick_job_u16 > macrotick) ? static_cast<uint16>(job.macrotick_job_u16 - macrotick)
                                                               : static_cast<uint16>(macrotick - job.macrotick_job_u16);
  // The event must fall into the job's own cycle and close to its macrotick, or the frame lists
  // would be applied to the wrong window. On a mismatch no frame is handled and FrIf_cntJob_u8
  // stays as it is.
  if (job.cycle_job_u8 != cycle || distance > FRIF_JOB_MAX_DEVIATION) {
    ++FrIf_ReSyncCnt_u32;
    (void)Det_ReportError(FRIF_MODULE_ID, FRIF_INSTANCE_ID, FRIF_SID_JOBLISTEXEC, FRIF_E_JLE_SYNC);
    return;
  }
  const uint8 next = static_cast<uint8>((cur + 1u) % FRIF_NUM_JOBS);
  // Adding FRIF_NUM_JOBS first keeps the value from going below zero: with 4 jobs, job 0 follows
  // job 3.
  const uint8 prev = static_cast<uint8>((cur + FRIF_NUM_JOBS - 1u) % FRIF_NUM_JOBS);
  const FrIf_JobList_t& nextJob = FrIf_JobList_as[next];
  // Armed before the frame work, so that the time spent in the upper layers' callbacks cannot
  // delay it.
  Std_ReturnType armed = Fr_SetAbsoluteTimer(kCtrl, kTimer, nextJob.cycle_job_u8, nextJob.macrotick_job_u16);
  if (armed == E_NOT_OK) {
    armed = Fr_SetAbsoluteTimer(kCtrl, kTimer, nextJob.cycle_job_u8, nextJob.macrotick_job_u16);
  }
  if (armed != E_OK) {
    return;
  }
  FrIf_cntJob_u8 = next;
  const FrIf_JobList_t& prevJob = FrIf_JobList_as[prev];
  FrIf_RxAndIndicate(prevJob.rxfrmindx_job_ps, job.macrotick_job_u16);
  // Confirmation reads the update bits that assembly rewrites, so for a frame in both lists it has
  // to run first.
  FrIf_TxConfirmation(prevJob.txfrmindx_job_ps);
  FrIf_DecoupledTx(nextJob.txfrmindx_job_ps);
}

void FrIf_RxAndIndicate(const uint8* FrIf_RxFrames, uint16 FrIf_MacroTick) {
  (void)FrIf_MacroTick;
  if (FrIf_RxFrames == nullptr || !Online()) {
    return;
  }
  Fr_updateTXCBfromTSMO();
  for (const uint8* p = FrIf_RxFrames; *p != FRIF_JOB_LIST_END; ++p) {
    const FrIf_FrameConfig_t* frame = FrameAt(*p);
    // cfg_b is clear for receive frames and set for transmit frames; the transmit steps test it
    // the other way round.
    if (frame == nullptr || frame->bufferBits.cfg_b != 0u || frame->buffer_pau8 == nullptr) {
      continue;
    }
    Fr_RxLPduStatusType status = FR_NOT_RECEIVED;
    uint8 length = 0u;
    const Std_ReturnType r = Fr_ReceiveRxLPdu(kCtrl, frame->lpduId_u16, frame->buffer_pau8, &status, &length);
    // A successful call is not enough: the status must also say that a frame arrived, otherwise
    // the buffer holds nothing new to deliver.
    if (r != E_NOT_OK && status == FR_RECEIVED) {
      if (frame->FrmBuff_ps != nullptr) {
        frame->FrmBuff_ps->new_u8 = 1u;
      }
      FrIf_IPDURx(frame, length);
      Fr_ClearTXCB(frame->lpduId_u16);
    }
  }
}

void FrIf_IPDURx(const FrIf_FrameConfig_t* FrIf_Frame, uint8 FrIf_Length) {
  // A length the driver reports beyond the frame is cut to the frame.
  const uint8 length = (FrIf_Length < FrIf_Frame->pl_bytes_u8) ? FrIf_Length : FrIf_Frame->pl_bytes_u8;
  uint8* const buffer = FrIf_Frame->buffer_pau8;
  // Both row bounds are inclusive; a frame with one I-PDU has equal indices.
  for (uint16 r = FrIf_Frame->idxstart_pdusperframe; r <= FrIf_Frame->idxend_pdusperframe; ++r) {
    const FrIf_PDUsperFrameConfig_t& row = FrIf_PDUsperFrameConfig_as[r];
    if (row.ipdu_offset >= length || row.indx_pduref_u16 >= FRIF_NUM_RX_IPDUS) {
      continue;
    }
    const FrIf_RxIPDUConfig_t& rx = FrIf_RxIPDUConfig_as[row.indx_pduref_u16];
    // Cannot wrap, as the offset is below the length here. With offset 8, a configured length of 8
    // and 12 received bytes, the upper layer gets 4 bytes.
    const uint8 rest = static_cast<uint8>(length - row.ipdu_offset);
    PduInfoType info{};
    info.SduDataPtr = buffer + row.ipdu_offset;
    info.SduLength = (rx.pl_len_u8 < rest) ? rx.pl_len_u8 : rest;
    const FrIf_RxCallback_t callback = RxCallback(rx.callbackIdx1_u8);
    const sint16 bit = row.ipdu_updatebit_offset_s16;
    // Without an update bit the I-PDU is delivered whenever its frame arrives.
    if (bit < 0) {
      if (callback != nullptr) {
        callback(rx.target_hndle_u16, &info);
      }
      continue;
    }
    // An update bit outside the received bytes was not received: not updated.
    if (bit / 8 >= length || !ReadBit(buffer, bit) || rx.callbackIdx1_u8 == 0u) {
      continue;
    }
    if (callback != nullptr) {
      callback(rx.target_hndle_u16, &info);
    }
    WriteBit(buffer, bit, false);
  }
}

void FrIf_TxConfirmation(const uint8* FrIf_TxFrames) {
  if (FrIf_TxFrames == nullptr || !Online()) {
    return;
  }
  for (const uint8* p = FrIf_TxFrames; *p != FRIF_JOB_LIST_END; ++p) {
    const FrIf_FrameConfig_t* frame = FrameAt(*p);
    // The state is read again for each frame because confirmation callbacks run in between; once
    // offline, the remaining frames are not confirmed.
    if (frame == nullptr || frame->bufferBits.cfg_b == 0u || !Online()) {
      continue;
    }
    Fr_TxLPduStatusType status = FR_NOT_TRANSMITTED;
    const Std_ReturnType r = Fr_CheckTxLPduStatus(kCtrl, frame->lpduId_u16, &status);
    if (r != E_NOT_OK && status == FR_TRANSMITTED) {
      FrIf_IPDUTxCallback(frame);
      Fr_ClearTXCB(frame->lpduId_u16);
    }
  }
}

void FrIf_IPDUTxCallback(const FrIf_FrameConfig_t* FrIf_Frame) {
  for (uint16 r = FrIf_Frame->idxstart_pdusperframe; r <= FrIf_Frame->idxend_pdusperframe; ++r) {
    const FrIf_PDUsperFrameConfig_t& row = FrIf_PDUsperFrameConfig_as[r];
    if (row.indx_pduref_u16 >= FRIF_NUM_TX_IPDUS) {
      continue;
    }
    const FrIf_TxIPDUConfig_t& tx = FrIf_TxIPDUConfig_as[row.indx_pduref_u16];
    const sint16 bit = row.ipdu_updatebit_offset_s16;
    if (bit >= 0 && FrIf_Frame->buffer_pau8 != nullptr) {
      // Reading and clearing the bit together keeps one transmission from being confirmed twice. A
      // clear bit means that the I-PDU went out without fresh data, so its counter is left alone.
      const bool set = ReadBit(FrIf_Frame->buffer_pau8, bit);
      WriteBit(FrIf_Frame->buffer_pau8, bit, false);
      if (!set) {
        continue;
      }
    }
    const FrIf_TxConfCallback_t callback = TxCallback(tx.callbackIdx1_u8);
    uint8& pending = FrIf_ipdu_TxConfCounter[tx.ipduindx_u16];
    // The test for zero also keeps the counter from wrapping to 255.
    if (callback != nullptr && pending != 0u) {
      callback(tx.target_hndle_u16);
      --pending;
    }
  }
}

void FrIf_DecoupledTx(const uint8* FrIf_TxFrames) {
  if (FrIf_TxFrames == nullptr || !Online()) {
    return;
  }
  for (const uint8* p = FrIf_TxFrames; *p != FRIF_JOB_LIST_END; ++p) {
    const FrIf_FrameConfig_t* frame = FrameAt(*p);
    if (frame == nullptr || frame->bufferBits.cfg_b == 0u || frame->FrmBuff_ps == nullptr ||
        frame->buffer_pau8 == nullptr) {
      continue;
    }
    FrIf_IPDUTx(frame);
    Fr_Buffer_t& record = *frame->FrmBuff_ps;
    // The mark is 1 when FrIf_IPDUTx has just filled an I-PDU or when an earlier refusal left it
    // set; otherwise there is nothing to send.
    if (record.new_u8 != 1u) {
      continue;
    }
    if (Fr_TransmitTxLPdu(kCtrl, frame->lpduId_u16, frame->buffer_pau8, record.payloadlen_u8) == E_OK) {
      // Cleared only once the driver has accepted the frame.
      record.new_u8 = 0u;
      continue;
    }
    // Refused: the requests stay pending for a later job.
    uint8 k = 0u;
    for (uint16 r = frame->idxstart_pdusperframe; r <= frame->idxend_pdusperframe && k < FRIF_MAX_PDUS_PER_FRAME;
         ++r, ++k) {
      const uint16 id = FrIf_PDUsperFrameConfig_as[r].indx_pduref_u16;
      if (id < FRIF_NUM_TX_IPDUS) {
        WriteTrigger(id, FrIf_IPdu_TrigCntperFrm[k]);
        FrIf_ipdu_TxConfCounter[id] = FrIf_IPdu_TxConfperFrm[k];
      }
    }
  }
}

// Fills a transmit frame's buffer with its I-PDUs. An I-PDU without a pending
// request goes out zeroed with its update bit cleared, unless the frame fetches
// regardless; otherwise, while online, its data come from the upper layer and
// the update bit says whether they did. Every pass, sent or not, uses up one
// pending request.
void FrIf_IPDUTx(const FrIf_FrameConfig_t* FrIf_Frame) {
  if (FrIf_Frame->buffer_pau8 == nullptr || FrIf_Frame->FrmBuff_ps == nullptr) {
    return;
  }
  uint8* const buffer = FrIf_Frame->buffer_pau8;
  // One result for the frame: a directly written I-PDU counts as fetched.
  Std_ReturnType result = E_OK;
  uint8 k = 0u;
  // k is the I-PDU's position in the frame and indexes the snapshot arrays. It advances for
  // skipped rows too, and the limit keeps it inside those arrays.
  for (uint16 r = FrIf_Frame->idxstart_pdusperframe;
       r <= FrIf_Frame->idxend_pdusperframe && k < FRIF_MAX_PDUS_PER_FRAME; ++r, ++k) {
    const FrIf_PDUsperFrameConfig_t& row = FrIf_PDUsperFrameConfig_as[r];
    if (row.indx_pduref_u16 >= FRIF_NUM_TX_IPDUS) {
      continue;
    }
    const FrIf_TxIPDUConfig_t& tx = FrIf_TxIPDUConfig_as[row.indx_pduref_u16];
    const uint16 id = tx.ipduindx_u16;
    // Called before the counter is read, so a request raised inside the notification already
    // counts in this pass.
    if (tx.sync_txpdu_notification_pfn != nullptr) {
      tx.sync_txpdu_notification_pfn();
    }
    uint8 trigger = ReadTrigger(id);
    uint8 confirm = FrIf_ipdu_TxConfCounter[id];
    // The counters as they stood before this pass changes them.
    FrIf_IPdu_TrigCntperFrm[k] = trigger;
    FrIf_IPdu_TxConfperFrm[k] = confirm;
    const sint16 bit = row.ipdu_updatebit_offset_s16;
    uint8* const bytes = buffer + row.ipdu_offset;

    if (trigger == 0u && FrIf_Frame->bufferBits.nmd_b == 0u) {
      // Nothing requested: the I-PDU goes out empty and not updated.
      if (bit >= 0) {
        WriteBit(buffer, bit, false);
      }
      std::memset(bytes, 0, tx.pl_len_u8);
    } else if (Online()) {
      // Callback index 0 means that there is nothing to fetch and the bytes already in the buffer
      // are used.
      const FrIf_TxTriggCallback_t fetch = (tx.callbackIdx2_u8 != 0u) ? TriggCallback(tx.callbackIdx2_u8) : nullptr;
      if (fetch != nullptr) {
        PduInfoType info{};
        info.SduDataPtr = bytes;
        info.SduLength = tx.pl_len_u8;
        result = fetch(tx.target_hndle_u16, &info);
      }
      if (bit >= 0) {
        // Written after the fetch, so that the fetched data cannot overwrite a bit lying within
        // the I-PDU's bytes.
        WriteBit(buffer, bit, result == E_OK);
      }
      if (result == E_OK) {
        FrIf_Frame->FrmBuff_ps->new_u8 = 1u;
        // Saturates at the configured limit: with a limit of 3 the count goes from 2 to 3 and then
        // stays.
        if (confirm < tx.cnttrigglmt_u8) {
          ++confirm;
        }
      } else {
        std::memset(bytes, 0, tx.pl_len_u8);
      }
      if (trigger > 0u) {
        --trigger;
      }
    } else if (trigger > 0u) {
      // While offline the request is used up without touching the buffer.
      --trigger;
    }
    WriteTrigger(id, trigger);
    FrIf_ipdu_TxConfCounter[id] = confirm;
  }
}

}  // extern "C"
