/*
 * Reads and writes digital pins singly, as configured ports and as channel groups. The extern "C"
 * services and the DIO devices share the _helper functions, which look up the pin functions,
 * access them and then tell the devices of a change or an error. Writes first set values, then
 * commit them, and only then raise the event, because the event handlers read the level back
 * through the same helpers. The helpers that touch pins hold VECUAutoLock throughout, and nested
 * calls take it again, so the lock must allow re-entry by its owner.
 */
#include "Dio.h"

#include <atomic>

#include "DioDevice.h"
#include "Port_PinFunctions.h"
#include "VirtualDevice.h"

namespace {

// Null until Dio_Init succeeds; FindPort then finds no port, so the port services fail while
// channels and groups already work.
std::atomic<const Dio_ConfigType*> Dio_CurrentConfigData{nullptr};

void ReportError(uint8 apiId, uint8 errorId, boolean fromAction) {
  Dio_DeviceUpdateDET(DIO_INSTANCE_ID, apiId, errorId, fromAction);
}

// The channel's function while its pin is in DIO mode, else null.
Dio_PinFunction* Channel(Dio_ChannelType ChannelId) {
  Port_PinFunction* function = nullptr;
  if (Port_GetPinFunction(ChannelId, PORT_PIN_MODE_DIO, function) != PORT_INTERFACE_OK) return nullptr;
  // The cast holds because the lookup asked for PORT_PIN_MODE_DIO; a function of another mode must
  // not reach it.
  return static_cast<Dio_PinFunction*>(function);
}

// Searches by id, not by position. Without a match index is left as it was, so callers that pass
// it preset it to -1.
const Dio_Port_ConfigType* FindPort(Dio_PortType PortId, int* index = nullptr) {
  const Dio_ConfigType* config = Dio_CurrentConfigData.load();
  if (config == nullptr) return nullptr;
  for (uint32 i = 0; i < config->num_ports; ++i) {
    if (config->port_info[i].portID == PortId) {
      if (index != nullptr) *index = static_cast<int>(i);
      return &config->port_info[i];
    }
  }
  return nullptr;
}

// Bit k of a list's level belongs to its k-th channel; a channel that is not
// in DIO mode reads as 0.
Dio_PortLevelType ReadList(const Dio_ChannelType* channels, uint32 count) {
  Dio_PortLevelType level = 0;
  // The second bound keeps the channel array and the 32-bit shift within range if count is larger.
  for (uint32 k = 0; k < count && k < DIO_MAX_CHANNELS; ++k) {
    Dio_PinFunction* function = Channel(channels[k]);
    // The mask keeps a value from spilling into its neighbours' bits: channels reading 1, 0, 1
    // give 1 | 0 | 4 = 5.
    if (function != nullptr) level |= static_cast<Dio_PortLevelType>(function->GetChannelValue() & 1) << k;
  }
  return level;
}

// Bit k goes to the k-th channel, as the read takes it from there; the bit
// of a channel that is not in DIO mode is dropped. The written functions
// commit after all of them have their values.
void WriteList(const Dio_ChannelType* channels, uint32 count, Dio_PortLevelType level, boolean force) {
  // Null entries mark dropped channels and unused places, which the commit loop skips.
  Dio_PinFunction* written[DIO_MAX_CHANNELS] = {};
  for (uint32 k = 0; k < count && k < DIO_MAX_CHANNELS; ++k) {
    Dio_PinFunction* function = Channel(channels[k]);
    if (function == nullptr) continue;
    const int bit = static_cast<int>((level >> k) & 1u);
    if (force != FALSE) {
      function->SetTestValue(bit);
    } else {
      function->SetChannelValue(bit);
    }
    written[k] = function;
  }
  for (Dio_PinFunction* function : written) {
    if (function != nullptr) function->Commit();
  }
}

// A group from the application is a list of at most 32 channels.
bool ValidGroup(const Dio_ChannelGroupType* group) {
  // A group without channels passes: it reads as 0, and a write changes no pin.
  return group != nullptr && group->num_pins <= DIO_MAX_CHANNELS;
}

}  // namespace

