// The memory abstraction interface: the combined status of the memory stack,
// the cyclic work of the Fee and the flash driver, and its version.
#pragma once

#include "Fls_Types.h"
#include "MemIf_Types.h"
#include "Std_Types.h"

#define MEMIF_MODULE_ID 22u
#define MEMIF_VENDOR_ID 0x7FFFu
#define MEMIF_SW_MAJOR_VERSION 10u
#define MEMIF_SW_MINOR_VERSION 0u
#define MEMIF_SW_PATCH_VERSION 0u

extern "C" {
// Cyclic work, called from the OS task bodies: the Fee, then the flash driver.
void MemIf_Qx_MainFunction(void);
// MEMIF_BUSY while the Fee is busy (also internally), else MEMIF_IDLE.
MemIf_StatusType MemIf_Qx_GetStatus(void);
void MemIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
// The flash driver's blank check in the form the Fee calls; the destination is ignored.
Std_ReturnType Fls_Qx_BlankCheck(Fls_AddressType TargetAddress, uint8* DestAddressPtr, Fls_LengthType Length);
}
