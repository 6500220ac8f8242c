// Stand-in for the CAN interface until it lands: it stays uninitialised, so
// the drivers' indications are dropped.
#include "CanIf.h"
#include "vecu_Stub.h"

extern "C" {

void CanIf_Init(const CanIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc,
                        const uint8* CanSduPtr) {
  (void)Hrh;
  (void)CanId;
  (void)CanDlc;
  (void)CanSduPtr;
  VECU_STUB_RECORD();
}

void CanIf_TxConfirmation(PduIdType CanTxPduId) {
  (void)CanTxPduId;
  VECU_STUB_RECORD();
}

void CanIf_ControllerBusOff(uint8 Controller) {
  (void)Controller;
  VECU_STUB_RECORD();
}

void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode) {
  (void)Controller;
  (void)ControllerMode;
  VECU_STUB_RECORD();
}

void CanIf_TrcvModeIndication(uint8 Transceiver, CanTrcv_TrcvModeType TransceiverMode) {
  (void)Transceiver;
  (void)TransceiverMode;
  VECU_STUB_RECORD();
}

}  // extern "C"
