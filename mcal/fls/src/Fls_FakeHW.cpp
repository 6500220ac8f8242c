/*
 * Runs the flash jobs of the driver on the memory-mapped image. A service records its job and sets
 * the result to pending; MainFunction then checks that the image is whole and executes the entire
 * job in one call, so no job is left half done between calls. The job result is the state that
 * steers everything: the check steps change it from pending to a failure, and End picks the
 * success or the error path from what it finds. Status and result are final before a job's
 * notification is called. The fault switches are read while a job executes, so they can still be
 * set after it was accepted.
 */
#include "Fls_FakeHW.h"

#include "FlsDevice.h"
#include "Fls_Implementation.h"
#include "mcal_log.h"

namespace {
// A string literal, which satisfies the store's demand that the name outlive it.
const char* const kImageName = "vecu_mcal_fls.bin";
// FlsDevice::DemError translates these four numbers for the tool's event list, so a change here
// needs the same change there.
constexpr Dem_EventIdType kDemEraseFailed = 42;
constexpr Dem_EventIdType kDemWriteFailed = 43;
constexpr Dem_EventIdType kDemReadFailed = 101;
constexpr Dem_EventIdType kDemCompareFailed = 100;
}  // namespace

Fls_FakeHW::Fls_FakeHW(unsigned int FlsTotalSizeIn, uint8 FlsErasedValueIn, uint8 FlsDevErrDetect)
    : FlsTotalSize(FlsTotalSizeIn),
      FlsErasedValue(FlsErasedValueIn),
      m_FlsDevErrDetect(FlsDevErrDetect),
      m_Store(new NonVolatileStore(kImageName, FlsTotalSizeIn)) {}

Fls_FakeHW::~Fls_FakeHW() { delete m_Store; }

void Fls_FakeHW::Init(const Fls_ConfigType* ConfigPtr) {
  // Set first, so that a missing configuration or image leaves the driver uninitialized even if it
  // was running before. Configuration, mode and job result keep their values in that case.
  Status = MEMIF_UNINIT;
  if (ConfigPtr == nullptr || !m_Store->Exists()) return;
  Config = ConfigPtr;
  Mode = ConfigPtr->FlsMode;
  Status = MEMIF_IDLE;
  // Besides giving a defined first result, this drops a job that was still pending, because
  // MainFunction acts on a pending result only.
  JobResult = MEMIF_JOB_OK;
}

// Records the job without touching the flash or checking the range; address and length must
// already lie within the image. The pending result is what makes MainFunction act, and
// m_currentJob is not reset when a job ends.
void Fls_FakeHW::StartJob(Fls_VAP_JobType job, Fls_AddressType address, Fls_LengthType length) {
  Status = MEMIF_BUSY;
  JobResult = MEMIF_JOB_PENDING;
  m_currentJob = job;
  m_ImageChecked = false;
  m_FlashAddress = address;
  m_Length = length;
}

Std_ReturnType Fls_FakeHW::Erase(Fls_AddressType TargetAddress, Fls_LengthType Length) {
  StartJob(FLS_ERASE, TargetAddress, Length);
  return E_OK;
}

Std_ReturnType Fls_FakeHW::Write(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length) {
  StartJob(FLS_WRITE, TargetAddress, Length);
  // Only the pointer is kept. It is read when the job runs, once to store the bytes and once more
  // to verify them.
  m_sourceDataBufferPtr = SourceAddressPtr;
  return E_OK;
}

Std_ReturnType Fls_FakeHW::Read(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length) {
  StartJob(FLS_READ, SourceAddress, Length);
  // Filled when the job runs, not here, so the buffer has to live until then and holds nothing new
  // before.
  m_targetDataBufferPtr = TargetAddressPtr;
  return E_OK;
}

Std_ReturnType Fls_FakeHW::Compare(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr,
                                   Fls_LengthType Length) {
  StartJob(FLS_COMPARE, SourceAddress, Length);
  m_DataBufferPtr = TargetAddressPtr;
  return E_OK;
}

