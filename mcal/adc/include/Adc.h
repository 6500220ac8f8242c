// The ADC driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Adc_ConfigType_s Adc_ConfigType;

extern "C" {
void Adc_Init(const Adc_ConfigType* ConfigPtr);
}
