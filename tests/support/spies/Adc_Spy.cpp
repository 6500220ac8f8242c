// Recording double of the ADC driver for tests of its callers: the
// initialisation does nothing.
#include "Adc.h"
#include "vecu_Stub.h"

extern "C" void Adc_Init(const Adc_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
