/*
 * Plays the NVRAM manager, the RTE's data services and the function inhibition manager for the DID
 * tests, with results taken from `nvm`, `rte` and `fimPermission`. An NVRAM job passes through
 * Start into the running list, and EndJobs completes it, at once or when the test asks for it;
 * NvM_GetErrorStatus then reports the outcome. The RTE functions come from the FAKE_ macros handed
 * to the RTE_DCM_ lists. The asynchronous ones all go through Async and so share one pending
 * count.
 */
#include "DidFakes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DcmAppl_Did.h"
#include "FiM.h"
#include "NvM_TestData.h"

namespace didfake {
Nvm nvm;
Rte rte;
boolean fimPermission = TRUE;

// The two received signals lie outside `rte` and need their own reset. The TestAppl_ variables and
// RamMirror_NVMWriteData keep their values, so a test that changes them has to restore them.
void Reset() {
  nvm = Nvm{};
  rte = Rte{};
  fimPermission = TRUE;
  Rte_Rx_000048_Data = 0u;
  Rte_Rx_000049_Data = 0u;
}

namespace {
// EndJobs copies exactly this many bytes, so the length must agree with the buffers passed in. A
// further block needs its own case here, as length 0 makes Start refuse the job.
uint16 Length(NvM_BlockIdType block) {
  switch (block) {
    case 15u:
      return NVM_TEST_DATA_SIZE;
    case 38u:
      return 5u;
    case 51u:
      return 50u;
    case 52u:
      return 7u;
    default:
      return 0u;
  }
}
bool Running(NvM_BlockIdType block) {
  for (const Job& j : nvm.running) {
    if (j.block == block) {
      return true;
    }
  }
  return false;
}
// A missing buffer fails the test; the other refusals are quiet, ordinary answers. A refused job
// is not recorded, and a block takes one job at a time.
Std_ReturnType Start(NvM_BlockIdType block, bool write, uint8* buffer) {
  if (buffer == nullptr) {
    ADD_FAILURE() << "NVRAM job on block " << block << " without a buffer";
    return E_NOT_OK;
  }
  if (nvm.accept != E_OK || Length(block) == 0u || Running(block)) {
    return E_NOT_OK;
  }
  nvm.jobs.push_back({block, write, buffer});
  nvm.running.push_back({block, write, buffer});
  // Has to come before EndJobs, which overwrites it with the final result.
  nvm.last[block] = NVM_REQ_PENDING;
  // While `hold` is set the job stays pending until the test calls EndJobs. The buffer must live
  // until then, because a write's data is also taken only at that point.
  if (!nvm.hold) {
    EndJobs();
  }
  return E_OK;
}
// An asynchronous RTE call: pending as often as asked, then the set result.
Std_ReturnType Async(Dcm_OpStatusType op) {
  // A cancel is recorded and succeeds whatever `rte.result` says, without using up a pending call.
  if (op == DCM_CANCEL) {
    rte.cancels.push_back(op);
    return E_OK;
  }
  // The count is shared: with `pendingCalls` 2, the next two calls are pending, whichever
  // functions they reach, and the third returns the result.
  if (rte.pendingCalls > 0) {
    --rte.pendingCalls;
    return DCM_E_PENDING;
  }
  return rte.result;
}

// A test's block content that does not fit the block is a test failure, and
// the read ends as failed without touching memory. (Every running job has a
// buffer and a block of known length: Start refuses the others.)
bool Fits(const Job& j, uint16 n, const char* what, std::size_t have) {
  if (have == n) {
    return true;
  }
  ADD_FAILURE() << "NVRAM read of block " << j.block << ": " << what << " holds " << have << " bytes, the block " << n;
  // ADD_FAILURE does not stop the test, so the job still needs a final result, or the caller would
  // see it pending for ever.
  nvm.last[j.block] = NVM_REQ_NOT_OK;
  return false;
}
}  // namespace

// A read prefers what was written or stored, then the default, which is reported as restored from
// ROM. With neither, the block counts as invalidated and the buffer stays untouched.
void EndJobs() {
  for (const Job& j : nvm.running) {
    const uint16 n = Length(j.block);
    if (j.write) {
      nvm.stored[j.block].assign(j.buffer, j.buffer + n);
      nvm.last[j.block] = NVM_REQ_OK;
    } else if (nvm.stored.count(j.block) != 0u) {
      if (!Fits(j, n, "the stored block", nvm.stored[j.block].size())) continue;
      std::memcpy(j.buffer, nvm.stored[j.block].data(), n);
      nvm.last[j.block] = NVM_REQ_OK;
    } else if (nvm.defaults.count(j.block) != 0u) {
      if (!Fits(j, n, "the default", nvm.defaults[j.block].size())) continue;
      std::memcpy(j.buffer, nvm.defaults[j.block].data(), n);
      nvm.last[j.block] = NVM_REQ_RESTORED_FROM_ROM;
    } else {
      nvm.last[j.block] = NVM_REQ_NV_INVALIDATED;
    }
  }
  // Cleared only after the loop that walks it; from here on the blocks can take new jobs.
  nvm.running.clear();
}

}  // namespace didfake

using didfake::nvm;
using didfake::rte;

// Only the first data byte is written, and it is written even when `rte.result` is a failure.
#define FAKE_READ_SYNC(n) \
  Std_ReturnType n(uint8* d) { d[0] = 0xA5u; return rte.result; }
