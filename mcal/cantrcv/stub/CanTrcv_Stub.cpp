// Stand-in for the CAN transceiver driver until it lands: its services
// answer what an uninitialised module answers.
#include "CanTrcv.h"
#include "vecu_Stub.h"

extern "C" void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
