// The NVRAM manager: request services, the two queues, the multi-block
// requests and the job engine that hands one block at a time to the Fee.
#include <cstring>

#include "Det.h"
#include "Fee.h"
#include "NvM_Prv.h"
#include "Os.h"

extern "C" {
// Static storage starts as zero, which is NVM_PRV_ACTIVITY_NOT_INIT with the initialised flag
// clear, so requests made before NvM_Init are refused with a Det report.
NvM_Prv_MainStates_tst NvM_Prv_Main_st;
uint8 NvM_Prv_stBlock_rAwAM_au8[NVM_CFG_NUM_BLOCKS];
uint16 NvM_Prv_stRequests_rAMwAM_au16[NVM_CFG_NUM_BLOCKS];
NvM_RequestResultType NvM_Prv_stRequestResult_rAwAM_au8[NVM_CFG_NUM_BLOCKS];
uint8 NvM_Prv_idxDataSet_rAMwA_au8[NVM_CFG_NUM_BLOCKS];
uint8 NvM_Qx_stBlockErrors_au8[NVM_CFG_NUM_BLOCKS];
NvM_BlockIdType NvM_Prv_idBlockCausingLastDetError_uo;
NvM_Prv_BlockQueueEntry_tst NvM_Prv_StdRequestQueue_ast[NVM_PRV_STD_QUEUE_SIZE];
uint16 NvM_Prv_idxBlockStdQueueHead_rAwA_u16;
uint16 NvM_Prv_idxBlockStdQueueTail_rAMwM_u16;
uint8 NvM_Prv_nrFreeStdQueueEntries_wAwM_u8;
uint8 NvM_Qx_minNrFreeStdQueueEntries_u8;
NvM_Prv_BlockQueueEntry_tst NvM_Prv_ImmRequestQueue_ast[NVM_PRV_IMM_QUEUE_SIZE];
uint16 NvM_Prv_idxBlockImmQueueHead_rAwA_u16;
uint16 NvM_Prv_idxBlockImmQueueTail_rAMwM_u16;
uint8 NvM_Prv_nrFreeImmQueueEntries_wAwM_u8;
uint8 NvM_Qx_minNrFreeImmQueueEntries_u8;
NvM_Qx_MigrationResult_ten NvM_Prv_AuxMigrationResult;
// One buffer shared by the explicitly synchronised blocks; this works because the engine runs one
// job at a time.
uint8 NvM_Prv_RamMirror_au8[NVM_CFG_RAM_MIRROR_SIZE];
}

