/*
 * Makes the ADC driver visible to tools as one driver device and two child devices for the groups.
 * The driver reaches them through the Adc_Device_ functions, which pass errors, status changes and
 * fresh samples to the global Adc object. Errors and status are stored under the global lock and
 * then raised as events, while channel values are kept in atomics that wait to be polled. Group
 * status is not stored here but asked of the driver at each poll.
 */
#include "AdcDevice.h"

#include <cstdio>

#include "vecu_init_order.h"

VECU_INIT_ORDER(VECU_INIT_ADC_DEVICES) AdcDevice Adc;

namespace {

// "API" of the "DET" event by service id.
uint32 ApiValue(uint32 apiId) {
  // The results are positions in the "API" list of GetDeviceEvents, counted from "None" as 0:
  // ADC_SID_READ_GROUP gives 6, which is "ReadGroup". The two must be changed together.
  switch (apiId) {
    case ADC_SID_INIT:
      return 1;
    case ADC_SID_SETUP_RESULT_BUFFER:
      return 2;
    case ADC_SID_DEINIT:
      return 3;
    case ADC_SID_START_GROUP_CONVERSION:
      return 4;
    case ADC_SID_STOP_GROUP_CONVERSION:
      return 5;
    case ADC_SID_READ_GROUP:
      return 6;
    case ADC_SID_ENABLE_GROUP_NOTIFICATION:
      return 7;
    case ADC_SID_DISABLE_GROUP_NOTIFICATION:
      return 8;
    case ADC_SID_GET_GROUP_STATUS:
      return 9;
    case ADC_SID_GET_STREAM_LAST_POINTER:
      return 10;
    case ADC_SID_GET_VERSION_INFO:
      return 11;
    default:
      return 0;
  }
}

// Position of the error in the "Error" list of GetDeviceEvents: ADC_E_IDLE gives 3. Ids that are
// not listed give 0, shown as "NONE".
uint32 ErrorValue(uint32 errorId) {
  switch (errorId) {
    case ADC_E_UNINIT:
      return 1;
    case ADC_E_BUSY:
      return 2;
    case ADC_E_IDLE:
      return 3;
    case ADC_E_ALREADY_INITIALIZED:
      return 4;
    case ADC_E_PARAM_CONFIG:
      return 5;
    case ADC_E_PARAM_POINTER:
      return 6;
    case ADC_E_PARAM_GROUP:
      return 7;
    case ADC_E_NOTIF_CAPABILITY:
      return 8;
    case ADC_E_BUFFER_UNINIT:
      return 9;
    default:
      return 0;
  }
}

// Ending of the ordinal for the zero-based index i, so 0 gives "st" for the 1st channel. It fits
// groups of up to 20 channels; those created here have 8 and 4.
const char* Suffix(uint32 i) {
  switch (i) {
    case 0:
      return "st";
    case 1:
      return "nd";
    case 2:
      return "rd";
    default:
      return "th";
  }
}

}  // namespace

// ---- Bridge ------------------------------------------------------------------------------

void Adc_Device_UpdateValues(uint32 groupIndex, uint32 interval, const Adc_ValueGroupType* values) {
  // The index is the group's configured Index, not its id. Samples of groups beyond the two
  // devices are dropped.
  if (AdcGroupDevice* g = Adc.GroupAt(groupIndex)) g->UpdateValues(interval, values);
}
void Adc_Device_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId) {
  Adc.RaiseDETError(instanceId, apiId, errorId);
}
void Adc_Device_RaiseStatus(boolean initialised) { Adc.RaiseStatus(initialised != FALSE); }
void Adc_Device_RaiseIrq() { Adc.RaiseIrq(); }

// ---- "Adc" -------------------------------------------------------------------------------

AdcDevice::AdcDevice() {
  AddEventHandler(&AdcDevice::StatusEvent);
  AddEventHandler(&AdcDevice::DetEvent);
  RegisterAs("Adc");
  // The channel counts must not exceed those of the configured groups, because UpdateValues reads
  // that many values out of the driver's buffer.
  m_Groups[0] = new AdcGroupDevice("ADC_PRV_HW_SG1", 0, 8, GetID());
  m_Groups[1] = new AdcGroupDevice("ADC_PRV_HW_SG2", 1, 4, GetID());
}

AdcDevice::~AdcDevice() {
  // The group devices live as long as the process.
}

void AdcDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Adc");
  info.Add("Description", "Implementation of AUTOSAR Adc");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void AdcDevice::GetDeviceActions(ActionList&) {}

