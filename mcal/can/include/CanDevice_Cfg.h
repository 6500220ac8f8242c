// The controller devices this ECU publishes (config/can).
#pragma once

#include "Std_Types.h"

// The most receive objects a controller of this ECU has: each of them keeps
// a queue of waiting bus frames in its controller device (CanDevice.h).
// config/can checks its controllers against it.
#define CAN_DEVICE_MAX_RX_OBJECTS 32u

struct Can_DeviceControllerConfig {
  const char* name;
  uint8 id;     // ControllerId
  uint8 index;  // index in the driver's configuration
};
extern const Can_DeviceControllerConfig Can_DeviceControllers[];
extern const uint8 Can_DeviceControllerCount;
