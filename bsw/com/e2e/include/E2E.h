/* End-to-end protection library: profiles 1, 2, 5, 6 and 7 and the
 * profile-independent state machine. The library keeps no state of its own:
 * every caller owns its configuration and state records. */
#ifndef E2E_H
#define E2E_H

#include "Std_Types.h"

#define E2E_MODULE_ID         207u
#define E2E_VENDOR_ID         0x7FFFu
#define E2E_SW_MAJOR_VERSION  2u
#define E2E_SW_MINOR_VERSION  0u
#define E2E_SW_PATCH_VERSION  0u

/* Results of every protect, check and state-machine function. */
#define E2E_E_OK              0x00u
#define E2E_E_INPUTERR_NULL   0x13u /* a NULL pointer argument */
#define E2E_E_INPUTERR_WRONG  0x17u /* configuration, state or length outside the rules */
#define E2E_E_WRONGSTATE      0x1Au /* state machine in E2E_SM_DEINIT */

/* Profile-independent check status, the input of the state machine. */
typedef uint8 E2E_PCheckStatusType;
#define E2E_P_OK            0u
#define E2E_P_REPEATED      1u
#define E2E_P_WRONGSEQUENCE 2u
#define E2E_P_ERROR         3u
#define E2E_P_NOTAVAILABLE  4u
#define E2E_P_NONEWDATA     5u

#ifdef __cplusplus
extern "C" {
#endif

/* Bit reversal of a byte (bit 7 of the value to bit 0 and so on); profiles 6
 * and 7 store their header bytes this way. */
extern const uint8 E2E_BitReverseLookupTable[256];

void E2E_GetVersionInfo(Std_VersionInfoType* VersionInfo_pst);

#ifdef __cplusplus
}
#endif

#include "E2E_SM.h"
#include "E2E_P01.h"
#include "E2E_P02.h"
#include "E2E_P05.h"
#include "E2E_P06.h"
#include "E2E_P07.h"

#endif
