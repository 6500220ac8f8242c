/*
 * Each flash job request is checked, then handed to fls_hw, the virtual flash, while the device
 * Fls_Device is told of the job's start and of every later change. The job helpers share
 * StartCheckedJob and differ in service id, alignment unit and the lambda that calls fls_hw. A
 * failed check goes through RaiseDetError, which records the code before reporting it. Driver
 * state is not kept here: it is asked for anew at each check. Started jobs are carried on by
 * Fls_MainFunction_helper, which must be called repeatedly while a result is pending.
 */
#include "Fls_Implementation.h"

#include "FlsDevice.h"
#include "Fls_FakeHW.h"
#include "Mcal_Device.h"

namespace {

// An address inside the data-flash window becomes its offset; any other
// value is taken as an offset already.
Fls_AddressType Translate(Fls_AddressType address) {
  // Both ends belong to the window, so FLS_DATA_FLASH_END is the last address that gets
  // translated.
  if (address >= FLS_DATA_FLASH_START && address <= FLS_DATA_FLASH_END) {
    // Adding the negated start subtracts it through unsigned wraparound: with a start of 0x1000,
    // address 0x1010 gives 0x10.
    return address + (0u - FLS_DATA_FLASH_START);
  }
  return address;
}

// Reports err and answers TRUE when truth does not hold.
bool PreconditionFails(bool truth, uint8 api, uint8 err, boolean fromAction) {
  if (truth) return false;
  (void)RaiseDetError(FLS_INSTANCE_ID, api, err, fromAction);
  // Comes after the report, so fls_hw.ErrorCode already holds err when the device is updated.
  Fls_Device_UpdateJob();
  return true;
}

// Expects an offset, so Translate has to run first. Unlike PreconditionFails it does not update
// the device's job; the caller does that on false.
bool ValidateWithinFls(Fls_AddressType start, Fls_LengthType length, uint8 api, boolean fromAction) {
  if (start > FLS_TOTAL_SIZE - 1u) {
    (void)RaiseDetError(FLS_INSTANCE_ID, api, FLS_E_PARAM_ADDRESS, fromAction);
    return false;
  }
  // The sum is formed in 64 bits because it could wrap in 32: start 0x10 with length 0xFFFFFFF8
  // would come out as 8 and pass. A range ending exactly at FLS_TOTAL_SIZE is accepted.
  if (length == 0u || static_cast<uint64_t>(start) + length > FLS_TOTAL_SIZE) {
    (void)RaiseDetError(FLS_INSTANCE_ID, api, FLS_E_PARAM_LENGTH, fromAction);
    return false;
  }
  return true;
}

// Unit of a boundary check: the sector or the page of a group.
struct Unit {
  // Pointers to members let OnBoundary run the same loop for sectors and pages.
  Fls_LengthType Fls_SectorType::*size;
  // Taken as the number of units in the whole group, since it is compared with the distance from
  // the group's start.
  Fls_LengthType Fls_SectorType::*count;
};
constexpr Unit kSector{&Fls_SectorType::FlsSectorSize, &Fls_SectorType::FlsNumberOfSectors};
constexpr Unit kPage{&Fls_SectorType::FlsPageSize, &Fls_SectorType::FlsNumberOfPages};

// address on a unit boundary inside some group; with mayEnd, also at a
// group's end.
bool OnBoundary(Unit unit, Fls_AddressType address, bool mayEnd) {
  const Fls_ConfigType* config = Fls_GetInternalConfig();
  // Without a configuration no address is aligned, so erase and write are refused.
  if (config == nullptr) return false;
  for (uint32 g = 0; g < config->FlsSectorListSize; ++g) {
    const Fls_SectorType& group = config->FlsSectorList[g];
    const Fls_LengthType size = group.*unit.size;
    // A group without a unit size is skipped, which also keeps the division below from dividing by
    // zero.
    if (size == 0u) continue;
    // Unsigned: an address below the group wraps to a large distance, which the count test then
    // has to reject.
    const uint32 d = address - group.FlsSectorStartaddress;
    const uint32 units = d / size;
    // For a group at 0 with 4 units of 8 bytes, 24 passes (unit 3), 20 fails (remainder 4), and 32
    // passes only with mayEnd.
    if ((units < group.*unit.count || (mayEnd && units == group.*unit.count)) && d % size == 0u) return true;
  }
  return false;
}

// Start and end are looked up separately, so a range may begin in one group and end in another
// with a different unit size.
bool ValidateFullyAligned(Unit unit, Fls_AddressType start, Fls_LengthType length, uint8 api, boolean fromAction) {
  if (!OnBoundary(unit, start, false)) {
    (void)RaiseDetError(FLS_INSTANCE_ID, api, FLS_E_PARAM_ADDRESS, fromAction);
    return false;
  }
  // start + length is the first byte after the range, hence mayEnd. The sum cannot wrap, as
  // ValidateWithinFls has already bounded it.
  if (length != 0u && !OnBoundary(unit, start + length, true)) {
    (void)RaiseDetError(FLS_INSTANCE_ID, api, FLS_E_PARAM_LENGTH, fromAction);
    return false;
  }
  return true;
}

// The checks every job start makes first; true when the job may start.
bool MayStart(uint8 api, boolean fromAction) {
  // The uninitialised state is tested first, so that error wins over the others.
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_UNINIT, api, FLS_E_UNINIT, fromAction)) return false;
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_BUSY, api, FLS_E_BUSY, fromAction)) return false;
  return true;
}

