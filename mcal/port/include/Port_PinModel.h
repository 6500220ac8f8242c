// The pin model that the pin-based drivers share.
//
// Every configured pin is a Port_Pin made by a pin provider during Port_Init.
// A pin carries exactly one pin function, chosen by its mode, that holds the
// pin's value as the driver of that mode sees it (Port_PinFunctions.h). A
// driver reaches a pin only through Port_GetPinFunction with the mode it
// expects, so a pin in another mode is invisible to it:
//
//   Port_PinFunction* fn = nullptr;
//   if (Port_GetPinFunction(channel, PORT_PIN_MODE_DIO, fn) == PORT_INTERFACE_OK) {
//     auto* dio = static_cast<Dio_PinFunction*>(fn);   // the mode fixes the family
//     ...
//   }
//
// Locking: a pin's mode, bound function and direction, and every function's
// playback fields, change only under the global lock (VECUAutoLock); readers
// of a value take it too. The lookups themselves take no lock: the tables are
// built by Port_Init during start-up. A function that a mode change replaces,
// and the pins and tables of an earlier Port_Init, are kept (never freed), so
// a thread that read one without the lock (the ADC conversions) never reads
// freed memory.
//
// Adding a function family: derive it from Port_PinFunction, and create it
// for its mode in Port_CreatePinFunction (Port_PinModel.cpp). The ICU and
// PWM families live in mcal/icu and mcal/pwm.
#pragma once

#include <array>

#include "MCAL_HwProvider.h"
#include "Port.h"

enum Port_InterfaceResult : uint32 {
  PORT_INTERFACE_OK = 0,
  PORT_INTERFACE_INVALID_PIN = 1,
  PORT_INTERFACE_INVALID_FUNCTION = 2,
  PORT_INTERFACE_INVALID_MODE = 3,
};

// Hardware pin ids of the virtual provider are below this bound.
constexpr Port_PinType kPort_VirtualHwPinCount = 2048u;

// The names of the virtual hardware pins: "VirtualPin0" to "VirtualPin2047",
// and "?" as entry 2048 (kPort_VirtualHwPinCount).
extern const std::array<const char*, kPort_VirtualHwPinCount + 1u> PinNames;

// The base of every pin function: the value a tool plays into the pin and
// whether the function reports it instead of its own (Port_Playback.h).
class Port_PinFunction {
 public:
  Port_PinFunction() = default;
  Port_PinFunction(Port_PinType hwPinId, const char* name) : m_HwPinId(hwPinId), m_Name(name) {}
  virtual ~Port_PinFunction() = default;
  Port_PinFunction(const Port_PinFunction&) = delete;
  Port_PinFunction& operator=(const Port_PinFunction&) = delete;

  virtual void SetInitialLevel(Port_PinLevelType) {}
  // A short text for tests and traces ("" in the base).
  virtual const char* TestInfo() { return ""; }

  const char* Name() const { return m_Name; }
  Port_PinType HwPinId() const { return m_HwPinId; }
  bool InPlayback() const { return m_InPlayback; }
  void SetPlaybackMode(bool on) { m_InPlayback = on; }
  uint32 PlaybackValue() const { return m_PlaybackValue; }
  void SetPlaybackValue(uint32 value) { m_PlaybackValue = value; }

 protected:
  Port_PinType m_HwPinId = 0;
  const char* m_Name = "?";
  bool m_InPlayback = false;
  uint32 m_PlaybackValue = 0;
};

class Port_Pin {
 public:
  virtual ~Port_Pin() = default;
  virtual bool SetDirection(Port_PinDirectionType direction) = 0;
  virtual bool SetMode(Port_PinModeType mode) = 0;
  virtual Port_PinModeType CurrentMode() = 0;
  virtual Port_PinDirectionType CurrentDirection() = 0;
  virtual Port_PinFunction* GetPinFunction() = 0;
  // Sets the level a new function starts from, then the mode and, when that
  // succeeded, the direction.
  virtual bool ReConfigure(Port_PinModeType mode, Port_PinDirectionType direction, Port_PinLevelType level) = 0;
};

