// The FlexRay time synchronisation's configuration, run-time state and
// internal names, shared with its unit test.
#pragma once

#include "Det.h"
#include "FrIf.h"
#include "FrTSyn.h"
#include "Os.h"
#include "StbM.h"

#define FRTSYN_MODULE_ID 163u
#define FRTSYN_INSTANCE_ID 0u

#define FRTSYN_E_INVALID_PDUID 0x01u
#define FRTSYN_E_UNINIT 0x20u
#define FRTSYN_E_NULL_POINTER 0x21u

#define FRTSYN_MSG_LENGTH 16u
#define FRTSYN_NUM_SLAVES 1u

typedef uint8 FrTSyn_RxCrcValidated_ten;
#define FRTSYN_CRC_IGNORED 0u
#define FRTSYN_CRC_NOT_VALIDATED 1u
#define FRTSYN_CRC_VALIDATED 2u

typedef uint8 FrTSyn_MsgStatus_ten;
#define FRTSYN_MSG_NOT_RXED 0u
#define FRTSYN_MSG_RXED 1u

typedef struct {
  uint8* FrTSyn_SlaveBuffer_ptr_pu8;
  FrTSyn_RxCrcValidated_ten Crc_en;
  StbM_SynchronizedTimeBaseType StbM_BaseId_u16;
  uint8 TimeDomain_Id_u8;
  uint8 SC_JumpWidth_u8;
  uint8 CtrlIndex_u8;
} FrTSyn_SlavePduConfig_tst;

struct FrTSyn_ConfigType_s {
  const FrTSyn_SlavePduConfig_tst* FrTSyn_SlavePduConfig_ptr;
  uint8 NumTDMaster_u8;
  uint8 NumTDSlave_u8;
};

typedef struct {
  FrTSyn_MsgStatus_ten MsgReceived_en;
  uint16 Macrotickduration_u16;
  uint16 Macrotickspercycle_u16;
  uint8 SequenceCount_u8;
  uint8 First_Received_Flag_u8;
} FrTSyn_SlavePduStatus_tst;

extern "C" {
extern const FrTSyn_ConfigType FrTSyn_Config;
extern const FrTSyn_ConfigType* FrTSyn_Config_ptr;
extern uint8 FrTSyn_SlaveBuffer_FrTSynGlobalTimeSlave[FRTSYN_MSG_LENGTH];
extern const uint8 FrTSyn_SyncDataIDListElement_au8[16];
extern const uint8 FrTSyn_OfsDataIDListElement_au8[16];
extern FrTSyn_SlavePduStatus_tst FrTSyn_SlavePduStatus_ast[FRTSYN_NUM_SLAVES];
extern boolean FrTSyn_InitStatus_u8;
}

// The buffer copy of the main function runs with all interrupts suspended.
inline void SchM_Enter_FrTSyn_ProcessRxMessageNoNest(void) { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_FrTSyn_ProcessRxMessageNoNest(void) { Os_ResumeAllInterrupts(); }
