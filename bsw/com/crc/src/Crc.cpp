// Version information of the CRC library.
#include "Crc.h"

// Reports the vendor, module and version numbers of the CRC library by overwriting the caller's
// whole record.
extern "C" void Crc_GetVersionInfo(Std_VersionInfoType* VersionInfo) {
  if (VersionInfo == nullptr) {
    return;
  }
  *VersionInfo = Std_VersionInfoType{CRC_VENDOR_ID, CRC_MODULE_ID, CRC_SW_MAJOR_VERSION,
                                     CRC_SW_MINOR_VERSION, CRC_SW_PATCH_VERSION};
}
