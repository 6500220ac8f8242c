// The tables that describe the transceivers, their DIO pins, mode chains and status read.
#pragma once

#include "kvo_Trcv.h"
#include "kvo_Trcv_Cfg_Sizes.h"

// Links constant tables by index: a row of kvo_Trcv_ConfigData holds start positions and row
// numbers that lead into the DIO, chain, mode and error bit tables. A StartPos only has meaning
// with the table that its member addresses.
struct kvo_Trcv_FuncPos_tst {
  uint8 StartPos;
  uint8 FuncNumber;
};

struct kvo_Trcv_ConfigData_tst {
  uint8 BusType;  // 0 FlexRay, 1 CAN, 2 LIN
  uint8 ConnectionType;
  uint8 WakeupPossibility;
  kvo_Trcv_TrcvModeType_ten InitState;
  // First of four entries, picked by the two mode pins.
  uint8 GetModeArray;
  // Extra attempts after the first: 2 allows three in all.
  uint8 RetryCountInInit;
  uint16 WaitInit;  // µs
  uint8 StartDio;
  uint8 ErrorPinPos;
  uint8 WakePinPos;
  kvo_Trcv_FuncPos_tst SetMode;
  kvo_Trcv_FuncPos_tst GetMode;
  kvo_Trcv_FuncPos_tst GetError;
};

struct kvo_Trcv_Dio_tst {
  uint32 Pin;  // DIO channel
  uint8 Invert;
};

struct kvo_Trcv_SetModeStructChain_tst {
  void (*ChangeModeFunction)(uint8 Trcv);
  uint8 IoNr;  // row of the DIO table
  uint8 Value;
  uint16 WaitTime;  // µs
};

struct kvo_Trcv_ErrorBitStruct_tst {
  // Halved to get the number of clock pulses: 28 gives 14.
  uint8 NumberOfErrorBits;
  uint8 StartPosGetErrorBitPos;
  kvo_Trcv_TrcvModeType_ten TrcvState;
  uint8 ClockInitValue;
  uint8 ClockActiveValue;
  uint16 WaitBeforeRead;  // µs
  uint16 WaitAfterRead;   // µs
  uint16 TimeoutInner;    // µs
  uint16 TimeoutOuter;    // µs
};

extern "C" {
extern const kvo_Trcv_ConfigData_tst kvo_Trcv_ConfigData[KVO_TRCV_NUM_TRCV];
extern const kvo_Trcv_Dio_tst kvo_Trcv_DioArray_ast[KVO_TRCV_NUM_DIO];
// Neighbouring entries bound a chain: one holds its first row, the next the row after its last.
extern const uint8 kvo_Trcv_SetModeStructChainPos_au8[KVO_TRCV_NUM_CHAINPOS];
extern const kvo_Trcv_SetModeStructChain_tst kvo_Trcv_SetModeStructChain[KVO_TRCV_NUM_CHAIN];
extern const uint8 kvo_Trcv_GetModePinChain_au8[KVO_TRCV_NUM_MODEPINS];
extern const kvo_Trcv_TrcvModeType_ten kvo_Trcv_GetModeArray[KVO_TRCV_NUM_GETMODE];
extern const kvo_Trcv_ErrorBitStruct_tst kvo_Trcv_ErrorBitStruct[KVO_TRCV_NUM_ERRORBITSTRUCT];
extern const uint8 kvo_Trcv_GetErrorBitPos_au8[KVO_TRCV_NUM_ERRORBITPOS];
extern const uint8 kvo_Trcv_ModuleId[KVO_TRCV_NUM_TRCV];
extern const uint8 kvo_Trcv_Index[4];
}
