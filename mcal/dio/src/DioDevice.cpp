/*
 * Shows the DIO driver as devices that tools can poll and act on, and raises events when the
 * driver reports a change or an error. A tool action is unpacked and sent to a Dio helper with
 * fromAction TRUE; the helper comes back through the Dio_DeviceUpdate functions, which raise the
 * matching event. Pin levels are not kept here: each value event reads the pins again through a
 * helper, and only the last development error is stored. The global Dio device builds the port and
 * group devices in its constructor, so it must exist before the driver reports anything.
 */
#include "DioDevice.h"

#include "Port_PinModel.h"
#include "vecu_init_order.h"

// Constructing it registers the whole device tree, so its place among the static constructors
// matters.
VECU_INIT_ORDER(VECU_INIT_DIO_DEVICES) DioDevice Dio;

namespace {

constexpr woboErrType kRefused = WOBO_E_MALFORMED;
constexpr const char* kChannelInfo = "Channel/Pin number";
constexpr const char* kLevels = "STD_LOW|STD_HIGH";

// "API" of the "DET" event: the service id + 1 up to Dio_WriteChannelGroup,
// − 9 for the services from Dio_Init on.
uint32 ApiValue(uint32 apiId) { return apiId <= DIO_SID_WRITE_CHANNEL_GROUP ? apiId + 1u : apiId - 9u; }

// Gives the word's position in the Error list of GetDeviceEvents, whose order differs from that of
// the codes: DIO_E_PARAM_CONFIG, 0x10, is 5, while DIO_E_PARAM_POINTER, 0x20, is 4. An unknown
// code shows as "None".
uint32 ErrorValue(uint32 errorId) {
  switch (errorId) {
    case DIO_E_PARAM_INVALID_CHANNEL_ID:
      return 1;
    case DIO_E_PARAM_INVALID_PORT_ID:
      return 2;
    case DIO_E_PARAM_INVALID_GROUP:
      return 3;
    case DIO_E_PARAM_POINTER:
      return 4;
    case DIO_E_PARAM_CONFIG:
      return 5;
    default:
      return 0;
  }
}

// Ports in the order of their devices' names; the groups follow the first two ports.
struct PortName {
  const char* name;
  Dio_PortType id;
};
// Port ids run from 1 in row order, but the last two names are crossed: row 8 is QXDIO_PORT_9 with
// id 9, row 9 is QXDIO_PORT_8 with id 10. PortValueChanged uses the configuration position as the
// row, so a new port must go in at the same place in both.
constexpr PortName kPortNames[DioDevice::kPorts] = {
    {"QXDIO_PORT_0", 1}, {"QXDIO_PORT_1", 2}, {"QXDIO_PORT_2", 3}, {"QXDIO_PORT_3", 4}, {"QXDIO_PORT_4", 5},
    {"QXDIO_PORT_5", 6}, {"QXDIO_PORT_6", 7}, {"QXDIO_PORT_7", 8}, {"QXDIO_PORT_9", 9}, {"QXDIO_PORT_8", 10},
};
constexpr const char* kGroupNames[DioDevice::kGroups] = {"DioChannelGroup", "DioChannelGroup_0"};

bool Word(const woboAction& action, uint32& value) {
  value = 0;
  return VirtualDevice::UnpackData(action, value);
}

// Expects both words in the order declared with In: first the channel, then the level.
bool Words(const woboAction& action, uint32 (&w)[2]) { return VirtualDevice::UnpackData(action, w, sizeof w); }

}  // namespace

// ---- Bridge ------------------------------------------------------------------------------

void Dio_DeviceUpdateDET(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction) {
  Dio.ReportDETError(instanceId, apiId, errorId, fromAction);
}
void Dio_DeviceUpdateChannelValue(Dio_ChannelType ChannelId) { Dio.ChannelValueChanged(ChannelId); }
void Dio_DeviceUpdatePortValue(unsigned index) { Dio.PortValueChanged(index); }
void Dio_DeviceUpdateGroupValue(const Dio_ChannelGroupType* ChannelGroupIdPtr) {
  Dio.GroupValueChanged(ChannelGroupIdPtr);
}

