// This ECU's CAN time synchronisation: two slave time domains, no master.
#pragma once

#include "CanTSyn.h"
#include "StbM_Types.h"

#define CANTSYN_NUM_SLAVES 2u
#define CANTSYN_DATA_ID_LIST_SIZE 16u

enum CanTSyn_RxCrcValidated : uint8 {
  CANTSYN_CRC_IGNORED = 0,
  CANTSYN_CRC_NOT_VALIDATED = 1,
  CANTSYN_CRC_VALIDATED = 2,
};

// One slave time domain, indexed by its receive PDU id.
typedef struct {
  CanTSyn_RxCrcValidated RxCrc;
  StbM_SynchronizedTimeBaseType StbM_BaseId;
  uint16 Receive_follow_up_timeout_ticks;  // main-function calls a FUP may take
  uint8 Timedomain_id;
  uint8 Sc_JumpWidth;  // largest accepted step of the SYNC sequence counter
} CanTSyn_Rx_Configuration_t;

struct CanTSyn_ConfigType_s {
  const CanTSyn_Rx_Configuration_t* CanTSyn_Rx_config_ptr;
  uint8 NumTDMaster;
  uint8 NumTDSlave;
};

extern "C" {
extern const CanTSyn_Rx_Configuration_t CanTSyn_Slave_Rx_a[CANTSYN_NUM_SLAVES];
extern const CanTSyn_ConfigType CanTSyn_Config;
// Data-id lists of CRC-protected messages, indexed by the sequence counter.
extern const uint8 CanTSyn_SYNC_DataIDListElement_au8[CANTSYN_DATA_ID_LIST_SIZE];
extern const uint8 CanTSyn_FUP_DataIDListElement_au8[CANTSYN_DATA_ID_LIST_SIZE];
}