int Dio_PortIndex(Dio_PortType PortId) {
  int index = -1;
  (void)FindPort(PortId, &index);
  return index;
}

void Dio_Init_helper(const Dio_ConfigType* configData, boolean fromAction) {
  // Compared by address: a copy of Dio_ConfigData with the same contents is refused, and an
  // earlier initialisation then stays in force.
  if (configData != nullptr && configData != &Dio_ConfigData) {
    ReportError(DIO_SID_INIT, DIO_E_PARAM_CONFIG, fromAction);
    return;
  }
  Dio_CurrentConfigData.store(&Dio_ConfigData);
}

void Dio_GetVersionInfo_helper(Std_VersionInfoType* VersionInfo, boolean fromAction) {
  if (VersionInfo == nullptr) {
    ReportError(DIO_SID_GET_VERSION_INFO, DIO_E_PARAM_POINTER, fromAction);
    return;
  }
  *VersionInfo = Std_VersionInfoType{DIO_VENDOR_ID, DIO_MODULE_ID, DIO_SW_MAJOR_VERSION, DIO_SW_MINOR_VERSION,
                                     DIO_SW_PATCH_VERSION};
}

boolean Dio_ReadChannel_helper(Dio_ChannelType ChannelId, Dio_LevelType* Value, boolean fromAction) {
  VECUAutoLock lock;
  Dio_PinFunction* function = Channel(ChannelId);
  if (function == nullptr) {
    ReportError(DIO_SID_READ_CHANNEL, DIO_E_PARAM_INVALID_CHANNEL_ID, fromAction);
    if (Value != nullptr) *Value = STD_LOW;
    return FALSE;
  }
  if (Value != nullptr) *Value = static_cast<Dio_LevelType>(function->GetChannelValue());
  return TRUE;
}

boolean Dio_WriteChannel_helper(Dio_ChannelType ChannelId, Dio_LevelType Level, boolean force, boolean fromAction) {
  VECUAutoLock lock;
  Dio_PinFunction* function = Channel(ChannelId);
  if (function == nullptr) {
    ReportError(DIO_SID_WRITE_CHANNEL, DIO_E_PARAM_INVALID_CHANNEL_ID, fromAction);
    return FALSE;
  }
  // Force takes the test path, used by the Inject actions; the plain path serves the application
  // and the Write actions.
  if (force != FALSE) {
    function->SetTestValue(Level);
  } else {
    function->SetChannelValue(Level);
  }
  function->Commit();
  // Comes after the commit and still under the lock, so ChannelValueEvent reads the pin as this
  // write left it.
  Dio_DeviceUpdateChannelValue(ChannelId);
  return TRUE;
}

Dio_LevelType Dio_FlipChannel_helper(Dio_ChannelType ChannelId, boolean fromAction) {
  VECUAutoLock lock;
  Dio_PinFunction* function = Channel(ChannelId);
  if (function == nullptr) {
    ReportError(DIO_SID_FLIP_CHANNEL, DIO_E_PARAM_INVALID_CHANNEL_ID, fromAction);
    // Also the answer after a flip to low, so the result alone does not tell a refusal.
    return STD_LOW;
  }
  function->SetChannelValue(function->GetChannelValue() == 0 ? 1 : 0);
  function->Commit();
  Dio_DeviceUpdateChannelValue(ChannelId);
  // Read back from the pin, so the result is the level after the commit, not the one asked for.
  return static_cast<Dio_LevelType>(function->GetChannelValue());
}

boolean Dio_ReadPort_helper(Dio_PortType PortId, Dio_PortLevelType* Level, boolean fromEvent) {
  VECUAutoLock lock;
  const Dio_Port_ConfigType* port = FindPort(PortId);
  if (port == nullptr) {
    // A port device's poll before Dio_Init ends here silently; for other callers the fixed FALSE
    // sends the error to the tracer as well.
    if (fromEvent == FALSE) ReportError(DIO_SID_READ_PORT, DIO_E_PARAM_INVALID_PORT_ID, FALSE);
    if (Level != nullptr) *Level = 0;
    return FALSE;
  }
  if (Level != nullptr) *Level = ReadList(port->channelID, port->num_pins);
  return TRUE;
}