// A pin of the virtual provider. It owns its bound function.
class VirtualPin : public Port_Pin {
 public:
  explicit VirtualPin(Port_PinType hwPinId) : m_HwPinId(hwPinId) {}
  ~VirtualPin() override;
  VirtualPin(const VirtualPin&) = delete;
  VirtualPin& operator=(const VirtualPin&) = delete;

  bool SetDirection(Port_PinDirectionType direction) override;
  // Binds a fresh function for the mode (starting from the initial level,
  // out of playback); the same mode again keeps the bound function. Modes 0
  // and above 11 are refused.
  bool SetMode(Port_PinModeType mode) override;
  Port_PinModeType CurrentMode() override { return m_Mode; }
  Port_PinDirectionType CurrentDirection() override { return m_Direction; }
  Port_PinFunction* GetPinFunction() override { return m_PinFunction; }
  bool ReConfigure(Port_PinModeType mode, Port_PinDirectionType direction, Port_PinLevelType level) override;

 private:
  Port_PinFunction* m_PinFunction = nullptr;
  Port_PinModeType m_Mode = 0;
  Port_PinDirectionType m_Direction = PORT_PIN_IN;
  Port_PinLevelType m_InitialLevel = PORT_PIN_LEVEL_LOW;
  Port_PinType m_HwPinId;
};

class Port_PinProvider : public MCAL_HwProvider {
 public:
  virtual Port_Pin* CreatePin(Port_PinType hwPinId, Port_PinModeType mode, Port_PinDirectionType direction,
                              Port_PinLevelType level) = 0;
};

// Delivers a VirtualPin for every hardware pin id below 2048.
class VirtualHWPinProvider : public Port_PinProvider {
 public:
  bool IsHardwareHere(uint32) override { return true; }
  bool IsHardwarePresent(uint32) override { return true; }
  Port_Pin* CreatePin(Port_PinType hwPinId, Port_PinModeType mode, Port_PinDirectionType direction,
                      Port_PinLevelType level) override;
};

// The function a pin binds for a mode, or null for an invalid mode.
Port_PinFunction* Port_CreatePinFunction(Port_PinModeType mode, Port_Pin* pin, Port_PinType hwPinId);

// Keeps an object (a function, a pin, a table) that is no longer reachable
// through the port alive until the process ends (see the header comment).
void Port_Retire(const void* object);

// ---- Lookups ------------------------------------------------------------------

// Null before Port_Init, above the highest pin id, and for an id without a pin.
Port_Pin* Port_GetPin(Port_PinType pinId);
// The pin's function when its current mode is pinMode. INVALID_PIN without a
// pin; INVALID_MODE (pinFunction untouched) when the pin is in another mode.
Port_InterfaceResult Port_GetPinFunction(Port_PinType pinId, Port_PinModeType pinMode,
                                         Port_PinFunction*& pinFunction);
// The pin's function whatever its mode; null without a pin.
Port_PinFunction* Port_GetPinFunction(Port_PinType pinId);
// Null before Port_Init, above HighestPinId, and for an id no row names.
const Port_PinConfigType* Port_GetPinConfig(Port_PinType pinId);

// ---- Pin manager and providers --------------------------------------------------

void Port_PinManager_Init(uint32 highestPinId);
void Port_PinManager_AllocatePin(Port_PinType PinId, uint32 ProviderID, Port_PinType HwPinId,
                                 uint32 FallbackProviderID, Port_PinType FallbackHwPinId, Port_PinModeType PinMode,
                                 Port_PinDirectionType PinDirection, Port_PinLevelType PinLevel);
// The virtual provider for id 0, null for every other id.
Port_PinProvider* Port_GetPinProvider(uint32 ProviderID);
// The primary provider's pin when the hardware is present there, else the
// fallback provider's; without a primary provider, null.
Port_Pin* Port_ProviderCreatePin(uint32 ProviderID, Port_PinType HwPinId, uint32 FallbackProviderID,
                                 Port_PinType FallbackHwPinId, Port_PinModeType PinMode,
                                 Port_PinDirectionType PinDirection, Port_PinLevelType PinLevel);
