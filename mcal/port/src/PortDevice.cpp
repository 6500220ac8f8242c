/*
 * Gives tools access to the port's pins through a device registered as "Port". Constructing the
 * global object adds the action and event handlers and then registers it. Most actions unpack
 * 32-bit words, pass them to a Port_Helper function or to the pin's function, and turn the outcome
 * into WOBO_OK or kRefused. Status and playback events are raised with a pin id alone, and their
 * handlers look up the pin's current state when they answer. The DET fields are the exception: the
 * last error is stored in the object, under the VECU lock, before its event is raised.
 */
#include "PortDevice.h"

#include <cstring>

#include "Mcal_Device.h"
#include "Port_PinModel.h"
#include "Port_Playback.h"
#include "vecu_init_order.h"

// The device registers in the pin-playback unit's place of the start order.
VECU_INIT_ORDER(VECU_INIT_PIN_PLAYBACK) PortDevice Port;

namespace {

// One code covers a payload that does not unpack, an unknown pin and a request the helper turns
// down, so a tool cannot tell these cases apart.
constexpr woboErrType kRefused = WOBO_E_MALFORMED;
// The position in this list is what travels as the mode, and it is one below the driver's mode
// value: DIO is index 2 and mode 3. ModeAction adds the one and StatusEvent takes it off, so
// reordering the list changes both.
constexpr const char* kModes = "ADC|CAN|DIO|DIO_GPT|DIO_WDG|FLEXRAY|ICU|LIN|MEM|PWM|SPI";
// Unlike the modes, these indexes are passed on unchanged in both directions: INPUT is 0 and
// OUTPUT is 1.
constexpr const char* kDirections = "INPUT|OUTPUT";
constexpr const char* kPinIdInfo = "The identifier of a pin";

// "Status": pin id, mode index, direction, then the name and its NUL.
constexpr std::size_t kMaxNameLength = 1023;
// The three words take 12 bytes and the name follows directly. StatusEvent sends only the used
// front part of this record, so the name has to stay last.
struct StatusRecord {
  uint32 pinId;
  uint32 mode;
  uint32 direction;
  char name[kMaxNameLength + 1];
};

// The library copies an answer after the handler returns, so each thread
// packs into its own buffer.
thread_local StatusRecord t_status;

// The array's size sets the payload size asked for, so a handler declares exactly as many words as
// its action has inputs: two words ask for 8 bytes. The words may be used only after a true
// result.
template <std::size_t N>
bool Words(const woboAction& action, uint32 (&words)[N]) {
  return VirtualDevice::UnpackData(action, words, sizeof words);
}

}  // namespace

// A plain function, because the playback queue stores a bare function pointer with no object. It
// is called while the queue holds the VECU lock.
void Port_PlaybackCallback(Port_PinType pinId) { Port.RaisePlaybackInUseEvent(pinId); }

// Handlers are added without names, in the same order as the entries of GetDeviceActions and
// GetDeviceEvents. Keep the lists in step when adding one. Registration comes last, when the
// handlers are in place.
PortDevice::PortDevice() {
  AddActionHandler(&PortDevice::ModeAction);
  AddActionHandler(&PortDevice::DirectionAction);
  AddActionHandler(&PortDevice::RefreshDirectionAction);
  AddActionHandler(&PortDevice::NormalAction);
  AddActionHandler(&PortDevice::PlaybackAction);
  AddActionHandler(&PortDevice::PlaybackValueAction);
  AddActionHandler(&PortDevice::PlaybackValuesAction);
  AddActionHandler(&PortDevice::ClearAction);
  AddEventHandler(&PortDevice::StatusEvent);
  AddEventHandler(&PortDevice::DetEvent);
  AddEventHandler(&PortDevice::PlaybackInUseEvent);
  RegisterAs("Port");
}

PortDevice::~PortDevice() = default;

void PortDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Port");
  info.Add("Description", "Implementation of AUTOSAR Port");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