// ---- "Dio" -------------------------------------------------------------------------------

DioDevice::DioDevice() {
  // Handlers go in the order in which GetDeviceActions and GetDeviceEvents declare their names; a
  // change in one needs the same change in the other.
  AddActionHandler(&DioDevice::WriteChannelAction);
  AddActionHandler(&DioDevice::FlipChannelAction);
  AddActionHandler(&DioDevice::InjectChannelAction);
  AddEventHandler(&DioDevice::DetEvent);
  AddEventHandler(&DioDevice::ChannelValueEvent);
  // Comes before the children, which take this device's id as their parent.
  RegisterAs("Dio");
  // Registration order: port 1, group 0, port 2, group 1, then the other ports.
  for (unsigned i = 0; i < kPorts; ++i) {
    _ports[i] = new DioPortDevice(kPortNames[i].name, kPortNames[i].id, GetID());
    // A group's parent is the port device made just before it: group 0 belongs to QXDIO_PORT_0,
    // group 1 to QXDIO_PORT_1.
    if (i < kGroups) _groups[i] = new DioChannelGroupDevice(kGroupNames[i], &Dio_GroupConfig[i], _ports[i]->GetID());
  }
}

DioDevice::~DioDevice() {
  // The children live as long as the process.
}

void DioDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Dio");
  info.Add("Description", "Implementation of AUTOSAR Dio");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void DioDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("WriteChannel", "Writes STD_HIGH|STD_LOW into a Channel/Pin", "Raises ChannelValue event")
      .In("ChannelId", kChannelInfo, "%u")
      .In("Value", "Value to write", kLevels);
  actions.Add("FlipChannel", "Toggles the Channel/Pin value", "Raises ChannelValue event")
      .In("ChannelId", kChannelInfo, "%u");
  actions
      .Add("InjectChannel", "For virtual Pins/Channels, writes to both inputs and outputs",
           "Raises ChannelValue event")
      .In("ChannelId", kChannelInfo, "%u")
      .In("Value", "Value to write", kLevels);
}

void DioDevice::GetDeviceEvents(EventList& events) {
  // The word lists must match ApiValue and ErrorValue by position, counting "None" as 0: Dio_Init
  // has service id 0x10, 16 - 9 = 7, and is word 7.
  Mcal_DeclareDetEvent(events, MCAL_DET_DESCRIPTION("Dio"), MCAL_DET_INSTANCE_INFO("Dio"),
                       "None|Dio_ReadChannel|Dio_WriteChannel|Dio_ReadPort|Dio_WritePort|Dio_ReadChannelGroup|"
                       "Dio_WriteChannelGroup|Dio_Init|Dio_FlipChannel|Dio_GetVersionInfo",
                       "None|DIO_E_PARAM_INVALID_CHANNEL_ID|DIO_E_PARAM_INVALID_PORT_ID|DIO_E_PARAM_INVALID_GROUP|"
                       "DIO_E_PARAM_POINTER|DIO_E_PARAM_CONFIG",
                       false);
  // ChannelId is an input too, because one event serves all channels and a poll has to say which
  // one it means.
  events.Add("ChannelValue", "Raised when a Channel/Pin value changes", "Poll,Raise")
      .Out("ChannelId", kChannelInfo, "%u")
      .Out("Value", "Current value", kLevels)
      .In("ChannelId", kChannelInfo, "%u");
}

void DioDevice::ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction) {
  (void)Mcal_ReportDetError(DIO_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                            static_cast<uint8>(errorId), fromAction);
  // DetEvent takes the same lock, so a poll gets all three fields from the same error.
  VECUAutoLock lock;
  _det_instance = instanceId;
  _det_api = ApiValue(apiId);
  _det_error = ErrorValue(errorId);
  Raise(&DioDevice::DetEvent);
}

