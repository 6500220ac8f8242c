// The controller devices this ECU publishes (config/fr).
#pragma once

#include "Std_Types.h"

struct Fr_DeviceControllerConfig {
  const char* name;
  uint8 id;     // CtrlId
  uint8 index;  // index in the driver's configuration
};
extern const Fr_DeviceControllerConfig Fr_DeviceControllers[];
extern const uint8 Fr_DeviceControllerCount;
