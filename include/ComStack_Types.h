/* Types shared by the communication stack. */
#ifndef COMSTACK_TYPES_H
#define COMSTACK_TYPES_H

#include "Std_Types.h"

typedef uint16 PduIdType;
typedef uint16 PduLengthType;

typedef struct {
  uint8* SduDataPtr;
  PduLengthType SduLength;
} PduInfoType;

typedef enum {
  BUFREQ_OK = 0,
  BUFREQ_E_NOT_OK = 1,
  BUFREQ_E_BUSY = 2,
  BUFREQ_E_OVFL = 3
} BufReq_ReturnType;

typedef enum {
  TP_DATACONF = 0,
  TP_DATARETRY = 1,
  TP_CONFPENDING = 2
} TpDataStateType;

typedef struct {
  TpDataStateType TpDataState;
  PduLengthType TxTpDataCnt;
} RetryInfoType;

typedef uint8 NotifResultType;
#define NTFRSLT_OK 0x00u
#define NTFRSLT_E_NOT_OK 0x01u

typedef uint8 NetworkHandleType;
typedef uint8 PNCHandleType;

/* Transport-protocol parameter selected by the ChangeParameter/ReadParameter services. */
typedef uint8 TPParameterType;
#define TP_STMIN 0u
#define TP_BS 1u
#define TP_BC 2u
#define TP_BFS 3u

#endif
