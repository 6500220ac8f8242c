// The CAN transceiver driver published to tools: the device "CanTrcv" shows
// development and production errors, each transceiver's operating mode,
// wake-up mode and wake-up reason, and lets a tool set modes, inject wake-up
// reasons and bus errors. Handlers run on the library's tool thread and read
// or change the transceivers only through the driver, under VECUAutoLock.
#pragma once

#include "CanTrcv.h"
#include "Dem_Types.h"
#include "Mcal_Device.h"

class CanTrcvDevice : public VirtualDevice {
 public:
  // An action record: transceiver id and value.
  struct HwAndEnum {
    uint32 hwId;
    uint32 value;
  };
  static_assert(sizeof(HwAndEnum) == 8);

  CanTrcvDevice();

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId);
  void ReportDEM(uint32 eventId, Dem_EventStatusType status);

  // Events; the driver raises 2 to 4 with the transceiver id as input.
  woboErrType DetEvent(woboEvent& event);
  woboErrType ModeEvent(woboEvent& event);
  woboErrType WakeupModeEvent(woboEvent& event);
  woboErrType WakeupReasonEvent(woboEvent& event);
  woboErrType DemEvent(woboEvent& event);

  // Actions.
  woboErrType ModeAction(const woboAction& action);
  woboErrType WakeupModeAction(const woboAction& action);
  woboErrType InjectWakeupAction(const woboAction& action);
  woboErrType InjectBusErrorAction(const woboAction& action);

 private:
  uint32 _det_instance = 0;
  uint32 _det_api = 0;
  uint32 _det_error = 0;
  woboUInt _dem_event = 0;
  woboUInt _dem_status = 0;
};

// The bridge the driver raises its events through.
void CanTrcv_ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId);
void CanTrcv_ModeChanged(uint8 Transceiver);
void CanTrcv_WakeupModeChanged(uint8 Transceiver, CanTrcv_TrcvWakeupModeType mode);
void CanTrcv_WakeReason(uint8 Transceiver);
void CanTrcv_UpdateDem(uint32 EventId, Dem_EventStatusType EventStatus);
// Reports a development error to the device and, unless a tool action caused
// it, to the tracer; always E_NOT_OK.
Std_ReturnType CanTrcv_DETError(uint8 instanceId, uint8 apiId, uint8 errorId, boolean fromAction);
