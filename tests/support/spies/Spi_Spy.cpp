// Stand-in for the SPI handler/driver until it lands: its services
// answer what an uninitialised module answers.
#include "Spi.h"
#include "vecu_Stub.h"

extern "C" void Spi_Init(const Spi_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