// The order of the inputs is the order in which the handlers read their words. For PlaybackValue,
// w[0] is the pin, w[1] the correlator and w[2] the value. The values of PlaybackValues start
// after three such words, at byte 12.
void PortDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("Mode", "Set the mode of a pin", "Raises Status event on success")
      .In("PinId", kPinIdInfo, "%u")
      .In("Mode", "The new mode for the pin", kModes);
  actions.Add("Direction", "Set the direction of a pin", "Raises Status event on success")
      .In("PinId", kPinIdInfo, "%u")
      .In("Direction", "The new direction for the pin", kDirections);
  actions.Add("RefreshDirection", "Refresh the direction of pins", "Raises Status events for refreshed pins");
  actions.Add("Normal", "Switch a pin to normal (i.e. not playback) mode", "").In("PinId", kPinIdInfo, "%u");
  actions.Add("Playback", "Switch a pin to playback mode", "").In("PinId", kPinIdInfo, "%u");
  actions.Add("PlaybackValue", "Provide a single playback value for a pin", "")
      .In("PinId", kPinIdInfo, "%u")
      .In("Correlator", "The playback data correlator", "%u")
      .In("Value", "The playback data value", "%u");
  actions.Add("PlaybackValues", "Provide a sequence of playback values for a pin", "")
      .In("PinId", kPinIdInfo, "%u")
      .In("Correlator", "The playback data correlator", "%u")
      .In("Interval", "The number of system ticks for which each value is used", "%u")
      .In("Values", "A sequence of playback data 32-bit values", "%a");
  actions.Add("Clear", "Clear all playback data for a pin", "").In("PinId", kPinIdInfo, "%u");
}

void PortDevice::GetDeviceEvents(EventList& events) {
  events.Add("Status", "Describe the status of a pin", "Poll,Raise")
      .Out("PinId", "The identifier of the pin", "%u")
      .Out("Mode", "The mode of the pin", kModes)
      .Out("Direction", "The direction of the pin", kDirections)
      .Out("Name", "The name of the pin", "%s")
      .In("PinId", "The identifier of a pin to be queried", "%u");
  events.Add("DET", "DET error raised in Port", "Poll,Raise")
      .Out("Instance", "The instance", "%u")
      .Out("API", "The API causing the error", "None|Init|SetPinDirection|RefreshPortDirection|GetVersionInfo|SetPinMode")
      .Out("Error", "The most recent error",
           "None|PORT_E_PARAM_PIN|PORT_E_DIRECTION_UNCHANGEABLE|PORT_E_PARAM_CONFIG|PORT_E_PARAM_INVALID_MODE|"
           "PORT_E_MODE_UNCHANGEABLE|PORT_E_UNINIT|PORT_E_PARAM_POINTER");
  events.Add("PlaybackInUse", "Indicates which playback data is in use", "Poll,Raise")
      .Out("PinId", "The identifier of the pin", "%u")
      .Out("Correlator", "The playback data correlator", "%u")
      .In("PinId", "The identifier of a pin to be queried", "%u");
}

void PortDevice::ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction) {
  (void)Mcal_ReportDetError(PORT_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                            static_cast<uint8>(errorId), fromAction);
  // The three fields are written under one lock so that they describe the same error, and the
  // event is raised only after they are set.
  VECUAutoLock lock;
  m_DetInstance = instanceId;
  // Index 0 of the API list is None, so the ids move up by one: id 0 is shown as 1, Init.
  m_DetApi = apiId + 1u;
  // Error ids start at 10 while the list starts with None, so 10 becomes 1, PORT_E_PARAM_PIN, and
  // 16 becomes 7, PORT_E_PARAM_POINTER.
  m_DetError = errorId - 9u;
  Raise(&PortDevice::DetEvent);
}

void PortDevice::RaiseStatusEvent(Port_PinType pinId) { Raise(&PortDevice::StatusEvent, pinId); }

void PortDevice::RaisePlaybackInUseEvent(Port_PinType pinId) { Raise(&PortDevice::PlaybackInUseEvent, pinId); }

// ---- Actions ---------------------------------------------------------------------------