// A job start: the device sees the job, then the checks in their order
// (driver state, range, alignment to unit when given, the data pointer
// through hasData), and the virtual flash takes the job (start) at the
// offset of address.
template <class Start>
Std_ReturnType StartCheckedJob(uint8 api, Fls_AddressType address, Fls_LengthType length, const Unit* unit,
                               bool hasData, boolean fromAction, Start start) {
  // Called before any check, so the device also sees jobs that are then refused.
  Fls_Device_StartJob(api);
  const Fls_AddressType offset = Translate(address);
  if (!MayStart(api, fromAction)) return E_NOT_OK;
  // The order decides which error is raised: a range that is both too long and misaligned reports
  // only the range error.
  if (!ValidateWithinFls(offset, length, api, fromAction) ||
      (unit != nullptr && !ValidateFullyAligned(*unit, offset, length, api, fromAction))) {
    // The validators only raise the error; PreconditionFails does this update itself.
    Fls_Device_UpdateJob();
    return E_NOT_OK;
  }
  if (PreconditionFails(hasData, api, FLS_E_PARAM_DATA, fromAction)) return E_NOT_OK;
  // The lambdas drop the result of fls_hw, so E_OK means the checks passed and the job was handed
  // over, not that it finished.
  start(offset);
  Fls_Device_UpdateJob();
  return E_OK;
}

}  // namespace

// Keeps only the latest code in fls_hw.ErrorCode; an earlier one is overwritten.
Std_ReturnType RaiseDetError(uint8 instance, uint8 api, uint8 err, boolean fromAction) {
  fls_hw.ErrorCode = err;
  Fls_Device_UpdateDet(instance, api, err);
  return Mcal_ReportDetError(FLS_MODULE_ID, instance, api, err, fromAction);
}

// Re-initialising is allowed in any state but busy, as there is no test for an initialised driver.
void Fls_Init_helper(const Fls_ConfigType* ConfigPtr, boolean fromAction) {
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_BUSY, FLS_SID_INIT, FLS_E_BUSY, fromAction)) return;
  // Only the built-in configuration is accepted, named by null or by its own address; a copy with
  // equal contents is refused.
  const bool ownConfig = ConfigPtr == nullptr || ConfigPtr == &FlsConfigData[0];
  if (PreconditionFails(ownConfig, FLS_SID_INIT, FLS_E_PARAM_CONFIG, fromAction)) return;
  fls_hw.Init(&FlsConfigData[0]);
}

// hasData is true because an erase has no data pointer. Capturing Length by reference works since
// the lambda runs before StartCheckedJob returns.
Std_ReturnType Fls_Erase_helper(Fls_AddressType TargetAddress, Fls_LengthType Length, boolean fromAction) {
  return StartCheckedJob(FLS_SID_ERASE, TargetAddress, Length, &kSector, true, fromAction,
                         [&](Fls_AddressType offset) { (void)fls_hw.Erase(offset, Length); });
}

