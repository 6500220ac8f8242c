// Stand-in for the J1939 diagnostics until it lands:
// its main function does nothing.
#include "J1939Dcm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Dcm_MainFunction)

extern "C" void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
