// The SPI handler/driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Spi_ConfigType_s Spi_ConfigType;

extern "C" {
void Spi_Init(const Spi_ConfigType* ConfigPtr);
}
