// Stand-in for the LIN driver until it lands: its services
// answer what an uninitialised module answers.
#include "Lin.h"
#include "vecu_Stub.h"

extern "C" void Lin_Init(const Lin_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
