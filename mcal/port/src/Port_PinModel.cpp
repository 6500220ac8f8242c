/*
 * Models the port's pins: a table maps a pin id to a pin, and each pin holds one function object
 * that matches its mode. Port_PinManager_Init has to build the table before
 * Port_PinManager_AllocatePin can fill it through a provider, and the Port_GetPin functions then
 * look pins up without a lock. Because a reader may still hold an old pointer, a replaced table,
 * pin or function is handed to Port_Retire and kept rather than deleted. The virtual provider's
 * pin names are built at compile time, so they exist before any constructor runs.
 */
#include "Port_PinModel.h"

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "Icu_PinFunction.h"
#include "Port_PinFunctions.h"
#include "Pwm_PinFunction.h"
#include "VirtualDevice.h"

// ---- Names of the virtual hardware pins ---------------------------------------------

namespace {

constexpr std::size_t kNameSize = 16;  // "VirtualPin2047" and its NUL

struct NameStore {
  char text[kPort_VirtualHwPinCount][kNameSize];
};

// Writes each id in decimal after the prefix. The remainders come lowest digit first, so 207 is
// collected as 7, 0, 2 and copied back in reverse to give "VirtualPin207". The do loop runs at
// least once, which gives id 0 its digit. The terminating NUL comes from the zero-initialised
// store.
constexpr NameStore MakeNames() {
  NameStore s{};
  for (Port_PinType id = 0; id < kPort_VirtualHwPinCount; ++id) {
    constexpr char kPrefix[] = "VirtualPin";
    std::size_t n = 0;
    for (; kPrefix[n] != '\0'; ++n) s.text[id][n] = kPrefix[n];
    // Four digits are enough for ids up to 9999; a larger pin count needs more room here and in
    // kNameSize.
    char digits[4] = {};
    std::size_t d = 0;
    Port_PinType v = id;
    do {
      digits[d++] = static_cast<char>('0' + v % 10u);
      v /= 10u;
    } while (v != 0u);
    while (d > 0) s.text[id][n++] = digits[--d];
  }
  return s;
}

constexpr NameStore kNames = MakeNames();

// Points one entry at each stored name and adds "?" at index kPort_VirtualHwPinCount, the entry
// that Port_CreatePinFunction picks for an id out of range.
template <std::size_t... I>
constexpr std::array<const char*, kPort_VirtualHwPinCount + 1u> MakeNameTable(std::index_sequence<I...>) {
  return {kNames.text[I]..., "?"};
}

}  // namespace

constinit const std::array<const char*, kPort_VirtualHwPinCount + 1u> PinNames =
    MakeNameTable(std::make_index_sequence<kPort_VirtualHwPinCount>{});

// ---- Objects kept to the end of the process -------------------------------------------

namespace {

// Reachable from here, so never reported as leaked; never freed.
std::vector<const void*>& Kept() {
  // Created on first use, so an object may be retired from a static constructor, and never
  // destroyed, so the list also outlives static destructors.
  static auto* kept = new std::vector<const void*>;
  return *kept;
}

}  // namespace

// Takes over a table, pin or function that is no longer current. No destructor runs, so a retired
// pin still has its function. Null is ignored, which lets callers pass empty table slots and a
// first, absent function.
void Port_Retire(const void* object) {
  if (object == nullptr) return;
  VECUAutoLock lock;
  Kept().push_back(object);
}

// ---- Pin functions -------------------------------------------------------------------

const char* VirtualDioPin::TestInfo() {
  // The text lives in the object, so the next call overwrites what an earlier caller was given.
  std::snprintf(m_Info, sizeof m_Info, "VIRT_DIO_%u Level=%d", static_cast<unsigned>(m_HwPinId), m_Value);
  return m_Info;
}

// A write to a pin that is not an output is dropped without notice, and so is one to a function
// without a pin.
void VirtualDioPin::SetChannelValue(int value) {
  if (m_Pin != nullptr && m_Pin->CurrentDirection() == PORT_PIN_OUT) m_Value = value;
}

