// Stand-in for the CAN time synchronisation until it lands:
// its main function does nothing.
#include "CanTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTSyn_MainFunction)

extern "C" void CanTSyn_Init(const CanTSyn_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void CanTSyn_SetTransmissionMode(uint8 CtrlIdx, CanTSyn_TransmissionModeType Mode) {
  (void)CtrlIdx;
  (void)Mode;
  VECU_STUB_RECORD();
}
