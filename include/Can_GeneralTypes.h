/* Types shared by the CAN driver, the CAN transceiver driver, the CAN interface and the CAN state manager. */
#ifndef CAN_GENERALTYPES_H
#define CAN_GENERALTYPES_H

#include "ComStack_Types.h"

/* CAN identifier: bit 31 extended identifier, bit 30 CAN FD frame, bits 28..0 the identifier. */
typedef uint32 Can_IdType;
#define CAN_ID_EXTENDED_FLAG 0x80000000u
#define CAN_ID_FD_FLAG 0x40000000u
#define CAN_ID_MASK 0x1FFFFFFFu

/* Hardware object handle (HRH or HTH). */
typedef uint16 Can_HwHandleType;

/* Frame handed to Can_Write; the data stay the caller's. */
typedef struct {
  uint8* sdu;
  Can_IdType id;
  PduIdType swPduHandle;
  uint8 length;
} Can_PduType;

typedef uint8 Can_ReturnType;
#define CAN_OK 0u
#define CAN_NOT_OK 1u
#define CAN_BUSY 2u

typedef uint8 Can_StateTransitionType;
#define CAN_T_START 0u
#define CAN_T_STOP 1u
#define CAN_T_SLEEP 2u
#define CAN_T_WAKEUP 3u

typedef uint8 CanTrcv_TrcvModeType;
#define CANTRCV_TRCVMODE_NORMAL 0u
#define CANTRCV_TRCVMODE_SLEEP 1u
#define CANTRCV_TRCVMODE_STANDBY 2u

typedef uint8 CanTrcv_TrcvWakeupModeType;
#define CANTRCV_WUMODE_ENABLE 0u
#define CANTRCV_WUMODE_DISABLE 1u
#define CANTRCV_WUMODE_CLEAR 2u

typedef uint8 CanTrcv_TrcvWakeupReasonType;
#define CANTRCV_WU_ERROR 0u
#define CANTRCV_WU_NOT_SUPPORTED 1u
#define CANTRCV_WU_BY_BUS 2u
#define CANTRCV_WU_INTERNALLY 3u
#define CANTRCV_WU_RESET 4u
#define CANTRCV_WU_POWER_ON 5u
#define CANTRCV_WU_BY_PIN 6u

typedef uint8 CanTrcv_TrcvFlagStateType;
#define CANTRCV_FLAG_CLEARED 0u
#define CANTRCV_FLAG_SET 1u

typedef uint8 CanTrcv_PNActivationType;
#define PN_DISABLED 0u
#define PN_ENABLED 1u

/* Controller mode as the CAN interface keeps it and the driver indicates it. */
typedef uint8 CanIf_ControllerModeType;
#define CANIF_CS_UNINIT 0u
#define CANIF_CS_STOPPED 1u
#define CANIF_CS_STARTED 2u
#define CANIF_CS_SLEEP 3u

typedef uint8 CanIf_PduSetModeType;
#define CANIF_SET_OFFLINE 0u
#define CANIF_SET_RX_OFFLINE 1u
#define CANIF_SET_RX_ONLINE 2u
#define CANIF_SET_TX_OFFLINE 3u
#define CANIF_SET_TX_ONLINE 4u
#define CANIF_SET_ONLINE 5u
#define CANIF_SET_TX_OFFLINE_ACTIVE 6u

typedef uint8 CanIf_PduGetModeType;
#define CANIF_GET_OFFLINE 0u
#define CANIF_GET_RX_ONLINE 1u
#define CANIF_GET_TX_ONLINE 2u
#define CANIF_GET_ONLINE 3u
#define CANIF_GET_OFFLINE_ACTIVE 4u
#define CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE 5u

typedef uint8 CanIf_NotifStatusType;
#define CANIF_NO_NOTIFICATION 0u
#define CANIF_TX_RX_NOTIFICATION 1u

#endif