namespace {

constexpr NvM_BlockIdType kLastBlock = NVM_CFG_NUM_BLOCKS - 1u;
NvM_Prv_MainStates_tst& M = NvM_Prv_Main_st;

// Holds interrupts off for its scope, so an early return, break or continue also ends the section.
// The code here does not nest two locks, and it runs Det reports and callbacks outside them.
struct Lock {
  Lock() { Os_SuspendAllInterrupts(); }
  ~Lock() { Os_ResumeAllInterrupts(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

const NvM_Prv_BlockDescriptor_tst& Desc(NvM_BlockIdType id) { return NvM_Prv_BlockDescriptors_acst[id]; }
uint16 Length(NvM_BlockIdType id) { return *Desc(id).nrBlockBytes_pu16; }
// Null means that the block has no permanent RAM block: either the descriptor has no pointer, or
// the pointer it refers to is null.
uint8* RamBlock(NvM_BlockIdType id) {
  const NvM_Prv_BlockDescriptor_tst& d = Desc(id);
  return d.adrRamBlock_ppv == nullptr ? nullptr : static_cast<uint8*>(*d.adrRamBlock_ppv);
}
bool IsDataset(NvM_BlockIdType id) { return Desc(id).BlockManagementType_en == NVM_BLOCK_DATASET; }
// A dataset index at or above the NV instances selects a ROM instance.
bool SelectsRom(NvM_BlockIdType id) { return IsDataset(id) && NvM_Prv_idxDataSet_rAMwA_au8[id] >= Desc(id).nrNvBlocks_u8; }

// Service, error and block are stored before the call, so the stored values already describe this
// error while Det_ReportError runs.
void ReportDet(uint8 sid, uint8 err, NvM_BlockIdType id) {
  M.idLastDetErrorService_wAM_u8 = sid;
  M.idLastDetError_wAM_u8 = err;
  NvM_Prv_idBlockCausingLastDetError_uo = id;
  (void)Det_ReportError(NVM_MODULE_ID, NVM_INSTANCE_ID, sid, err);
}

// Callers hold the lock, since both updates are read-modify-write. Block 0 collects the bits of
// the other blocks, and here only NvM_Init clears them.
void SetErrorBits(NvM_BlockIdType id, uint8 bits) {
  NvM_Qx_stBlockErrors_au8[id] |= bits;
  NvM_Qx_stBlockErrors_au8[0] |= bits;
}

// Checks common to the single-block services; false means refused.
bool CheckBlock(uint8 sid, NvM_BlockIdType id) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(sid, NVM_E_NOT_INITIALIZED, id);
    return false;
  }
  if (id < NVM_CFG_FIRST_USER_BLOCK || id > kLastBlock) {
    ReportDet(sid, NVM_E_PARAM_BLOCK_ID, id);
    return false;
  }
  // Looked up only after the range check, since the id indexes the descriptor table. A block of
  // length 0 is refused without a Det report.
  return Length(id) != 0u;
}

// Under the lock: may a new request be recorded for the block?
bool IsFree(NvM_BlockIdType id) {
  const uint16 req = NvM_Prv_stRequests_rAMwAM_au16[id];
  // A block whose job is running has its request bit cleared already, so the active id must be
  // compared too.
  if (req == 0u && id != M.idActiveBlockAdmin_rAMwM_u16) return true;
  // A waiting maintain bit alone does not stop a new request: 0x0010 passes here, 0x0210 (maintain
  // plus write) does not.
  if (req == NVM_PRV_REQ_MAINTAIN) return true;
  // While the maintain pass works on this block its bit is gone but the block is active; a new
  // request is accepted then as well.
  return M.idActiveService_rAMwM_u8 == NVM_SID_WRITE_ALL_MAINTAIN && req == 0u && id == M.idActiveBlockAdmin_rAMwM_u16;
}

// Under the lock: queues the request; false when the queue is full.
bool Enqueue(bool immediate, uint8 sid, NvM_BlockIdType id, uint8* buffer) {
  const NvM_Prv_BlockQueueEntry_tst e{buffer, id, sid};
  if (immediate) {
    // With two slots the index toggles between 0 and 1. From head 0 and tail 0 the first entry
    // goes to slot 0 and head becomes 1; a second request finds next 0 equal to tail and is
    // refused.
    const uint16 next = NvM_Prv_idxBlockImmQueueHead_rAwA_u16 ^ 1u;
    if (next == NvM_Prv_idxBlockImmQueueTail_rAMwM_u16) return false;
    NvM_Prv_ImmRequestQueue_ast[NvM_Prv_idxBlockImmQueueHead_rAwA_u16] = e;
    NvM_Prv_idxBlockImmQueueHead_rAwA_u16 = next;
    --NvM_Prv_nrFreeImmQueueEntries_wAwM_u8;
    // Keeps the lowest free count seen, a measure of the worst queue load.
    if (NvM_Prv_nrFreeImmQueueEntries_wAwM_u8 < NvM_Qx_minNrFreeImmQueueEntries_u8)
      NvM_Qx_minNrFreeImmQueueEntries_u8 = NvM_Prv_nrFreeImmQueueEntries_wAwM_u8;
    return true;
  }
  // Head equal to tail means empty, so one of the 11 slots must stay unused: with tail 0 the tenth
  // entry moves head to 10, and the eleventh request finds next 0 equal to tail.
  const uint16 next = static_cast<uint16>((NvM_Prv_idxBlockStdQueueHead_rAwA_u16 + 1u) % NVM_PRV_STD_QUEUE_SIZE);
  if (next == NvM_Prv_idxBlockStdQueueTail_rAMwM_u16) return false;
  NvM_Prv_StdRequestQueue_ast[NvM_Prv_idxBlockStdQueueHead_rAwA_u16] = e;
  NvM_Prv_idxBlockStdQueueHead_rAwA_u16 = next;
  --NvM_Prv_nrFreeStdQueueEntries_wAwM_u8;
  if (NvM_Prv_nrFreeStdQueueEntries_wAwM_u8 < NvM_Qx_minNrFreeStdQueueEntries_u8)
    NvM_Qx_minNrFreeStdQueueEntries_u8 = NvM_Prv_nrFreeStdQueueEntries_wAwM_u8;
  return true;
}

// Under the lock: takes the oldest entry of a queue into the main state.
bool Dequeue(bool immediate) {
  NvM_Prv_BlockQueueEntry_tst e;
  if (immediate) {
    if (NvM_Prv_idxBlockImmQueueHead_rAwA_u16 == NvM_Prv_idxBlockImmQueueTail_rAMwM_u16) return false;
    e = NvM_Prv_ImmRequestQueue_ast[NvM_Prv_idxBlockImmQueueTail_rAMwM_u16];
    NvM_Prv_idxBlockImmQueueTail_rAMwM_u16 ^= 1u;
    ++NvM_Prv_nrFreeImmQueueEntries_wAwM_u8;
  } else {
    if (NvM_Prv_idxBlockStdQueueHead_rAwA_u16 == NvM_Prv_idxBlockStdQueueTail_rAMwM_u16) return false;
    e = NvM_Prv_StdRequestQueue_ast[NvM_Prv_idxBlockStdQueueTail_rAMwM_u16];
    NvM_Prv_idxBlockStdQueueTail_rAMwM_u16 =
        static_cast<uint16>((NvM_Prv_idxBlockStdQueueTail_rAMwM_u16 + 1u) % NVM_PRV_STD_QUEUE_SIZE);
    ++NvM_Prv_nrFreeStdQueueEntries_wAwM_u8;
  }
  // The configuration and admin ids both get the queued block. Job id and dataset index are still
  // missing; Arbitrate sets them once it has recognised the service.
  M.idActiveService_rAMwM_u8 = e.idService_u8;
  M.idActiveBlockCfg_rMwM_u16 = e.idBlock_u16;
  M.idActiveBlockAdmin_rAMwM_u16 = e.idBlock_u16;
  M.adrActiveRamBlock_rMwM_pu8 = e.BlockData_pu8;
  return true;
}

// What a request does to RAM_VALID of the permanent RAM block: a write declares the content valid,
// a read or restore makes it invalid until the job ends well, erase and invalidation leave it.
enum class Ram : uint8 { Keep, SetValid, ClearValid };

// Records a checked single-block request: free-block rule, queue, pending bit.
Std_ReturnType Request(uint8 sid, NvM_BlockIdType id, uint8* buffer, uint16 bit, bool immediate, Ram ram) {
  // Noted under the lock and reported after it, so that Det_ReportError runs outside the locked
  // section.
  bool busy = false;
  {
    // Check, queue entry, pending bit and result change in one section, so neither a second caller
    // nor the main function sees a half-recorded request.
    Lock lock;
    if (!IsFree(id)) {
      busy = true;
    } else if (!Enqueue(immediate, sid, id, buffer)) {
      // A full queue leaves the request bits and the result as they were. The sticky bit and
      // E_NOT_OK tell of it; there is no Det report.
      SetErrorBits(id, NVM_QX_E_QUEUE_OVERFLOW);
      return E_NOT_OK;
    } else {
      NvM_Prv_stRequests_rAMwAM_au16[id] |= bit;
      NvM_Prv_stRequestResult_rAwAM_au8[id] = NVM_REQ_PENDING;
      // A caller's own buffer says nothing about the permanent RAM block, so the valid bit changes
      // only when the two are the same memory.
      if (buffer != nullptr && buffer == RamBlock(id)) {
        if (ram == Ram::SetValid) NvM_Prv_stBlock_rAwAM_au8[id] |= NVM_PRV_BLOCK_STATE_RAM_VALID;
        if (ram == Ram::ClearValid) NvM_Prv_stBlock_rAwAM_au8[id] &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_RAM_VALID);
      }
    }
  }
  if (busy) {
    ReportDet(sid, NVM_E_BLOCK_PENDING, id);
    return E_NOT_OK;
  }
  return E_OK;
}

// Write, erase and invalidation are refused on a protected block and on a
// dataset index that selects a ROM instance.
bool WriteRefused(NvM_BlockIdType id) {
  if ((NvM_Prv_stBlock_rAwAM_au8[id] & NVM_PRV_BLOCK_STATE_WRITE_PROT) != 0u || SelectsRom(id)) {
    Lock lock;
    // The refusal leaves a sticky error bit, but no Det report and no change to the request
    // result.
    SetErrorBits(id, NVM_QX_E_WRITE_PROTECTED);
    return true;
  }
  return false;
}

// The buffer of a request: the caller's, else the permanent RAM block.
uint8* Buffer(uint8 sid, NvM_BlockIdType id, const void* p) {
  // The const is cast away because a queue entry has one pointer type for all services; a write
  // job hands the pointer to the Fee as its source.
  uint8* b = p != nullptr ? static_cast<uint8*>(const_cast<void*>(p)) : RamBlock(id);
  if (b == nullptr) ReportDet(sid, NVM_E_PARAM_ADDRESS, id);
  return b;
}

// Checks of the services that change a block's state at once.
bool CheckFree(uint8 sid, NvM_BlockIdType id) {
  bool free;
  {
    Lock lock;
    free = IsFree(id);
  }
  if (!free) ReportDet(sid, NVM_E_BLOCK_PENDING, id);
  return free;
}

bool MultiBlockBusy() {
  // Callers hold the lock. Arbitrate clears the request bit on block 0 when it starts a pass, so
  // the active flag must be tested as well to cover the time until the pass ends.
  constexpr uint16 kMulti = NVM_PRV_REQ_READ_ALL | NVM_PRV_REQ_WRITE_ALL | NVM_PRV_REQ_FIRST_INIT_ALL |
                            NVM_PRV_REQ_MAINTAIN | NVM_PRV_REQ_VALIDATE_ALL;
  return (NvM_Prv_stRequests_rAMwAM_au16[0] & kMulti) != 0u || M.isMultiBlockActive_rAMwM_b != FALSE;
}

void MarkSkipped(NvM_BlockIdType id) {
  // A pending result belongs to a single-block request that is still queued or running and will
  // set the final result itself.
  if (NvM_Prv_stRequestResult_rAwAM_au8[id] != NVM_REQ_PENDING) NvM_Prv_stRequestResult_rAwAM_au8[id] = NVM_REQ_BLOCK_SKIPPED;
}

void MarkPending(NvM_BlockIdType id, uint16 bit) {
  NvM_Prv_stRequestResult_rAwAM_au8[id] = NVM_REQ_PENDING;
  NvM_Prv_stRequests_rAMwAM_au16[id] |= bit;
}

// ---- job engine ----

void ClearJob() {
  // The active service is left alone, since a running pass still needs it for its next block.
  // Setting the admin id to 0 is what makes the block free again for IsFree.
  M.idActiveJob_rMwM_en = NVM_PRV_JOB_ID_IDLE;
  M.idActiveBlockCfg_rMwM_u16 = 0u;
  M.idActiveBlockAdmin_rAMwM_u16 = 0u;
  M.idxActiveDataset_rMwM_u8 = 0u;
  M.adrActiveRamBlock_rMwM_pu8 = nullptr;
  M.stActiveJobResult_rMwM_en = MEMIF_JOB_OK;
}

void DropUnknownService() {
  // Reported before ClearJob, which resets the block id to 0.
  ReportDet(NVM_SID_MAIN_FUNCTION, NVM_E_QUEUE_SERVICE, M.idActiveBlockCfg_rMwM_u16);
  M.idActiveService_rAMwM_u8 = 0u;
  ClearJob();
}

// Reads the index when the job leaves the queue, not when it was requested. The two agree because
// NvM_SetDataIndex refuses a block with a pending request.
void TakeDatasetIndex() {
  const NvM_BlockIdType id = M.idActiveBlockCfg_rMwM_u16;
  M.idxActiveDataset_rMwM_u8 = IsDataset(id) ? NvM_Prv_idxDataSet_rAMwA_au8[id] : 0u;
}

// Tries one block of a multi-block pass; true when it yields a job.
bool TryPassBlock(NvM_BlockIdType id) {
  Lock lock;
  uint16& req = NvM_Prv_stRequests_rAMwAM_au16[id];
  uint8* const ram = RamBlock(id);
  uint8& st = NvM_Prv_stBlock_rAwAM_au8[id];
  NvM_Prv_JobIds_ten job = NVM_PRV_JOB_ID_IDLE;
  uint8* buffer = nullptr;
  uint8 idx = 0u;
  bool pending = true;
  // Takes one request bit per call and clears it, so the block is not served a second time when
  // the walk or a later pass comes by.
  if ((req & NVM_PRV_REQ_READ_ALL) != 0u) {
    req &= static_cast<uint16>(~NVM_PRV_REQ_READ_ALL);
    job = NVM_PRV_JOB_ID_READ;
    buffer = ram;
    // The RAM content counts as invalid from here until Evaluate records a good read or restored
    // defaults.
    st &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_RAM_VALID);
  } else if ((req & NVM_PRV_REQ_WRITE_ALL) != 0u) {
    req &= static_cast<uint16>(~NVM_PRV_REQ_WRITE_ALL);
    job = NVM_PRV_JOB_ID_WRITE;
    buffer = ram;
    st |= NVM_PRV_BLOCK_STATE_RAM_VALID;
    // The write-all stores the instance that the application selected; the other passes start at
    // index 0.
    idx = NvM_Prv_idxDataSet_rAMwA_au8[id];
  } else if ((req & NVM_PRV_REQ_FIRST_INIT_ALL) != 0u) {
    req &= static_cast<uint16>(~NVM_PRV_REQ_FIRST_INIT_ALL);
    const NvM_Prv_BlockDescriptor_tst& d = Desc(id);
    // First-init-all invalidates datasets, and blocks with neither ROM data nor an init callback.
    // Evaluate then steps through the remaining NV instances of a dataset.
    if (IsDataset(id) || (d.adrRomBlock_pcv == nullptr && d.InitBlockCallback_pfct == nullptr)) {
      job = NVM_PRV_JOB_ID_INVALIDATE;
    } else {
      job = NVM_PRV_JOB_ID_RESTORE;
      buffer = ram;
      st &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_RAM_VALID);
    }
  } else if ((req & NVM_PRV_REQ_VALIDATE_ALL) != 0u) {
    req &= static_cast<uint16>(~NVM_PRV_REQ_VALIDATE_ALL);
    job = NVM_PRV_JOB_ID_VALIDATE;
  } else if ((req & NVM_PRV_REQ_MAINTAIN) != 0u && M.idActiveService_rAMwM_u8 == NVM_SID_WRITE_ALL_MAINTAIN) {
    req &= static_cast<uint16>(~NVM_PRV_REQ_MAINTAIN);
    job = NVM_PRV_JOB_ID_MAINTAIN;
    // The maintain pass leaves the request result alone, so the outcome of the write-all for this
    // block stays readable.
    pending = false;
  } else {
    // No work for this block, so Arbitrate goes on to the next one. During the first write-all
    // pass a lone maintain bit also ends here and waits for the second pass.
    return false;
  }
  M.idActiveJob_rMwM_en = job;
  M.idActiveBlockCfg_rMwM_u16 = id;
  M.idActiveBlockAdmin_rAMwM_u16 = id;
  M.adrActiveRamBlock_rMwM_pu8 = buffer;
  M.idxActiveDataset_rMwM_u8 = idx;
  if (pending) NvM_Prv_stRequestResult_rAwAM_au8[id] = NVM_REQ_PENDING;
  M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
  return true;
}

