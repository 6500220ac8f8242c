/* Types of the diagnostic communication manager seen by its callbacks and by the mode manager. */
#ifndef DCM_TYPES_H
#define DCM_TYPES_H

#include "Std_Types.h"

/* Further results of asynchronous callbacks, beside E_OK and E_NOT_OK. */
#define DCM_E_PENDING 0x0Au
#define DCM_E_FORCE_RCRRP 0x0Cu

typedef uint8 Dcm_NegativeResponseCodeType;

/* Operation status handed to asynchronous callbacks. */
typedef uint8 Dcm_OpStatusType;
#define DCM_INITIAL 0u
#define DCM_PENDING 1u
#define DCM_CANCEL 2u
#define DCM_FORCE_RCRRP_OK 3u

/* Communication-control mode: control type (0 to 3) plus 0 normal, 4 network management, 8 both. */
typedef uint8 Dcm_CommunicationModeType;
#define DCM_ENABLE_RX_TX_NORM 0x00u
#define DCM_ENABLE_RX_DISABLE_TX_NORM 0x01u
#define DCM_DISABLE_RX_ENABLE_TX_NORM 0x02u
#define DCM_DISABLE_RX_TX_NORMAL 0x03u
#define DCM_ENABLE_RX_TX_NM 0x04u
#define DCM_ENABLE_RX_DISABLE_TX_NM 0x05u
#define DCM_DISABLE_RX_ENABLE_TX_NM 0x06u
#define DCM_DISABLE_RX_TX_NM 0x07u
#define DCM_ENABLE_RX_TX_NORM_NM 0x08u
#define DCM_ENABLE_RX_DISABLE_TX_NORM_NM 0x09u
#define DCM_DISABLE_RX_ENABLE_TX_NORM_NM 0x0Au
#define DCM_DISABLE_RX_TX_NORM_NM 0x0Bu

#endif
