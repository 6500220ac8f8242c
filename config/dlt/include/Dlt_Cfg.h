// This ECU's log and trace: one log channel with its buffer.
#pragma once

#include "Dlt.h"

#define DLT_CFG_CHANNEL_COUNT 1u
#define DLT_CFG_BUFFER_COUNT 1u
#define DLT_CFG_BUFFER_SIZE_0 1001u

extern "C" {
extern uint8 Dlt_Buffer_DltLogChannel_0[DLT_CFG_BUFFER_SIZE_0];
}