// Settles the result of block 0 under the lock, then calls the multi-block callback outside it.
// The pass is still marked active during the callback, so a multi-block request made there is
// ignored.
void EndPass() {
  uint8 sid = M.idActiveService_rAMwM_u8;
  if (sid == NVM_SID_WRITE_ALL_MAINTAIN) sid = NVM_SID_WRITE_ALL;
  NvM_RequestResultType result;
  {
    Lock lock;
    // A cancellation wins over the result collected so far, and the mark is cleared so that the
    // next write-all starts without it.
    if (sid == NVM_SID_WRITE_ALL && M.isWriteAllCanceled_rMwAM_b != FALSE) {
      M.stFinalMultiBlockResult_rMwM_u8 = NVM_REQ_CANCELED;
      M.isWriteAllCanceled_rMwAM_b = FALSE;
    }
    result = M.stFinalMultiBlockResult_rMwM_u8;
    NvM_Prv_stRequestResult_rAwAM_au8[0] = result;
  }
  if (NvM_Prv_Common_cst.MultiBlockCallback_pfct != nullptr) NvM_Prv_Common_cst.MultiBlockCallback_pfct(sid, result);
}

// Maps a standard-queue service to its job and pending bit.
bool JobOfService(uint8 sid, NvM_Prv_JobIds_ten* job, uint16* bit) {
  switch (sid) {
    case NVM_SID_READ_BLOCK: *job = NVM_PRV_JOB_ID_READ; *bit = NVM_PRV_REQ_READ; return true;
    case NVM_SID_WRITE_BLOCK: *job = NVM_PRV_JOB_ID_WRITE; *bit = NVM_PRV_REQ_WRITE; return true;
    case NVM_SID_RESTORE_BLOCK_DEFAULTS: *job = NVM_PRV_JOB_ID_RESTORE; *bit = NVM_PRV_REQ_RESTORE; return true;
    case NVM_SID_ERASE_BLOCK: *job = NVM_PRV_JOB_ID_ERASE; *bit = NVM_PRV_REQ_ERASE; return true;
    case NVM_SID_INVALIDATE_NV_BLOCK: *job = NVM_PRV_JOB_ID_INVALIDATE; *bit = NVM_PRV_REQ_INVALIDATE; return true;
    default: return false;
  }
}

// Picks the next job: an immediate write first (suspending a running
// multi-block pass), then the standard queue while no pass runs, then a pass
// requested on block 0 (read-all, write-all, first-init-all, validate-all),
// walked block by block; a write-all may be followed by a maintain pass.
void Arbitrate() {
  // 1. The immediate queue: one write, also between two blocks of a pass.
  bool unknown = false;
  {
    Lock lock;
    // The queue is tested before Dequeue is called, because Dequeue overwrites the active service
    // and the service of the pass must be saved first.
    if (NvM_Prv_idxBlockImmQueueHead_rAwA_u16 != NvM_Prv_idxBlockImmQueueTail_rAMwM_u16) {
      // Saved only once: with a second immediate write in a row the active service is already a
      // write, and saving that would lose the pass.
      if (M.isMultiBlockActive_rAMwM_b != FALSE && M.isMultiBlockServiceSuspended_rMwM_b == FALSE) {
        M.isMultiBlockServiceSuspended_rMwM_b = TRUE;
        M.idSuspendedService_rMwM_u8 = M.idActiveService_rAMwM_u8;
      }
      (void)Dequeue(true);
      unknown = M.idActiveService_rAMwM_u8 != NVM_SID_WRITE_BLOCK;
      if (!unknown) {
        // The active id set by Dequeue now marks the block as taken, so the request bit can go
        // within the same locked section.
        NvM_Prv_stRequests_rAMwAM_au16[M.idActiveBlockAdmin_rAMwM_u16] &= static_cast<uint16>(~NVM_PRV_REQ_WRITE);
        TakeDatasetIndex();
        M.idActiveJob_rMwM_en = NVM_PRV_JOB_ID_WRITE;
        M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
        return;
      }
    }
  }
  if (unknown) DropUnknownService();
  // 2. The standard queue waits while a pass runs.
  while (M.isMultiBlockActive_rAMwM_b == FALSE) {
    NvM_Prv_JobIds_ten job = NVM_PRV_JOB_ID_IDLE;
    uint16 bit = 0u;
    {
      Lock lock;
      // The break also leaves the scope of the lock, so the pass start below takes a lock of its
      // own.
      if (!Dequeue(false)) break;
      if (JobOfService(M.idActiveService_rAMwM_u8, &job, &bit)) {
        NvM_Prv_stRequests_rAMwAM_au16[M.idActiveBlockAdmin_rAMwM_u16] &= static_cast<uint16>(~bit);
        TakeDatasetIndex();
        M.idActiveJob_rMwM_en = job;
        M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
        return;
      }
    }
    // Runs outside the lock because it reports to Det. The loop then tries the next entry, so an
    // unknown service does not delay the requests behind it by a call.
    DropUnknownService();
  }
  // 3. Start a pass when block 0 holds a multi-block request.
  if (M.isMultiBlockActive_rAMwM_b == FALSE) {
    Lock lock;
    uint16& req0 = NvM_Prv_stRequests_rAMwAM_au16[0];
    if (req0 != 0u) {
      constexpr uint16 kTaken = NVM_PRV_REQ_READ_ALL | NVM_PRV_REQ_WRITE_ALL | NVM_PRV_REQ_FIRST_INIT_ALL | NVM_PRV_REQ_VALIDATE_ALL;
      uint8 sid = 0u;
      // The multi-block services record nothing while another such request is pending, so at most
      // one of these bits is set. A combination would match no case and be dropped.
      switch (req0 & kTaken) {
        case NVM_PRV_REQ_READ_ALL: sid = NVM_SID_READ_ALL; break;
        case NVM_PRV_REQ_WRITE_ALL: sid = NVM_SID_WRITE_ALL; break;
        case NVM_PRV_REQ_FIRST_INIT_ALL: sid = NVM_SID_FIRST_INIT_ALL; break;
        case NVM_PRV_REQ_VALIDATE_ALL: sid = NVM_SID_VALIDATE_ALL; break;
        default: break;
      }
      if (sid != 0u) {
        M.idActiveService_rAMwM_u8 = sid;
        M.isMultiBlockActive_rAMwM_b = TRUE;
      }
      // The maintain bit stays on block 0: it asks for the second pass once the write-all has
      // walked the blocks.
      req0 &= static_cast<uint16>(~kTaken);
      // The walk increments before use, so the first block tried is 2.
      M.idActiveBlockMulti_rMwM_u16 = 1u;
      M.stFinalMultiBlockResult_rMwM_u8 = NVM_REQ_OK;
    }
  }
  if (M.isMultiBlockActive_rAMwM_b == FALSE) {
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_IDLE;
    return;
  }
  // 4. Resume and walk the pass.
  if (M.isMultiBlockServiceSuspended_rMwM_b != FALSE) {
    // The immediate write replaced the active service, and a dropped entry set it to 0. Either way
    // the pass needs its own id back before TryPassBlock and EndPass read it.
    M.idActiveService_rAMwM_u8 = M.idSuspendedService_rMwM_u8;
    M.isMultiBlockServiceSuspended_rMwM_b = FALSE;
  }
  // Blocks without work are passed over in the same call, and the loop returns at the first block
  // that yields a job. The next arbitration continues behind it: after block 5 the increment gives
  // 6.
  for (;;) {
    ++M.idActiveBlockMulti_rMwM_u16;
    if (M.idActiveBlockMulti_rMwM_u16 <= kLastBlock) {
      if (TryPassBlock(M.idActiveBlockMulti_rMwM_u16)) return;
      continue;
    }
    bool second;
    {
      Lock lock;
      // A write-all and its maintain pass count as one request, so the callback comes once, after
      // the second pass.
      second = M.idActiveService_rAMwM_u8 == NVM_SID_WRITE_ALL && (NvM_Prv_stRequests_rAMwAM_au16[0] & NVM_PRV_REQ_MAINTAIN) != 0u;
    }
    // Stands before the lock below, since the callback runs outside locked sections, and before
    // the service id is cleared, since EndPass reads it.
    if (!second) EndPass();
    Lock lock;
    if ((NvM_Prv_stRequests_rAMwAM_au16[0] & NVM_PRV_REQ_MAINTAIN) != 0u) {
      NvM_Prv_stRequests_rAMwAM_au16[0] &= static_cast<uint16>(~NVM_PRV_REQ_MAINTAIN);
      // The changed service id is what lets TryPassBlock take the maintain bits on the second
      // walk.
      M.idActiveService_rAMwM_u8 = NVM_SID_WRITE_ALL_MAINTAIN;
      M.idActiveBlockMulti_rMwM_u16 = 1u;
      continue;
    }
    M.idActiveService_rAMwM_u8 = 0u;
    // Cleared only after the callback; from here on new multi-block requests are accepted and the
    // standard queue is served again.
    M.isMultiBlockActive_rAMwM_b = FALSE;
    M.idActiveBlockMulti_rMwM_u16 = 0u;
    // Requests that waited for the pass are looked at in the next call.
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_ARBITRATE;
    return;
  }
}

