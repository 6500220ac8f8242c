// The LIN driver: its configuration and the services the LIN interface calls
// through its driver-function table.
#pragma once

#include "Lin_GeneralTypes.h"
#include "Std_Types.h"

typedef struct {
  int CtrlId;
  int BaudRate;  // bit/s
  boolean WakeupSupport;
  uint32 EcuMwakeupSourceId;
  uint32 HwId;
  uint32 ProviderId;
  uint32 FallbackHwId;
  uint32 FallbackProviderId;
} Lin_ControllerConfigType;

typedef struct Lin_ConfigType_s {
  uint32 ControllerCount;
  const Lin_ControllerConfigType* Controllers;
  uint32 DemTimeOut;
} Lin_ConfigType;

#define LIN_MODULE_ID 82u
#define LIN_E_INVALID_POINTER 3u
#define LIN_E_STATE_TRANSITION 4u

extern "C" {
extern const Lin_ConfigType Lin_ConfigData;

void Lin_Init(const Lin_ConfigType* ConfigPtr);
Std_ReturnType Lin_SendFrame(uint8 Channel, Lin_PduType* PduInfoPtr);
Std_ReturnType Lin_GoToSleep(uint8 Channel);
Std_ReturnType Lin_GoToSleepInternal(uint8 Channel);
Std_ReturnType Lin_Wakeup(uint8 Channel);
Std_ReturnType Lin_CheckWakeup(uint8 Channel);
Lin_StatusType Lin_GetStatus(uint8 Channel, uint8** Lin_SduPtr);
void Lin_GetVersionInfo(Std_VersionInfoType* versioninfo);

// Index of the configured controller whose CtrlId is ctrlId, or 0xFFFF.
uint16 Lin_Get_Controller_Index(uint8 ctrlId);
void Lin_Callback(int context);
}
