/*
 * Checks each port request against the generated configuration, then hands it to the pin model.
 * Initialisation builds an index from pin id to configuration row, creates the pins and starts the
 * playback ticker; until it has run, the mode, direction and refresh services only report an
 * error. The C services and the tool actions share the same helper bodies, and a flag tells them
 * apart for error reporting. Errors and pin changes both go out through the Port device. Pins are
 * changed under the global lock, while the configuration and index pointers are atomics that
 * lookups read without it.
 */
#include "Port.h"

#include <atomic>

#include "PortDevice.h"
#include "Port_PinModel.h"
#include "Port_Playback.h"
#include "VirtualDevice.h"

namespace {

// The configuration in use and the index of its rows by pin id; null until
// Port_Init. Only Port_ConfigData is ever in use, so the index always has
// its HighestPinId + 1 entries.
std::atomic<const Port_ConfigType*> Port_CurrentConfigData{nullptr};
std::atomic<const Port_PinConfigType**> Port_PinConfig{nullptr};

void ReportError(uint8 apiId, uint8 errorId, boolean fromAction) {
  Port.ReportDETError(PORT_INSTANCE_ID, apiId, errorId, fromAction);
}

// Both pointers are needed because Port_Helper_Init publishes them one after the other.
bool Initialised() { return Port_PinConfig.load() != nullptr && Port_CurrentConfigData.load() != nullptr; }

}  // namespace

const Port_PinConfigType* Port_GetPinConfig(Port_PinType pinId) {
  // Each pointer is loaded once, so the null check and the access use the same value.
  const Port_ConfigType* config = Port_CurrentConfigData.load();
  const Port_PinConfigType** index = Port_PinConfig.load();
  if (config == nullptr || index == nullptr || pinId > config->HighestPinId) return nullptr;
  return index[pinId];
}

void Port_Helper_Init(const Port_ConfigType* configData) {
  if (configData != nullptr && configData != &Port_ConfigData) {
    ReportError(PORT_SID_INIT, PORT_E_PARAM_CONFIG, FALSE);
    return;
  }
  {
    VECUAutoLock lock;
    // Done before the pins are replaced, so that playback records from an earlier initialisation
    // do not carry on in the new pins.
    Port_Helper_DropPlaybackData();
  }
  const Port_ConfigType& config = Port_ConfigData;
  // The trailing parentheses set every entry to null, which marks an id without a row. A
  // HighestPinId of 5 needs 6 entries, for ids 0 to 5.
  auto** index = new const Port_PinConfigType*[config.HighestPinId + 1u]();
  for (Port_PinType i = 0; i < config.PinCount; ++i) {
    const Port_PinConfigType& row = config.PinConfig[i];
    if (row.PinId <= config.HighestPinId) index[row.PinId] = &row;
  }
  // The earlier index stays allocated: a lookup may still be reading it.
  Port_Retire(Port_PinConfig.exchange(index));
  // Stored after the filled index, so on the first initialisation lookups keep returning null
  // until both are in place.
  Port_CurrentConfigData.store(&config);
  // The pin manager must know the highest id before the loop below allocates pins.
  Port_PinManager_Init(config.HighestPinId);
  for (Port_PinType i = 0; i < config.PinCount; ++i) {
    const Port_PinConfigType& row = config.PinConfig[i];
    Port_PinManager_AllocatePin(row.PinId, row.PinProviderId, row.HwPinId, row.FallbackPinProviderId,
                                row.FallbackHwPinId, row.PinMode, row.PinDirection, row.PinLevel);
    // Announces the initial state to tools; a row for which no pin could be made raises no event.
    if (Port_GetPin(row.PinId) != nullptr) Port.RaiseStatusEvent(row.PinId);
  }
  Port_Ticker.Start();
}