// The instances of a dataset have consecutive Fee block numbers; for other blocks the index is
// ignored.
uint16 FeeBlock() {
  const NvM_Prv_BlockDescriptor_tst& d = Desc(M.idActiveBlockCfg_rMwM_u16);
  return static_cast<uint16>(d.idBlockMemIf_u16 + (IsDataset(M.idActiveBlockCfg_rMwM_u16) ? M.idxActiveDataset_rMwM_u8 : 0u));
}

// Starts the active job and chooses the next activity: a job that the Fee accepted is polled,
// while one that ended at once or was refused goes straight to evaluation.
void StartJob() {
  const NvM_BlockIdType id = M.idActiveBlockCfg_rMwM_u16;
  const NvM_Prv_BlockDescriptor_tst& d = Desc(id);
  uint8* const buf = M.adrActiveRamBlock_rMwM_pu8;
  if (d.SingleBlockStartCallback_pfct != nullptr && M.idActiveBlockAdmin_rAMwM_u16 == id)
    (void)d.SingleBlockStartCallback_pfct(M.idActiveService_rAMwM_u8);
  M.stActiveJobResult_rMwM_en = MEMIF_JOB_OK;
  if (buf == NvM_Prv_RamMirror_au8 && (d.stFlags_u16 & NVM_PRV_BLOCK_FLAG_USE_SYNC_MECHANISM) != 0u &&
      M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_WRITE) {
    M.cntrMirrorOperations_rMwM_u8 = 0u;
    // The application fills the mirror just before the write, as the Fee reads from the mirror.
    // Without this callback, or when it refuses, the Fee is not called and the job fails.
    if (d.WriteRamBlockToNvm_pfct == nullptr || d.WriteRamBlockToNvm_pfct(NvM_Prv_RamMirror_au8) != E_OK) {
      M.stActiveJobResult_rMwM_en = MEMIF_JOB_FAILED;
      M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_RESULT_EVAL;
      return;
    }
  }
  const uint16 block = FeeBlock();
  const uint16 len = Length(id);
  Std_ReturnType r = E_OK;
  // The default for jobs that the Fee carries out; the cases that finish without it overwrite it
  // with MEMIF_JOB_OK.
  M.stActiveJobResult_rMwM_en = MEMIF_JOB_PENDING;
  switch (M.idActiveJob_rMwM_en) {
    case NVM_PRV_JOB_ID_READ:
      r = (d.stFlags_u16 & NVM_PRV_BLOCK_FLAG_VAR_LEN_READ) != 0u ? Fee_Qx_VarLenRead(block, 0u, buf, len)
                                                                  : Fee_Read(block, 0u, buf, len);
      break;
    case NVM_PRV_JOB_ID_WRITE:
      r = (d.stFlags_u16 & NVM_PRV_BLOCK_FLAG_VAR_LEN_WRITE) != 0u ? Fee_Qx_VarLenWrite(block, buf, len)
                                                                   : Fee_Write(block, buf);
      break;
    // Erase and invalidation end in the same Fee call; they differ only in the service id and the
    // request bit.
    case NVM_PRV_JOB_ID_INVALIDATE:
    case NVM_PRV_JOB_ID_ERASE:
      r = Fee_InvalidateBlock(block);
      break;
    case NVM_PRV_JOB_ID_RESTORE:
      if (d.adrRomBlock_pcv != nullptr && buf != nullptr) {
        // ROM instances are numbered after the NV ones: with 3 NV instances, index 4 is ROM
        // instance 1 and is copied from offset 1 * len.
        const uint8 rom = IsDataset(id) ? static_cast<uint8>(M.idxActiveDataset_rMwM_u8 - d.nrNvBlocks_u8) : 0u;
        std::memcpy(buf, static_cast<const uint8*>(d.adrRomBlock_pcv) + static_cast<uint32>(rom) * len, len);
      }
      // Done without the Fee. If there is no ROM data, filling in the defaults is left to the init
      // callback that Evaluate calls.
      M.stActiveJobResult_rMwM_en = MEMIF_JOB_OK;
      break;
    case NVM_PRV_JOB_ID_MAINTAIN:
      r = Fee_Qx_BlockMaintenance(block);
      break;
    case NVM_PRV_JOB_ID_VALIDATE:
      // No flash work: the job only leads to the RAM_CHANGED bit that Evaluate sets.
      M.stActiveJobResult_rMwM_en = MEMIF_JOB_OK;
      break;
    default:
      M.stActiveJobResult_rMwM_en = MEMIF_JOB_FAILED;
      ReportDet(NVM_SID_MAIN_FUNCTION, NVM_E_JOB_ID, id);
      break;
  }
  // A refused job must not be polled, as the job result of the Fee would not be about it.
  if (r != E_OK) M.stActiveJobResult_rMwM_en = MEMIF_JOB_FAILED;
  M.Activity_rAMwM_en = M.stActiveJobResult_rMwM_en == MEMIF_JOB_PENDING ? NVM_PRV_ACTIVITY_POLL_RESULT
                                                                          : NVM_PRV_ACTIVITY_RESULT_EVAL;
}

void Poll() {
  const MemIf_JobResultType r = Fee_GetJobResult();
  // Anything but pending ends the job; whether the value is a known result is checked later, in
  // Evaluate.
  if (r != MEMIF_JOB_PENDING) {
    M.stActiveJobResult_rMwM_en = r;
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_RESULT_EVAL;
  }
}

// Results outside this list, MEMIF_JOB_PENDING among them, make Evaluate report NVM_E_JOB_RESULT.
bool Evaluable(MemIf_JobResultType r) {
  return r == MEMIF_JOB_OK || r == MEMIF_JOB_FAILED || r == MEMIF_JOB_CANCELED || r == MEMIF_BLOCK_INCONSISTENT ||
         r == MEMIF_BLOCK_INVALID;
}

