/* Types shared by the LIN driver, the LIN interface with its transport protocol and the LIN state manager. */
#ifndef LIN_GENERALTYPES_H
#define LIN_GENERALTYPES_H

#include "ComStack_Types.h"

typedef uint8 Lin_FramePidType;
typedef uint8 Lin_FrameDlType;

typedef uint8 Lin_FrameCsModelType;
#define LIN_ENHANCED_CS 0u
#define LIN_CLASSIC_CS 1u

typedef uint8 Lin_FrameResponseType;
#define LIN_MASTER_RESPONSE 0u
#define LIN_SLAVE_RESPONSE 1u
#define LIN_SLAVE_TO_SLAVE 2u

/* Frame handed to Lin_SendFrame; SduPtr carries the data of a master response. */
typedef struct {
  const uint8* SduPtr;
  Lin_FrameCsModelType Cs;
  Lin_FrameResponseType Drc;
  Lin_FramePidType Pid;
  Lin_FrameDlType Dl;
} Lin_PduType;

typedef uint8 Lin_StatusType;
#define LIN_NOT_OK 0u
#define LIN_TX_OK 1u
#define LIN_TX_BUSY 2u
#define LIN_TX_HEADER_ERROR 3u
#define LIN_TX_ERROR 4u
#define LIN_RX_OK 5u
#define LIN_RX_BUSY 6u
#define LIN_RX_ERROR 7u
#define LIN_RX_NO_RESPONSE 8u
#define LIN_OPERATIONAL 9u
#define LIN_CH_SLEEP 10u

/* Index of a schedule table of a LIN channel. */
typedef uint8 LinIf_SchHandleType;

/* Schedule mode the LIN transport protocol asks for. */
typedef uint8 LinTp_Mode;
#define LINTP_APPLICATIVE_SCHEDULE 0u
#define LINTP_DIAG_REQUEST 1u
#define LINTP_DIAG_RESPONSE 2u

typedef uint8 LinTrcv_TrcvModeType;
#define LINTRCV_TRCV_MODE_NORMAL 0u
#define LINTRCV_TRCV_MODE_STANDBY 1u
#define LINTRCV_TRCV_MODE_SLEEP 2u

typedef uint8 LinIf_TrcvWakeupModeType;
#define LINIF_TRCV_WU_ENABLE 0u
#define LINIF_TRCV_WU_DISABLE 1u
#define LINIF_TRCV_WU_CLEAR 2u

typedef uint8 LinIf_TrcvWakeupReasonType;
#define LINIF_TRCV_WU_ERROR 0u
#define LINIF_TRCV_WU_NOT_SUPPORTED 1u
#define LINIF_TRCV_WU_BY_BUS 2u
#define LINIF_TRCV_WU_BY_PIN 3u
#define LINIF_TRCV_WU_INTERNALLY 4u
#define LINIF_TRCV_WU_RESET 5u
#define LINIF_TRCV_WU_POWER_ON 6u

#endif
