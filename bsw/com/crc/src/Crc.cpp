// Version information of the CRC library.
#include "Crc.h"

extern "C" void Crc_GetVersionInfo(Std_VersionInfoType* VersionInfo) {
  if (VersionInfo == nullptr) {
    return;
  }
  VersionInfo->vendorID = CRC_VENDOR_ID;
  VersionInfo->moduleID = CRC_MODULE_ID;
  VersionInfo->sw_major_version = CRC_SW_MAJOR_VERSION;
  VersionInfo->sw_minor_version = CRC_SW_MINOR_VERSION;
  VersionInfo->sw_patch_version = CRC_SW_PATCH_VERSION;
}
