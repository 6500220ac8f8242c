// Types of the CAN interface's configuration and of its callbacks. Included
// by the interface itself, its configuration and its tests; users of the
// services need only CanIf.h.
#pragma once

#include "Can_GeneralTypes.h"
#include "ComStack_Types.h"
#include "EcuM_Types.h"

typedef uint32 CanIf_CanIdType;

// The module above a PDU: whom a reception is dispatched to and whom a
// transmission is confirmed to.
typedef enum {
  PDUR = 0,
  CANNM = 1,
  CANTP = 2,
  CAN_TSYN = 3,
  ECUM = 4,
  CDD = 5,
  XCP = 6,
  J1939TP = 7,
  J1939NM = 8,
  USER = 9
} CanIf_UserType;

// Matching rule of a hardware receive handle.
typedef enum {
  CANIF_FULL = 0,
  CANIF_BASIC_RANGE_SFON_SINTGT = 1,
  CANIF_BASIC_RANGE_SFON_MULTGT = 2,
  CANIF_BASIC_LIST_SFON = 3
} CanIf_HrhType;

typedef uint8 CanIf_BufferType;
#define CANIF_TRANSMIT 0u
#define CANIF_RECEIVE 1u

// One transmit L-PDU; the row index is its CanIf Tx PDU id.
typedef struct {
  PduIdType CanTxPduId;
  PduIdType TargetTxPduId;
  PduIdType CanTxPduIdType;  // 255: static CAN id, else index of the dynamic id
  uint8 HthRefId;
  uint8 ControllerRefId;
  uint8 CanIdType;  // bits 31..30 of the identifier handed to the driver
  CanIf_UserType TxUser;
  boolean ReadTxPduNotifyStatus;
  uint8 CbkIdx;
  uint16 TxBufferOffset;  // 0xFFFF: not buffered
  PduIdType StartIdx;     // buffer group of the HTH, inclusive
  PduIdType EndIdx;
  uint8 HTHStatusFlagIdx;
  CanIf_CanIdType CanId;
  uint8 Dlc;
  PduLengthType MetaDataLength_u32;
  uint32 TxPduCanIdMask_u32;
} CanIf_TxPduInfo;

#define CANIF_STATIC_CANID 255u
#define CANIF_NOT_BUFFERED 0xFFFFu

// One hardware receive handle, indexed by the driver's HRH.
typedef struct {
  CanIf_HrhType HrhInfo;
  PduIdType PduIdx;
  uint32 NumCanId;
  uint8 ControllerId;
  CanIf_CanIdType CanId;
  uint32 HrhRangeMask;  // 0x1FFFFFFF: range comparison, else mask comparison
} CanIf_HrhConfigType;

#define CANIF_RANGE_COMPARISON 0x1FFFFFFFu

// One identifier range of a multiple-target handle.
typedef struct {
  CanIf_CanIdType LowerCanId;
  CanIf_CanIdType UpperCanId;  // the mask with mask comparison
  PduIdType PduIdx;
} CanIf_RxPduCanIdRangeConfigType;

// One receive L-PDU; the row index is its CanIf Rx PDU id.
typedef struct {
  PduIdType TargetRxPduId;
  PduIdType RxPduId;
  uint8 HrhRef;
  uint8 CbkIdx;
  CanIf_UserType User;
  uint8 CanIdType;  // high nibble: mask of bits 31..30, low nibble: required value
  uint8 Dlc;        // minimum DLC, 0: none
  PduLengthType MetaDataLength_u32;
  CanIf_CanIdType RxPduCanId_u32;
} CanIf_RxPduConfigType;

struct CanIf_ConfigType_s {
  const CanIf_TxPduInfo* TxPduConfig;
  const CanIf_RxPduConfigType* RxPduConfig;
  const CanIf_HrhConfigType* HrhConfig;
  PduIdType NumCanTxPduId;
  PduIdType NumCanRxPduId;
  PduIdType NumDynamicCanTxPduId;
  uint8 NumControllers;
};
typedef struct CanIf_ConfigType_s CanIf_ConfigType;

// Received frame handed to a USER receiver.
typedef struct {
  uint8* SduDataPtr;
  PduLengthType SduLength;
  CanIf_CanIdType SduCanId;
} CanIf_PduInfoType;

typedef uint8 CanIf_DlcErrorReturnType;
#define CANIF_DLC_OK 0u
#define CANIF_DLC_E_FAILED 1u

typedef void (*CanIf_TxCbk_Prototype)(PduIdType);
typedef void (*CanIf_RxCbk_Prototype)(PduIdType, const CanIf_PduInfoType*);

typedef struct {
  CanIf_TxCbk_Prototype UserTxConfirmation;
} CanIf_TxCbkType;

typedef struct {
  CanIf_RxCbk_Prototype UserRxIndication;
} CanIf_RxCbkType;

// Callbacks to the state manager, the ECU state manager and the signal
// layer; a null entry is skipped.
typedef struct {
  void (*User_ControllerBusOff)(uint8 Controller);
  void (*CanSM_ControllerErrorPassive)(uint8 Controller);
  void (*CanSM_ControllerModeIndication)(uint8 Controller, CanIf_ControllerModeType Mode);
  void (*User_SetWakeupEvent)(EcuM_WakeupSourceType Source);
  void (*User_ValidateWakeupEvent)(EcuM_WakeupSourceType Source);
  void (*User_TransceiverModeIndication)(uint8 Transceiver, CanTrcv_TrcvModeType Mode);
  CanIf_DlcErrorReturnType (*Dlc_Error_Notification)(PduIdType RxPduId, uint8 CanDlc);
} CanIf_CallbackFuncType;

typedef struct {
  EcuM_WakeupSourceType WakeupSourceId;
  uint8 TransceiverId;
} CanIf_WakeupLUT_Type;

// Per controller: the controller mode and the PDU channel mode.
typedef struct {
  CanIf_ControllerModeType DeviceMode;
  CanIf_PduGetModeType ChannelMode;
} CanIf_ControllerStateType;

extern "C" {
// Index of the first row of Table (Count rows) whose RxPduId equals RxPduId;
// *Status becomes 0. Without such a row *Status is left as it is (255 when
// the caller initialised it so) and Count is returned.
PduIdType CanIf_SearchRxPduId(const CanIf_RxPduConfigType* Table, PduIdType Count,
                              PduIdType RxPduId, uint8* Status);
}
