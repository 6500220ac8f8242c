// The DIO devices: "Dio" (channel access and development errors), one
// device per configured port ("QXDIO_PORT_0" to "QXDIO_PORT_9") and one per
// channel group ("DioChannelGroup", "DioChannelGroup_0").
#pragma once

#include "Dio.h"
#include "Mcal_Device.h"

class DioPortDevice;
class DioChannelGroupDevice;

// The root device: its constructor creates the port and group devices, and the driver's change
// notices reach them through it.
class DioDevice : public VirtualDevice {
 public:
  // Size of the port device table and of the name table behind it; a port's configuration position
  // is the index, so both must follow the configuration's order.
  static constexpr unsigned kPorts = 10;
  static constexpr unsigned kGroups = DIO_GROUP_COUNT;

  DioDevice();
  ~DioDevice() override;
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  // apiId and errorId are the driver's own codes; they are stored as word positions for "DET".
  void ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction);
  void ChannelValueChanged(Dio_ChannelType ChannelId);
  // index: the port's configuration position.
  void PortValueChanged(unsigned index);
  // A group whose index has no device raises nothing.
  void GroupValueChanged(const Dio_ChannelGroupType* group);

  woboErrType WriteChannelAction(const woboAction& action);
  woboErrType FlipChannelAction(const woboAction& action);
  woboErrType InjectChannelAction(const woboAction& action);
  woboErrType DetEvent(woboEvent& event);
  woboErrType ChannelValueEvent(woboEvent& event);

 private:
  // The latest development error, written under VECUAutoLock and kept for polls; 0 shows as "None"
  // in API and Error.
  uint32 _det_instance = 0;
  uint32 _det_api = 0;
  uint32 _det_error = 0;
  // Null until the constructor has filled them; the change notices check for that.
  DioPortDevice* _ports[kPorts] = {};
  DioChannelGroupDevice* _groups[kGroups] = {};
};

class DioPortDevice : public Mcal_ChildDevice {
 public:
  DioPortDevice(const char* name, Dio_PortType portId, woboDevID parent);
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;
  // Takes no value, because PortValueEvent reads the port afresh.
  void RaisePortValue();

  woboErrType WritePortAction(const woboAction& action);
  woboErrType InjectPortAction(const woboAction& action);
  woboErrType PortValueEvent(woboEvent& event);

 private:
  // The port id, not the configuration position; the driver looks it up on each access.
  Dio_PortType _port_id;
};

class DioChannelGroupDevice : public Mcal_ChildDevice {
 public:
  DioChannelGroupDevice(const char* name, const Dio_ChannelGroupType* group, woboDevID parent);
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;
  void RaiseGroupValue();

  woboErrType WriteChannelGroupAction(const woboAction& action);
  woboErrType InjectChannelGroupAction(const woboAction& action);
  woboErrType GroupValueEvent(woboEvent& event);

 private:
  // Points to the configured group; the device neither copies nor owns it.
  const Dio_ChannelGroupType* _group;
};

extern DioDevice Dio;

// The driver's way to its devices.
void Dio_DeviceUpdateDET(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction);
void Dio_DeviceUpdateChannelValue(Dio_ChannelType ChannelId);
void Dio_DeviceUpdatePortValue(unsigned index);
void Dio_DeviceUpdateGroupValue(const Dio_ChannelGroupType* ChannelGroupIdPtr);