const char* VirtualAdcPin::TestInfo() {
  std::snprintf(m_Info, sizeof m_Info, "VIRT_ADC_%u", static_cast<unsigned>(m_HwPinId));
  return m_Info;
}

// Returns a new object that the caller owns, or null for a mode outside the list, which SetMode
// turns into a refusal.
Port_PinFunction* Port_CreatePinFunction(Port_PinModeType mode, Port_Pin* pin, Port_PinType hwPinId) {
  const char* name = PinNames[hwPinId < kPort_VirtualHwPinCount ? hwPinId : kPort_VirtualHwPinCount];
  switch (mode) {
    case PORT_PIN_MODE_ADC:
      return new VirtualAdcPin(hwPinId, name);
    case PORT_PIN_MODE_ICU:
      return new VirtualIcuPin(pin, hwPinId, name);
    case PORT_PIN_MODE_PWM:
      return new VirtualPwmPin(pin, hwPinId, name);
    case PORT_PIN_MODE_DIO:
    // Modes whose drivers have no function family of their own read and
    // drive the pin as a digital one.
    case PORT_PIN_MODE_CAN:
    case PORT_PIN_MODE_DIO_GPT:
    case PORT_PIN_MODE_DIO_WDG:
    case PORT_PIN_MODE_FLEXRAY:
    case PORT_PIN_MODE_LIN:
    case PORT_PIN_MODE_MEM:
    case PORT_PIN_MODE_SPI:
      return new VirtualDioPin(pin, hwPinId, name);
    default:
      return nullptr;
  }
}

// ---- Virtual pins ------------------------------------------------------------------

// A pin is only destroyed when its creation failed; a live pin is retired.
VirtualPin::~VirtualPin() { delete m_PinFunction; }

bool VirtualPin::SetDirection(Port_PinDirectionType direction) {
  m_Direction = direction;
  return true;
}

bool VirtualPin::SetMode(Port_PinModeType mode) {
  // Repeating the current mode keeps the function object and the state it holds.
  if (m_PinFunction != nullptr && mode == m_Mode) return true;
  Port_PinFunction* function = Port_CreatePinFunction(mode, this, m_HwPinId);
  if (function == nullptr) return false;
  // The new function is given its level before the pin points to it, and the old one is retired
  // only after the exchange. If creation failed above, the pin keeps its former mode and function.
  function->SetInitialLevel(m_InitialLevel);
  Port_PinFunction* replaced = m_PinFunction;
  m_PinFunction = function;
  m_Mode = mode;
  Port_Retire(replaced);
  return true;
}

// The level is stored first because SetMode hands it to a new function. A refused mode leaves the
// direction untouched.
bool VirtualPin::ReConfigure(Port_PinModeType mode, Port_PinDirectionType direction, Port_PinLevelType level) {
  m_InitialLevel = level;
  return SetMode(mode) && SetDirection(direction);
}

Port_Pin* VirtualHWPinProvider::CreatePin(Port_PinType hwPinId, Port_PinModeType mode,
                                          Port_PinDirectionType direction, Port_PinLevelType level) {
  if (hwPinId >= kPort_VirtualHwPinCount) return nullptr;
  auto* pin = new VirtualPin(hwPinId);
  if (!pin->ReConfigure(mode, direction, level)) {
    // No one else has seen this pin yet, so it can be deleted instead of retired.
    delete pin;
    return nullptr;
  }
  return pin;
}

// ---- Providers ---------------------------------------------------------------------

namespace {
// Constant-initialised: usable from any static constructor.
constinit VirtualHWPinProvider g_virtualPinProvider;
}  // namespace

Port_PinProvider* Port_GetPinProvider(uint32 ProviderID) {
  return ProviderID == 0u ? &g_virtualPinProvider : nullptr;
}

