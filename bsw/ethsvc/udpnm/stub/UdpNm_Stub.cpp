// Stand-in for the UDP network management until it lands:
// its main function does nothing.
#include "UdpNm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(UdpNm_MainFunction_0)

extern "C" void UdpNm_Init(const UdpNm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType UdpNm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr) {
  (void)nmNetworkHandle;
  (void)nmRemoteSleepIndPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr) {
  (void)nmNetworkHandle;
  (void)nmPduDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  (void)nmNetworkHandle;
  (void)nmStatePtr;
  (void)nmModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType UdpNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
