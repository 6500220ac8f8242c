// The watchdog interface: a device index selects a row of the device table.
#include "WdgIf.h"

#include "Det.h"

namespace {

// Bound check shared by both dispatching services: an index of 2 or more is reported under the
// calling service's id and gives null, which the callers test before they use a function pointer.
const WdgIf_DeviceType* Device(uint8 index, uint8 service) {
  if (index >= WDGIF_NUMBER_OF_DEVICES) {
    (void)Det_ReportError(WDGIF_MODULE_ID, WDGIF_INSTANCE_ID, service, WDGIF_E_PARAM_DEVICE);
    return nullptr;
  }
  return &WdgIf_Device[index];
}

}  // namespace

extern "C" {

Std_ReturnType WdgIf_SetMode(uint8 DeviceIndex, WdgIf_ModeType WdgMode) {
  const WdgIf_DeviceType* device = Device(DeviceIndex, WDGIF_SID_SETMODE);
  // A bad index gives E_NOT_OK; otherwise the driver's own result is passed on unchanged.
  return (device == nullptr) ? E_NOT_OK : device->SetMode(WdgMode);
}

void WdgIf_SetTriggerCondition(uint8 DeviceIndex, uint16 Timeout) {
  const WdgIf_DeviceType* device = Device(DeviceIndex, WDGIF_SID_SETTRIGGERCONDITION);
  // Without a return value, a bad index shows only in the error report.
  if (device != nullptr) {
    device->SetTriggerCondition(Timeout);
  }
}

void WdgIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) {
  if (VersionInfoPtr == nullptr) {
    (void)Det_ReportError(WDGIF_MODULE_ID, WDGIF_INSTANCE_ID, WDGIF_SID_GETVERSIONINFO, WDGIF_E_INV_POINTER);
    return;
  }
  *VersionInfoPtr = Std_VersionInfoType{WDGIF_VENDOR_ID, WDGIF_MODULE_ID, WDGIF_SW_MAJOR_VERSION,
                                        WDGIF_SW_MINOR_VERSION, WDGIF_SW_PATCH_VERSION};
}

}  // extern "C"