Std_ReturnType Fls_FakeHW::BlankCheck(Fls_AddressType TargetAddress, Fls_LengthType Length) {
  StartJob(FLS_BLANKCHECK, TargetAddress, Length);
  return E_OK;
}

void Fls_FakeHW::MainFunction(boolean fromAction) {
  // Calls between jobs end here. This is also what stops a finished job from running again, as its
  // kind and range stay recorded.
  if (JobResult != MEMIF_JOB_PENDING) return;
  // The image's size is checked once per job, at its first step (a system
  // call each); a cut later in the job is caught by the guarded accesses.
  if (m_currentJob != FLS_NONE && !m_ImageChecked) {
    if (!m_Store->Intact()) {
      FailOnLostImage();
      return;
    }
    m_ImageChecked = true;
  }
  switch (m_currentJob) {
    case FLS_ERASE:
      DoErase(fromAction);
      break;
    case FLS_WRITE:
      DoWrite(fromAction);
      break;
    case FLS_READ:
      DoRead(fromAction);
      break;
    case FLS_COMPARE:
      DoCompare(fromAction);
      break;
    case FLS_BLANKCHECK:
      DoBlankCheck(fromAction);
      break;
    case FLS_NONE:
      break;
  }
  // Truncated while the job ran: it ended on bytes that are not the image's.
  if (m_Store->TakeFault()) FailOnLostImage();
}

void Fls_FakeHW::FailOnLostImage() {
  mcal_error("Fls", "flash image %s was truncated by another process: the flash job fails\n", kImageName);
  // The read event is the default and thus also covers a blank check, which has no production
  // error of its own.
  Dem_EventIdType event = kDemReadFailed;
  if (m_currentJob == FLS_ERASE) event = kDemEraseFailed;
  if (m_currentJob == FLS_WRITE) event = kDemWriteFailed;
  if (m_currentJob == FLS_COMPARE) event = kDemCompareFailed;
  FailOnHardware(event);
}

void Fls_FakeHW::Cancel() {
  NotifyJobError();
  m_DataBufferPtr = nullptr;
  m_FlashAddress = 0;
  m_Length = 0;
  // Only a pending job becomes cancelled; the result of a job that had already ended stays
  // readable.
  if (JobResult == MEMIF_JOB_PENDING) JobResult = MEMIF_JOB_CANCELED;
  Status = MEMIF_IDLE;
}

void Fls_FakeHW::Report(uint8 err, boolean fromAction) {
  // The service ID is that of the main function whatever the job, because these errors are found
  // during execution and not when the job is requested.
  ErrorCode = err;
  (void)RaiseDetError(FLS_INSTANCE_ID, FLS_SID_MAINFUNCTION, err, fromAction);
}

void Fls_FakeHW::EndOk() {
  JobResult = MEMIF_JOB_OK;
  // The state is complete before the callback runs, so the callback can read the final result or
  // start the next job without having it overwritten here.
  Status = MEMIF_IDLE;
  NotifyJobEnd();
}

// The caller has already set the job result, which says what kind of failure it was.
void Fls_FakeHW::EndWithError() {
  Status = MEMIF_IDLE;
  NotifyJobError();
}

// A job that is still pending at its end met no fault.
void Fls_FakeHW::End() {
  if (JobResult == MEMIF_JOB_PENDING) {
    EndOk();
  } else {
    EndWithError();
  }
}

// Fails the job, with the development error, at the first byte of its range
// that does not read erased; with timeout, at the first byte whatever it reads.
void Fls_FakeHW::CheckErased(bool timeout, boolean fromAction) {
  if (m_Length == 0) return;
  if (timeout || !m_Store->Holds(m_FlashAddress, nullptr, FlsErasedValue, m_Length)) {
    Report(timeout ? FLS_E_TIMEOUT : FLS_E_VERIFY_ERASE_FAILED, fromAction);
    JobResult = MEMIF_JOB_FAILED;
  }
}

// Whether the job's range of the flash holds the bytes of data.
bool Fls_FakeHW::RangeHolds(const uint8* data) const {
  // data must not be null here, as Holds would then compare the range with the value 0 instead.
  return m_Store->Holds(m_FlashAddress, data, 0, m_Length);
}

