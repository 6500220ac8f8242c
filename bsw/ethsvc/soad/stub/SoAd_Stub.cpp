// Stand-in for the socket adaptor until it lands:
// its main function does nothing.
#include "SoAd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SoAd_MainFunction)

extern "C" void SoAd_Init(const SoAd_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
