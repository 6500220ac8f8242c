// Recording double of the SPI handler/driver for tests of its callers: the
// initialisation does nothing.
#include "Spi.h"
#include "vecu_Stub.h"

extern "C" void Spi_Init(const Spi_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
