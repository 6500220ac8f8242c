// The sizes of this ECU's transceiver tables: transceivers, DIO pins, mode
// chains and their start positions, mode reads, mode pins and the error-bit
// read.
#pragma once

#define KVO_TRCV_NUM_TRCV 3u
#define KVO_TRCV_NUM_DIO 9u
#define KVO_TRCV_NUM_CHAIN 24u
#define KVO_TRCV_NUM_CHAINPOS 13u
#define KVO_TRCV_NUM_GETMODE 12u
#define KVO_TRCV_NUM_MODEPINS 6u
#define KVO_TRCV_NUM_ERRORBITPOS 30u
#define KVO_TRCV_NUM_ERRORBITSTRUCT 1u
