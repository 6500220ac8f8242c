// The ADC devices: "Adc" (driver state and development errors) and one
// device per group ("ADC_PRV_HW_SG1", "ADC_PRV_HW_SG2") with the channel
// values of the group's latest sample; tools poll them.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Adc.h"
#include "Mcal_Device.h"

class AdcGroupDevice : public Mcal_ChildDevice {
 public:
  AdcGroupDevice(const char* name, Adc_GroupType groupId, uint32 numChannels, woboDevID parent);
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;
  // Channel i takes values[interval × i] (the worker thread).
  void UpdateValues(uint32 interval, const Adc_ValueGroupType* values);

  woboErrType ValueEvent(woboEvent& event);
  woboErrType StatusEvent(woboEvent& event);

 private:
  Adc_GroupType m_GroupId;
  uint32 m_NumChannels;
  std::vector<std::string> m_ValueEventArgNames;
  std::vector<std::string> m_ValueEventArgDescriptions;
  std::vector<std::atomic<woboInt>> m_Values;
  std::vector<woboInt> m_PollBuffer;
};

class AdcDevice : public VirtualDevice {
 public:
  static constexpr unsigned kGroups = 2;

  AdcDevice();
  ~AdcDevice() override;
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId);
  void RaiseStatus(bool initialised);
  // Group notifications are not delivered in this system: nothing happens.
  void RaiseIrq() {}
  AdcGroupDevice* GroupAt(uint32 index) { return index < kGroups ? m_Groups[index] : nullptr; }

  woboErrType StatusEvent(woboEvent& event);
  woboErrType DetEvent(woboEvent& event);

 private:
  woboUInt m_DetInstance = 0;
  woboUInt m_DetApi = 0;
  woboUInt m_DetError = 0;
  woboUInt m_State = 0;
  AdcGroupDevice* m_Groups[kGroups] = {};
};

extern AdcDevice Adc;
