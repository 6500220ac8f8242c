// Stand-in for the FlexRay network management until it lands:
// its main functions do nothing.
#include "FrNm.h"
#include "vecu_Stub.h"

// Provides replacements for the FlexRay network management services, so that callers can be built
// and run without the real module. The functions written out below ignore their arguments, invoke
// VECU_STUB_RECORD and, where they return a status, answer E_NOT_OK. The cyclic functions share
// one shape and are generated from this list by applying VECU_STUB_VOID to each name. No answer
// depends on an earlier call.
#define FRNM_STUB_VOID(X) \
  X(FrNm_MainFunction_0) \
  X(FrNm_MainFunctionTx_0) \
  X(FrNm_SyncLossProc_0)

FRNM_STUB_VOID(VECU_STUB_VOID)

extern "C" void FrNm_Init(const FrNm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType FrNm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr) {
  (void)nmNetworkHandle;
  (void)nmRemoteSleepIndPtr;
  VECU_STUB_RECORD();
  // The output pointer is never written, so the caller's variable keeps its old value; only the
  // result tells that there is no answer.
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_DisableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_EnableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr) {
  (void)nmNetworkHandle;
  (void)nmPduDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  (void)nmNetworkHandle;
  (void)nmStatePtr;
  (void)nmModePtr;
  VECU_STUB_RECORD();
  // State and mode both stay unwritten, so a caller must test the result before it reads either of
  // them.
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType FrNm_Transmit(PduIdType FrNmTxPduId, const PduInfoType* FrNmSduPtr) {
  (void)FrNmTxPduId;
  (void)FrNmSduPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
