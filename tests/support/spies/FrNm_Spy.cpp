// Recording double of the FlexRay network management for tests of its
// callers: requests are refused as before the initialisation, indications
// ignored and its main functions do nothing.
#include "FrNm.h"
#include "vecu_Stub.h"

#define FRNM_STUB_VOID(X) \
  X(FrNm_MainFunction_0) \
  X(FrNm_MainFunctionTx_0) \
  X(FrNm_SyncLossProc_0)

FRNM_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_IGNORE(FrNm_Init, const FrNm_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_NetworkRelease, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_NetworkRequest, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_PassiveStartUp, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_CheckRemoteSleepIndication, E_NOT_OK, NetworkHandleType, boolean*)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_DisableCommunication, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_EnableCommunication, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_GetPduData, E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_GetState, E_NOT_OK, NetworkHandleType, Nm_StateType*, Nm_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_GetUserData, E_NOT_OK, NetworkHandleType, uint8*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, FrNm_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)

// Indications from the FlexRay interface and state manager: ignored.
VECU_STUB_IGNORE(FrNm_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(FrNm_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, FrNm_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
VECU_STUB_IGNORE(FrNm_StartupError, NetworkHandleType)