// Turns the finished job's result into the block's request result, state and
// error bits, and calls the block's callback. A failed read falls back to the
// defaults (ROM or init callback), first-init-all writes each restored block and
// invalidates every dataset, and a mirror the application refuses fails the job.
void Evaluate() {
  const NvM_BlockIdType id = M.idActiveBlockCfg_rMwM_u16;
  const NvM_BlockIdType admin = M.idActiveBlockAdmin_rAMwM_u16;
  const NvM_Prv_BlockDescriptor_tst& d = Desc(id);
  const bool dataset = IsDataset(id);
  const uint8 sid = M.idActiveService_rAMwM_u8;
  MemIf_JobResultType res = M.stActiveJobResult_rMwM_en;
  // Settled before the steps below change the result or the job. An invalidated block is no
  // failure here: it gets no defaults and ends as NVM_REQ_NV_INVALIDATED.
  const bool readFailed = M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_READ && res != MEMIF_JOB_OK && res != MEMIF_BLOCK_INVALID;
  // A failed read of a block with defaults ends as a restore.
  if (readFailed && d.adrRomBlock_pcv != nullptr && !dataset) {
    // Only the job changes. The service id stays that of the read, so the later evaluation can
    // report NVM_REQ_RESTORED_FROM_ROM.
    M.idActiveJob_rMwM_en = NVM_PRV_JOB_ID_RESTORE;
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
    return;
  }
  if (sid == NVM_SID_FIRST_INIT_ALL && dataset && M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_INVALIDATE && res == MEMIF_JOB_OK &&
      M.idxActiveDataset_rMwM_u8 + 1u < d.nrNvBlocks_u8) {
    // With 3 NV instances the index runs 0, 1, 2; at 2 the test 2 + 1 < 3 fails and the block is
    // finished. A failed invalidation ends the block early.
    ++M.idxActiveDataset_rMwM_u8;
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
    return;
  }
  bool mirrorFailed = false;
  if ((d.stFlags_u16 & NVM_PRV_BLOCK_FLAG_USE_SYNC_MECHANISM) != 0u && M.adrActiveRamBlock_rMwM_pu8 == NvM_Prv_RamMirror_au8 &&
      res == MEMIF_JOB_OK &&
      (M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_READ || (M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_RESTORE && d.adrRomBlock_pcv != nullptr))) {
    // The data lies in the mirror, and the application must fetch it before another job reuses the
    // buffer. This happens before the request result is set, so a refusal can still turn success
    // into failure.
    if (d.ReadRamBlockFromNvm_pfct == nullptr || d.ReadRamBlockFromNvm_pfct(NvM_Prv_RamMirror_au8) != E_OK) {
      res = MEMIF_JOB_FAILED;
      mirrorFailed = true;
    }
  }
  if (sid == NVM_SID_FIRST_INIT_ALL && M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_RESTORE && res == MEMIF_JOB_OK) {
    // The defaults are in RAM only so far. The same block goes round again as a write job, whose
    // outcome then sets the request result.
    if (d.InitBlockCallback_pfct != nullptr) (void)d.InitBlockCallback_pfct();
    M.idActiveJob_rMwM_en = NVM_PRV_JOB_ID_WRITE;
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_JOB_START;
    return;
  }
  // The init callback completes a restore, and after a failed read without ROM data it takes the
  // place of the restore, so the job counts as good. A refused mirror must not be hidden this way,
  // hence the mirrorFailed test.
  if (d.InitBlockCallback_pfct != nullptr && !mirrorFailed && admin == id &&
      (M.idActiveJob_rMwM_en == NVM_PRV_JOB_ID_RESTORE || (readFailed && !dataset))) {
    (void)d.InitBlockCallback_pfct();
    res = MEMIF_JOB_OK;
    M.idActiveJob_rMwM_en = NVM_PRV_JOB_ID_RESTORE;
  }
  // Read again here, since the steps above may have turned a read into a restore.
  const NvM_Prv_JobIds_ten job = M.idActiveJob_rMwM_en;
  // A maintain job is internal: it changes neither the request result nor the error bits and calls
  // no block callback.
  const bool evaluated = job != NVM_PRV_JOB_ID_MAINTAIN;
  NvM_RequestResultType result = NVM_REQ_OK;
  uint8 errors = 0u;
  if (evaluated) {
    if (!Evaluable(res)) {
      result = NVM_REQ_NOT_OK;
      ReportDet(NVM_SID_MAIN_FUNCTION, NVM_E_JOB_RESULT, id);
    } else if (res == MEMIF_JOB_OK) {
      // A read that ended with defaults is told apart from a good read. A restore that was asked
      // for, or that NvM_ReadBlock queued for a ROM instance, carries the restore service id and
      // ends as NVM_REQ_OK.
      result = (job == NVM_PRV_JOB_ID_RESTORE && (sid == NVM_SID_READ_BLOCK || sid == NVM_SID_READ_ALL))
                   ? NVM_REQ_RESTORED_FROM_ROM : NVM_REQ_OK;
    } else if (job == NVM_PRV_JOB_ID_READ) {
      result = res == MEMIF_BLOCK_INVALID ? NVM_REQ_NV_INVALIDATED
               : res == MEMIF_BLOCK_INCONSISTENT ? NVM_REQ_INTEGRITY_FAILED : NVM_REQ_NOT_OK;
      // A failed and an inconsistent read set different sticky bits; an invalidated or canceled
      // one sets none.
      errors = res == MEMIF_JOB_FAILED ? NVM_QX_E_REQ_FAILED : res == MEMIF_BLOCK_INCONSISTENT ? NVM_QX_E_INTEGRITY_FAILED : 0u;
    } else {
      result = NVM_REQ_NOT_OK;
      errors = NVM_QX_E_REQ_FAILED;
    }
    // An immediate write that interrupts a pass must not spoil the result of the pass, hence the
    // suspended test. Invalidated and canceled blocks leave that result alone too.
    if (M.isMultiBlockActive_rAMwM_b != FALSE && M.isMultiBlockServiceSuspended_rMwM_b == FALSE &&
        (res == MEMIF_JOB_FAILED || res == MEMIF_BLOCK_INCONSISTENT)) {
      M.stFinalMultiBlockResult_rMwM_u8 = NVM_REQ_NOT_OK;
    }
    if (res == MEMIF_JOB_OK) {
      Lock lock;
      uint8& st = NvM_Prv_stBlock_rAwAM_au8[admin];
      // With a caller's own buffer the permanent RAM block took no part in the read, write or
      // restore, so its valid and changed bits stay as they are.
      const bool permanent = M.adrActiveRamBlock_rMwM_pu8 != nullptr && M.adrActiveRamBlock_rMwM_pu8 == RamBlock(id);
      if (job == NVM_PRV_JOB_ID_READ || job == NVM_PRV_JOB_ID_WRITE) {
        // RAM and NV data now agree, so the next write-all can skip the block: status 0x03 becomes
        // 0x01.
        if (permanent) st = static_cast<uint8>((st | NVM_PRV_BLOCK_STATE_RAM_VALID) & ~NVM_PRV_BLOCK_STATE_RAM_CHANGED);
        // A good read shows that a write-once block already holds data, so it stops further writes
        // just as a good write does.
        if ((d.stFlags_u16 & NVM_PRV_BLOCK_FLAG_WRITE_ONCE) != 0u) st |= NVM_PRV_BLOCK_STATE_WRITE_PROT;
      } else if (job == NVM_PRV_JOB_ID_RESTORE && permanent) {
        // The defaults are valid but not stored yet; with the changed bit a later write-all stores
        // them, provided that the block is selected for it.
        st |= NVM_PRV_BLOCK_STATE_RAM_VALID | NVM_PRV_BLOCK_STATE_RAM_CHANGED;
      } else if (job == NVM_PRV_JOB_ID_VALIDATE) {
        // NvM_ValidateAll chose the block for its valid RAM, so with the changed bit added it
        // meets the condition of the next write-all.
        st |= NVM_PRV_BLOCK_STATE_RAM_CHANGED;
      }
    }
    // During a pass the id must survive: Arbitrate goes on using it, or replaces it with the
    // suspended one.
    if (M.isMultiBlockActive_rAMwM_b == FALSE) M.idActiveService_rAMwM_u8 = 0u;
  }
  {
    // The final result and the release of the block come in one section, so whoever finds the
    // block free also finds its result.
    Lock lock;
    if (evaluated) {
      NvM_Prv_stRequestResult_rAwAM_au8[admin] = result;
      SetErrorBits(id, errors);
    }
    ClearJob();
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_ARBITRATE;
  }
  // Called last, when the block is free again and the lock is released, so the callback may
  // request the next job for the same block.
  if (evaluated && admin == id && d.SingleBlockCallback_pfct != nullptr) {
    (void)d.SingleBlockCallback_pfct(sid == NVM_SID_WRITE_ALL_MAINTAIN ? NVM_SID_WRITE_ALL : sid, result);
  }
}

}  // namespace

