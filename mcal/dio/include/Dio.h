// The digital I/O driver: the services that other modules call, the
// configuration types and the development error codes. A channel is a port
// pin id, usable while its pin is in DIO mode; ports and channel groups are
// configured lists of channels, bit k of their level for the k-th channel.
#pragma once

#include "Std_Types.h"

typedef uint32 Dio_ChannelType;
typedef uint32 Dio_PortType;
typedef uint8 Dio_LevelType;
typedef uint32 Dio_PortLevelType;

#define DIO_MAX_CHANNELS 32u

typedef struct {
  Dio_PortType portID;
  uint32 num_pins;  // at most DIO_MAX_CHANNELS
  Dio_ChannelType channelID[DIO_MAX_CHANNELS];
} Dio_Port_ConfigType;

typedef struct {
  uint32 num_pins;  // at most DIO_MAX_CHANNELS
  uint32 index;     // the position of the group's device
  Dio_ChannelType channelID[DIO_MAX_CHANNELS];
} Dio_ChannelGroupType;

typedef struct {
  uint32 num_ports;
  const Dio_Port_ConfigType* port_info;
} Dio_ConfigType;

#define DIO_MODULE_ID 120u
#define DIO_INSTANCE_ID 0u
#define DIO_VENDOR_ID 0x7FFFu
#define DIO_SW_MAJOR_VERSION 1u
#define DIO_SW_MINOR_VERSION 0u
#define DIO_SW_PATCH_VERSION 38u

// Service ids.
#define DIO_SID_READ_CHANNEL 0x00u
#define DIO_SID_WRITE_CHANNEL 0x01u
#define DIO_SID_READ_PORT 0x02u
#define DIO_SID_WRITE_PORT 0x03u
#define DIO_SID_READ_CHANNEL_GROUP 0x04u
#define DIO_SID_WRITE_CHANNEL_GROUP 0x05u
#define DIO_SID_INIT 0x10u
#define DIO_SID_FLIP_CHANNEL 0x11u
#define DIO_SID_GET_VERSION_INFO 0x12u

// Development errors.
#define DIO_E_PARAM_INVALID_CHANNEL_ID 0x0Au
#define DIO_E_PARAM_CONFIG 0x10u
#define DIO_E_PARAM_INVALID_PORT_ID 0x14u
#define DIO_E_PARAM_INVALID_GROUP 0x1Fu
#define DIO_E_PARAM_POINTER 0x20u

// The generated configuration (config/dio): 10 ports and 2 groups.
extern const Dio_ConfigType Dio_ConfigData;
#define DIO_GROUP_COUNT 2u
extern const Dio_ChannelGroupType Dio_GroupConfig[DIO_GROUP_COUNT];

extern "C" {
// A null pointer selects Dio_ConfigData; any other pointer but its address
// is refused. The port services need it; the channel and group services do not.
void Dio_Init(const Dio_ConfigType* ConfigPtr);
void Dio_GetVersionInfo(Std_VersionInfoType* VersionInfo);
Dio_LevelType Dio_ReadChannel(Dio_ChannelType ChannelId);
void Dio_WriteChannel(Dio_ChannelType ChannelId, Dio_LevelType Level);
Dio_LevelType Dio_FlipChannel(Dio_ChannelType ChannelId);
Dio_PortLevelType Dio_ReadPort(Dio_PortType PortId);
void Dio_WritePort(Dio_PortType PortId, Dio_PortLevelType Level);
Dio_PortLevelType Dio_ReadChannelGroup(const Dio_ChannelGroupType* ChannelGroupIdPtr);
void Dio_WriteChannelGroup(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType Level);
}

// The services' bodies. fromAction (fromEvent) is true for calls made on
// behalf of the DIO devices: their errors then go to the "Dio" device only
// (a port device's own poll reports nothing). force writes inputs too.
void Dio_Init_helper(const Dio_ConfigType* configData, boolean fromAction);
void Dio_GetVersionInfo_helper(Std_VersionInfoType* VersionInfo, boolean fromAction);
boolean Dio_ReadChannel_helper(Dio_ChannelType ChannelId, Dio_LevelType* Value, boolean fromAction);
boolean Dio_WriteChannel_helper(Dio_ChannelType ChannelId, Dio_LevelType Level, boolean force, boolean fromAction);
Dio_LevelType Dio_FlipChannel_helper(Dio_ChannelType ChannelId, boolean fromAction);
boolean Dio_ReadPort_helper(Dio_PortType PortId, Dio_PortLevelType* Level, boolean fromEvent);
boolean Dio_WritePort_helper(Dio_PortType PortId, Dio_PortLevelType Level, boolean force, boolean fromAction);
boolean Dio_ReadChannelGroup_helper(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType* Level,
                                    boolean fromAction);
boolean Dio_WriteChannelGroup_helper(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType Level,
                                     boolean force, boolean fromAction);

// The configuration position of a port (its device), or -1 when the port is
// not configured or Dio_Init has not run.
int Dio_PortIndex(Dio_PortType PortId);
