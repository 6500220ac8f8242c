// Stand-in for the CAN network management until it lands:
// its main function does nothing.
#include "CanNm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanNm_MainFunction)

extern "C" void CanNm_Init(const CanNm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType CanNm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr) {
  (void)nmNetworkHandle;
  (void)nmRemoteSleepIndPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_DisableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_EnableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr) {
  (void)nmNetworkHandle;
  (void)nmPduDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  (void)nmNetworkHandle;
  (void)nmStatePtr;
  (void)nmModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
