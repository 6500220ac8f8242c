// Stand-in for the diagnostic log and trace until it lands:
// its main function does nothing.
#include "Dlt.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Dlt_MainFunction)

extern "C" void Dlt_Init(const Dlt_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
