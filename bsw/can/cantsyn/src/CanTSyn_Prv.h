// The CAN time synchronisation's run-time state and internal names, shared
// with its unit test.
#pragma once

#include "CanTSyn.h"
#include "CanTSyn_Cfg.h"
#include "Det.h"
#include "StbM.h"

#define CANTSYN_MODULE_ID 161u
#define CANTSYN_INSTANCE_ID 0u

// Service ids.
#define CANTSYN_MAINFUNCTION_SID 0x06u
#define CANTSYN_RXINDICATION_SID 0x42u

// Development error ids.
#define CANTSYN_E_INVALID_PDUID 0x01u
#define CANTSYN_E_UNINIT 0x02u
#define CANTSYN_E_NULL_POINTER 0x03u

// Message types (byte 0).
#define CANTSYN_SYNC_NOT_CRC 0x10u
#define CANTSYN_SYNC_CRC 0x20u
#define CANTSYN_FUP_NOT_CRC 0x18u
#define CANTSYN_FUP_CRC 0x28u
// Every message carries 8 bytes; shorter PDUs are not read.
#define CANTSYN_MESSAGE_LENGTH 8u

typedef struct {
  StbM_TimeStampRawType Message_received_time;  // raw time of the last accepted SYNC
  uint32 Received_second;
  uint32 Received_nanosecond;
  uint16 Receive_follow_up_timeout_counter;
  uint8 Rx_sequence_count;
  uint8 Rx_SYNC_Received;
  uint8 Rx_first_reception_flag;
  uint8 User_byte_0;
  uint8 User_byte_1;
  uint8 User_byte_2;
  uint8 Received_SGW;
} CanTSyn_Rx_Status_t;

extern "C" {
extern CanTSyn_Rx_Status_t CanTSyn_RxRam[CANTSYN_NUM_SLAVES];
extern const CanTSyn_ConfigType* CanTSyn_Config_ptr;
extern boolean CanTSyn_stInitStatus;
}
