// The controller devices this ECU publishes (config/can).
#pragma once

#include "Std_Types.h"

struct Can_DeviceControllerConfig {
  const char* name;
  uint8 id;     // ControllerId
  uint8 index;  // index in the driver's configuration
};
extern const Can_DeviceControllerConfig Can_DeviceControllers[];
extern const uint8 Can_DeviceControllerCount;
