// Version information of the bit-function library.
#include "Bfx.h"

// Copies the fixed ids and version from Bfx.h into the caller's record, or does nothing for NULL.
extern "C" void Bfx_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{BFX_VENDOR_ID, BFX_MODULE_ID, BFX_SW_MAJOR_VERSION, BFX_SW_MINOR_VERSION,
                                     BFX_SW_PATCH_VERSION};
}