void DioDevice::ChannelValueChanged(Dio_ChannelType ChannelId) { Raise(&DioDevice::ChannelValueEvent, ChannelId); }

void DioDevice::PortValueChanged(unsigned index) {
  if (index < kPorts && _ports[index] != nullptr) _ports[index]->RaisePortValue();
}

// The group's index selects the device, whose event then reads the device's own configured list.
void DioDevice::GroupValueChanged(const Dio_ChannelGroupType* group) {
  // Only the configured groups have devices.
  if (group != nullptr && group->index < kGroups && _groups[group->index] != nullptr) {
    _groups[group->index]->RaiseGroupValue();
  }
}

woboErrType DioDevice::WriteChannelAction(const woboAction& action) {
  uint32 w[2];
  if (!Words(action, w)) return kRefused;
  // The level is cut to its low byte: 1 stays 1, 256 becomes 0. The last argument marks a tool
  // action, which keeps errors from the tracer.
  return Dio_WriteChannel_helper(w[0], static_cast<Dio_LevelType>(w[1]), FALSE, TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType DioDevice::FlipChannelAction(const woboAction& action) {
  uint32 channel = 0;
  if (!Word(action, channel)) return kRefused;
  // Spans the lookup and the flip, so that the answer fits what the helper did.
  VECUAutoLock lock;
  Port_PinFunction* function = nullptr;
  // Looked up here because the helper's STD_LOW may mean a flip to low or a refusal.
  const bool found = Port_GetPinFunction(channel, PORT_PIN_MODE_DIO, function) == PORT_INTERFACE_OK;
  // A channel that is not in DIO mode is refused, and the helper reports it.
  (void)Dio_FlipChannel_helper(channel, TRUE);
  return found ? WOBO_OK : kRefused;
}

woboErrType DioDevice::InjectChannelAction(const woboAction& action) {
  uint32 w[2];
  if (!Words(action, w)) return kRefused;
  return Dio_WriteChannel_helper(w[0], static_cast<Dio_LevelType>(w[1]), TRUE, TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType DioDevice::DetEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, _det_instance, _det_api, _det_error);
}

woboErrType DioDevice::ChannelValueEvent(woboEvent& event) {
  uint32 channel = 0;
  if (!UnpackData(event, channel)) return kRefused;
  Dio_LevelType level = STD_LOW;
  // A poll for a channel that is not in DIO mode is refused and also shows in "DET"; TRUE keeps it
  // from the tracer.
  if (Dio_ReadChannel_helper(channel, &level, TRUE) == FALSE) return kRefused;
  SetValue(event, channel, static_cast<uint32>(level));
  return WOBO_OK;
}

// ---- Port devices --------------------------------------------------------------------------

DioPortDevice::DioPortDevice(const char* name, Dio_PortType portId, woboDevID parent)
    : Mcal_ChildDevice(parent), _port_id(portId) {
  AddActionHandler(&DioPortDevice::WritePortAction);
  AddActionHandler(&DioPortDevice::InjectPortAction);
  AddEventHandler(&DioPortDevice::PortValueEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  RegisterAs(name);
}

void DioPortDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "DioPort");
  info.Add("Description", "Implementation of AUTOSAR Dio Port");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void DioPortDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("WritePort", "Write value into Port", "Raises PortValue event").In("Value", "Value to write", "%u");
  actions.Add("InjectPort", "For virtual Pins/Channels, writes value for both inputs and outputs",
              "Raises PortValue event")
      .In("Value", "Value to write", "%u");
}

void DioPortDevice::GetDeviceEvents(EventList& events) {
  events.Add("PortValue", "Raised when Port value changes", "Poll,Raise")
      .Out("PortId", "Port number", "%u")
      .Out("Value", "Current value", "%u");
  DeclareParentEvent(events);
}

void DioPortDevice::RaisePortValue() { Raise(&DioPortDevice::PortValueEvent); }

// The helper's result is not passed on: before Dio_Init the action still answers WOBO_OK, and the
// failure shows in the "Dio" device's "DET" event.
woboErrType DioPortDevice::WritePortAction(const woboAction& action) {
  uint32 value = 0;
  if (!Word(action, value)) return kRefused;
  (void)Dio_WritePort_helper(_port_id, value, FALSE, TRUE);
  return WOBO_OK;
}

// Bit k of the value goes to the port's k-th channel, inputs included: 6 drives the second and
// third channels high and the others low.
woboErrType DioPortDevice::InjectPortAction(const woboAction& action) {
  uint32 value = 0;
  if (!Word(action, value)) return kRefused;
  (void)Dio_WritePort_helper(_port_id, value, TRUE, TRUE);
  return WOBO_OK;
}

woboErrType DioPortDevice::PortValueEvent(woboEvent& event) {
  Dio_PortLevelType level = 0;
  // Fails while Dio_Init has not run; TRUE here means that no error is reported, unlike a poll of
  // a channel.
  if (Dio_ReadPort_helper(_port_id, &level, TRUE) == FALSE) return kRefused;
  SetValue(event, _port_id, level);
  return WOBO_OK;
}

// ---- Channel-group devices -------------------------------------------------------------------

DioChannelGroupDevice::DioChannelGroupDevice(const char* name, const Dio_ChannelGroupType* group, woboDevID parent)
    : Mcal_ChildDevice(parent), _group(group) {
  AddActionHandler(&DioChannelGroupDevice::WriteChannelGroupAction);
  AddActionHandler(&DioChannelGroupDevice::InjectChannelGroupAction);
  AddEventHandler(&DioChannelGroupDevice::GroupValueEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  RegisterAs(name);
}

void DioChannelGroupDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "DioChannelGroup");
  info.Add("Description", "Implementation of AUTOSAR Dio ChannelGroup");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void DioChannelGroupDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("WriteChannelGroup", "Write value into Group", "Raises GroupValue event")
      .In("Value", "Value to write", "%u");
  actions.Add("InjectChannelGroup", "For virtual Pins/Channels, writes value for both inputs and outputs",
              "Raises GroupValue event")
      .In("Value", "Value to write", "%u");
}

