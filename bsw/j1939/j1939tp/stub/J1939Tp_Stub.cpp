// Stand-in for the J1939 transport protocol until it lands:
// its main function does nothing.
#include "J1939Tp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Tp_MainFunction)

extern "C" void J1939Tp_Init(void) {
  VECU_STUB_RECORD();
}
