// Hardware-access layer of the window watchdog timers.
#include "kvo_Wdta.h"

namespace {

// Target addresses of the timers' registers.
constexpr uint32 kTriggerRegister[KVO_WDTA_INSTANCES] = {0xFFED0000u, 0xFFED1000u};
constexpr uint32 kModeRegister[KVO_WDTA_INSTANCES] = {0xFFED000Cu, 0xFFED100Cu};
constexpr uint32 kResetConfigRegister = 0xFFF82800u;
constexpr uint32 kClockSelectRegister = 0xFFCD0030u;
constexpr uint32 kClockSelectFastBit = 1u << 24;
constexpr uint8 kTriggerValue = 0xACu;
constexpr uint8 kForceExpiryValue = 0xCAu;
constexpr uint32 kModeBits = 0x0Bu;

// The target's peripheral bus. None of these registers exists on the virtual
// processor and no address of the target may be dereferenced here: a write
// goes nowhere and a read yields 0.
void WriteRegister8(uint32 address, uint8 value) {
  (void)address;
  (void)value;
}
void WriteRegister32(uint32 address, uint32 value) {
  (void)address;
  (void)value;
}
uint32 ReadRegister32(uint32 address) {
  (void)address;
  return 0u;
}

}  // namespace

extern "C" {

uint32 kvo_Wdta_ClockFreqStat_au8[KVO_WDTA_INSTANCES] = {0u, 0u};
uint8 kvo_Wdta_ExponentSelectorStat_au8[KVO_WDTA_INSTANCES] = {0u, 0u};
boolean kvo_Wdta_AlreadyInitializedStat_b = FALSE;

uint32 WDG_GETCOREID_STSR(uint32 regID, uint32 selID) {
  (void)regID;
  (void)selID;
  return 0u;
}

void kvo_Wdta_Init(const kvo_Wdta_HwSettingsMode_tst* ConfigPtr_pcst, uint8 PeripheralInstance_u8) {
  if ((ConfigPtr_pcst == nullptr) || (PeripheralInstance_u8 >= KVO_WDTA_INSTANCES)) {
    return;
  }
  if (kvo_Wdta_AlreadyInitializedStat_b == FALSE) {
    for (uint8 i = 0u; i < KVO_WDTA_INSTANCES; ++i) {
      kvo_Wdta_ClockFreqStat_au8[i] = 0u;
      kvo_Wdta_ExponentSelectorStat_au8[i] = 0u;
    }
    kvo_Wdta_AlreadyInitializedStat_b = TRUE;
  }
  const bool fast = (ReadRegister32(kClockSelectRegister) & kClockSelectFastBit) != 0u;
  kvo_Wdta_ClockFreqStat_au8[PeripheralInstance_u8] = fast ? KVO_WDTA_CLOCK_FAST : KVO_WDTA_CLOCK_SLOW;
  WriteRegister32(kResetConfigRegister, (ConfigPtr_pcst->kvo_Wdta_reset != 0u) ? 1u : 0u);
  const uint8 selector = ConfigPtr_pcst->kvo_Wdta_ovf_val;
  kvo_Wdta_ExponentSelectorStat_au8[PeripheralInstance_u8] = selector;
  WriteRegister32(kModeRegister[PeripheralInstance_u8], (static_cast<uint32>(selector) << 4) | kModeBits);
}

uint32 kvo_Wdta_CalculateTimeoutCounter(uint16 Timeout_u16, uint8 PeripheralInstance_u8) {
  if (PeripheralInstance_u8 >= KVO_WDTA_INSTANCES) {
    return 0u;
  }
  const uint32 clock = kvo_Wdta_ClockFreqStat_au8[PeripheralInstance_u8];
  const uint8 selector = kvo_Wdta_ExponentSelectorStat_au8[PeripheralInstance_u8];
  // Without a recorded clock (no hardware initialisation ran) there is no
  // overflow interval to count in; a selector beyond the register's range
  // has none either.
  if ((clock == 0u) || (selector > 22u)) {
    return 0u;
  }
  // One overflow interval in clock periods per kHz, times 75 % of the window.
  const uint32 interval = ((1u << (selector + 9u)) / clock) * 75u;
  if (interval == 0u) {
    return 0u;
  }
  return (static_cast<uint32>(Timeout_u16) * 100u) / interval + 1u;
}

void kvo_Wdta_Trigger(uint8 PeripheralInstance_u8) {
  if (PeripheralInstance_u8 < KVO_WDTA_INSTANCES) {
    WriteRegister8(kTriggerRegister[PeripheralInstance_u8], kTriggerValue);
  }
}

void kvo_Wdta_Reset(uint8 PeripheralInstance_u8) {
  if (PeripheralInstance_u8 < KVO_WDTA_INSTANCES) {
    WriteRegister8(kTriggerRegister[PeripheralInstance_u8], kForceExpiryValue);
  }
}

}  // extern "C"
