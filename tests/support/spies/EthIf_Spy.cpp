// Recording double of the Ethernet interface for tests of its callers:
// received frames and mode changes reach nobody, the control services refuse
// as before the initialisation and its main functions do nothing.
#include "EthIf.h"
#include "vecu_Stub.h"

#define ETHIF_STUB_VOID(X) \
  X(EthIf_MainFunctionRx) \
  X(EthIf_MainFunctionTx)

ETHIF_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_IGNORE(EthIf_Init, const EthIf_ConfigType*)
// Received frames and mode changes reach nobody.
VECU_STUB_IGNORE(EthIf_RxIndication, uint8, Eth_FrameType, boolean, uint8*, uint8*, uint16)
VECU_STUB_IGNORE(EthIf_CtrlModeIndication, uint8, Eth_ModeType)
VECU_STUB_IGNORE(EthIf_TrcvModeIndication, uint8, EthTrcv_ModeType)
// Control services: answered as by an uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, EthIf_ControllerInit, E_NOT_OK, uint8, uint8)
VECU_STUB_ANSWER(Std_ReturnType, EthIf_SetControllerMode, E_NOT_OK, uint8, Eth_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, EthIf_TransceiverInit, E_NOT_OK, uint8, uint8)
VECU_STUB_ANSWER(Std_ReturnType, EthIf_SetTransceiverMode, E_NOT_OK, uint8, EthTrcv_ModeType)