extern "C" {

void NvM_Init(void) {
  Lock lock;
  std::memset(NvM_Qx_stBlockErrors_au8, 0, sizeof NvM_Qx_stBlockErrors_au8);
  std::memset(NvM_Prv_stRequests_rAMwAM_au16, 0, sizeof NvM_Prv_stRequests_rAMwAM_au16);
  std::memset(NvM_Prv_stRequestResult_rAwAM_au8, 0, sizeof NvM_Prv_stRequestResult_rAwAM_au8);
  std::memset(NvM_Prv_idxDataSet_rAMwA_au8, 0, sizeof NvM_Prv_idxDataSet_rAMwA_au8);
  for (NvM_BlockIdType id = 0u; id < NVM_CFG_NUM_BLOCKS; ++id) {
    // This also drops the valid bits, so the next read-all does not skip a block because of its
    // earlier content.
    NvM_Prv_stBlock_rAwAM_au8[id] =
        (Desc(id).stFlags_u16 & NVM_PRV_BLOCK_FLAG_WRITE_PROT) != 0u ? NVM_PRV_BLOCK_STATE_WRITE_PROT : 0u;
  }
  // Equal head and tail mean an empty queue, so the old entries need no clearing.
  NvM_Prv_idxBlockStdQueueHead_rAwA_u16 = 0u;
  NvM_Prv_idxBlockStdQueueTail_rAMwM_u16 = 0u;
  // The free counts start at the usable slots, 10 and 1, which is one less than each array holds.
  NvM_Prv_nrFreeStdQueueEntries_wAwM_u8 = NVM_PRV_STD_QUEUE_SIZE - 1u;
  NvM_Qx_minNrFreeStdQueueEntries_u8 = NVM_PRV_STD_QUEUE_SIZE - 1u;
  NvM_Prv_idxBlockImmQueueHead_rAwA_u16 = 0u;
  NvM_Prv_idxBlockImmQueueTail_rAMwM_u16 = 0u;
  NvM_Prv_nrFreeImmQueueEntries_wAwM_u8 = 1u;
  NvM_Qx_minNrFreeImmQueueEntries_u8 = 1u;
  // Must come before the assignments to M below, which it would wipe out. The initialised flag is
  // set last, when the rest of the state is ready.
  M = NvM_Prv_MainStates_tst{};
  M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_ARBITRATE;
  NvM_Prv_AuxMigrationResult = 0u;
  M.isInitialized_rAM_b = TRUE;
}

// One cyclic step of the job engine. Arbitrate, StartJob and Poll can follow each other in one
// call, as each sets the activity that the next test reads, while Evaluate gets a call of its own.
// A job thus takes at least two calls: one to pick and start it, one to evaluate it.
void NvM_MainFunction(void) {
  // No step of the engine sets a value above the last activity, so such a value is corrupt. The
  // engine then stays in NOT_INIT and reports an error in each call until NvM_Init runs again.
  if (M.isInitialized_rAM_b == FALSE || M.Activity_rAMwM_en > NVM_PRV_ACTIVITY_RESULT_EVAL) {
    M.Activity_rAMwM_en = NVM_PRV_ACTIVITY_NOT_INIT;
  }
  switch (M.Activity_rAMwM_en) {
    case NVM_PRV_ACTIVITY_NOT_INIT:
      ReportDet(NVM_SID_MAIN_FUNCTION, NVM_E_NOT_INITIALIZED, 0u);
      return;
    case NVM_PRV_ACTIVITY_RESULT_EVAL:
      // A result is evaluated in the call after the one that saw it.
      Evaluate();
      return;
    default:
      break;
  }
  if (M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_IDLE || M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_ARBITRATE) Arbitrate();
  if (M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_JOB_START) StartJob();
  if (M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_POLL_RESULT) Poll();
}

Std_ReturnType NvM_ReadBlock(NvM_BlockIdType BlockId, void* NvM_DstPtr) {
  if (!CheckBlock(NVM_SID_READ_BLOCK, BlockId)) return E_NOT_OK;
  uint8* const buf = Buffer(NVM_SID_READ_BLOCK, BlockId, NvM_DstPtr);
  if (buf == nullptr) return E_NOT_OK;
  // A ROM instance is not read through the Fee, so the request is queued as a restore, and the
  // block callback gets the restore service id instead of the read's.
  if (SelectsRom(BlockId))
    return Request(NVM_SID_RESTORE_BLOCK_DEFAULTS, BlockId, buf, NVM_PRV_REQ_RESTORE, false, Ram::ClearValid);
  return Request(NVM_SID_READ_BLOCK, BlockId, buf, NVM_PRV_REQ_READ, false, Ram::ClearValid);
}

Std_ReturnType NvM_WriteBlock(NvM_BlockIdType BlockId, const void* NvM_SrcPtr) {
  // WriteRefused indexes tables with the id, so CheckBlock must come first; the || stops at its
  // refusal.
  if (!CheckBlock(NVM_SID_WRITE_BLOCK, BlockId) || WriteRefused(BlockId)) return E_NOT_OK;
  uint8* const buf = Buffer(NVM_SID_WRITE_BLOCK, BlockId, NvM_SrcPtr);
  if (buf == nullptr) return E_NOT_OK;
  // Priority 0 takes the immediate queue, which has room for one request and is served even
  // between two blocks of a pass.
  return Request(NVM_SID_WRITE_BLOCK, BlockId, buf, NVM_PRV_REQ_WRITE, Desc(BlockId).JobPriority_u8 == 0u,
                 Ram::SetValid);
}

Std_ReturnType NvM_EraseNvBlock(NvM_BlockIdType BlockId) {
  if (!CheckBlock(NVM_SID_ERASE_BLOCK, BlockId)) return E_NOT_OK;
  // Only blocks of priority 0 may be erased, yet the erase itself waits in the standard queue.
  if (Desc(BlockId).JobPriority_u8 != 0u) {
    ReportDet(NVM_SID_ERASE_BLOCK, NVM_E_BLOCK_CONFIG, BlockId);
    return E_NOT_OK;
  }
  if (WriteRefused(BlockId)) return E_NOT_OK;
  // No buffer takes part, so the RAM block and its status bits stay as they are.
  return Request(NVM_SID_ERASE_BLOCK, BlockId, nullptr, NVM_PRV_REQ_ERASE, false, Ram::Keep);
}

Std_ReturnType NvM_InvalidateNvBlock(NvM_BlockIdType BlockId) {
  if (!CheckBlock(NVM_SID_INVALIDATE_NV_BLOCK, BlockId) || WriteRefused(BlockId)) return E_NOT_OK;
  return Request(NVM_SID_INVALIDATE_NV_BLOCK, BlockId, nullptr, NVM_PRV_REQ_INVALIDATE, false, Ram::Keep);
}

Std_ReturnType NvM_RestoreBlockDefaults(NvM_BlockIdType BlockId, void* NvM_DstPtr) {
  if (!CheckBlock(NVM_SID_RESTORE_BLOCK_DEFAULTS, BlockId)) return E_NOT_OK;
  const NvM_Prv_BlockDescriptor_tst& d = Desc(BlockId);
  // Defaults come from ROM data or from the init callback; a block with neither cannot be
  // restored.
  if (d.adrRomBlock_pcv == nullptr && d.InitBlockCallback_pfct == nullptr) {
    ReportDet(NVM_SID_RESTORE_BLOCK_DEFAULTS, NVM_E_BLOCK_CONFIG, BlockId);
    return E_NOT_OK;
  }
  uint8* const buf = Buffer(NVM_SID_RESTORE_BLOCK_DEFAULTS, BlockId, NvM_DstPtr);
  if (buf == nullptr) return E_NOT_OK;
  // In a dataset with ROM data the index must select a ROM instance. Otherwise StartJob would
  // compute a wrong one: index 1 with 3 NV instances gives 1 - 3, which wraps to 254. This refusal
  // makes no Det report.
  if (IsDataset(BlockId) && d.adrRomBlock_pcv != nullptr && !SelectsRom(BlockId)) return E_NOT_OK;
  return Request(NVM_SID_RESTORE_BLOCK_DEFAULTS, BlockId, buf, NVM_PRV_REQ_RESTORE, false, Ram::ClearValid);
}

Std_ReturnType NvM_SetRamBlockStatus(NvM_BlockIdType BlockId, boolean BlockChanged) {
  if (!CheckBlock(NVM_SID_SET_RAM_BLOCK_STATUS, BlockId) || RamBlock(BlockId) == nullptr) return E_NOT_OK;
  bool free;
  {
    // Test and change share one lock, so no request for the block can be recorded in between.
    Lock lock;
    free = IsFree(BlockId);
    if (free) {
      // The two bits move together. Setting them meets the condition of the next write-all;
      // clearing them lets the next read-all read the block again instead of keeping its RAM
      // content.
      constexpr uint8 kBits = NVM_PRV_BLOCK_STATE_RAM_VALID | NVM_PRV_BLOCK_STATE_RAM_CHANGED;
      if (BlockChanged != FALSE) NvM_Prv_stBlock_rAwAM_au8[BlockId] |= kBits;
      else NvM_Prv_stBlock_rAwAM_au8[BlockId] &= static_cast<uint8>(~kBits);
    }
  }
  if (!free) ReportDet(NVM_SID_SET_RAM_BLOCK_STATUS, NVM_E_BLOCK_PENDING, BlockId);
  return free ? E_OK : E_NOT_OK;
}

Std_ReturnType NvM_SetBlockProtection(NvM_BlockIdType BlockId, boolean ProtectionEnabled) {
  if (!CheckBlock(NVM_SID_SET_BLOCK_PROTECTION, BlockId)) return E_NOT_OK;
  // Evaluate protects a write-once block after its first good read or write, and this refusal
  // keeps the application from lifting that protection.
  if ((Desc(BlockId).stFlags_u16 & NVM_PRV_BLOCK_FLAG_WRITE_ONCE) != 0u) {
    ReportDet(NVM_SID_SET_BLOCK_PROTECTION, NVM_E_BLOCK_CONFIG, BlockId);
    return E_NOT_OK;
  }
  bool free;
  {
    Lock lock;
    free = IsFree(BlockId);
    if (free) {
      if (ProtectionEnabled != FALSE) NvM_Prv_stBlock_rAwAM_au8[BlockId] |= NVM_PRV_BLOCK_STATE_WRITE_PROT;
      else NvM_Prv_stBlock_rAwAM_au8[BlockId] &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_WRITE_PROT);
    }
  }
  if (!free) ReportDet(NVM_SID_SET_BLOCK_PROTECTION, NVM_E_BLOCK_PENDING, BlockId);
  return free ? E_OK : E_NOT_OK;
}