woboErrType PortDevice::ModeAction(const woboAction& action) {
  uint32 w[2];
  if (!Words(action, w)) return kRefused;
  // The enumeration index is one below the mode.
  return Port_Helper_SetPinMode(w[0], w[1] + 1u, TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType PortDevice::DirectionAction(const woboAction& action) {
  uint32 w[2];
  if (!Words(action, w)) return kRefused;
  return Port_Helper_SetPinDirection(w[0], w[1], TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType PortDevice::RefreshDirectionAction(const woboAction&) {
  Port_Helper_RefreshPortDirection(TRUE);
  return WOBO_OK;
}

woboErrType PortDevice::NormalAction(const woboAction& action) {
  uint32 w[1];
  if (!Words(action, w)) return kRefused;
  VECUAutoLock lock;
  Port_PinFunction* function = Port_GetPinFunction(w[0]);
  if (function == nullptr) return kRefused;
  // Only the switch changes here. Queued playback data stay, but Tick skips a pin that is not in
  // playback, so a sequence stops at its position and goes on from there after a Playback action.
  function->SetPlaybackMode(false);
  return WOBO_OK;
}

woboErrType PortDevice::PlaybackAction(const woboAction& action) {
  uint32 w[1];
  if (!Words(action, w)) return kRefused;
  VECUAutoLock lock;
  Port_PinFunction* function = Port_GetPinFunction(w[0]);
  if (function == nullptr) return kRefused;
  function->SetPlaybackMode(true);
  return WOBO_OK;
}

woboErrType PortDevice::PlaybackValueAction(const woboAction& action) {
  uint32 w[3];
  if (!Words(action, w)) return kRefused;
  // A single value has no interval and no sequence, hence the zeros and the null pointer; the
  // value itself goes in the sixth argument.
  return Port_Helper_AddPlaybackData(w[0], Port_PlaybackCallback, false, w[1], 0u, w[2], 0u, nullptr) ? WOBO_OK
                                                                                                    : kRefused;
}

// The payload has a variable length, so it is taken apart by hand: pin, correlator and interval,
// then as many values as fit.
woboErrType PortDevice::PlaybackValuesAction(const woboAction& action) {
  constexpr woboDataLen kHeader = 12;
  const woboDataLen length = action.devActionLen;
  if (length <= kHeader) return kRefused;
  // The payload block, or the embedded bytes when the action carries none.
  const woboByte* payload = action.devActionData;
  if (payload == nullptr) {
    // Without a payload block the bytes must lie in the embedded field, so a length above its size
    // would read past its end.
    if (length > WOBO_EMBED_SIZE) return kRefused;
    payload = action.devEmbeddedData.bVal;
  }
  uint32 header[3];
  std::memcpy(header, payload, sizeof header);
  // The values are copied word by word: the block need not be aligned.
  const uint32 count = (length - kHeader) / 4u;
  // The division drops an incomplete last word: a length of 22 gives (22 - 12) / 4 = 2 values.
  // Lengths 13 to 15 give a count of 0, which Port_Helper_AddPlaybackData refuses.
  auto* values = new uint32[count];
  std::memcpy(values, payload + kHeader, count * 4u);
  const bool added =
      Port_Helper_AddPlaybackData(header[0], Port_PlaybackCallback, true, header[1], header[2], 0u, count, values);
  // The queue item made its own copy of the values, so this buffer can go whether or not the data
  // were accepted.
  delete[] values;
  return added ? WOBO_OK : kRefused;
}

woboErrType PortDevice::ClearAction(const woboAction& action) {
  uint32 w[1];
  if (!Words(action, w)) return kRefused;
  return Port_Helper_ClearPlaybackData(w[0]) ? WOBO_OK : kRefused;
}

// ---- Events ----------------------------------------------------------------------------

woboErrType PortDevice::StatusEvent(woboEvent& event) {
  uint32 pinId = 0;
  if (!UnpackData(event, pinId)) return kRefused;
  VECUAutoLock lock;
  Port_Pin* pin = Port_GetPin(pinId);
  if (pin == nullptr) return kRefused;
  StatusRecord& r = t_status;
  r.pinId = pinId;
  r.mode = pin->CurrentMode() - 1u;
  r.direction = pin->CurrentDirection();
  const Port_PinFunction* function = pin->GetPinFunction();
  const char* name = function != nullptr ? function->Name() : nullptr;
  // A name without a NUL in its first 1024 characters would not fit the record, so it is replaced
  // by "?", as is a missing one.
  if (name == nullptr || strnlen(name, kMaxNameLength + 1) > kMaxNameLength) name = "?";
  const std::size_t n = std::strlen(name);
  std::memcpy(r.name, name, n + 1);
  // Only the used part is sent: "VirtualPin7" has 11 characters, so the answer is 12 + 11 + 1 = 24
  // bytes.
  PackData(event, &r, static_cast<int>(offsetof(StatusRecord, name) + n + 1));
  return WOBO_OK;
}

woboErrType PortDevice::DetEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, m_DetInstance, m_DetApi, m_DetError);
}

// Unlike StatusEvent this never refuses: a pin without playback data is answered with correlator
// 0.
woboErrType PortDevice::PlaybackInUseEvent(woboEvent& event) {
  uint32 pinId = 0;
  (void)UnpackData(event, pinId);
  SetValue(event, pinId, Port_Helper_GetPlaybackCorrelator(pinId));
  return WOBO_OK;
}