// The checks run in a fixed order and the first failure decides the error: mode 12 on a pin with a
// fixed mode reports PORT_E_PARAM_INVALID_MODE, not PORT_E_MODE_UNCHANGEABLE.
boolean Port_Helper_SetPinMode(Port_PinType pinId, Port_PinModeType mode, boolean fromAction) {
  constexpr uint8 kApi = PORT_SID_SET_PIN_MODE;
  if (!Initialised()) {
    ReportError(kApi, PORT_E_UNINIT, fromAction);
    return FALSE;
  }
  const Port_PinConfigType* row = Port_GetPinConfig(pinId);
  Port_Pin* pin = Port_GetPin(pinId);
  if (row == nullptr || pin == nullptr) {
    ReportError(kApi, PORT_E_PARAM_PIN, fromAction);
    return FALSE;
  }
  if (mode < PORT_PIN_MODE_ADC || mode > PORT_PIN_MODE_SPI) {
    ReportError(kApi, PORT_E_PARAM_INVALID_MODE, fromAction);
    return FALSE;
  }
  if (row->PinModeChangeable == FALSE) {
    ReportError(kApi, PORT_E_MODE_UNCHANGEABLE, fromAction);
    return FALSE;
  }
  bool set = false;
  {
    // The lock covers only the change itself and is released before the error or status event is
    // raised.
    VECUAutoLock lock;
    set = pin->SetMode(mode);
  }
  // A refusal by the pin itself is reported with the same error as a mode fixed by configuration.
  if (!set) {
    ReportError(kApi, PORT_E_MODE_UNCHANGEABLE, fromAction);
    return FALSE;
  }
  Port.RaiseStatusEvent(pinId);
  return TRUE;
}

boolean Port_Helper_SetPinDirection(Port_PinType pinId, Port_PinDirectionType direction, boolean fromAction) {
  constexpr uint8 kApi = PORT_SID_SET_PIN_DIRECTION;
  if (!Initialised()) {
    ReportError(kApi, PORT_E_UNINIT, fromAction);
    return FALSE;
  }
  const Port_PinConfigType* row = Port_GetPinConfig(pinId);
  Port_Pin* pin = Port_GetPin(pinId);
  if (row == nullptr || pin == nullptr) {
    ReportError(kApi, PORT_E_PARAM_PIN, fromAction);
    return FALSE;
  }
  // A direction value such as 2 has no error code of its own and is reported like a fixed
  // direction.
  if (direction > PORT_PIN_OUT || row->PinDirectionChangeable == FALSE) {
    ReportError(kApi, PORT_E_DIRECTION_UNCHANGEABLE, fromAction);
    return FALSE;
  }
  bool set = false;
  {
    VECUAutoLock lock;
    set = pin->SetDirection(direction);
  }
  if (!set) {
    ReportError(kApi, PORT_E_DIRECTION_UNCHANGEABLE, fromAction);
    return FALSE;
  }
  Port.RaiseStatusEvent(pinId);
  return TRUE;
}

void Port_Helper_RefreshPortDirection(boolean fromAction) {
  if (!Initialised()) {
    ReportError(PORT_SID_REFRESH_PORT_DIRECTION, PORT_E_UNINIT, fromAction);
    return;
  }
  // The pointer is never set back to null once stored, so it can be dereferenced after the check
  // above.
  const Port_ConfigType& config = *Port_CurrentConfigData.load();
  // Held over the whole loop, including the status events, unlike in the two setters.
  VECUAutoLock lock;
  for (Port_PinType i = 0; i < config.PinCount; ++i) {
    const Port_PinConfigType& row = config.PinConfig[i];
    Port_Pin* pin = Port_GetPin(row.PinId);
    // Only pins with a fixed direction are restored; a changeable pin keeps the direction set at
    // run time.
    if (pin == nullptr || row.PinDirectionChangeable != FALSE) continue;
    (void)pin->SetDirection(row.PinDirection);
    Port.RaiseStatusEvent(row.PinId);
  }
}

// Needs no initialisation, since it reads constants only.
void Port_Helper_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(PORT_SID_GET_VERSION_INFO, PORT_E_PARAM_POINTER, FALSE);
    return;
  }
  *versioninfo = Std_VersionInfoType{PORT_VENDOR_ID, PORT_MODULE_ID, PORT_SW_MAJOR_VERSION, PORT_SW_MINOR_VERSION,
                                     PORT_SW_PATCH_VERSION};
}

extern "C" {

void Port_Init(const Port_ConfigType* ConfigPtr) { Port_Helper_Init(ConfigPtr); }

// The C services pass FALSE to mark a call by the ECU software and drop the result, so a caller
// learns of a refusal only through the reported error.
void Port_SetPinMode(Port_PinType Pin, Port_PinModeType Mode) { (void)Port_Helper_SetPinMode(Pin, Mode, FALSE); }

void Port_SetPinDirection(Port_PinType Pin, Port_PinDirectionType Direction) {
  (void)Port_Helper_SetPinDirection(Pin, Direction, FALSE);
}

void Port_RefreshPortDirection(void) { Port_Helper_RefreshPortDirection(FALSE); }

void Port_GetVersionInfo(Std_VersionInfoType* versioninfo) { Port_Helper_GetVersionInfo(versioninfo); }

}  // extern "C"