void NvM_SetBlockLockStatus(NvM_BlockIdType BlockId, boolean BlockLocked) {
  (void)BlockLocked;
  if (!CheckBlock(NVM_SID_SET_BLOCK_LOCK_STATUS, BlockId) || !CheckFree(NVM_SID_SET_BLOCK_LOCK_STATUS, BlockId)) return;
  if ((Desc(BlockId).stFlags_u16 & NVM_PRV_BLOCK_FLAG_WRITE_ONCE) != 0u)
    ReportDet(NVM_SID_SET_BLOCK_LOCK_STATUS, NVM_E_BLOCK_CONFIG, BlockId);
}

Std_ReturnType NvM_SetDataIndex(NvM_BlockIdType BlockId, uint8 DataIndex) {
  if (!CheckBlock(NVM_SID_SET_DATA_INDEX, BlockId)) return E_NOT_OK;
  if (!IsDataset(BlockId)) {
    ReportDet(NVM_SID_SET_DATA_INDEX, NVM_E_PARAM_BLOCK_TYPE, BlockId);
    return E_NOT_OK;
  }
  // Valid indexes cover the NV and then the ROM instances: 3 and 2 allow 0 to 4. The sum is
  // computed as int, so two large uint8 counts do not wrap.
  if (DataIndex >= Desc(BlockId).nrNvBlocks_u8 + Desc(BlockId).nrRomBlocks_u8) {
    ReportDet(NVM_SID_SET_DATA_INDEX, NVM_E_PARAM_BLOCK_DATA_IDX, BlockId);
    return E_NOT_OK;
  }
  bool free;
  {
    Lock lock;
    // Stricter than IsFree, as even a waiting maintain bit refuses the change. A queued job reads
    // the index only when it leaves the queue, so the index must not move before that.
    free = NvM_Prv_stRequests_rAMwAM_au16[BlockId] == 0u && BlockId != M.idActiveBlockAdmin_rAMwM_u16;
    if (free) NvM_Prv_idxDataSet_rAMwA_au8[BlockId] = DataIndex;
  }
  if (!free) ReportDet(NVM_SID_SET_DATA_INDEX, NVM_E_BLOCK_PENDING, BlockId);
  return free ? E_OK : E_NOT_OK;
}

Std_ReturnType NvM_GetDataIndex(NvM_BlockIdType BlockId, uint8* DataIndexPtr) {
  // These checks are made here and not by CheckBlock, so a block of length 0 gets an answer too.
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_GET_DATA_INDEX, NVM_E_NOT_INITIALIZED, BlockId);
    return E_NOT_OK;
  }
  if (BlockId < NVM_CFG_FIRST_USER_BLOCK || BlockId > kLastBlock) {
    ReportDet(NVM_SID_GET_DATA_INDEX, NVM_E_PARAM_BLOCK_ID, BlockId);
    return E_NOT_OK;
  }
  if (DataIndexPtr == nullptr) {
    ReportDet(NVM_SID_GET_DATA_INDEX, NVM_E_PARAM_DATA, BlockId);
    return E_NOT_OK;
  }
  if (IsDataset(BlockId)) {
    *DataIndexPtr = NvM_Prv_idxDataSet_rAMwA_au8[BlockId];
  } else {
    *DataIndexPtr = 0u;
    // The wrong block type is reported, yet the call still returns E_OK with index 0.
    ReportDet(NVM_SID_GET_DATA_INDEX, NVM_E_PARAM_BLOCK_TYPE, BlockId);
  }
  return E_OK;
}

Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType BlockId, NvM_RequestResultType* RequestResultPtr) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_GET_ERROR_STATUS, NVM_E_NOT_INITIALIZED, BlockId);
    return E_NOT_OK;
  }
  // Unlike CheckBlock this has no lower limit: block 0 is allowed and gives the result of the last
  // multi-block request.
  if (BlockId > kLastBlock) {
    ReportDet(NVM_SID_GET_ERROR_STATUS, NVM_E_PARAM_BLOCK_ID, BlockId);
    return E_NOT_OK;
  }
  if (RequestResultPtr == nullptr) {
    ReportDet(NVM_SID_GET_ERROR_STATUS, NVM_E_PARAM_DATA, BlockId);
    return E_NOT_OK;
  }
  *RequestResultPtr = NvM_Prv_stRequestResult_rAwAM_au8[BlockId];
  return E_OK;
}

Std_ReturnType NvM_Qx_SetWriteAllTrigger(NvM_BlockIdType BlockId, boolean WriteAllTrigger) {
  if (!CheckBlock(NVM_SID_SET_WRITE_ALL_TRIGGER, BlockId) || RamBlock(BlockId) == nullptr) return E_NOT_OK;
  // There is no free-block test here: the trigger may change while a request is pending.
  // NvM_WriteAll reads it when it marks the blocks, and clears it on the blocks it takes.
  Lock lock;
  if (WriteAllTrigger != FALSE) NvM_Prv_stBlock_rAwAM_au8[BlockId] |= NVM_PRV_BLOCK_STATE_WRITE_ALL_TRIGGER;
  else NvM_Prv_stBlock_rAwAM_au8[BlockId] &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_WRITE_ALL_TRIGGER);
  return E_OK;
}

void NvM_ReadAll(void) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_READ_ALL, NVM_E_NOT_INITIALIZED, 0u);
    return;
  }
  Lock lock;
  // A request made while another is pending or running is ignored without a Det report; result and
  // callback then belong to the earlier one.
  if (MultiBlockBusy()) return;
  NvM_Prv_stRequestResult_rAwAM_au8[0] = NVM_REQ_PENDING;
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id <= kLastBlock; ++id) {
    // Blocks whose RAM is already valid are left out, so a read-all does not overwrite content
    // that the application has written or declared valid.
    if (Length(id) != 0u && (Desc(id).stFlags_u16 & NVM_PRV_BLOCK_FLAG_SELECT_FOR_READ_ALL) != 0u &&
        (NvM_Prv_stBlock_rAwAM_au8[id] & NVM_PRV_BLOCK_STATE_RAM_VALID) == 0u) {
      MarkPending(id, NVM_PRV_REQ_READ_ALL);
    } else {
      MarkSkipped(id);
    }
  }
  // Arbitrate looks for this bit on block 0. The lock held over the loop keeps it from seeing a
  // partly marked set of blocks.
  NvM_Prv_stRequests_rAMwAM_au16[0] |= NVM_PRV_REQ_READ_ALL;
}

void NvM_WriteAll(void) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_WRITE_ALL, NVM_E_NOT_INITIALIZED, 0u);
    return;
  }
  Lock lock;
  if (MultiBlockBusy()) return;
  NvM_Prv_stRequestResult_rAwAM_au8[0] = NVM_REQ_PENDING;
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id <= kLastBlock; ++id) {
    if (Length(id) == 0u) continue;
    uint8& st = NvM_Prv_stBlock_rAwAM_au8[id];
    constexpr uint8 kValidChanged = NVM_PRV_BLOCK_STATE_RAM_VALID | NVM_PRV_BLOCK_STATE_RAM_CHANGED;
    // The trigger bit replaces only the valid-and-changed condition. For a selected block, status
    // 0x01 is skipped while 0x03 and 0x04 are stored; 0x0C is skipped because of its protection
    // bit.
    const bool skip = (Desc(id).stFlags_u16 & NVM_PRV_BLOCK_FLAG_SELECT_FOR_WRITE_ALL) == 0u ||
                      (st & NVM_PRV_BLOCK_STATE_WRITE_PROT) != 0u || SelectsRom(id) ||
                      ((st & kValidChanged) != kValidChanged && (st & NVM_PRV_BLOCK_STATE_WRITE_ALL_TRIGGER) == 0u);
    if (skip) {
      MarkSkipped(id);
    } else {
      MarkPending(id, NVM_PRV_REQ_WRITE_ALL);
      // The trigger is used up here, so it counts for one write-all.
      st &= static_cast<uint8>(~NVM_PRV_BLOCK_STATE_WRITE_ALL_TRIGGER);
    }
    // Set for skipped blocks too, since the maintenance of a redundant block does not depend on
    // new data.
    if (Desc(id).BlockManagementType_en == NVM_BLOCK_REDUNDANT) NvM_Prv_stRequests_rAMwAM_au16[id] |= NVM_PRV_REQ_MAINTAIN;
  }
  // The maintain bit on block 0 is set whether or not a block is redundant, so the second walk
  // precedes the callback in either case.
  NvM_Prv_stRequests_rAMwAM_au16[0] |= NVM_PRV_REQ_WRITE_ALL | NVM_PRV_REQ_MAINTAIN;
}

void NvM_Qx_FirstInitAll(void) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_FIRST_INIT_ALL, NVM_E_NOT_INITIALIZED, 0u);
    return;
  }
  Lock lock;
  if (MultiBlockBusy()) return;
  NvM_Prv_stRequestResult_rAwAM_au8[0] = NVM_REQ_PENDING;
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id <= kLastBlock; ++id) {
    // The flag alone decides here; whether a block is restored or invalidated is chosen later, in
    // TryPassBlock.
    if ((Desc(id).stFlags_u16 & NVM_PRV_BLOCK_FLAG_SELECT_FOR_FIRST_INIT_ALL) != 0u) MarkPending(id, NVM_PRV_REQ_FIRST_INIT_ALL);
    else MarkSkipped(id);
  }
  NvM_Prv_stRequests_rAMwAM_au16[0] |= NVM_PRV_REQ_FIRST_INIT_ALL;
}