// The fallback is tried only when the primary provider lacks the hardware pin. An unknown primary
// provider, or a primary pin that cannot be created, gives null without trying it.
Port_Pin* Port_ProviderCreatePin(uint32 ProviderID, Port_PinType HwPinId, uint32 FallbackProviderID,
                                 Port_PinType FallbackHwPinId, Port_PinModeType PinMode,
                                 Port_PinDirectionType PinDirection, Port_PinLevelType PinLevel) {
  Port_PinProvider* primary = Port_GetPinProvider(ProviderID);
  if (primary == nullptr) return nullptr;
  if (primary->IsHardwarePresent(HwPinId)) return primary->CreatePin(HwPinId, PinMode, PinDirection, PinLevel);
  Port_PinProvider* fallback = Port_GetPinProvider(FallbackProviderID);
  if (fallback != nullptr && fallback->IsHardwarePresent(FallbackHwPinId)) {
    return fallback->CreatePin(FallbackHwPinId, PinMode, PinDirection, PinLevel);
  }
  return nullptr;
}

// ---- Pin manager ---------------------------------------------------------------------

namespace {
// Readers take no lock: they read the bound, then the table. A new table is
// published before its bound and is never shorter than any earlier one, so
// a reader that passed the bound check indexes a table that is long enough;
// old tables and their pins are kept.
std::atomic<Port_Pin**> Port_Pins{nullptr};
std::atomic<Port_PinType> Port_HighestPinId{0};
// Length of the current table, which can exceed the highest id plus one after a smaller
// re-initialisation.
Port_PinType g_pinTableLength = 0;
}  // namespace

void Port_PinManager_Init(uint32 highestPinId) {
  Port_Pin** old = Port_Pins.load();
  const Port_PinType oldLength = g_pinTableLength;
  // The table never shrinks: after 100 entries, a highest id of 49 still gives 100, so a reader
  // that passed the old bound of 99 stays inside the new table.
  const Port_PinType length = highestPinId + 1u > oldLength ? highestPinId + 1u : oldLength;
  // The parentheses zero the table, so an id not yet allocated reads as null.
  auto** table = new Port_Pin*[length]();
  g_pinTableLength = length;
  Port_Pins.store(table);
  Port_HighestPinId.store(highestPinId);
  if (old != nullptr) {
    for (Port_PinType id = 0; id < oldLength; ++id) Port_Retire(old[id]);
    Port_Retire(old);
  }
}

void Port_PinManager_AllocatePin(Port_PinType PinId, uint32 ProviderID, Port_PinType HwPinId,
                                 uint32 FallbackProviderID, Port_PinType FallbackHwPinId, Port_PinModeType PinMode,
                                 Port_PinDirectionType PinDirection, Port_PinLevelType PinLevel) {
  Port_Pin** table = Port_Pins.load();
  if (table == nullptr || PinId > Port_HighestPinId.load()) return;
  Port_Pin* pin = Port_ProviderCreatePin(ProviderID, HwPinId, FallbackProviderID, FallbackHwPinId, PinMode,
                                         PinDirection, PinLevel);
  Port_Retire(table[PinId]);
  // A failed creation stores null, so the id then counts as having no pin instead of keeping the
  // former one.
  table[PinId] = pin;
}

Port_Pin* Port_GetPin(Port_PinType pinId) {
  if (pinId > Port_HighestPinId.load()) return nullptr;
  Port_Pin** table = Port_Pins.load();
  // The bound starts at 0, so id 0 passes the check even before initialisation; the null test
  // covers that case.
  return table != nullptr ? table[pinId] : nullptr;
}

// pinFunction is written only when the result is PORT_INTERFACE_OK; otherwise the caller's
// variable keeps its value.
Port_InterfaceResult Port_GetPinFunction(Port_PinType pinId, Port_PinModeType pinMode,
                                         Port_PinFunction*& pinFunction) {
  Port_Pin* pin = Port_GetPin(pinId);
  if (pin == nullptr) return PORT_INTERFACE_INVALID_PIN;
  if (pin->CurrentMode() != pinMode) return PORT_INTERFACE_INVALID_MODE;
  pinFunction = pin->GetPinFunction();
  return PORT_INTERFACE_OK;
}

Port_PinFunction* Port_GetPinFunction(Port_PinType pinId) {
  Port_Pin* pin = Port_GetPin(pinId);
  return pin != nullptr ? pin->GetPinFunction() : nullptr;
}
