// Recording double of the generic network-management interface for tests of
// its callers: requests are refused and indications dropped.
#include "Nm.h"
#include "vecu_Stub.h"

// Expands to a whole C-linkage function, so a use needs no semicolon after it. The refusal is the
// same for every network handle and keeps no state, so repeated requests get NM_E_NOT_OK again.
#define NM_STUB_REQUEST(name)                                       \
  extern "C" Nm_ReturnType name(const NetworkHandleType handle) {   \
    (void)handle;                                                   \
    VECU_STUB_RECORD();                                             \
    return NM_E_NOT_OK;                                             \
  }
// Same single-handle signature as the requests, but with no return value: the caller cannot tell
// that the indication was dropped.
#define NM_STUB_INDICATION(name)                                    \
  extern "C" void name(const NetworkHandleType handle) {            \
    (void)handle;                                                   \
    VECU_STUB_RECORD();                                             \
  }

// Takes no network handle, so neither macro above fits it. For the names below, the macro chosen
// also fixes the return type.
VECU_STUB_VOID(Nm_Init)
NM_STUB_REQUEST(Nm_PassiveStartUp)
NM_STUB_REQUEST(Nm_NetworkRequest)
NM_STUB_REQUEST(Nm_NetworkRelease)
NM_STUB_REQUEST(Nm_DisableCommunication)
NM_STUB_REQUEST(Nm_EnableCommunication)
NM_STUB_INDICATION(Nm_NetworkStartIndication)
NM_STUB_INDICATION(Nm_NetworkMode)
NM_STUB_INDICATION(Nm_PrepareBusSleepMode)
NM_STUB_INDICATION(Nm_BusSleepMode)
NM_STUB_INDICATION(Nm_TxTimeoutException)
NM_STUB_INDICATION(Nm_NetworkTimeoutException)
NM_STUB_INDICATION(Nm_RemoteSleepIndication)
NM_STUB_INDICATION(Nm_RemoteSleepCancellation)
NM_STUB_INDICATION(Nm_PduRxIndication)
