// The device "Port": tools change a pin's mode and direction with the same
// checks as the ECU software, read a pin's status and play values into pins.
// The port services report their development errors and pin changes here.
#pragma once

#include "Port.h"
#include "VirtualDevice.h"
#include "woboVM_Types.h"

class PortDevice : public VirtualDevice {
 public:
  PortDevice();
  ~PortDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  // Reports to the tracer unless a tool action caused the error; always
  // records it and raises "DET".
  void ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction);
  void RaiseStatusEvent(Port_PinType pinId);
  void RaisePlaybackInUseEvent(Port_PinType pinId);

  woboErrType ModeAction(const woboAction& action);
  woboErrType DirectionAction(const woboAction& action);
  woboErrType RefreshDirectionAction(const woboAction& action);
  woboErrType NormalAction(const woboAction& action);
  woboErrType PlaybackAction(const woboAction& action);
  woboErrType PlaybackValueAction(const woboAction& action);
  woboErrType PlaybackValuesAction(const woboAction& action);
  woboErrType ClearAction(const woboAction& action);

  woboErrType StatusEvent(woboEvent& event);
  woboErrType DetEvent(woboEvent& event);
  woboErrType PlaybackInUseEvent(woboEvent& event);

 private:
  woboUInt m_DetInstance = 0;
  woboUInt m_DetApi = 0;
  woboUInt m_DetError = 0;
};

extern PortDevice Port;

// The callback of every playback record the device creates: raises
// "PlaybackInUse" for the pin.
void Port_PlaybackCallback(Port_PinType pinId);
