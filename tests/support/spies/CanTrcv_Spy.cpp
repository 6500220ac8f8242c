// Recording double of the CAN transceiver driver for tests of its callers:
// every mode and wake-up service refuses (E_NOT_OK), as before the
// initialisation.
#include "CanTrcv.h"
#include "vecu_Stub.h"

extern "C" void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
extern "C" Std_ReturnType CanTrcv_SetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType OpMode) {
  (void)Transceiver;
  (void)OpMode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanTrcv_GetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode) {
  (void)Transceiver;
  (void)OpMode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanTrcv_GetBusWuReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason) {
  (void)Transceiver;
  (void)reason;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanTrcv_SetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode) {
  (void)Transceiver;
  (void)TrcvWakeupMode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanTrcv_CheckWakeup(uint8 Transceiver) {
  (void)Transceiver;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