void DioChannelGroupDevice::GetDeviceEvents(EventList& events) {
  events.Add("GroupValue", "Raised when Group value changes", "Poll,Raise").Out("Value", "Current value", "%u");
  DeclareParentEvent(events);
}

void DioChannelGroupDevice::RaiseGroupValue() { Raise(&DioChannelGroupDevice::GroupValueEvent); }

woboErrType DioChannelGroupDevice::WriteChannelGroupAction(const woboAction& action) {
  uint32 value = 0;
  if (!Word(action, value)) return kRefused;
  // Works without Dio_Init, since the device brings its own channel list; a refusal reaches the
  // tool, unlike in WritePortAction.
  return Dio_WriteChannelGroup_helper(_group, value, FALSE, TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType DioChannelGroupDevice::InjectChannelGroupAction(const woboAction& action) {
  uint32 value = 0;
  if (!Word(action, value)) return kRefused;
  return Dio_WriteChannelGroup_helper(_group, value, TRUE, TRUE) != FALSE ? WOBO_OK : kRefused;
}

woboErrType DioChannelGroupDevice::GroupValueEvent(woboEvent& event) {
  Dio_PortLevelType level = 0;
  // Here TRUE is fromAction, not fromEvent: an invalid group would still show in "DET" but not
  // reach the tracer.
  if (Dio_ReadChannelGroup_helper(_group, &level, TRUE) == FALSE) return kRefused;
  SetValue(event, level);
  return WOBO_OK;
}