boolean Dio_WritePort_helper(Dio_PortType PortId, Dio_PortLevelType Level, boolean force, boolean fromAction) {
  VECUAutoLock lock;
  int index = -1;
  const Dio_Port_ConfigType* port = FindPort(PortId, &index);
  if (port == nullptr) {
    ReportError(DIO_SID_WRITE_PORT, DIO_E_PARAM_INVALID_PORT_ID, fromAction);
    return FALSE;
  }
  WriteList(port->channelID, port->num_pins, Level, force);
  // One event stands for the whole port; the single channels are not announced from here.
  Dio_DeviceUpdatePortValue(static_cast<unsigned>(index));
  return TRUE;
}

boolean Dio_ReadChannelGroup_helper(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType* Level,
                                    boolean fromAction) {
  VECUAutoLock lock;
  // Checked before the list is read, since it may come from the application. Dio_Init is not
  // needed, as the caller brings the channels.
  if (!ValidGroup(ChannelGroupIdPtr)) {
    ReportError(DIO_SID_READ_CHANNEL_GROUP, DIO_E_PARAM_INVALID_GROUP, fromAction);
    if (Level != nullptr) *Level = 0;
    return FALSE;
  }
  if (Level != nullptr) *Level = ReadList(ChannelGroupIdPtr->channelID, ChannelGroupIdPtr->num_pins);
  return TRUE;
}

boolean Dio_WriteChannelGroup_helper(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType Level,
                                     boolean force, boolean fromAction) {
  VECUAutoLock lock;
  if (!ValidGroup(ChannelGroupIdPtr)) {
    ReportError(DIO_SID_WRITE_CHANNEL_GROUP, DIO_E_PARAM_INVALID_GROUP, fromAction);
    return FALSE;
  }
  WriteList(ChannelGroupIdPtr->channelID, ChannelGroupIdPtr->num_pins, Level, force);
  Dio_DeviceUpdateGroupValue(ChannelGroupIdPtr);
  return TRUE;
}

extern "C" {

void Dio_Init(const Dio_ConfigType* ConfigPtr) { Dio_Init_helper(ConfigPtr, FALSE); }

void Dio_GetVersionInfo(Std_VersionInfoType* VersionInfo) { Dio_GetVersionInfo_helper(VersionInfo, FALSE); }

Dio_LevelType Dio_ReadChannel(Dio_ChannelType ChannelId) {
  // The helper's result is dropped: a refused channel answers STD_LOW, and the error report is the
  // only sign.
  Dio_LevelType level = STD_LOW;
  (void)Dio_ReadChannel_helper(ChannelId, &level, FALSE);
  return level;
}

void Dio_WriteChannel(Dio_ChannelType ChannelId, Dio_LevelType Level) {
  (void)Dio_WriteChannel_helper(ChannelId, Level, FALSE, FALSE);
}

Dio_LevelType Dio_FlipChannel(Dio_ChannelType ChannelId) { return Dio_FlipChannel_helper(ChannelId, FALSE); }

Dio_PortLevelType Dio_ReadPort(Dio_PortType PortId) {
  Dio_PortLevelType level = 0;
  (void)Dio_ReadPort_helper(PortId, &level, FALSE);
  return level;
}

void Dio_WritePort(Dio_PortType PortId, Dio_PortLevelType Level) {
  (void)Dio_WritePort_helper(PortId, Level, FALSE, FALSE);
}

Dio_PortLevelType Dio_ReadChannelGroup(const Dio_ChannelGroupType* ChannelGroupIdPtr) {
  // An invalid group answers 0, the same as a group whose channels are all low.
  Dio_PortLevelType level = 0;
  (void)Dio_ReadChannelGroup_helper(ChannelGroupIdPtr, &level, FALSE);
  return level;
}

void Dio_WriteChannelGroup(const Dio_ChannelGroupType* ChannelGroupIdPtr, Dio_PortLevelType Level) {
  (void)Dio_WriteChannelGroup_helper(ChannelGroupIdPtr, Level, FALSE, FALSE);
}

}  // extern "C"
