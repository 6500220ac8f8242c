/* Types shared by the Ethernet driver, the Ethernet interface, the transceiver driver and the state manager. */
#ifndef ETH_GENERALTYPES_H
#define ETH_GENERALTYPES_H

#include "ComStack_Types.h"

/* EtherType of a frame. */
typedef uint16 Eth_FrameType;
typedef uint8 Eth_DataType;

typedef uint8 Eth_ModeType;
#define ETH_MODE_DOWN 0u
#define ETH_MODE_ACTIVE 1u

typedef uint8 Eth_StateType;
#define ETH_STATE_UNINIT 0u
#define ETH_STATE_INIT 1u
#define ETH_STATE_ACTIVE 2u

typedef uint8 Eth_RxStatusType;
#define ETH_RECEIVED 0u
#define ETH_NOT_RECEIVED 1u
#define ETH_RECEIVED_MORE_DATA_AVAILABLE 2u
#define ETH_RECEIVED_FRAMES_LOST 3u

typedef uint8 Eth_FilterActionType;
#define ETH_ADD_TO_FILTER 0u
#define ETH_REMOVE_FROM_FILTER 1u
/* Older spellings still used by callers. */
#define ADD_TO_FILTER ETH_ADD_TO_FILTER
#define REMOVE_FROM_FILTER ETH_REMOVE_FROM_FILTER

typedef uint8 Eth_TimeStampQualType;
#define ETH_VALID 0u
#define ETH_INVALID 1u
#define ETH_UNCERTAIN 2u

typedef struct {
  uint32 nanoseconds;
  uint32 seconds;
  uint16 secondsHi;
} Eth_TimeStampType;

typedef struct {
  Eth_TimeStampType diff;
  boolean sign;
} Eth_TimeIntDiffType;

typedef struct {
  Eth_TimeIntDiffType IngressTimeStampDelta;
  Eth_TimeIntDiffType OriginTimeStampDelta;
} Eth_RateRatioType;

typedef uint8 EthTrcv_ModeType;
#define ETHTRCV_MODE_DOWN 0u
#define ETHTRCV_MODE_ACTIVE 1u

typedef uint8 EthTrcv_LinkStateType;
#define ETHTRCV_LINK_STATE_DOWN 0u
#define ETHTRCV_LINK_STATE_ACTIVE 1u

#endif
