// Stand-in for the ADC driver until it lands: its services
// answer what an uninitialised module answers.
#include "Adc.h"
#include "vecu_Stub.h"

extern "C" void Adc_Init(const Adc_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
