// The digital I/O driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef uint16 Dio_ChannelType;
typedef uint8 Dio_LevelType;

extern "C" {
void Dio_WriteChannel(Dio_ChannelType ChannelId, Dio_LevelType Level);
Dio_LevelType Dio_ReadChannel(Dio_ChannelType ChannelId);
}
