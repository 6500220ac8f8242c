// The FlexRay driver published to tools: the driver device "Fr", which shows
// the driver's development and production errors, and one controller device
// per configured controller, through which tools watch the POC, hardware and
// synchronisation state and every written, transmitted and received frame,
// force states, drop frames and inject frames.
//
// Threads: records are filled on whatever thread made the driver's up-call
// (application, master clock or tool thread). Controller records are filled,
// raised and packed under VECUAutoLock.
#pragma once

#include "Dem_Types.h"
#include "Fr_Hw.h"
#include "Mcal_Device.h"

#pragma pack(push, 1)
struct FrDetRecord {
  uint32 ctrlId;
  uint32 instance;
  uint32 api;
  uint32 error;
};
struct FrWriteRecord {
  uint32 _source;
  uint32 _result;
  uint32 _txLpduId;
  uint32 _length;
  uint8 _data[FR_HWP_MAX_DATA];
};
struct FrFrameRecord {
  uint32 _source;
  uint32 _lpduId;
  uint32 _length;
  uint8 _data[FR_HWP_MAX_DATA];
};
struct FrHwStatusRecord {
  uint32 state;
  char name[1024];
};
// Action records.
struct FrInjectWriteRecord {
  uint32 txLpduId;
  uint32 length;
  uint8 data[FR_HWP_MAX_DATA];
};
struct FrInjectRxRecord {
  uint32 rxLpduId;
  uint32 payloadPreamble;
  uint32 length;
  uint8 data[FR_HWP_MAX_DATA];
};
#pragma pack(pop)
static_assert(sizeof(FrDetRecord) == 16 && sizeof(FrWriteRecord) == 270 && sizeof(FrFrameRecord) == 266);
static_assert(offsetof(FrInjectWriteRecord, data) == 8 && offsetof(FrInjectRxRecord, data) == 12);

class FrControllerDevice : public Mcal_ChildDevice {
 public:
  FrControllerDevice(const char* name, uint8 id, uint8 index, woboDevID parent);

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaisePocStateEvent(Fr_POCStateType state);
  void RaiseHwStateEvent(Fr_HardwareStateType state, const char* hardwareName);
  void RaiseWriteEvent(const Fr_Hwp_Frame& frame);
  void RaiseTxEvent(const Fr_Hwp_Frame& frame);
  void RaiseRxEvent(const Fr_Hwp_Frame& frame);
  void RaiseSyncEvent(bool syncState);

  woboErrType PocStateEvent(woboEvent& event);
  woboErrType WriteEvent(woboEvent& event);
  woboErrType TxEvent(woboEvent& event);
  woboErrType RxEvent(woboEvent& event);
  woboErrType HwStateEvent(woboEvent& event);
  woboErrType SyncStateEvent(woboEvent& event);

  woboErrType DropWrites(const woboAction& action);
  woboErrType DropReceives(const woboAction& action);
  woboErrType InjectWrite(const woboAction& action);
  woboErrType InjectRx(const woboAction& action);
  woboErrType InjectPocState(const woboAction& action);
  woboErrType InjectHwState(const woboAction& action);
  woboErrType Sync(const woboAction& action);

 private:
  uint8 _id;
  uint8 _index;
  FrWriteRecord _write{};
  FrFrameRecord _tx{};
  FrFrameRecord _rx{};
  uint32 _pocState = 0;
  uint32 _syncStatus = 0;
  FrHwStatusRecord _hwStatus{};
};

class FrDevice : public VirtualDevice {
 public:
  FrDevice();
  ~FrDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId);
  void RaiseDemError(Dem_EventIdType eventId, Dem_EventStatusType status);
  // The controller device of a controller index, or null.
  FrControllerDevice* Controller(int index) const;
  // The absolute timer raises no interrupt.
  void RaiseIsr(uint8) {}

  woboErrType DetEvent(woboEvent& event);
  woboErrType DemEvent(woboEvent& event);

 private:
  static constexpr int kMaxControllers = 16;
  FrDetRecord _det{};
  uint32 _dem_event = 0;
  uint32 _dem_status = 0;
  FrControllerDevice* _Controller[kMaxControllers] = {};
};

// The process's FlexRay driver device.
extern FrDevice Fr;

// The bridge the driver reaches its devices through (index: controller index).
void Fr_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId);
void Fr_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);
void Fr_RaisePocStateEvent(int index, Fr_POCStateType state, const char* hardwarename);
void Fr_RaiseHwStateEvent(int index, Fr_HardwareStateType state, const char* hardwarename);
void Fr_RaiseWriteEvent(int index, Fr_Hwp_Frame frame);
void Fr_RaiseTxEvent(int index, Fr_Hwp_Frame frame);
void Fr_RaiseRxEvent(int index, Fr_Hwp_Frame frame);
void Fr_RaiseSyncEvent(int index, bool syncstate);
void Fr_RaiseInterrupt(uint8 cluster);