// Reads have a pending count of their own, used up before the shared one: `pendingReads` 1 and
// `pendingCalls` 2 give three pending answers, and the fourth call returns the result. A cancel
// skips both counts but still writes the byte, so it needs a valid buffer too.
#define FAKE_READ_ASYNC(n)                       \
  Std_ReturnType n(Dcm_OpStatusType op, uint8* d) { \
    if (op != DCM_CANCEL && rte.pendingReads > 0) { \
      --rte.pendingReads;                            \
      return DCM_E_PENDING;                          \
    }                                                \
    const Std_ReturnType r = didfake::Async(op);  \
    if (r == E_OK) d[0] = 0xA5u;                  \
    return r;                                     \
  }
// The response code is zeroed even when the check fails, so a refusal brings no code of its own.
#define FAKE_COND_SYNC(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType* nrc) { *nrc = 0u; return rte.result; }
#define FAKE_COND_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) { *nrc = 0u; return didfake::Async(op); }
// The length is set on every call, including pending and cancelled ones.
#define FAKE_LEN_ASYNC(n)                          \
  Std_ReturnType n(Dcm_OpStatusType op, uint16* l) { \
    *l = rte.length;                                 \
    return didfake::Async(op);                       \
  }
// Ignores the data and leaves the response code unwritten, unlike the condition checks.
#define FAKE_WRITE_ASYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType*) { return didfake::Async(op); }
#define FAKE_WRITE_ASYNC_VAR(n)                                                         \
  Std_ReturnType n(const uint8*, uint16, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType*) { \
    return didfake::Async(op);                                                          \
  }
#define FAKE_WRITE_SYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_NegativeResponseCodeType*) { return rte.result; }

extern "C" {
// Each list applies the macro it is given to its function names, so a function added to a list
// gets its fake here without further code.
RTE_DCM_DID_READ_ASYNC(FAKE_READ_ASYNC)
RTE_DCM_DID_READ_SYNC(FAKE_READ_SYNC)
RTE_DCM_DID_COND_ASYNC(FAKE_COND_ASYNC)
RTE_DCM_DID_COND_SYNC(FAKE_COND_SYNC)
RTE_DCM_DID_LEN_ASYNC(FAKE_LEN_ASYNC)
RTE_DCM_DID_WRITE_ASYNC_FIXED(FAKE_WRITE_ASYNC_FIXED)
RTE_DCM_DID_WRITE_ASYNC_VAR(FAKE_WRITE_ASYNC_VAR)
// The RTE's control services of 0xFE88 and 0xFE89 record their calls.
#define FAKE_IOCBI_RETURN(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType* nrc) { *nrc = 0u; rte.iocbi.push_back(#n); return rte.result; }
#define FAKE_IOCBI_ASYNC(n)                                                  \
  Std_ReturnType n(Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) { \
    *nrc = 0u;                                                               \
    rte.iocbi.push_back(#n);                                                 \
    return didfake::Async(op);                                               \
  }
#define FAKE_IOCBI_STA_ASYNC(n)                                                                \
  Std_ReturnType n(const uint8*, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) { \
    *nrc = 0u;                                                                                 \
    rte.iocbi.push_back(#n);                                                                   \
    return didfake::Async(op);                                                                 \
  }
RTE_DCM_IOCBI_RETURN(FAKE_IOCBI_RETURN)
RTE_DCM_IOCBI_ASYNC(FAKE_IOCBI_ASYNC)
RTE_DCM_IOCBI_STA_ASYNC(FAKE_IOCBI_STA_ASYNC)

Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ReadData(uint8* d) {
  // Gives A5 A6 A7 A8, four different bytes, so that a swapped or shifted copy shows.
  for (uint8 i = 0u; i < 4u; ++i) {
    d[i] = static_cast<uint8>(0xA5u + i);
  }
  return rte.result;
}
FAKE_COND_SYNC(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ConditionCheckRead)
FAKE_WRITE_SYNC_FIXED(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_WriteData)

uint32 Rte_Rx_000048_Data;
uint32 Rte_Rx_000049_Data;
// Written values go to a log and not to Rte_Rx_000048_Data: a read after a write still returns
// what the test set there.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 v) {
  rte.fe55.push_back(v);
  return E_OK;
}
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 v) {
  rte.fe56.push_back(v);
  return E_OK;
}
// The accessors as the generated glue has them, over the recording ports.
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* v) {
  *v = Rte_Rx_000048_Data;
  return E_OK;
}
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* v) {
  *v = Rte_Rx_000049_Data;
  return E_OK;
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 v) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(v);
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 v) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(v);
}
// A fixed answer that does not follow `fimPermission`.
Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* d) {
  d[0] = 1u;
  return E_OK;
}
uint8 TestAppl_EngineSpeed_u8;
uint8 TestAppl_AutoDoorLock_Status_u8;
uint8 TestAppl_GearIndictor_u8;
uint8 TestAppl_VehicleBrakeStatus_u8;

// One permission stands for all functions; the identifier is ignored.
Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType, boolean* p) {
  *p = didfake::fimPermission;
  return E_OK;
}

uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];
const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE] = {};

// Unless jobs are held, `dst` is already filled when this returns.
Std_ReturnType NvM_ReadBlock(NvM_BlockIdType block, void* dst) {
  return didfake::Start(block, false, static_cast<uint8*>(dst));
}
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType block, const void* src) {
  // Jobs keep one pointer type for both directions, hence the cast; for a write EndJobs only reads
  // through it.
  return didfake::Start(block, true, static_cast<uint8*>(const_cast<void*>(src)));
}
Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType block, NvM_RequestResultType* result) {
  const auto it = nvm.last.find(block);
  *result = it == nvm.last.end() ? NVM_REQ_OK : it->second;
  return E_OK;
}
// Locks are only recorded, in call order: Start does not look at them, so a locked block still
// accepts a write.
void NvM_SetBlockLockStatus(NvM_BlockIdType block, boolean locked) { nvm.locks.emplace_back(block, locked != FALSE); }
}
