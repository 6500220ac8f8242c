// The watchdog interface: dispatches mode and trigger-condition requests to
// the watchdog driver instances of its device table.
#pragma once

#include "Std_Types.h"
#include "WdgIf_Types.h"

#define WDGIF_MODULE_ID 43u
#define WDGIF_INSTANCE_ID 1u
#define WDGIF_VENDOR_ID 0x7FFFu
#define WDGIF_SW_MAJOR_VERSION 2u
#define WDGIF_SW_MINOR_VERSION 0u
#define WDGIF_SW_PATCH_VERSION 0u

#define WDGIF_SID_SETMODE 0x01u
#define WDGIF_SID_SETTRIGGERCONDITION 0x02u
#define WDGIF_SID_GETVERSIONINFO 0x03u

#define WDGIF_E_PARAM_DEVICE 1u
#define WDGIF_E_INV_POINTER 2u

typedef struct {
  Std_ReturnType (*SetMode)(WdgIf_ModeType Mode);
  void (*SetTriggerCondition)(uint16 Timeout);
} WdgIf_DeviceType;

#define WDGIF_NUMBER_OF_DEVICES 2u

extern "C" {
// One row per watchdog device, indexed by the device index.
extern const WdgIf_DeviceType WdgIf_Device[WDGIF_NUMBER_OF_DEVICES];

Std_ReturnType WdgIf_SetMode(uint8 DeviceIndex, WdgIf_ModeType WdgMode);
// Timeout in ms.
void WdgIf_SetTriggerCondition(uint8 DeviceIndex, uint16 Timeout);
void WdgIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
}
