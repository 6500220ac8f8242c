// Hardware-access layer of the target's two window watchdog timers, shared by
// both watchdog driver instances. It keeps the per-instance bookkeeping (the
// watchdog clock and the overflow-interval selector); the timer registers
// exist only on the target controller, so on the virtual processor no access
// reaches a target address.
#pragma once

#include "Std_Types.h"

typedef struct {
  uint8 kvo_Wdta_ovf_val;  // overflow-interval exponent selector
  uint8 kvo_Wdta_reset;    // non-zero: an expiry resets the controller
} kvo_Wdta_HwSettingsMode_tst;

#define KVO_WDTA_INSTANCES 2u
// Watchdog clocks, in kHz, selected by bit 24 of the clock-selection register.
#define KVO_WDTA_CLOCK_FAST 8000u
#define KVO_WDTA_CLOCK_SLOW 250u

extern "C" {
// The clock of each instance, 0 until that instance's hardware initialisation.
extern uint32 kvo_Wdta_ClockFreqStat_au8[KVO_WDTA_INSTANCES];
extern uint8 kvo_Wdta_ExponentSelectorStat_au8[KVO_WDTA_INSTANCES];
extern boolean kvo_Wdta_AlreadyInitializedStat_b;

// Reads a processor system register. The upper 16 bits of register 0,
// selection 2, hold the core id on the target; the virtual processor has no
// such register and yields 0 (no core id).
uint32 WDG_GETCOREID_STSR(uint32 regID, uint32 selID);

void kvo_Wdta_Init(const kvo_Wdta_HwSettingsMode_tst* ConfigPtr_pcst, uint8 PeripheralInstance_u8);
// Hardware triggers for a timeout in ms; 0 while the instance has no clock
// recorded or for an instance out of range.
uint32 kvo_Wdta_CalculateTimeoutCounter(uint16 Timeout_u16, uint8 PeripheralInstance_u8);
void kvo_Wdta_Trigger(uint8 PeripheralInstance_u8);
void kvo_Wdta_Reset(uint8 PeripheralInstance_u8);
}