void Fls_FakeHW::FailOnHardware(Dem_EventIdType event) {
  JobResult = MEMIF_JOB_FAILED;
  Status = MEMIF_IDLE;
  Fls_Device_UpdateDem(event, DEM_EVENT_STATUS_FAILED);
  // Stays set from the first production error on; neither Init nor a later good job clears it.
  DemError = 1;
  NotifyJobError();
}

// Unlike a hardware fault, a timeout is a development error: it goes to RaiseDetError and leaves
// DemError alone.
void Fls_FakeHW::FailOnTimeout(boolean fromAction) {
  JobResult = MEMIF_JOB_FAILED;
  Status = MEMIF_IDLE;
  Report(FLS_E_TIMEOUT, fromAction);
  NotifyJobError();
}

void Fls_FakeHW::DoErase(boolean fromAction) {
  // Tested before the flash is touched, so a hardware fault leaves the old contents in place.
  if (HardwareError.load(std::memory_order_relaxed) != 0) {
    FailOnHardware(kDemEraseFailed);
    return;
  }
  m_Store->memset(m_FlashAddress, FlsErasedValue, m_Length);
  if (EraseVerifyError.load(std::memory_order_relaxed) != 0) {
    // Spoils the first byte so that the real check below finds the fault. With an erased value of
    // 0xFF the sum is 0x100 and the cast stores 0x00. With error detection off, the job ends well
    // and the changed byte remains.
    m_Store->poke(m_FlashAddress, static_cast<uint8>(m_Store->peek(m_FlashAddress) + 1u));
  }
  // The erase has already been done here, so an injected timeout fails the job but does not bring
  // the old bytes back. Without error detection the timeout switch has no effect.
  if (m_FlsDevErrDetect != 0) CheckErased(EraseTimeoutError.load(std::memory_order_relaxed) != 0, fromAction);
  m_Store->Flush(m_FlashAddress, m_Length);
  End();
}

void Fls_FakeHW::DoWrite(boolean fromAction) {
  if (HardwareError.load(std::memory_order_relaxed) != 0) {
    FailOnHardware(kDemWriteFailed);
    return;
  }
  // Runs before anything is stored: a range that is not fully erased, or an injected timeout,
  // fails the job with the flash unchanged.
  if (m_FlsDevErrDetect != 0) CheckErased(WriteTimeoutError.load(std::memory_order_relaxed) != 0, fromAction);
  if (JobResult != MEMIF_JOB_PENDING) {
    EndWithError();
    return;
  }
  m_Store->memcpy(m_FlashAddress, m_sourceDataBufferPtr, m_Length);
  if (WriteVerifyError.load(std::memory_order_relaxed) != 0) {
    // Makes the flash differ from the source in its first byte: a stored 0x12 becomes 0x13, and
    // the comparison below then fails the job with the verify error.
    m_Store->poke(m_FlashAddress, static_cast<uint8>(m_Store->peek(m_FlashAddress) + 1u));
  }
  if (m_FlsDevErrDetect != 0 && !RangeHolds(m_sourceDataBufferPtr)) {
    JobResult = MEMIF_JOB_FAILED;
    Report(FLS_E_VERIFY_WRITE_FAILED, fromAction);
  }
  m_Store->Flush(m_FlashAddress, m_Length);
  End();
}

void Fls_FakeHW::DoRead(boolean fromAction) {
  if (HardwareError.load(std::memory_order_relaxed) != 0) {
    FailOnHardware(kDemReadFailed);
    return;
  }
  // Works with error detection off as well, unlike the erase and write timeouts. The target buffer
  // is left untouched.
  if (ReadTimeoutError.load(std::memory_order_relaxed) != 0) {
    FailOnTimeout(fromAction);
    return;
  }
  m_Store->memcpy(m_targetDataBufferPtr, m_FlashAddress, m_Length);
  EndOk();
}