Std_ReturnType Fls_Write_helper(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length,
                                boolean fromAction) {
  return StartCheckedJob(FLS_SID_WRITE, TargetAddress, Length, &kPage, SourceAddressPtr != nullptr, fromAction,
                         [&](Fls_AddressType offset) { (void)fls_hw.Write(offset, SourceAddressPtr, Length); });
}

// Passing no unit skips the alignment check, so a read may start at any byte and have any length
// within the flash.
Std_ReturnType Fls_Read_helper(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length,
                               boolean fromAction) {
  return StartCheckedJob(FLS_SID_READ, SourceAddress, Length, nullptr, TargetAddressPtr != nullptr, fromAction,
                         [&](Fls_AddressType offset) { (void)fls_hw.Read(offset, TargetAddressPtr, Length); });
}

Std_ReturnType Fls_Compare_helper(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr, Fls_LengthType Length,
                                  boolean fromAction) {
  return StartCheckedJob(FLS_SID_COMPARE, SourceAddress, Length, nullptr, TargetAddressPtr != nullptr, fromAction,
                         [&](Fls_AddressType offset) { (void)fls_hw.Compare(offset, TargetAddressPtr, Length); });
}

Std_ReturnType Fls_BlankCheck_helper(Fls_AddressType TargetAddress, Fls_LengthType Length, boolean fromAction) {
  return StartCheckedJob(FLS_SID_BLANKCHECK, TargetAddress, Length, nullptr, true, fromAction,
                         [&](Fls_AddressType offset) { (void)fls_hw.BlankCheck(offset, Length); });
}

// Does not require a running job: an idle driver passes the call on to fls_hw as well.
void Fls_Cancel_helper(boolean fromAction) {
  Fls_Device_StartJob(FLS_SID_CANCEL);
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_UNINIT, FLS_SID_CANCEL, FLS_E_UNINIT, fromAction)) return;
  fls_hw.Cancel();
  Fls_Device_UpdateJob();
}

// Asking before initialisation raises no error, unlike the job result below.
MemIf_StatusType Fls_GetStatus_helper(void) {
  return Fls_InternalMemStatus() == MEMIF_UNINIT ? MEMIF_UNINIT : fls_hw.GetStatus();
}

// MEMIF_JOB_FAILED before initialisation comes together with FLS_E_UNINIT, which tells it apart
// from a job that really failed.
MemIf_JobResultType Fls_GetJobResult_helper(boolean fromAction) {
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_UNINIT, FLS_SID_GETJOBRESULT, FLS_E_UNINIT, fromAction)) {
    return MEMIF_JOB_FAILED;
  }
  return fls_hw.GetJobResult();
}

void Fls_SetMode_helper(MemIf_ModeType Mode, boolean fromAction) {
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_UNINIT, FLS_SID_SETMODE, FLS_E_UNINIT, fromAction)) return;
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_BUSY, FLS_SID_SETMODE, FLS_E_BUSY, fromAction)) return;
  fls_hw.SetMode(Mode);
}

// Needs no initialised driver; only the pointer is checked.
void Fls_GetVersionInfo_helper(Std_VersionInfoType* VersioninfoPtr, boolean fromAction) {
  if (PreconditionFails(VersioninfoPtr != nullptr, FLS_SID_GETVERSIONINFO, FLS_E_PARAM_POINTER, fromAction)) return;
  *VersioninfoPtr = Std_VersionInfoType{FLS_VENDOR_ID, FLS_MODULE_ID, FLS_SW_MAJOR_VERSION,
                                        FLS_SW_MINOR_VERSION, FLS_SW_PATCH_VERSION};
}

void Fls_MainFunction_helper(boolean fromAction) {
  Fls_Device_UpdateJob();
  if (PreconditionFails(Fls_InternalMemStatus() != MEMIF_UNINIT, FLS_SID_MAINFUNCTION, FLS_E_UNINIT, fromAction)) {
    return;
  }
  // Without a pending job the virtual flash is left alone, so cyclic calls while idle cost only
  // the first device update.
  if (fls_hw.GetJobResult() == MEMIF_JOB_PENDING) {
    fls_hw.MainFunction(fromAction);
    Fls_Device_UpdateJob();
  }
}

uint32* Fls_BaseAddress(void) { return reinterpret_cast<uint32*>(fls_hw.GetBaseAddress()); }
