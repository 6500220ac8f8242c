// The controller devices this ECU publishes (config/can).
#pragma once

#include "Std_Types.h"

// The most receive objects a controller of this ECU has.
#define CAN_DEVICE_MAX_RX_OBJECTS 32u

// Bus frames that may wait for one receive object to be read (CanDevice.h):
// no fewer than the most consecutive frames the CAN transport layer asks
// for in one block at separation time 0. Its block size is 0 (config/cantp):
// a request that the receiver's buffer holds comes whole after the flow
// control, and a first frame without the length escape announces at most
// 4095 bytes, 585 consecutive frames after its 6 bytes.
#define CAN_DEVICE_WAITING_PER_OBJECT 585u

// One waiting frame: identifier (bit 31: extended), length, data.
#pragma pack(push, 1)
struct Can_WaitingFrame {
  uint32 id;
  uint8 length;
  uint8 data[8];
};
#pragma pack(pop)

struct Can_DeviceControllerConfig {
  const char* name;
  uint8 id;     // ControllerId
  uint8 index;  // index in the driver's configuration
  // The controller's receive objects, and room for the frames that wait
  // for them: objects * CAN_DEVICE_WAITING_PER_OBJECT, object by object in
  // the order of the controller's configuration.
  uint8 objects;
  Can_WaitingFrame* waiting;
};
extern const Can_DeviceControllerConfig Can_DeviceControllers[];
extern const uint8 Can_DeviceControllerCount;
