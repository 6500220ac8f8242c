/*
 * Joins the Fee and the flash driver into one cyclic call and one status, and adapts the driver's
 * blank check to a signature with a destination pointer.
 */
#include "MemIf.h"

#include "Fee.h"
#include "Fls.h"

extern "C" {

void MemIf_Qx_MainFunction(void) {
  Fee_MainFunction();
  Fls_MainFunction();
}

MemIf_StatusType MemIf_Qx_GetStatus(void) {
  const MemIf_StatusType s = Fee_GetStatus();
  // Anything but the two busy states, MEMIF_UNINIT included, reads as MEMIF_IDLE.
  return (s == MEMIF_BUSY || s == MEMIF_BUSY_INTERNAL) ? MEMIF_BUSY : MEMIF_IDLE;
}

void MemIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) {
  *VersionInfoPtr = Std_VersionInfoType{MEMIF_VENDOR_ID, MEMIF_MODULE_ID, MEMIF_SW_MAJOR_VERSION,
                                        MEMIF_SW_MINOR_VERSION, MEMIF_SW_PATCH_VERSION};
}

Std_ReturnType Fls_Qx_BlankCheck(Fls_AddressType TargetAddress, uint8* DestAddressPtr, Fls_LengthType Length) {
  (void)DestAddressPtr;
  return Fls_BlankCheck(TargetAddress, Length);
}

}  // extern "C"