void AdcDevice::GetDeviceEvents(EventList& events) {
  events.Add("Status", "Get current status of the Adc driver", "Poll,Raise")
      .Out("State", "The state of the driver", "Uninit|Ready");
  events.Add("DET", MCAL_DET_DESCRIPTION("Adc"), "Poll,Raise")
      .Out("Instance", "The instance", "%u")
      .Out("API", "The API causing the error",
           "None|Init|SetupResultBuffer|DeInit|StartGroupConversion|StopGroupConversion|ReadGroup|"
           "EnableGroupNotification|DisableGroupNotification|GetGroupStatus|GetStreamLastPointer|GetVersionInfo")
      .Out("Error", "The most recent error",
           "NONE|ADC_E_UNINIT|ADC_E_BUSY|ADC_E_IDLE|ADC_E_ALREADY_INITIALIZED|ADC_E_PARAM_CONFIG|"
           "ADC_E_PARAM_POINTER|ADC_E_PARAM_GROUP|ADC_E_NOTIF_CAPABILITY|ADC_E_BUFFER_UNINIT");
}

void AdcDevice::RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId) {
  {
    VECUAutoLock lock;
    // All three change under one lock, so that a reader holding it cannot pair the service of one
    // error with the code of another. The event is raised after the lock is released.
    m_DetInstance = instanceId;
    m_DetApi = ApiValue(apiId);
    m_DetError = ErrorValue(errorId);
  }
  Raise(&AdcDevice::DetEvent);
}

void AdcDevice::RaiseStatus(bool initialised) {
  {
    VECUAutoLock lock;
    // Index into "Uninit|Ready".
    m_State = initialised ? 1u : 0u;
  }
  Raise(&AdcDevice::StatusEvent);
}

woboErrType AdcDevice::StatusEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_State); }

woboErrType AdcDevice::DetEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, m_DetInstance, m_DetApi, m_DetError);
}

// ---- Group devices -----------------------------------------------------------------------

AdcGroupDevice::AdcGroupDevice(const char* name, Adc_GroupType groupId, uint32 numChannels, woboDevID parent)
    : Mcal_ChildDevice(parent),
      m_GroupId(groupId),
      m_NumChannels(numChannels),
      m_Values(numChannels),
      m_PollBuffer(numChannels, 0) {
  // The texts are kept in members because GetDeviceEvents hands out pointers to them. For i = 0
  // they are "Channel0" and "Value of the 1st channel in the group".
  for (uint32 i = 0; i < numChannels; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "Channel%u", i);
    m_ValueEventArgNames.emplace_back(text);
    std::snprintf(text, sizeof text, "Value of the %u%s channel in the group", i + 1u, Suffix(i));
    m_ValueEventArgDescriptions.emplace_back(text);
    m_Values[i].store(0);
  }
  AddEventHandler(&AdcGroupDevice::ValueEvent);
  AddEventHandler(&AdcGroupDevice::StatusEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  RegisterAs(name);
}

void AdcGroupDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "AdcChannelGroup");
  info.Add("Description", "Implementation of AUTOSAR Adc Channel Group");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void AdcGroupDevice::GetDeviceActions(ActionList&) {}

void AdcGroupDevice::GetDeviceEvents(EventList& events) {
  auto& value = events.Add("Value", "The latest channel values for the channel group", "Poll");
  for (uint32 i = 0; i < m_NumChannels; ++i) {
    value.Out(m_ValueEventArgNames[i].c_str(), m_ValueEventArgDescriptions[i].c_str(), "%d");
  }
  events.Add("Status", "Get current status of the channel group", "Poll")
      .Out("State", "The state of the channel group", "IDLE|BUSY|COMPLETED|STREAM_COMPLETED");
  DeclareParentEvent(events);
}

// The pointer is at the first channel's newest sample and the interval is the number of samples
// per channel: with an interval of 4, channel 2 comes from values[8]. Each value is atomic by
// itself, not the set, so a poll during an update can mix two samples.
void AdcGroupDevice::UpdateValues(uint32 interval, const Adc_ValueGroupType* values) {
  for (uint32 i = 0; i < m_NumChannels; ++i) m_Values[i].store(values[interval * i], std::memory_order_relaxed);
}

woboErrType AdcGroupDevice::ValueEvent(woboEvent& event) {
  // The atomics are copied into a plain array first, since PackData takes one block of memory and
  // its length in bytes. The array got its size in the constructor, so a poll allocates nothing.
  for (uint32 i = 0; i < m_NumChannels; ++i) m_PollBuffer[i] = m_Values[i].load(std::memory_order_relaxed);
  PackData(event, m_PollBuffer.data(), static_cast<int>(m_NumChannels * sizeof(woboInt)));
  return WOBO_OK;
}

woboErrType AdcGroupDevice::StatusEvent(woboEvent& event) {
  // The status number is used as the index into the "State" list, so that list must follow the
  // values of Adc_StatusType. The quiet query keeps polls from raising development errors, even
  // before the driver is initialised.
  SetValue(event, static_cast<woboUInt>(Adc_Impl_GetGroupStatusQuiet(m_GroupId)));
  return WOBO_OK;
}