void Fls_FakeHW::DoCompare(boolean fromAction) {
  if (HardwareError.load(std::memory_order_relaxed) != 0) {
    FailOnHardware(kDemCompareFailed);
    return;
  }
  if (CompareTimeoutError.load(std::memory_order_relaxed) != 0) {
    FailOnTimeout(fromAction);
    return;
  }
  // A difference is a result and not a fault: no development or production error is reported, but
  // End still takes the error path, so the error notification is called.
  if (!RangeHolds(m_DataBufferPtr)) JobResult = MEMIF_BLOCK_INCONSISTENT;
  End();
}

void Fls_FakeHW::DoBlankCheck(boolean fromAction) {
  if (HardwareError.load(std::memory_order_relaxed) != 0) {
    JobResult = MEMIF_JOB_FAILED;
    Status = MEMIF_IDLE;
    return;
  }
  // A range that is not blank is reported with the same error as a failed erase. There is no
  // timeout switch for this job, hence the false.
  if (m_FlsDevErrDetect != 0) CheckErased(false, fromAction);
  m_Store->Flush(m_FlashAddress, m_Length);
  End();
}

// Called within the main function. There is no configuration before the first successful Init, and
// each callback may be left out of it.
void Fls_FakeHW::NotifyJobEnd() {
  if (Config != nullptr && Config->FlsJobEndNotification != nullptr) Config->FlsJobEndNotification();
}

void Fls_FakeHW::NotifyJobError() {
  if (Config != nullptr && Config->FlsJobErrorNotification != nullptr) Config->FlsJobErrorNotification();
}

extern "C" {
// The switches are independent and guard no other data, so relaxed order is enough between the
// tool's thread and the job.
void Fls_InjectHardwareError(int on) { fls_hw.HardwareError.store(on, std::memory_order_relaxed); }
void Fls_InjectEraseVerifyError(int on) { fls_hw.EraseVerifyError.store(on, std::memory_order_relaxed); }
void Fls_InjectWriteVerifyError(int on) { fls_hw.WriteVerifyError.store(on, std::memory_order_relaxed); }
void Fls_InjectReadTimeoutError(int on) { fls_hw.ReadTimeoutError.store(on, std::memory_order_relaxed); }
void Fls_InjectWriteTimeoutError(int on) { fls_hw.WriteTimeoutError.store(on, std::memory_order_relaxed); }
void Fls_InjectCompareTimeoutError(int on) { fls_hw.CompareTimeoutError.store(on, std::memory_order_relaxed); }
void Fls_InjectEraseTimeoutError(int on) { fls_hw.EraseTimeoutError.store(on, std::memory_order_relaxed); }
int Fls_InternalHardwareErrorState(void) { return fls_hw.HardwareError.load(std::memory_order_relaxed); }
int Fls_InternalEraseVerifyErrorState(void) { return fls_hw.EraseVerifyError.load(std::memory_order_relaxed); }
int Fls_InternalWriteVerifyErrorState(void) { return fls_hw.WriteVerifyError.load(std::memory_order_relaxed); }
int Fls_InternalReadTimeoutErrorState(void) { return fls_hw.ReadTimeoutError.load(std::memory_order_relaxed); }
int Fls_InternalWriteTimeoutErrorState(void) { return fls_hw.WriteTimeoutError.load(std::memory_order_relaxed); }
int Fls_InternalCompareTimeoutErrorState(void) {
  return fls_hw.CompareTimeoutError.load(std::memory_order_relaxed);
}
int Fls_InternalEraseTimeoutErrorState(void) { return fls_hw.EraseTimeoutError.load(std::memory_order_relaxed); }
MemIf_JobResultType Fls_InternalJobResult(void) { return fls_hw.JobResult; }
MemIf_StatusType Fls_InternalMemStatus(void) { return fls_hw.Status; }
// Changes the status alone; the job result stays, so a pending job would still be executed by the
// model's main function.
void Fls_SetInternalMemStatus(MemIf_StatusType s) { fls_hw.Status = s; }
const Fls_ConfigType* Fls_GetInternalConfig(void) { return fls_hw.Config; }
MemIf_ModeType Fls_GetInternalMode(void) { return fls_hw.Mode; }
}