void NvM_ValidateAll(void) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_VALIDATE_ALL, NVM_E_NOT_INITIALIZED, 0u);
    return;
  }
  Lock lock;
  if (MultiBlockBusy()) return;
  NvM_Prv_stRequestResult_rAwAM_au8[0] = NVM_REQ_PENDING;
  // MultiBlockBusy has ruled out other multi-block requests on block 0, so the plain assignment
  // overwrites none.
  NvM_Prv_stRequests_rAMwAM_au16[0] = NVM_PRV_REQ_VALIDATE_ALL;
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id <= kLastBlock; ++id) {
    // Only valid RAM content qualifies. Unlike in the other multi-block services, a block left out
    // keeps its old result instead of getting NVM_REQ_BLOCK_SKIPPED.
    if (Length(id) != 0u && (Desc(id).stFlags_u16 & NVM_PRV_BLOCK_FLAG_SELECT_FOR_VALIDATE_ALL) != 0u &&
        (NvM_Prv_stBlock_rAwAM_au8[id] & NVM_PRV_BLOCK_STATE_RAM_VALID) != 0u) {
      MarkPending(id, NVM_PRV_REQ_VALIDATE_ALL);
    }
  }
}

void NvM_CancelWriteAll(void) {
  if (M.isInitialized_rAM_b == FALSE) {
    ReportDet(NVM_SID_CANCEL_WRITE_ALL, NVM_E_NOT_INITIALIZED, 0u);
    return;
  }
  Lock lock;
  const uint16 req0 = NvM_Prv_stRequests_rAMwAM_au16[0];
  // An immediate write may be running between two blocks of the pass; the suspended id then tells
  // which pass it is.
  const uint8 sid = M.isMultiBlockServiceSuspended_rMwM_b != FALSE ? M.idSuspendedService_rMwM_u8 : M.idActiveService_rAMwM_u8;
  const bool running = M.isMultiBlockActive_rAMwM_b != FALSE && (sid == NVM_SID_WRITE_ALL || sid == NVM_SID_WRITE_ALL_MAINTAIN);
  if ((req0 & (NVM_PRV_REQ_WRITE_ALL | NVM_PRV_REQ_MAINTAIN)) == 0u && !running) return;
  // The bits on block 0 are not touched, so the pass still runs to its end and its callback, where
  // EndPass reports NVM_REQ_CANCELED if a waiting write was withdrawn here.
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id <= kLastBlock; ++id) {
    if (Length(id) == 0u) continue;
    uint16& req = NvM_Prv_stRequests_rAMwAM_au16[id];
    // A block whose write-all job has already started has lost this bit, so its write is finished
    // normally.
    if ((req & NVM_PRV_REQ_WRITE_ALL) != 0u) {
      req &= static_cast<uint16>(~NVM_PRV_REQ_WRITE_ALL);
      M.isWriteAllCanceled_rMwAM_b = TRUE;
      // A single request queued for the same block still owns the pending result, and so does a
      // job that is running on it; only the other blocks become NVM_REQ_CANCELED.
      const bool queued = (req & NVM_PRV_REQ_SINGLE) != 0u && NvM_Prv_stRequestResult_rAwAM_au8[id] == NVM_REQ_PENDING;
      if (id != M.idActiveBlockAdmin_rAMwM_u16 && !queued) NvM_Prv_stRequestResult_rAwAM_au8[id] = NVM_REQ_CANCELED;
    }
    req &= static_cast<uint16>(~NVM_PRV_REQ_MAINTAIN);
  }
}

Std_ReturnType NvM_Qx_GetStatus(NvM_Qx_StatusType* StatusPtr) {
  // There is no initialisation check, because the zero activity before NvM_Init already reads as
  // NVM_QX_STATUS_UNINIT.
  if (StatusPtr == nullptr) {
    ReportDet(NVM_SID_GET_STATUS, NVM_E_PARAM_DATA, 0u);
    return E_NOT_OK;
  }
  *StatusPtr = M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_NOT_INIT ? NVM_QX_STATUS_UNINIT
               : M.Activity_rAMwM_en == NVM_PRV_ACTIVITY_IDLE  ? NVM_QX_STATUS_IDLE
                                                                : NVM_QX_STATUS_BUSY;
  return E_OK;
}

Std_ReturnType NvM_Qx_GetActiveService(uint8* ServiceIdPtr) {
  if (ServiceIdPtr == nullptr) {
    ReportDet(NVM_SID_GET_ACTIVE_SERVICE, NVM_E_PARAM_DATA, 0u);
    return E_NOT_OK;
  }
  // The maintain pass has an internal service id, so callers are shown the write-all it belongs
  // to.
  const uint8 sid = M.idActiveService_rAMwM_u8;
  *ServiceIdPtr = sid == NVM_SID_WRITE_ALL_MAINTAIN ? NVM_SID_WRITE_ALL : sid;
  return E_OK;
}

NvM_Qx_RequestType NvM_Qx_GetRequestType(void) {
  // A suspended pass counts as a single request, since an immediate write is being handled then.
  if (M.isMultiBlockActive_rAMwM_b != FALSE && M.isMultiBlockServiceSuspended_rMwM_b == FALSE) return NvM_Qx_RequestType_Multi_e;
  if (M.Activity_rAMwM_en >= NVM_PRV_ACTIVITY_ARBITRATE && M.Activity_rAMwM_en <= NVM_PRV_ACTIVITY_RESULT_EVAL)
    return NvM_Qx_RequestType_Single_e;
  return NvM_Qx_RequestType_NA_e;
}

Std_ReturnType NvM_Qx_GetBlockId(uint16 PersistentId, NvM_BlockIdType* BlockIdPtr) {
  if (BlockIdPtr == nullptr) {
    ReportDet(NVM_SID_GET_BLOCK_ID, NVM_E_PARAM_DATA, 0u);
    return E_NOT_OK;
  }
  sint32 left = 0;
  // Signed, because right becomes -1 when the searched id lies below the first entry.
  sint32 right = static_cast<sint32>(NVM_CFG_NUM_PERS_IDS) - 1;
  // Halves the range in each round, which needs a table sorted by PersistentId_u16. With ids 10,
  // 20, 30 and a search for 30, mid 1 holds 20, left becomes 2, and mid 2 matches.
  while (left <= right) {
    const sint32 mid = left + (right - left) / 2;
    const NvM_Prv_PersId_BlockId_tst& e = NvM_Prv_PersId_BlockId_acst[mid];
    if (e.PersistentId_u16 == PersistentId) {
      *BlockIdPtr = e.BlockId_u16;
      return E_OK;
    }
    if (e.PersistentId_u16 < PersistentId) left = mid + 1;
    else right = mid - 1;
  }
  // An unknown id leaves the output untouched and causes no Det report.
  return E_NOT_OK;
}

Std_ReturnType NvM_Qx_GetNvBlockLength(NvM_BlockIdType BlockId, uint16* NvBlockLengthPtr) {
  // The length comes from the configuration alone, so this works before NvM_Init too.
  if (BlockId < NVM_CFG_FIRST_USER_BLOCK || BlockId > kLastBlock) {
    ReportDet(NVM_SID_GET_NV_BLOCK_LENGTH, NVM_E_PARAM_BLOCK_ID, BlockId);
    return E_NOT_OK;
  }
  if (NvBlockLengthPtr == nullptr) {
    ReportDet(NVM_SID_GET_NV_BLOCK_LENGTH, NVM_E_PARAM_DATA, BlockId);
    return E_NOT_OK;
  }
  *NvBlockLengthPtr = Length(BlockId);
  return E_OK;
}

// Asks the Fee about the first Fee block number of the block; the selected dataset index plays no
// part.
Std_ReturnType NvM_Qx_GetMigrationResult(NvM_BlockIdType BlockId, NvM_Qx_MigrationResult_ten* MigrationResultPtr) {
  if (BlockId < NVM_CFG_FIRST_USER_BLOCK || BlockId > kLastBlock) {
    ReportDet(NVM_SID_GET_MIGRATION_RESULT, NVM_E_PARAM_BLOCK_ID, BlockId);
    return E_NOT_OK;
  }
  if (MigrationResultPtr == nullptr) {
    ReportDet(NVM_SID_GET_MIGRATION_RESULT, NVM_E_PARAM_DATA, BlockId);
    return E_NOT_OK;
  }
  *MigrationResultPtr = Fee_Qx_GetMigrationResult(Desc(BlockId).idBlockMemIf_u16);
  return E_OK;
}

// Gives 0 for errors that concern no single block, such as a null pointer passed to
// NvM_Qx_GetStatus.
NvM_BlockIdType NvM_Qx_GetBlockIdCausingLastDetError(void) { return NvM_Prv_idBlockCausingLastDetError_uo; }

}  // extern "C"
